// The encodings of keys and signatures, and the platform's ECDSA P-256 behind them.
#include "platform/key_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(KeyEncoding, PublicAndPrivateKeysRoundTripThroughPem) {
  const std::string publicPem =
      platform::PemEncode(platform::EncodeP256PublicKey(kReferencePoint), "PUBLIC KEY");
  EXPECT_EQ(publicPem.rfind("-----BEGIN PUBLIC KEY-----\nMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE", 0),
            0u);
  platform::P256Point point{};
  std::string why;
  ASSERT_TRUE(platform::ReadP256PublicKeyPem(publicPem, point, why)) << why;
  EXPECT_EQ(point, kReferencePoint);
  // Windows line ends, text around it and blanks in the lines are all the same to it.
  std::string messy = "comment\r\n" + publicPem;
  for (std::size_t at = messy.find('\n'); at != std::string::npos; at = messy.find('\n', at + 2))
    messy.replace(at, 1, "\r\n");
  ASSERT_TRUE(platform::ReadP256PublicKeyPem(messy, point, why)) << why;
  EXPECT_EQ(point, kReferencePoint);

  const std::string privatePem = platform::PemEncode(
      platform::EncodeP256PrivateKey(kReferenceD, kReferencePoint), "PRIVATE KEY");
  platform::P256Scalar d{};
  ASSERT_TRUE(platform::ReadP256PrivateKeyPem(privatePem, d, point, why)) << why;
  EXPECT_EQ(d, kReferenceD);
  EXPECT_EQ(point, kReferencePoint);
  // A private key is no public key, and a public one no private key.
  EXPECT_FALSE(platform::ReadP256PublicKeyPem(privatePem, point, why));
  EXPECT_FALSE(platform::ReadP256PrivateKeyPem(publicPem, d, point, why));
}

TEST(KeyEncoding, ReadsTheSec1FormAndRefusesOtherKeys) {
  // SEC 1 "EC PRIVATE KEY", as openssl ecparam -genkey writes it: the curve in [0].
  const Bytes sec1 = FromHex(
      "30770201010420C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721"
      "a00a06082a8648ce3d030107a14403420004"
      "60FED4BA255A9D31C961EB74C6356D68C049B8923B61FA6CE669622E60F29FB6"
      "7903FE1008B8BC99A41AE9E95628BC64F2F1B20C2D7E9F5177A3C294D4462299");
  platform::P256Scalar d{};
  platform::P256Point point{};
  std::string why;
  ASSERT_TRUE(
      platform::ReadP256PrivateKeyPem(platform::PemEncode(sec1, "EC PRIVATE KEY"), d, point, why))
      << why;
  EXPECT_EQ(d, kReferenceD);
  EXPECT_EQ(point, kReferencePoint);

  // The same key on P-384's identifier, without its public point, or encrypted.
  Bytes otherCurve = sec1;
  otherCurve[50] = 0x22;  // ...03 01 07 becomes ...03 01 22 inside [0]
  EXPECT_FALSE(platform::DecodeP256PrivateKey(otherCurve, false, d, point, why));
  const Bytes noPoint(sec1.begin(), sec1.begin() + 0x33);
  Bytes shortened = noPoint;
  shortened[1] = static_cast<unsigned char>(noPoint.size() - 2);
  EXPECT_FALSE(platform::DecodeP256PrivateKey(shortened, false, d, point, why));
  EXPECT_EQ(why, "it does not hold its public key");
  EXPECT_FALSE(platform::ReadP256PrivateKeyPem(
      "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIHs\n-----END ENCRYPTED PRIVATE KEY-----\n", d,
      point, why));
  EXPECT_NE(why.find("encrypted"), std::string::npos);

  // A public key of another curve or a compressed point is not a P-256 key of ours.
  Bytes publicKey = platform::EncodeP256PublicKey(kReferencePoint);
  publicKey[26] = 0x02;
  EXPECT_FALSE(platform::DecodeP256PublicKey(publicKey, point));
  EXPECT_FALSE(platform::DecodeP256PublicKey(Bytes(publicKey.begin(), publicKey.end() - 1), point));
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
