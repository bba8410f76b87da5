#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include "host/host_stand_in.h"
#endif

std::string TempPath(const std::string& name) {
  static int serial = 0;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fwsfx-unit-tests";
  std::filesystem::create_directories(folder);
  // The serial keeps equal names apart within a run: "a.bin" asked for twice gives 1-a.bin and
  // 2-a.bin. It starts again with each process, so paths recur between runs and must be cleared,
  // folders included.
  const std::filesystem::path path = folder / (std::to_string(++serial) + "-" + name);
  std::filesystem::remove_all(path);  // what an earlier run left there
  return path.string();
}

std::string DataPath(const std::string& name) {
  const char* source = std::getenv("FWSFX_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("FWSFX_SOURCE_DIR is not set");
  return std::string(source) + "/tests/data/" + name;
}

Bytes ReadWholeFile(const std::string& path) {
  // A missing file gives an empty result, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

#ifdef _WIN32
FileHandle OpenFileForReading(const std::string& path) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  // Windows' own failure value is translated, so that callers compare with InvalidFile on every
  // platform.
  return h == INVALID_HANDLE_VALUE ? InvalidFile : reinterpret_cast<FileHandle>(h);
}

FileHandle CreateFileForWriting(const std::string& path) {
  // Share mode 0 keeps others from opening the file, so a test must close this handle before it
  // reads the file back.
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? InvalidFile : reinterpret_cast<FileHandle>(h);
}
#else
FileHandle OpenFileForReading(const std::string& path) { return OpenHostFile(path); }
FileHandle CreateFileForWriting(const std::string& path) { return CreateHostFile(path); }
#endif
