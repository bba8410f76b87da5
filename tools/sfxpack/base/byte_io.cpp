#include "base/byte_io.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/failure.h"

namespace {
// The value of width bytes at the offset, least significant first.
std::uint64_t GetLittleEndian(const Bytes& bytes, std::size_t at, unsigned width) {
  if (at > bytes.size() || bytes.size() - at < width) {
    throw InputError("data ends inside a " + std::to_string(width * 8) + "-bit field at offset " +
                     std::to_string(at));
  }
  std::uint64_t value = 0;
  for (unsigned i = width; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

void SetLittleEndian(Bytes& bytes, std::size_t at, unsigned width, std::uint64_t value) {
  if (at > bytes.size() || bytes.size() - at < width) {
    throw InputError("field at offset " + std::to_string(at) + " lies outside the data");
  }
  for (unsigned i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

std::uint16_t Get16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(GetLittleEndian(bytes, at, 2));
}
std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(GetLittleEndian(bytes, at, 4));
}
std::uint64_t Get64(const Bytes& bytes, std::size_t at) { return GetLittleEndian(bytes, at, 8); }

void Set16(Bytes& bytes, std::size_t at, std::uint16_t value) { SetLittleEndian(bytes, at, 2, value); }
void Set32(Bytes& bytes, std::size_t at, std::uint32_t value) { SetLittleEndian(bytes, at, 4, value); }
void Set64(Bytes& bytes, std::size_t at, std::uint64_t value) { SetLittleEndian(bytes, at, 8, value); }

void Append16(Bytes& bytes, std::uint16_t value) {
  bytes.resize(bytes.size() + 2);
  Set16(bytes, bytes.size() - 2, value);
}

void Append32(Bytes& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 4);
  Set32(bytes, bytes.size() - 4, value);
}

void Append64(Bytes& bytes, std::uint64_t value) {
  bytes.resize(bytes.size() + 8);
  Set64(bytes, bytes.size() - 8, value);
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputError("cannot open " + path + ": " + std::strerror(errno));
  // Read through the stream, not its buffer: the stream turns a failed read (a folder, say) into
  // its bad state, where the buffer throws an exception of its own.
  Bytes bytes;
  char piece[1 << 16];
  do {
    file.read(piece, sizeof piece);
    bytes.insert(bytes.end(), piece, piece + file.gcount());
  } while (file);
  if (file.bad()) throw InputError("cannot read " + path + ": " + std::strerror(errno));
  return bytes;
}

Bytes ReadFilePrefix(const std::string& path, std::size_t limit) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputError("cannot open " + path + ": " + std::strerror(errno));
  Bytes bytes(limit);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  if (file.bad()) throw InputError("cannot read " + path + ": " + std::strerror(errno));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw InputError("cannot create " + path + ": " + std::strerror(errno));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw InputError("cannot write " + path);
}
