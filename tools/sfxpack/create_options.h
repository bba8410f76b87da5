// The settings of sfxpack create, in one table: the command line reads its flags from it, and
// the help and the man page list them from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pack/archive_builder.h"
#include "pe/combined_file.h"
#include "pe/version_info.h"
#include "sign_options.h"

// Everything create is told before it builds.
struct CreateSettings {
  BuildSettings Build;
  std::optional<std::string> StubPath, OutPath, Password;
  std::optional<Cipher> Encryption;
  bool Languages = false;
  bool Admin = false;
  std::optional<std::string> IconPath;
  VersionSettings Version;
  ZipOffsets Offsets = ZipOffsets::Keep;
  bool OffsetsGiven = false;
  SignSettings Sign;
};

// One setting. Name is the long flag without its dashes; Short is a one-letter flag for it, or
// nullptr. Value names the setting's value in the help ("T", "N"), nullptr for a switch, which
// Apply then gets as an empty text. A Repeatable setting adds to what it was given before; any
// other replaces it. Group is the heading the help lists it under, Help its description (one
// paragraph, wrapped where it is shown). Apply checks the value (UsageError naming the flag) and
// stores it.
struct CreateOption {
  const char* Name;
  const char* Short;
  const char* Value;
  bool Repeatable;
  const char* Group;
  const char* Help;
  void (*Apply)(CreateSettings& settings, const std::string& value);
};

// Every setting of create, grouped as the help shows them.
std::span<const CreateOption> CreateOptions();

// The setting of that long name (without dashes), or nullptr.
const CreateOption* FindCreateOption(const std::string& name);

// Applies create's command line: the flags of the table (--name VALUE, a Short flag, -0 ... -9
// for the level) and the sources, in their order, after the settings files of --settings (in
// their order). UsageError for an unknown flag or a flag without its value.
void ApplyCreateArguments(const std::vector<std::string>& args, CreateSettings& settings);

// The settings as the help lists them: each group's heading and its flags, wrapped to 80
// columns.
std::string CreateOptionsHelp();

// The same as man page paragraphs (.TP per flag).
std::string CreateOptionsRoff();

// One flag as the help lists it: its title ("--name VALUE") and its text wrapped beside it.
std::string OptionHelpText(const std::string& title, const std::string& text);

// One flag as a man page paragraph: its title in bold and its text, which gets a capital.
std::string OptionRoffText(const std::string& title, std::string text);
