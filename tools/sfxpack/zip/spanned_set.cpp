/*
 * Names the files of a spanned set and completes it. VolumesFor hands the naming rule to a
 * VolumeSet, which applies it as volumes are opened. When the entries are written,
 * FinishSpannedSet builds the directory, puts it in the stub and gives all files their final
 * names.
 */
#include "zip/spanned_set.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "extract/spanned_volumes.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "zip/zip_layout.h"
#include "zip/zip_source.h"

namespace {
// OUT/setup.exe gives OUT/ and setup: the extractor cuts its own name before the last full stop.
void SplitName(const std::string& outPath, std::string& folder, std::string& base, std::string& file) {
  folder = FolderPrefix(outPath);
  file = outPath.substr(folder.size());
  // Only the last full stop counts: my.app.exe gives the base my.app.
  const std::size_t dot = file.rfind('.');
  base = dot == std::string::npos ? file : file.substr(0, dot);
}

std::string DiskFolder(const std::string& outPath, std::uint32_t number) {
  std::string folder, base, file;
  SplitName(outPath, folder, base, file);
  return folder + base + "-disk" + VolumeNumberText(number);
}

void MakeFolder(const std::string& path) {
  // An existing folder is fine: the last disk's folder is asked for twice, by its volume and by
  // the stub.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    throw InputError("cannot create folder " + path + ": " + std::strerror(errno));
  }
}
}  // namespace

VolumeSet VolumesFor(const std::string& outPath, const SpanSettings& settings) {
  std::string folder, base, file;
  SplitName(outPath, folder, base, file);
  if (settings.Disks) {
    // The names are captured by value, since the function is called long after this one has
    // returned.
    return VolumeSet([=](std::uint32_t number) {
      const std::string disk = DiskFolder(outPath, number);
      MakeFolder(disk);
      return disk + "/" + base + ".zip";
    }, settings.VolumeSize);
  }
  return VolumeSet([=](std::uint32_t number) { return folder + base + VolumeNumberText(number) + ".zip"; },
                   settings.VolumeSize);
}

std::string StubPathFor(const std::string& outPath, const SpanSettings& settings, std::uint32_t volumes) {
  if (!settings.Disks) return outPath;
  std::string folder, base, file;
  SplitName(outPath, folder, base, file);
  // With no volume written the stub still needs a folder, that of disk 1.
  if (volumes == 0) volumes = 1;
  const std::string disk = DiskFolder(outPath, volumes);
  MakeFolder(disk);
  return disk + "/" + file;
}

void FinishSpannedSet(const Bytes& front, const std::vector<CentralRecord>& records,
                      VolumeSet& volumes, const std::string& outPath,
                      const SpanSettings& settings, const FinishStep& step, std::ostream& out) {
  // The directory follows front directly in the stub, so front.size() is its offset. Disks count
  // from 0: three volumes are disks 0 to 2, and the stub is disk 3.
  const Bytes directory = EncodeCentralDirectory(records, front.size(), volumes.Count());
  PendingFile stub(StubPathFor(outPath, settings, volumes.Count()));
  stub.Write(front.data(), front.size());
  stub.Write(directory.data(), directory.size());
  // The step may throw, so it runs before the first rename. The stub is renamed after the volumes
  // it refers to.
  stub.Finish(step);
  volumes.Commit();
  stub.Commit();
  if (!settings.Disks) return;
  for (std::uint32_t disk = 0; disk < volumes.Count(); ++disk) {
    out << "disk " << disk + 1 << ": label \"PKBACK# " << VolumeNumberText(disk + 1) << "\": "
        << volumes.PathOfVolume(disk) << (disk + 1 == volumes.Count() ? " and " + stub.Path() : "")
        << "\n";
  }
}

