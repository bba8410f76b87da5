#include "command_flags.h"

#include <cstring>

#include "create_options.h"
#include "sign_options.h"

ValueKind KindOfValue(const char* value) {
  if (value == nullptr) return ValueKind::None;
  const std::string name = value;
  if (name == "DIR") return ValueKind::Folder;
  if (name == "F" || name == "FILE" || name == "ZIP" || name == "PATH" || name.find('.') != std::string::npos) {
    return ValueKind::File;
  }
  if (name.find('|') != std::string::npos) return ValueKind::Choice;
  return ValueKind::Other;
}

namespace {
std::vector<CommandFlag> CreateFlags() {
  std::vector<CommandFlag> flags;
  for (const CreateOption& option : CreateOptions()) {
    flags.push_back({std::string("--") + option.Name, option.Value});
    if (option.Short) flags.push_back({option.Short, option.Value});
  }
  return flags;
}

std::vector<CommandFlag> SignFlags() {
  std::vector<CommandFlag> flags = {{"-o", "OUT.exe"}, {"--output", "OUT.exe"}, {"--in-place", nullptr}};
  for (const SignOption& option : SignOptions) flags.push_back({SignFlag(option, false), option.Value});
  return flags;
}
}  // namespace

std::vector<CommandEntry> Commands() {
  return {
      {"create", CreateFlags()},
      {"info", {{"--json", nullptr}}},
      {"test", {{"--password-file", "F"}, {"--password", "P"}, {"--jobs", "N"}}},
      {"sign", SignFlags()},
      {"textblock", {{"--language", "0xNNNN"}, {"-o", "BLOCK.bin"}}},
      {"winget", {{"--id", "ID"}, {"--url", "URL"}, {"-o", "DIR"}, {"--version", "VERSION"},
                  {"--publisher", "T"}, {"--name", "T"}, {"--license", "T"}, {"--description", "T"}}},
      {"version", {}},
      {"help", {}},
  };
}
