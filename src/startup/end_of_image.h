// Where the stub image ends in its file: the appended header block begins there.
#pragma once

#include <cstdint>

// The file size of the image at ModuleInstance, read from its in-memory headers: the largest
// PointerToRawData + SizeOfRawData of its sections. 0 when ModuleInstance is null, does not start
// with "MZ", has no "PE\0\0" signature where e_lfanew points, or has no sections. The section
// table is taken to follow a standard 224-byte optional header; the headers themselves are
// trusted to be readable, as those of the running image are.
std::uint32_t EndOfImage();
