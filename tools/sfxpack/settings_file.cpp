#include "settings_file.h"

#include "base/byte_io.h"
#include "base/failure.h"
#include "text/utf8_text.h"

namespace {
std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Applies one line that is not blank nor a comment.
void ApplyLine(const std::string& line, CreateSettings& settings) {
  const std::size_t equals = line.find('=');
  // Without "=" equals is npos and the whole line is the name. Only the first "=" divides, so "x =
  // a=b" has the value "a=b".
  const std::string name = Trimmed(line.substr(0, equals));
  const CreateOption* option = FindCreateOption(name);
  if (option == nullptr) throw UsageError("unknown setting '" + name + "'");
  // Keeps settings files from nesting, and so from naming each other in a circle.
  if (name == "settings") throw UsageError("a settings file cannot name another");
  const bool hasValue = equals != std::string::npos;
  // "name =" counts as having a value, the empty text; whether that will do is left to the
  // option's Apply.
  if (option->Value && !hasValue) throw UsageError(name + " needs a value (" + name + " = " + option->Value + ")");
  if (!option->Value && hasValue) throw UsageError(name + " is a switch and takes no value");
  option->Apply(settings, hasValue ? Trimmed(line.substr(equals + 1)) : std::string());
}
}  // namespace

void ApplySettingsFile(const std::string& path, CreateSettings& settings) {
  const Bytes bytes = ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  settings.Build.Inputs.push_back(path);
  int number = 0;
  for (const std::string& line : TextLines(text)) {
    // Skipped lines count too, so the number in a message is the line's number in the file.
    ++number;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Comes before the skipping, so comments must be UTF-8 as well.
    if (!IsUtf8(line)) throw UsageError(where + "not UTF-8 text");
    const std::string content = Trimmed(line);
    if (content.empty() || content.starts_with('#')) continue;
    try {
      ApplyLine(content, settings);
    } catch (const UsageError& error) {
      throw UsageError(where + error.what());
    } catch (const InputError& error) {
      throw InputError(where + error.what());
    }
  }
}
