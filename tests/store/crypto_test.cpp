// AES-128-CBC against the published NIST vectors, PKCS#7 padding, and clean failures.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto/Aes.h"
#include "platform/log/Log.h"

namespace {
using eng::crypto::Aes128Cbc;
using Bytes = std::vector<std::uint8_t>;

// Two digits make a byte, so "0a1b" gives 0x0a and 0x1b. An odd digit at the end is dropped.
Bytes Hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Takes at most 32 digits, as the copy does not check the array's size; with fewer, the remaining
// bytes stay zero.
std::array<std::uint8_t, 16> Block(std::string_view hex) {
  std::array<std::uint8_t, 16> out{};
  const Bytes b = Hex(hex);
  std::copy(b.begin(), b.end(), out.begin());
  return out;
}

// NIST SP 800-38A, F.2.1/F.2.2 (CBC-AES128).
const auto kNistKey = Block("2b7e151628aed2a6abf7158809cf4f3c");
const auto kNistIv = Block("000102030405060708090a0b0c0d0e0f");
// Four whole blocks, 64 bytes, so any padding has to go into a block of its own.
const Bytes kNistPlain =
    Hex("6bc1bee22e409f96e93d7e117393172a"
        "ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef"
        "f69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistCipher =
    Hex("7649abac8119b246cee98e9b12e9197d"
        "5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e22229516"
        "3ff1caa1681fac09120eca307586e1a7");

// Raw CBC without padding, straight from OpenSSL, to look at the padding block itself.
Bytes DecryptNoPadding(const Bytes& cipher) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kNistKey.data(), kNistIv.data());
  // With padding off, OpenSSL neither checks nor strips the last block, and its padding bytes stay
  // visible to the tests.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes out(cipher.size());
  int len = 0;
  // Whole blocks without padding come out of this one call, so no final call is needed.
  EVP_DecryptUpdate(ctx, out.data(), &len, cipher.data(), static_cast<int>(cipher.size()));
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<std::size_t>(len));
  return out;
}

TEST(AesTest, MatchesTheNistCbcVectorAndPadsWithAFullBlock) {
  const Bytes cipher = Aes128Cbc::Encrypt(kNistKey, kNistIv, kNistPlain);
  ASSERT_EQ(cipher.size(), kNistPlain.size() + 16);
  // In CBC a block depends on those before it and not on those after, so the added padding block
  // leaves the published 64 bytes unchanged.
  EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 64), kNistCipher);
  const Bytes raw = DecryptNoPadding(cipher);
  EXPECT_EQ(Bytes(raw.end() - 16, raw.end()), Bytes(16, 0x10));

  std::string error;
  const auto plain = Aes128Cbc::Decrypt(kNistKey, kNistIv, cipher, &error);
  ASSERT_TRUE(plain.has_value()) << error;
  EXPECT_EQ(*plain, kNistPlain);
}

TEST(AesTest, RoundTripsEveryLengthWithPkcs7Padding) {
  const auto key = Block("000102030405060708090a0b0c0d0e0f");
  const auto iv = Block("f0e0d0c0b0a090807060504030201000");
  // Lengths on both sides of the one-block and two-block edges, plus the empty input and a long
  // one.
  for (const std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 1000}) {
    SCOPED_TRACE(n);
    Bytes plain(n);
    for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const Bytes cipher = Aes128Cbc::Encrypt(key, iv, plain);
    // 15 bytes make 16, while 16 bytes make 32, because a full last block is still followed by
    // padding.
    EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16);
    // Encrypted again with the NIST key and IV, the pair DecryptNoPadding uses.
    const Bytes raw = DecryptNoPadding(Aes128Cbc::Encrypt(kNistKey, kNistIv, plain));
    // Ranges from 1 to 16, never 0: n = 15 gives 1, n = 16 gives 16 and n = 1000 gives 8.
    const std::size_t pad = 16 - n % 16;
    EXPECT_EQ(Bytes(raw.begin() + static_cast<std::ptrdiff_t>(n), raw.end()),
              Bytes(pad, static_cast<std::uint8_t>(pad)));
    EXPECT_EQ(Aes128Cbc::Decrypt(key, iv, cipher), plain);

    auto otherIv = iv;
    // One changed bit in the IV must change the ciphertext, even for the empty input, which still
    // encrypts a block of padding.
    otherIv[0] ^= 1;
    EXPECT_NE(Aes128Cbc::Encrypt(key, otherIv, plain), cipher);
  }
}

TEST(AesTest, DecryptFailsCleanlyOnBadInput) {
  const Bytes plain(40, 'A');
  // The third block holds the last 8 letters and then eight bytes of 0x08.
  const Bytes good = Aes128Cbc::Encrypt(kNistKey, kNistIv, plain);
  ASSERT_EQ(good.size(), 48u);
  auto wrongKey = kNistKey;
  // Some wrong keys yield valid padding by chance. Key and data are fixed here, so the outcome is
  // the same in each run.
  wrongKey[5] ^= 0x40;
  Bytes flippedPad = good;
  // CBC mixes each cipher block into the plaintext of the next, so byte 31 changes byte 47 from
  // 0x08 to 0x09, and nine bytes of 0x09 are not there.
  flippedPad[31] ^= 0x01;  // flips the last byte of the padding block's plaintext
  // The text now ends in the letter A, which is 65 and too large for a padding length.
  const Bytes droppedLastBlock(good.begin(), good.end() - 16);

  struct Case {
    const char* name;
    std::array<std::uint8_t, 16> key;
    Bytes cipher;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", kNistKey, {}, "empty"},
      {"short of a block", kNistKey, Bytes(good.begin(), good.begin() + 15), "not a whole number of blocks"},
      {"a byte too many", kNistKey,
       [&] {
         Bytes b = good;
         b.push_back(0);
         return b;
       }(),
       "not a whole number of blocks"},
      {"wrong key", wrongKey, good, "bad padding (wrong key or damaged data)"},
      {"damaged padding", kNistKey, flippedPad, "bad padding (wrong key or damaged data)"},
      {"truncated", kNistKey, droppedLastBlock, "bad padding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One capture spans both calls below: it must be empty after the first, so the single line
    // counted later comes from the second.
    eng::LogCapture logs;
    std::string error;
    EXPECT_FALSE(Aes128Cbc::Decrypt(c.key, kNistIv, c.cipher, &error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(logs.errorLines().empty()) << "a caller that takes the reason reports it itself";
    EXPECT_FALSE(Aes128Cbc::Decrypt(c.key, kNistIv, c.cipher, nullptr).has_value());
    ASSERT_EQ(logs.errorLines().size(), 1u) << "without a reason pointer the failure is logged";
    EXPECT_NE(logs.errorLines()[0].find(error), std::string::npos);
  }
}

TEST(AesTest, RandomBytesHaveTheAskedSizeAndDiffer) {
  EXPECT_TRUE(eng::crypto::RandomBytes(0).empty());
  EXPECT_EQ(eng::crypto::RandomBytes(1000).size(), 1000u);
  const Bytes a = eng::crypto::RandomBytes(32);
  const Bytes b = eng::crypto::RandomBytes(32);
  ASSERT_EQ(a.size(), 32u);
  // Two honest draws of 32 bytes agree with a chance of 1 in 2 to the 256th, so this does not fail
  // by luck.
  EXPECT_NE(a, b);
  // A buffer that was sized but never filled would be all zeros.
  EXPECT_NE(a, Bytes(32, 0));
}

}  // namespace
