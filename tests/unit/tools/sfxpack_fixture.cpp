#include "sfxpack_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "base/failure.h"
#include "cli.h"
#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"
#include "startup/FWSFXVars19.h"

void SfxpackTest::SetUp() {
  CoreTest::SetUp();
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps test programs running at once apart. Parameterised tests have slashes in
  // their names, so this can be several folders deep.
  Folder = std::filesystem::temp_directory_path() /
           ("sfxpack-tests-" + std::to_string(::getpid())) /
           (std::string(test->test_suite_name()) + "." + test->name());
  // A process that ended early may have left files under the same id.
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder);
}

void SfxpackTest::TearDown() {
  std::filesystem::remove_all(Folder);
  CoreTest::TearDown();
}

std::string SfxpackTest::PathOf(const std::string& name) const { return Folder / name; }

std::string SfxpackTest::WriteFile(const std::string& name, const Bytes& bytes) const {
  WriteFileBytes(PathOf(name), bytes);
  return PathOf(name);
}

std::string SfxpackTest::WriteText(const std::string& name, const std::string& text) const {
  return WriteFile(name, Bytes(text.begin(), text.end()));
}

std::string SfxpackTest::MakeStub() const {
  Bytes image(1024);
  image[0] = 'M';
  image[1] = 'Z';
  Set32(image, 60, 0x40);           // the PE signature's offset
  Set32(image, 0x40, 0x00004550);   // "PE" 0 0
  Set16(image, 0x40 + 6, 1);        // one section
  Set16(image, 0x40 + 20, 224);     // PE32 optional header
  // The section header follows the 4-byte signature, the 20-byte file header and the 224-byte
  // optional header: 4 + 20 + 224 = 248.
  const std::size_t section = 0x40 + 248;
  Set32(image, section + 16, 0x200);  // SizeOfRawData
  Set32(image, section + 20, 0x200);  // PointerToRawData
  return WriteFile("stub.exe", image);
}

std::string SfxpackTest::MakeZip(const std::string& command) const {
  EXPECT_TRUE(HaveCommand("zip")) << "zip is not installed (scripts/setup installs it)";
  WriteText("a.txt", "first file\n");
  std::string data;
  // Gives the same bytes each time: 0, 919, 838 and so on.
  for (int i = 0; i < 3000; ++i) data += std::to_string(i * 7919 % 1000) + ",";
  WriteText("b.bin", data);
  const std::string line = "cd '" + Folder.string() + "' && " + command;
  // EXPECT, because gtest's ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(std::system(line.c_str()), 0) << line;
  return PathOf("in.zip");
}

ToolRun RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = RunSfxpack(args, out, err);
  return {code, out.str(), err.str()};
}

std::map<std::string, std::string> InfoFields(const std::string& out) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first ": ", so a value may hold more of them.
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

Bytes InflateWithExtractor(const std::uint8_t* data, std::size_t size, std::size_t expectedSize,
                           std::uint32_t& crc) {
  ResetSharedState();
  Bytes output(expectedSize + 4);
  MemoryOutput = output.data();
  UncompressedLeft = expectedSize;
  CompressedLeft = static_cast<std::int64_t>(size);
  RunningCrc = 0xFFFFFFFF;
  Inflate(data, static_cast<std::int32_t>(size));
  // The decoder moves the pointer along, so the distance is the length it wrote.
  output.resize(static_cast<std::size_t>(MemoryOutput - output.data()));
  MemoryOutput = nullptr;
  crc = RunningCrc ^ 0xFFFFFFFF;
  return output;
}

std::string InputErrorOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const InputError& error) {
    return error.what();
  }
  return "";
}

bool HaveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
