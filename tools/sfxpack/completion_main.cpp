// Writes sfxpack's bash completion from the table of its commands and their flags, so that the
// completion and the command line cannot differ.
// Usage: sfxpack_completion OUT (a build step, not installed).
#include <fstream>
#include <iostream>

#include "command_flags.h"

namespace {
// The words, separated by spaces (or by the separator given).
std::string Words(const std::vector<std::string>& words, const char* separator = " ") {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
  return text;
}

// One case of the command's flags: what follows each flag that takes a value, then the flags.
std::string CommandCase(const CommandEntry& command) {
  std::vector<std::string> flags, files, folders, others;
  std::string choices;
  for (const CommandFlag& flag : command.Flags) {
    flags.push_back(flag.Flag);
    switch (KindOfValue(flag.Value)) {
      case ValueKind::None: break;
      case ValueKind::File: files.push_back(flag.Flag); break;
      case ValueKind::Folder: folders.push_back(flag.Flag); break;
      case ValueKind::Other: others.push_back(flag.Flag); break;
      case ValueKind::Choice: {
        std::string words = flag.Value;
        for (char& c : words) c = c == '|' ? ' ' : c;
        choices += "      " + flag.Flag + ") COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\")); return ;;\n";
      }
    }
  }
  std::string text = "    " + std::string(command.Name) + ")\n";
  text += "      case $prev in\n" + choices;
  if (!files.empty()) text += "      " + Words(files, "|") + ") _sfxpack_files -f; return ;;\n";
  if (!folders.empty()) text += "      " + Words(folders, "|") + ") _sfxpack_files -d; return ;;\n";
  if (!others.empty()) text += "      " + Words(others, "|") + ") return ;;\n";
  text += "      esac\n";
  text += "      flags='" + Words(flags) + "' ;;\n";
  return text;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sfxpack_completion OUT\n";
    return 2;
  }
  std::vector<std::string> names;
  std::string cases;
  for (const CommandEntry& command : Commands()) {
    names.push_back(command.Name);
    cases += CommandCase(command);
  }
  std::string script =
      "# bash completion for sfxpack: its commands, each command's flags, and files where a flag\n"
      "# takes a file. Written from sfxpack's own table of flags when sfxpack is built.\n\n"
      "# Files (-f) or folders (-d) that begin with the word, a line each: names may hold blanks.\n"
      "_sfxpack_files() {\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  mapfile -t COMPREPLY < <(compgen $1 -- \"$cur\")\n"
      "}\n\n"
      "_sfxpack() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} flags=\n"
      "  COMPREPLY=()\n"
      "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
      "    COMPREPLY=($(compgen -W '" + Words(names) + " --help --version' -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  case ${COMP_WORDS[1]} in\n" + cases +
      "    *) return ;;\n"
      "  esac\n"
      "  if [ \"${COMP_WORDS[1]}\" = help ]; then\n"
      "    [ \"$COMP_CWORD\" -eq 2 ] && COMPREPLY=($(compgen -W '" + Words(names) + "' -- \"$cur\"))\n"
      "  elif [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$flags --help\" -- \"$cur\"))\n"
      "  elif [ \"${COMP_WORDS[1]}\" != version ]; then\n"
      "    _sfxpack_files -f\n"
      "  fi\n"
      "}\n"
      "complete -F _sfxpack sfxpack\n";
  std::ofstream out(argv[1], std::ios::binary);
  out << script;
  return out ? 0 : 1;
}
