// The destination syntax over the real registry, environment and file system.
#include <windows.h>

#include <gtest/gtest.h>

#include "startup/destination.h"
#include "startup/path_helpers.h"
#include "support/core_test.h"
#include "support/test_files.h"

namespace {
// TearDown deletes this key with all below it, so it must not be one that anything else uses.
// RegistryForms spells the path out in its rows, which have to change with it.
constexpr const char* TestKey = "Software\\FWSFXUnitTests";

// Makes the key if it is missing. A null name sets the key's default value. The ASSERTs leave only
// this function, so a failure here does not stop the caller.
void SetStringValue(const char* key, const char* name, const std::string& value) {
  HKEY opened;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, key, &opened), ERROR_SUCCESS);
  // The size of a REG_SZ value counts the terminating zero, hence the 1.
  ASSERT_EQ(RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(opened);
}

std::string Lower(std::string text) {
  CharLowerA(&text[0]);
  return text;
}

// Each test gets its own temporary folder as %TEMP% and its own registry values under HKCU.
class DestinationTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Temp = TempPath("temp");
    ASSERT_TRUE(CreateDirectoryA(Temp.c_str(), nullptr));
    char saved[MAX_PATH] = {};
    GetEnvironmentVariableA("TEMP", saved, MAX_PATH);
    savedTemp_ = saved;
    SetEnvironmentVariableA("TEMP", Temp.c_str());

    const std::string x = std::string(TestKey) + "\\X";
    SetStringValue(x.c_str(), "Target", "C:\\Reg\\Target");
    SetStringValue(TestKey, "X", "C:\\Reg\\ValueX");
    SetStringValue(x.c_str(), nullptr, "C:\\Reg\\Default");
    SetStringValue(x.c_str(), "List", "C:\\First;C:\\Second");
    SetStringValue(x.c_str(), "Ends", "C:\\Ends\\");
    SetStringValue(x.c_str(), "Empty", "");
    SetStringValue(x.c_str(), "Long", std::string(1600, 'L'));
    SetStringValue(x.c_str(), "Wide", "C:\\" + Repeated("\u65E5", 300));  // 902 bytes of UTF-8
  }

  void TearDown() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, TestKey);
    SetEnvironmentVariableA("TEMP", savedTemp_.c_str());
    CoreTest::TearDown();
  }

  // Step A on the text with the fallback.
  static std::string Markers(const std::string& text, const std::string& fallback) {
    // The step works on shared variables: it reads the text and the fallback from them and writes
    // the result over the text. Both are set on each call, so nothing remains from the call
    // before.
    DestinationSpec = text;
    DestinationFallback = fallback;
    ResolveDestination(DestinationStep::Markers, false);
    return DestinationSpec;
  }

  std::string Temp;

 private:
  std::string savedTemp_;
};

TEST_F(DestinationTest, RegistryForms) {
  const std::string t = Temp + "\\";
  struct Case {
    const char* Form;
    const char* Fallback;
    std::string Expected;
  } cases[] = {
      {"HKCU\\Software\\FWSFXUnitTests\\X\\Target", "", "C:\\Reg\\Target\\"},
      {"HKCU\\Software\\FWSFXUnitTests\\X", "", "C:\\Reg\\ValueX\\"},  // value X of the key above
      {"HKCU\\Software\\FWSFXUnitTests\\X\\", "", "C:\\Reg\\Default\\"},
      {"HKEY_CURRENT_USER\\Software\\FWSFXUnitTests\\X\\Target|\\Sub", "", "C:\\Reg\\Target\\\\Sub"},
      {"hkcu\\software\\fwsfxunittests\\x\\target|Sub", "", "C:\\Reg\\Target\\Sub"},
      {"HKCU\\Software\\FWSFXUnitTests\\X\\List", "", "C:\\First\\"},
      {"HKCU\\Software\\FWSFXUnitTests\\X\\Ends", "", "C:\\Ends\\"},
      {"HKCU\\Software\\FWSFXUnitTests\\X\\Empty|Only", "", "Only"},
      // Nothing found: the fallback, else the temporary folder; "><" then applies to either.
      {"HKCU\\Software\\FWSFXUnitTests\\X\\Empty", "C:\\Fallback", "C:\\Fallback"},
      {"HKCU\\Software\\FWSFXUnitTests\\X\\Missing", "", t},
      {"HKCU\\Software\\FWSFXUnitTests\\Missing\\Target", "><Sub", t + "Sub"},
      {"HKCU\\Software\\FWSFXUnitTests\\X\\Long", "C:\\Fallback", "C:\\Fallback"},
      {"HKCU\\Software\\FWSFXUnitTests\\X\\Wide", "", "C:\\" + Repeated("\u65E5", 300) + "\\"},
      {"HKXX\\Software\\FWSFXUnitTests\\X\\Target", "C:\\Fallback", "C:\\Fallback"},
      {"HKCU", "C:\\Fallback", "C:\\Fallback"},
      {"HKCU|C:\\x", "", t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Form);
    EXPECT_EQ(Markers(c.Form, c.Fallback), c.Expected);
  }
}

TEST_F(DestinationTest, LocalMachineRootInSmallLetters) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  // Reads a value that Windows itself keeps, so nothing is written outside HKCU. Both sides are
  // put in small letters because the registry and the API may spell the folder differently.
  EXPECT_EQ(Lower(Markers("hklm\\Software\\Microsoft\\Windows NT\\CurrentVersion\\SystemRoot", "")),
            Lower(std::string(windows) + "\\"));
}

TEST_F(DestinationTest, TemporaryFolderMarkers) {
  const std::string t = Temp + "\\";
  EXPECT_EQ(Markers("><", ""), t);
  // Each marker is replaced wherever it stands, even where the result is no usable path.
  EXPECT_EQ(Markers("><Setup\\><", ""), t + "Setup\\" + t);
  EXPECT_EQ(Markers("C:\\Plain", "C:\\Fallback"), "C:\\Plain") << "the fallback is for registry forms";
  // This marker passes the step unchanged; the Folder step replaces it, as
  // VolatileFolderTakesTheFirstFreeName shows.
  EXPECT_EQ(Markers("<VOLATILE>", ""), "<VOLATILE>");

  // A temporary folder holding the marker itself is put in once per marker.
  SetEnvironmentVariableA("TEMP", "C:\\odd><name");
  // The "><" that came in with the folder is not looked at again, otherwise the replacing would
  // not end.
  EXPECT_EQ(Markers("><x><", ""), "C:\\odd><name\\xC:\\odd><name\\");
}

TEST_F(DestinationTest, FinalFolder) {
  DestinationSpec = "ignored";
  // With true the text is not used at all and the current folder is taken. With false, as below,
  // an empty text gives an empty folder instead.
  ResolveDestination(DestinationStep::Folder, true);
  EXPECT_EQ(DestinationFolder, CurrentFolder()) << "no destination in the header";

  DestinationSpec = "";
  ResolveDestination(DestinationStep::Folder, false);
  EXPECT_EQ(DestinationFolder, "") << "a destination that became empty";

  DestinationSpec = "sub\\dir\\";
  ResolveDestination(DestinationStep::Folder, false);
  // A relative destination is put below the current folder and keeps its own final backslash.
  EXPECT_EQ(DestinationFolder, WithTrailingBackslash(CurrentFolder()) + "sub\\dir\\");
  EXPECT_FALSE(VolatileCreated);
}

TEST_F(DestinationTest, VolatileFolderTakesTheFirstFreeName) {
  const std::string t = Temp + "\\";
  DestinationSpec = "<volatile>";
  ResolveDestination(DestinationStep::Folder, false);
  EXPECT_EQ(DestinationFolder, t + "sfx0000\\");
  EXPECT_TRUE(VolatileCreated);
  EXPECT_EQ(VolatileFolder, DestinationFolder);
  EXPECT_EQ(VolatileName, "sfx0000");
  EXPECT_FALSE(PathExists(t + "sfx0000")) << "chosen, not created";

  // A folder and a file of the candidate names are both skipped.
  ASSERT_TRUE(CreateDirectoryA((t + "sfx0000").c_str(), nullptr));
  WriteWholeFile(t + "sfx00001", {1});
  // The names go on by adding a digit to sfx0000: after it come sfx00001 and sfx00002, not
  // sfx0001. The first is taken by a folder and the second by a file, so the third is chosen.
  EXPECT_EQ(ChooseVolatileFolder(), t + "sfx00002\\");
  EXPECT_EQ(VolatileName, "sfx00002");
}

TEST(ExpandVariables, ReplacesNamesFromTheEnvironment) {
  SetEnvironmentVariableA("TICKS", "12345");
  SetEnvironmentVariableA("FWSFX_EMPTY", "");
  SetEnvironmentVariableA("FWSFX_LONG", std::string(1600, 'v').c_str());
  EXPECT_EQ(ExpandVariables("C:\\Run%TICKS%"), "C:\\Run12345");
  EXPECT_EQ(ExpandVariables("%ticks%-%TiCkS%"), "12345-12345") << "names in any case";
  EXPECT_EQ(ExpandVariables("%FWSFX_UNSET_NAME%"), "%FWSFX_UNSET_NAME%");
  EXPECT_EQ(ExpandVariables("a%FWSFX_EMPTY%b"), "ab");
  EXPECT_EQ(ExpandVariables(""), "");
  EXPECT_EQ(ExpandVariables("%FWSFX_LONG%"), "") << "an expansion that does not fit";
  // The buffer holds 519 UTF-16 units in UTF-8: 1,559 bytes.
  EXPECT_EQ(ExpandVariables(std::string(1558, 'x')), std::string(1558, 'x'));
  EXPECT_EQ(ExpandVariables(std::string(1559, 'x')), "");
  EXPECT_EQ(ExpandVariables(Repeated("\u65E5", 519)), Repeated("\u65E5", 519));
}
}  // namespace
