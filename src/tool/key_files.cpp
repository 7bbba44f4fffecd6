#include "tool/key_files.h"

std::string ManifestKeyId(const platform::Sha256Digest& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (std::size_t i = 0; i < 8; ++i)
    id += std::string{digits[digest[i] >> 4], digits[digest[i] & 0x0F]};
  return id;
}

bool PublicKeyCountServes(std::size_t count, std::string& why) {
  if (count == 0)
    why = "it holds no PEM \"PUBLIC KEY\"";
  else if (count > kMaxPublicKeys)
    why = "it holds " + std::to_string(count) + " public keys; one to " +
          std::to_string(kMaxPublicKeys) + " are trusted";
  else
    return true;
  return false;
}

bool PrivateKeyIsPlain(const std::string& pem, std::string& why) {
  if (pem.find("ENCRYPTED") == std::string::npos)
    return true;
  why = "it is encrypted (write it unencrypted: openssl pkey -in KEY -out PLAIN)";
  return false;
}

bool HoldsPrivateKeyPem(const std::string& text) {
  // "-----BEGIN PRIVATE KEY-----", "-----BEGIN EC PRIVATE KEY-----", "-----BEGIN ENCRYPTED
  // PRIVATE KEY-----" and the like: a BEGIN line whose label ends so.
  const std::string begin = "-----BEGIN ";
  const std::string end = "PRIVATE KEY-----";
  for (std::size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at + 1)) {
    const std::size_t label = at + begin.size();
    const std::size_t stop = text.find("-----", label);
    if (stop != std::string::npos && stop + 5 >= label + end.size() &&
        text.compare(stop + 5 - end.size(), end.size(), end) == 0 &&
        text.find_first_of("\r\n", label) > stop)
      return true;
  }
  return false;
}
