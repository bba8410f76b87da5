// Files for the tests: temporary paths, whole-file reads and writes, and handles opened the way
// the program opens them (CreateFileA on Windows, the host stand-in elsewhere).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "startup/FWSFXVars19.h"

using Bytes = std::vector<std::uint8_t>;

// A fresh path in the temporary folder, unique within this run; nothing is there (whatever an
// earlier run left is removed) and nothing is created.
std::string TempPath(const std::string& name);

// Path of a committed fixture under tests/data of the source folder in FWSFX_SOURCE_DIR, which
// the test run sets.
std::string DataPath(const std::string& name);

Bytes ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const Bytes& bytes);

// Opens an existing file for reading, or creates (truncates) one for writing; InvalidFile on
// failure.
FileHandle OpenFileForReading(const std::string& path);
FileHandle CreateFileForWriting(const std::string& path);
