// What Windows shows of a program file's identity, read with the calls Explorer uses: its version
// information and its icon.
#pragma once

#include <string>

// GetFileVersionInfo and VerQueryValue: {"file": "A.B.C.D", "product": "A.B.C.D", "translations":
// [[LANGUAGE, CODE PAGE]...], "strings": {NAME: TEXT}} with the usual names found in the first
// translation; {"error": ...} when the file has no version information.
std::string VersionInfoJson(const std::wstring& path);

// The file's first icon at size x size pixels: {"count": N (ExtractIconEx's icon count),
// "large": B, "small": B (ExtractIconEx gave them), "width": W, "height": H, "centre": [R, G, B]}
// of the image PrivateExtractIcons gives, drawn on black.
std::string IconJson(const std::wstring& path, int size);
