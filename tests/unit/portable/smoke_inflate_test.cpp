/*
 * One text goes through zlib's deflate and back through Inflate in memory, then both the bytes and
 * the CRC are compared.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/FWSFXVars19.h"

TEST(Smoke, MemoryRoundTrip) {
  BuildCrcTable();
  BuildFixedTables();
  std::string text;
  std::mt19937 rng(1);
  for (int i = 0; i < 5000; ++i) text += "word" + std::to_string(rng() % 300) + " ";
  // The spare 1000 bytes let a single Z_FINISH call end the stream.
  std::vector<unsigned char> packed(text.size() + 1000);
  z_stream z{};
  // Negative window bits give raw deflate, without zlib's header and trailer.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  z.next_in = (Bytef*)text.data();
  z.avail_in = text.size();
  z.next_out = packed.data();
  z.avail_out = packed.size();
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  packed.resize(z.total_out);
  deflateEnd(&z);
  ASSERT_LT(packed.size(), 65535u);
  std::vector<uint8_t> out(text.size());
  ResetSharedState();
  MemoryOutput = out.data();
  UncompressedLeft = out.size();
  CompressedLeft = packed.size();
  // The CRC starts as all ones and is inverted at the end, matching zlib's crc32.
  RunningCrc = 0xFFFFFFFF;
  Inflate(packed.data(), packed.size());
  EXPECT_EQ(std::string(out.begin(), out.end()), text);
  EXPECT_EQ(RunningCrc ^ 0xFFFFFFFF, crc32(0, (const Bytef*)text.data(), text.size()));
  FreeFixedTables();
}
