#include "tool/key_files.h"

#include <regex>

bool HoldsPrivateKeyPem(const std::string& text) {
  // "-----BEGIN PRIVATE KEY-----", "-----BEGIN EC PRIVATE KEY-----", "-----BEGIN ENCRYPTED
  // PRIVATE KEY-----" and the like.
  static const std::regex begin("-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----");
  return std::regex_search(text, begin);
}
