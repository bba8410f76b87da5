// base/ holds what every part of sfxpack uses: byte fields and whole files (here), the failures
// it reports, the progress line and path texts.
//
// Little-endian fields in byte buffers, and whole-file reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Fields at an offset of the buffer. A field that does not lie wholly inside the buffer throws
// InputError; callers that can name the damage check the bounds themselves first.
std::uint16_t Get16(const Bytes& bytes, std::size_t at);
std::uint32_t Get32(const Bytes& bytes, std::size_t at);
std::uint64_t Get64(const Bytes& bytes, std::size_t at);
void Set16(Bytes& bytes, std::size_t at, std::uint16_t value);
void Set32(Bytes& bytes, std::size_t at, std::uint32_t value);
void Set64(Bytes& bytes, std::size_t at, std::uint64_t value);

// Appends a field at the end of the buffer.
void Append16(Bytes& bytes, std::uint16_t value);
void Append32(Bytes& bytes, std::uint32_t value);
void Append64(Bytes& bytes, std::uint64_t value);

// The whole file; InputError naming the path when it cannot be read.
Bytes ReadFileBytes(const std::string& path);

// At most the first limit bytes of the file; InputError naming the path when it cannot be read.
Bytes ReadFilePrefix(const std::string& path, std::size_t limit);

// Creates or replaces the file with the bytes; InputError naming the path on failure.
void WriteFileBytes(const std::string& path, const Bytes& bytes);
