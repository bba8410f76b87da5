// Where the local records of the entries go: behind the header block of the combined file, or
// into the volume files of a spanned set, whose offsets count from the start of each volume.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zip/pending_file.h"

struct RecordPlace {
  std::uint32_t Disk;    // 0-based volume
  std::uint64_t Offset;  // from the start of that volume's file
};

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Where the next byte written will lie.
  virtual RecordPlace Next() = 0;
  virtual void Write(const void* data, std::size_t size) = 0;
};

// The records go on in the combined file itself, behind what it holds already.
class SingleFileSink : public RecordSink {
 public:
  explicit SingleFileSink(PendingFile& file) : File(file) {}
  RecordPlace Next() override { return {0, File.Size()}; }
  void Write(const void* data, std::size_t size) override { File.Write(data, size); }

 private:
  PendingFile& File;
};

// Volumes numbered from 1, each at most Capacity bytes, opened only when a byte is to go into
// them: a record never begins at the very end of a volume, and no volume is empty.
class VolumeSet : public RecordSink {
 public:
  static constexpr std::uint64_t SmallestVolume = 64;      // a local header and a name's start
  static constexpr std::uint32_t MostVolumes = 0xFFFE;     // disks 0..65533; the stub's is next

  // pathOf gives the file of volume number n (1-based) and makes its folder if needed.
  VolumeSet(std::function<std::string(std::uint32_t)> pathOf, std::uint64_t capacity);
  RecordPlace Next() override;
  void Write(const void* data, std::size_t size) override;

  std::uint32_t Count() const { return static_cast<std::uint32_t>(Volumes.size()); }
  const std::string& PathOfVolume(std::uint32_t disk) const { return Volumes[disk]->Path(); }
  // Renames every volume to its final name.
  void Commit();

 private:
  void OpenNext();

  std::function<std::string(std::uint32_t)> PathOf;
  std::uint64_t Capacity;
  std::vector<std::unique_ptr<PendingFile>> Volumes;
};
