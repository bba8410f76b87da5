// The test driver's screenshots.
#pragma once

#include <string>

// Writes the whole screen to a 24-bit bottom-up BMP file; false when the file cannot be written.
bool WriteScreenshot(const std::wstring& path, int& width, int& height);
