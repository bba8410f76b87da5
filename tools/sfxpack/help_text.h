// The help texts of sfxpack: an overview and one text per command.
#pragma once

#include <string>

// The overview: every command with its synopsis.
std::string OverviewHelp();

// The help of one command (create, info, test, textblock); UsageError for another name.
std::string CommandHelp(const std::string& command);
