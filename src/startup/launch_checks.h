// The checks that may switch automatic mode off before the main dialog opens.
#pragma once

// With options 0x0100 and 0x0008 both set, clears 0x0008 in Header.Options when the first of
// these holds: on Windows 6.0 or later the own file (ExePath) fails the signature check; the
// command line ends with /M, unless it gives /D= (whose path is the rest of the line); the file
// is named Setup.exe (any case); its name begins with "!". Does nothing else and reports nothing.
void LaunchChecks();

// Major version * 1000 + minor version of the running Windows (Vista gives 6000).
int WindowsVersion();

// True when the process's command line ends with the switch /M (EndsWithMSwitch).
bool CommandLineEndsWithM();

// True when the last character of line is "m" or "M", the one before it "/", and the one before
// that a byte of 32 or less or none at all. Walks the line character by character in the ANSI
// code page, so that a trail byte of a double-byte character counts as part of it.
bool EndsWithMSwitch(const char* line);
