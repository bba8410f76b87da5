// Writes the AES seeds of the directory and extraction fuzzers: zips of AES entries (AE-1 and
// AE-2, each strength, stored and deflated, a changed byte, an unknown field) encrypted with the
// password "fuzz" that the extraction fuzzer's prompt answers, with the key derivation of the
// fuzz build. Usage: make_aes_seeds DIRECTORY_FOLDER EXTRACT_FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/aes_zip.h"
#include "support/zip_builder.h"

namespace {
void Write(const std::string& path, std::uint8_t control, const Bytes& zip) {
  std::ofstream out(path, std::ios::binary);
  out.put(static_cast<char>(control));
  if (control == 0) out.put(0);  // the directory fuzzer's second control byte
  out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_aes_seeds DIRECTORY_FOLDER EXTRACT_FOLDER\n");
    return 2;
  }
  const std::string text(3000, 'a');
  std::vector<std::pair<std::string, BuiltZip>> zips;
  BuiltZip mixed;
  for (const std::uint8_t strength : {1, 2, 3}) {
    for (const std::uint16_t version : {1, 2}) {
      const AesFields fields{.Password = "fuzz", .Strength = strength, .Version = version, .ActualMethod = 8};
      mixed.Entries.push_back(AesEntry("d" + std::to_string(strength) + std::to_string(version) + ".txt",
                                       text + "deflated\n", fields));
    }
  }
  mixed.Entries.push_back(AesEntry("stored.txt", "stored under AES\n", {.Password = "fuzz"}));
  mixed.Entries.push_back({.Name = "plain.txt", .Data = "not encrypted"});
  zips.emplace_back("aes", mixed);
  BuiltZip damaged;
  damaged.Entries.push_back(AesEntry("changed.txt", text, {.Password = "fuzz", .ActualMethod = 8}));
  damaged.Entries.back().Data[30] ^= 1;
  damaged.Entries.push_back(AesEntry("unknown.txt", text, {.Password = "fuzz"}));
  damaged.Entries.back().Extra = AesField(3, 4, 12);
  zips.emplace_back("aes-damaged", damaged);
  for (const auto& [name, zip] : zips) {
    const Bytes bytes = BuildZip(zip);
    Write(std::string(argv[1]) + "/" + name, 0, bytes);
    Write(std::string(argv[2]) + "/" + name, 2, bytes);
    Write(std::string(argv[2]) + "/" + name + "-folders", 3, bytes);
  }
  return 0;
}
