// Base64, the maker's key files, and the platform's ECDSA P-256 behind them.
#include "tool/key_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/signature.h"
#include "reference_key.h"

namespace {

using Bytes = std::vector<unsigned char>;

platform::Sha256Digest Digest(const std::string& text) {
  return platform::Sha256(text.data(), text.size());
}

}  // namespace

TEST(Base64, RoundTripsEveryLengthAndTakesOnlyItsOwnWriting) {
  Bytes data;
  for (int length = 0; length < 70; ++length) {
    const std::string text = platform::Base64Encode(data.data(), data.size());
    Bytes back;
    ASSERT_TRUE(platform::Base64Decode(text, back)) << text;
    EXPECT_EQ(back, data);
    data.push_back(static_cast<unsigned char>(length * 37 + 200));
  }
  EXPECT_EQ(platform::Base64Encode(reinterpret_cast<const unsigned char*>("any carnal pleas"), 16),
            "YW55IGNhcm5hbCBwbGVhcw==");
  Bytes bytes;
  for (const char* text : {"YW5", "YW55=", "YW==YW55", "YW5=YW55", "Y===", "====", "YW 5", "YW5\n",
                           "YW5-", "YW5_", "YR==", "YW5*"})
    EXPECT_FALSE(platform::Base64Decode(text, bytes)) << text;
  EXPECT_FALSE(platform::Base64Decode(std::string("YW5\0", 4), bytes));
  EXPECT_TRUE(platform::Base64Decode("YQ==", bytes));
  EXPECT_EQ(bytes, Bytes{'a'});
}

// The reference key as openssl writes it: PKCS #8, SEC 1 with its curve named, and public.
const char kReferencePkcs8[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgya+p2EW6dRZrXCFX\n"
    "Z7HWk05Qw9s26JsSe4piKxIPZyGhRANCAARg/tS6JVqdMclh63TGNW1owEm4kjth\n"
    "+mzmaWIuYPKftnkD/hAIuLyZpBrp6VYovGTy8bIMLX6fUXejwpTURiKZ\n"
    "-----END PRIVATE KEY-----\n";
const char kReferenceSec1[] =
    "-----BEGIN EC PRIVATE KEY-----\n"
    "MHcCAQEEIMmvqdhFunUWa1whV2ex1pNOUMPbNuibEnuKYisSD2choAoGCCqGSM49\n"
    "AwEHoUQDQgAEYP7UuiVanTHJYet0xjVtaMBJuJI7Yfps5mliLmDyn7Z5A/4QCLi8\n"
    "maQa6elWKLxk8vGyDC1+n1F3o8KU1EYimQ==\n"
    "-----END EC PRIVATE KEY-----\n";

TEST(KeyFiles, PublicAndPrivateKeysRoundTripThroughPemAndOpensslsFormsRead) {
  const std::string publicPem = PublicKeyPem(kReferencePoint);
  EXPECT_EQ(publicPem.rfind("-----BEGIN PUBLIC KEY-----\nMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE", 0),
            0u);
  std::vector<ManifestKey> keys;
  std::string why;
  ASSERT_TRUE(ReadPublicKeysPem(publicPem, keys, why)) << why;
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].point, kReferencePoint);
  EXPECT_EQ(keys[0].id, kReferenceKeyId);
  // Windows line ends and text around it are all the same to it.
  std::string messy = "comment\r\n" + publicPem;
  for (std::size_t at = messy.find('\n'); at != std::string::npos; at = messy.find('\n', at + 2))
    messy.replace(at, 1, "\r\n");
  ASSERT_TRUE(ReadPublicKeysPem(messy, keys, why)) << why;
  EXPECT_EQ(keys[0].id, kReferenceKeyId);

  for (const std::string& privatePem :
       {PrivateKeyPem(kReferenceSigningKey), std::string(kReferencePkcs8),
        std::string(kReferenceSec1)}) {
    ManifestSigningKey key;
    ASSERT_TRUE(ReadPrivateKeyPem(privatePem, key, why)) << why << privatePem;
    EXPECT_EQ(key.d, kReferenceD);
    EXPECT_EQ(key.key.point, kReferencePoint);
    EXPECT_EQ(key.key.id, kReferenceKeyId);
    EXPECT_TRUE(HoldsPrivateKeyPem("x\n" + privatePem));
    // A private key is no public key.
    EXPECT_FALSE(ReadPublicKeysPem(privatePem, keys, why));
  }
  ManifestSigningKey key;
  EXPECT_FALSE(ReadPrivateKeyPem(publicPem, key, why));
  EXPECT_FALSE(HoldsPrivateKeyPem(publicPem));
  EXPECT_TRUE(HoldsPrivateKeyPem("; m\r\n-----BEGIN RSA PRIVATE KEY-----\r\n"));
  for (const char* text : {"-----BEGIN PRIVATE KEY", "-----BEGIN -----PRIVATE KEY-----",
                           "-----BEGIN X\nPRIVATE KEY-----", "PRIVATE KEY-----"})
    EXPECT_FALSE(HoldsPrivateKeyPem(text)) << text;
  EXPECT_FALSE(ReadPrivateKeyPem(
      "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIHs\n-----END ENCRYPTED PRIVATE KEY-----\n", key,
      why));
  EXPECT_NE(why.find("encrypted"), std::string::npos);
}

TEST(KeyFiles, OneToFourPublicKeysOfP256Only) {
  std::string pem;
  std::vector<platform::P256Point> points;
  for (int i = 0; i < 5; ++i) {
    platform::P256Scalar d{};
    platform::P256Point point{};
    platform::GenerateP256Key(d, point);
    points.push_back(point);
    pem += PublicKeyPem(point);
    std::vector<ManifestKey> keys;
    std::string why;
    EXPECT_EQ(ReadPublicKeysPem(pem, keys, why), i < 4) << i << why;
    if (i < 4) {
      ASSERT_EQ(keys.size(), static_cast<std::size_t>(i + 1));
      EXPECT_EQ(keys.back().point, point);
      EXPECT_EQ(keys.back().id, ManifestKeyOf(point).id);
    }
  }
  // A P-384 key (openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384), and a
  // point off the curve.
  const std::string p384 =
      "-----BEGIN PUBLIC KEY-----\n"
      "MHYwEAYHKoZIzj0CAQYFK4EEACIDYgAE9pFC63EA7GQjz6LZaxmmIyhJc8hidFYO\n"
      "NWUxPcqHmOyJvT88jwT2Qx7QH92cKmgPJjlO2MFhMDpbDVGBdxz8pLbWBRFLwGcv\n"
      "XEz9pUZ6ew7ZXYAoJrblBy8011HX1Waq\n"
      "-----END PUBLIC KEY-----\n";
  std::string offCurve = PublicKeyPem(kReferencePoint);
  offCurve[offCurve.find("\n-----END") - 3] ^= 1;
  std::vector<ManifestKey> keys;
  std::string why;
  for (const std::string& pem : {p384, offCurve, std::string("no key"), PublicKeyPem(kReferencePoint) + p384})
    EXPECT_FALSE(ReadPublicKeysPem(pem, keys, why)) << pem;
}

TEST(PlatformSignature, VerifiesThePublishedSignaturesAndNothingElse) {
  EXPECT_EQ(Digest("abc"),
            ArrayFromHex<32>("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  EXPECT_TRUE(platform::VerifyP256(kReferencePoint, Digest("sample"), kSampleSignature));
  EXPECT_TRUE(platform::VerifyP256(kReferencePoint, Digest("test"), kTestSignature));
  EXPECT_FALSE(platform::VerifyP256(kReferencePoint, Digest("test"), kSampleSignature));
  platform::P256Signature changed = kSampleSignature;
  changed[63] ^= 1;
  EXPECT_FALSE(platform::VerifyP256(kReferencePoint, Digest("sample"), changed));
  platform::P256Signature zero{};
  EXPECT_FALSE(platform::VerifyP256(kReferencePoint, Digest("sample"), zero));
  // A point off the curve is refused outright, never taken as a key.
  platform::P256Point offCurve = kReferencePoint;
  offCurve[63] ^= 1;
  EXPECT_THROW(platform::VerifyP256(offCurve, Digest("sample"), kSampleSignature),
               platform::CryptoException);
}

TEST(PlatformSignature, SignsWithANewKeyAndWithTheReferenceKey) {
  platform::P256Scalar d{};
  platform::P256Point point{};
  platform::GenerateP256Key(d, point);
  const platform::P256Signature first = platform::SignP256(d, point, Digest("manifest"));
  const platform::P256Signature second = platform::SignP256(d, point, Digest("manifest"));
  EXPECT_NE(first, second);  // randomised, and both valid
  EXPECT_TRUE(platform::VerifyP256(point, Digest("manifest"), first));
  EXPECT_TRUE(platform::VerifyP256(point, Digest("manifest"), second));
  EXPECT_FALSE(platform::VerifyP256(kReferencePoint, Digest("manifest"), first));
  EXPECT_TRUE(
      platform::VerifyP256(kReferencePoint, Digest("sample"),
                           platform::SignP256(kReferenceD, kReferencePoint, Digest("sample"))));
}
