// The version resource: VERSION texts read as the fixed part takes them, the resource read back
// as it was written (Unicode strings, both versions), block lengths on 4-byte boundaries, and
// damaged resources refused.
#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "pe/version_info.h"

namespace {
TEST(VersionInfo, VersionsAreOneToFourNumbersUpTo65535) {
  const struct {
    std::string Text;
    VersionNumber Expected;
  } good[] = {{"2", {2, 0, 0, 0}}, {"2.5.1", {2, 5, 1, 0}}, {"1.2.3.4", {1, 2, 3, 4}},
              {"65535.0.65535.00007", {65535, 0, 65535, 7}}};
  for (const auto& row : good) EXPECT_EQ(ParseVersion(row.Text, "--file-version"), row.Expected) << row.Text;
  for (const std::string bad : {"", ".", "1.", ".1", "1..2", "1.2.3.4.5", "65536", "1.-2", "v1", "1.2 ", "1,2",
                                "000000001"}) {
    EXPECT_THROW(ParseVersion(bad, "--file-version"), UsageError) << bad;
  }
}

TEST(VersionInfo, WrittenResourcesReadBack) {
  const VersionInfo rows[] = {
      {},
      {{2, 5, 1, 77}, {2, 5, 1, 0}, {{"CompanyName", "Müller & Söhne"}, {"LegalCopyright", "© 2027 😀"}}},
      {{1, 0, 0, 0}, {1, 0, 0, 0}, {{"FileVersion", "1"}, {"OriginalFilename", "ab.exe"}, {"ProductName", "abc"}}},
  };
  for (const VersionInfo& info : rows) {
    const Bytes resource = EncodeVersionInfo(info);
    EXPECT_EQ(Get16(resource, 0), resource.size());
    EXPECT_EQ(DecodeVersionInfo(resource), info) << info.Strings.size();
  }
}

TEST(VersionInfo, DamagedResourcesAreRefused) {
  const Bytes good = EncodeVersionInfo({{1, 2, 3, 4}, {1, 2, 3, 4}, {{"CompanyName", "A"}}});
  Bytes longer = good, noSignature = good, cut(good.begin(), good.begin() + 30);
  Set16(longer, 0, static_cast<std::uint16_t>(good.size() + 4));
  Set32(noSignature, 40, 0);
  Set16(cut, 0, 30);
  for (const Bytes& bad : {Bytes{}, longer, noSignature, cut}) EXPECT_THROW(DecodeVersionInfo(bad), InputError);
}
}  // namespace
