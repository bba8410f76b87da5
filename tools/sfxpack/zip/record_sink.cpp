/*
 * Spreads one stream of bytes over numbered files of limited size. Write calls Next before each
 * part, so a new file is opened only when a byte is waiting for it. OpenNext closes the full file
 * first, and Commit later renames the whole set.
 */
#include "zip/record_sink.h"

#include <algorithm>

#include "base/failure.h"

VolumeSet::VolumeSet(std::function<std::string(std::uint32_t)> pathOf, std::uint64_t capacity)
    : PathOf(std::move(pathOf)), Capacity(capacity) {}

void VolumeSet::OpenNext() {
  if (Volumes.size() >= MostVolumes) {
    throw InputError("the volume size is too small: the set would need more than " +
                     std::to_string(MostVolumes) + " volumes");
  }
  if (!Volumes.empty()) Volumes.back()->Close();
  const auto number = static_cast<std::uint32_t>(Volumes.size() + 1);
  Volumes.push_back(std::make_unique<PendingFile>(PathOf(number)));
}

RecordPlace VolumeSet::Next() {
  if (Volumes.empty() || Volumes.back()->Size() == Capacity) OpenNext();
  return {Count() - 1, Volumes.back()->Size()};
}

void VolumeSet::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    Next();
    PendingFile& volume = *Volumes.back();
    // With a capacity of 100 and 90 bytes in the volume, 25 bytes are split into 10 here and 15 in
    // the next volume.
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, Capacity - volume.Size()));
    volume.Write(bytes, part);
    bytes += part;
    size -= part;
  }
}

void VolumeSet::Commit() {
  for (auto& volume : Volumes) volume->Commit();
}
