// The commands of sfxpack and the flags each takes, as the shell completion offers them: create's
// and sign's from their settings tables, the others' as their parsers read them.
#pragma once

#include <string>
#include <vector>

// What a flag's value is, told by the name the help gives it: a folder (DIR), a file (F, FILE,
// ZIP, PATH, or a name with an extension such as OUT.exe or FILE.ico), one of the words of a
// choice ("keep|adjust"), or anything else (a number, a text).
enum class ValueKind { None, File, Folder, Choice, Other };
ValueKind KindOfValue(const char* value);

struct CommandFlag {
  std::string Flag;   // "--json", "-o"
  const char* Value;  // the value's name in the help, nullptr for a switch
};

struct CommandEntry {
  const char* Name;
  std::vector<CommandFlag> Flags;
};

// Every command, in the order of the overview help, with its flags.
std::vector<CommandEntry> Commands();
