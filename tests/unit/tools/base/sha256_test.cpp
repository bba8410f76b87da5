// SHA-256 against the examples of FIPS 180-4, whose lengths put the padding in the last block,
// in a block of its own, and behind many whole blocks.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/sha256.h"

namespace {
TEST(Sha256, GivesTheStandardsDigests) {
  const struct {
    std::string Message;
    const char* Digest;
  } rows[] = {
      {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
      {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Sha256Hex(Bytes(row.Message.begin(), row.Message.end())), row.Digest) << row.Message.size() << " bytes";
    // The same given in pieces that straddle the blocks.
    const auto* data = reinterpret_cast<const std::uint8_t*>(row.Message.data());
    Sha256 whole, pieces;
    whole.Update(data, row.Message.size());
    for (std::size_t at = 0; at < row.Message.size(); at += 7) {
      pieces.Update(data + at, std::min<std::size_t>(7, row.Message.size() - at));
    }
    EXPECT_EQ(pieces.Finish(), whole.Finish()) << row.Message.size() << " bytes in pieces";
  }
}
}  // namespace
