// The cryptography behind AES entries (CNG under Wine, libcrypto on the host) against published
// vectors and Python's hashlib, and the entry's counter-mode key stream across pieces.
#include <gtest/gtest.h>

#include "extract/aes_entry.h"
#include "extract/aes_seam.h"
#include "startup/FWSFXVars19.h"
#include "support/aes_zip.h"
#include "support/core_test.h"

namespace {
const std::uint8_t* Bytes8(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

class AesSeamTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_TRUE(AesAvailable());
  }
};

struct Pbkdf2Case {
  const char* What;
  std::string Password, Salt;
  std::uint32_t Iterations;
  const char* Derived;  // hex
};

TEST_F(AesSeamTest, Pbkdf2Sha1GivesThePublishedKeys) {
  const Pbkdf2Case cases[] = {
      {"RFC 6070, 1 iteration", "password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
      {"RFC 6070, 2 iterations", "password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
      {"RFC 6070, 4096 iterations", "password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
      {"RFC 6070, longer than one block", "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {"RFC 6070, NULs inside", std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
       "56fa6aa75548099dcc37d7f03425e0c3"},
      {"hashlib: UTF-8 password, AES-256's 66 bytes", "p\xC3\xA4ssw\xC3\xB6rd \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",
       FromHex("000102030405060708090a0b0c0d0e0f"), 1000,
       "2cc29cf4237936520badc1cb620bd566c3f697487f37d52396b26825485c9bbe8fc262ccc02b0bd721f3e3699d39936b174b0d67"
       "2dcb564df6f220fd0e2e1d9eb131"},
      {"hashlib: 80 characters, AES-128's 34 bytes", std::string(80, 'x'), FromHex("0001020304050607"), 1000,
       "ebba3aa313e1a8a2803a5d84dacc2a6a66a3b2814b2a7833b8ad49ebc990215ddb38"},
  };
  for (const Pbkdf2Case& c : cases) {
    std::string derived(std::string(c.Derived).size() / 2, '\0');
    ASSERT_TRUE(DerivePbkdf2Sha1(c.Password, Bytes8(c.Salt), static_cast<std::uint32_t>(c.Salt.size()), c.Iterations,
                                 reinterpret_cast<std::uint8_t*>(derived.data()),
                                 static_cast<std::uint32_t>(derived.size())))
        << c.What;
    EXPECT_EQ(HexOf(derived), c.Derived) << c.What;
  }
}

TEST_F(AesSeamTest, BlocksAndHmacGiveThePublishedValues) {
  // FIPS-197's example blocks (appendix C), each key on the same plain block.
  const std::string plain = FromHex("00112233445566778899aabbccddeeff");
  const std::pair<const char*, const char*> blocks[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const auto& [key, cipher] : blocks) {
    const std::string k = FromHex(key);
    std::string two = plain + plain;  // each block on its own: ECB
    ASSERT_TRUE(StartAesEntry(Bytes8(k), Bytes8(k), static_cast<std::uint32_t>(k.size())));
    ASSERT_TRUE(EncryptAesBlocks(reinterpret_cast<std::uint8_t*>(two.data()), 2));
    EXPECT_EQ(HexOf(two), std::string(cipher) + cipher) << key;
    std::uint8_t unused[HmacSha1Size];
    EXPECT_TRUE(FinishEntryHmac(unused));
  }
  // HMAC-SHA1 with a key of an AES-128 key's length, the message added in two pieces; the value
  // is hashlib's: hmac.new(b"\x0b" * 16, b"Hi There", "sha1").
  const std::string key(16, '\x0b');
  ASSERT_TRUE(StartAesEntry(Bytes8(key), Bytes8(key), 16));
  UpdateEntryHmac(Bytes8(std::string("Hi ")), 3);
  UpdateEntryHmac(Bytes8(std::string("There")), 5);
  std::uint8_t code[HmacSha1Size];
  ASSERT_TRUE(FinishEntryHmac(code));
  EXPECT_EQ(HexOf(std::string(reinterpret_cast<char*>(code), sizeof code)),
            "675b0b3a1b4ddf4e124872da6c2f632bfed957e9");
}

// The key stream goes on across pieces of any size, also beyond one call's blocks.
TEST_F(AesSeamTest, KeyStreamRunsOnAcrossPiecesOfOddSizes) {
  const std::vector<std::vector<std::uint32_t>> splits = {
      {1, 15, 16, 17, 33, 1, 917},
      {1000},
      {999, 1},
      {40000, 30000, 16, 3},  // more than one call's blocks in a piece
      {32768, 32767, 5},
  };
  const std::string salt = FromHex("1011121314151617");
  for (const auto& split : splits) {
    std::uint32_t total = 0;
    for (const std::uint32_t n : split) total += n;
    std::string derived(34, '\0');
    ASSERT_TRUE(DerivePbkdf2Sha1("pw", Bytes8(salt), 8, AesKeyIterations, reinterpret_cast<std::uint8_t*>(derived.data()), 34));
    const std::string header = salt + derived.substr(32);
    ASSERT_TRUE(AesPasswordFits(Bytes8(header), 8, "pw"));
    std::string bytes(total, '\0');
    std::uint32_t at = 0;
    for (const std::uint32_t n : split) {
      ASSERT_TRUE(ApplyAesKeyStream(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, n));
      at += n;
    }
    std::uint8_t unused[HmacSha1Size];
    EXPECT_TRUE(FinishEntryHmac(unused));
    EXPECT_EQ(bytes, AesKeyStream(derived.substr(0, 16), total)) << "pieces from " << split[0];
  }
}
}  // namespace
