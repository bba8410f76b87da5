// What the header, directory and extraction fuzzers share: invariant checks, the archive file and the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Aborts with the invariant's description when it does not hold, so that libFuzzer saves the
// input.
void Check(bool holds, const char* what);

// Rewrites the fuzzer's memory file with the bytes and opens a new handle on it as
// ArchiveHandle (the program's shutdown may close that handle; the file stays).
void OpenArchiveFile(const std::vector<std::uint8_t>& bytes);

// Loads the default catalogue with the texts that reading the header block and the directory and
// writing entries may show: the error texts (3, 5, 6, 8, 9, 11, 14, 28) and the default caption
// (29).
void LoadFuzzTexts();
