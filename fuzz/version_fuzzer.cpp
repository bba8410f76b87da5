// Fuzzes the version resource. Input: a mode byte, then with an even mode a version resource as
// a stub or a combined file holds it, with an odd one create's version settings: NUL-separated
// texts (file version, product version, company, product name, description, copyright, caption,
// file name; an empty one is not given). What is read and written again must read back the same;
// what the settings make must read back as it was made, its UTF-8 texts unchanged. Refusals are
// InputErrors and, for a setting, UsageErrors.

#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fuzz_support.h"
#include "pe/version_info.h"
#include "text/utf8_text.h"

namespace {
void FuzzReader(const Bytes& resource) {
  VersionInfo info;
  Bytes encoded;
  try {
    info = DecodeVersionInfo(resource);
    encoded = EncodeVersionInfo(info);
  } catch (const InputError&) {
    return;
  }
  const VersionInfo back = DecodeVersionInfo(encoded);
  Check(back == info, "version information read and written reads back the same");
  Check(EncodeVersionInfo(back) == encoded, "version information read back is written alike");
}

void FuzzWriter(const std::string& input) {
  std::vector<std::string> parts(8);
  for (std::size_t i = 0, start = 0; i < parts.size() && start <= input.size(); ++i) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    parts[i] = input.substr(start, end - start);
    start = end + 1;
  }
  auto given = [&](std::size_t i) { return parts[i].empty() ? std::nullopt : std::optional<std::string>(parts[i]); };
  VersionSettings settings;
  settings.FileVersion = given(0);
  settings.ProductVersion = given(1);
  settings.Company = given(2);
  settings.ProductName = given(3);
  settings.FileDescription = given(4);
  settings.Copyright = given(5);
  VersionInfo info;
  Bytes encoded;
  try {
    info = VersionInfoOf(settings, parts[6], parts[7]);
    encoded = EncodeVersionInfo(info);
  } catch (const UsageError&) {
    return;
  } catch (const InputError&) {
    return;
  }
  const VersionInfo back = DecodeVersionInfo(encoded);
  Check(back.FileVersion == info.FileVersion && back.ProductVersion == info.ProductVersion,
        "the fixed versions read back as written");
  Check(back.Strings.size() == info.Strings.size(), "every string reads back");
  for (std::size_t i = 0; i < info.Strings.size(); ++i) {
    Check(back.Strings[i].first == info.Strings[i].first, "a string's name reads back");
    if (IsUtf8(info.Strings[i].second)) Check(back.Strings[i].second == info.Strings[i].second, "a UTF-8 text reads back");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (data[0] % 2 == 0) FuzzReader(Bytes(data + 1, data + size));
  else FuzzWriter(std::string(data + 1, data + size));
  return 0;
}
