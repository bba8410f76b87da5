// The destination folder: header string 2 is a folder, a registry value that names one, "><"
// markers for the user's temporary folder, or "<VOLATILE>" for a fresh folder under it.
#pragma once

#include <string>

// ReadHeader resolves in two steps around the expansion of environment variables.
enum class DestinationStep {
  Markers,  // registry form and "><" markers in DestinationSpec
  Folder,   // DestinationFolder from DestinationSpec
};

// Markers: a DestinationSpec that begins with "HK" (any case) is replaced by the folder its
// registry value names, or, when that gives nothing, by DestinationFallback or else "><"; then
// every "><" becomes the temporary folder with a trailing backslash.
// Folder: DestinationFolder becomes the current folder when the header gave no destination
// (specWasEmpty), a fresh volatile folder for "<VOLATILE>" (any case), else the full path of
// DestinationSpec (empty when that cannot be formed).
// Never fails and never shows anything.
void ResolveDestination(DestinationStep step, bool specWasEmpty);

// The folder named by a registry form ROOT\KEY\VALUE|SUFFIX: the value's text up to its first ";",
// with a trailing backslash, then the suffix. A form ending in "\" (or with no "\" after the
// root) reads the key's default value. Empty for an unknown root, a missing key or value, or a
// value longer than 520 bytes.
std::string ReadRegistryPath(const std::string& form);

// The first of temp\sfx0000, temp\sfx00001, temp\sfx00002, ... up to temp\sfx99999 that names no
// file or folder, with a trailing backslash; sets VolatileCreated, VolatileFolder and
// VolatileName. When every name is taken: temp\sfx itself, and VolatileCreated stays false. The
// folder is not created here.
std::string ChooseVolatileFolder();
