// The depfile of create: the combined file and every file it was made from, in the make syntax
// that make, ninja and CMake's DEPFILE read.
#pragma once

#include <string>
#include <vector>

// Writes "OUT: INPUT..." to path, every path made absolute and escaped for make (spaces, "#",
// "$" and backslashes before them), one input a continued line. InputError when it cannot be
// written.
void WriteDepfile(const std::string& path, const std::string& target, const std::vector<std::string>& inputs);
