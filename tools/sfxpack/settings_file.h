// The settings file of create (--settings FILE): the settings of the command line, one a line.
#pragma once

#include <string>

#include "create_options.h"

// Applies the file's settings through the table of create, in their order. A line is
// "name = value" with the long flag's name without its dashes, or the name alone for a switch;
// spaces around both are dropped, blank lines and lines that begin with "#" are skipped, and a
// setting that may be repeated is written again. The file is UTF-8 (a byte order mark at its
// start is skipped). UsageError "FILE:LINE: ..." for an unknown name, a missing value, a value
// for a switch, text that is not UTF-8 and a value the setting refuses; InputError when the file
// cannot be read.
void ApplySettingsFile(const std::string& path, CreateSettings& settings);
