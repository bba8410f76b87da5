// What the sfxpack tests share: a private folder per test, a minimal PE stub, zips made by the
// system's zip, sfxpack run in-process, and the extractor's decoder over memory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "support/core_test.h"

struct ToolRun {
  int ExitCode;
  std::string Out;
  std::string Err;
};

// A private folder per test, on top of the core's shared-state reset.
class SfxpackTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path inside the test's folder.
  std::string PathOf(const std::string& name) const;

  // Writes the bytes (or the text) to the file of the test's folder and returns its path.
  std::string WriteFile(const std::string& name, const Bytes& bytes) const;
  std::string WriteText(const std::string& name, const std::string& text) const;

  // A PE32 stub of 1024 bytes whose one section ends at its end, as a file.
  std::string MakeStub() const;

  // Writes a.txt and b.bin into the test's folder and runs the shell command there, which is to
  // make in.zip of them with Debian's zip; returns the archive's path.
  std::string MakeZip(const std::string& command = "zip -q -X in.zip a.txt b.bin") const;

  std::filesystem::path Folder;
};

// Runs sfxpack with the arguments, capturing its output.
ToolRun RunTool(const std::vector<std::string>& args);

// The "key: value" lines of sfxpack info.
std::map<std::string, std::string> InfoFields(const std::string& out);

// Inflates the raw deflate data with the extractor's own decoder into a block of expectedSize,
// as the extractor loads its blocks; crc receives the decoder's CRC-32 of the output.
Bytes InflateWithExtractor(const std::uint8_t* data, std::size_t size, std::size_t expectedSize,
                           std::uint32_t& crc);

// The message of the InputError that the work throws; "" when it throws none.
std::string InputErrorOf(const std::function<void()>& work);

// Whether the command exists on PATH.
bool HaveCommand(const std::string& name);
