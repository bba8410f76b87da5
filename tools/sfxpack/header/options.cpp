/*
 * Translates between the header's numbers and the names people type and read. Small name tables
 * serve both directions: the parsers look up by name, the printers by value. Modes and styles may
 * also be given as numbers, which go through ParseNumber, and values without a name are printed in
 * hex so that no bit is lost from the option and style texts. Errors in typed text are
 * UsageErrors.
 */
#include "header/options.h"

#include <cstdio>
#include <cstdlib>
#include <span>

#include "base/failure.h"
#include "startup/sfx_header.h"

namespace {
struct NamedValue {
  const char* Name;
  std::uint16_t Value;
};

// The help lists the options in the order of these rows, while OptionNames goes by bit. Each value
// must be a single bit, as OptionNames looks up one bit at a time.
constexpr NamedValue OptionTable[] = {
    {"offer-run", OptionOfferRun},
    {"choose-files", OptionChooseFiles},
    {"hide-overwrite", OptionHideOverwrite},
    {"automatic", OptionAutomatic},
    {"no-success", OptionNoSuccess},
    {"expand-variables", OptionExpandVariables},
    {"hide-list", OptionHideList},
    {"no-show-files", OptionNoShowFiles},
    {"may-leave-automatic", OptionMayLeaveAutomatic},
    {"cancellable", OptionCancellable},
    {"licence", OptionLicence},
    {"folders", OptionFolders},
    {"always-success", OptionAlwaysSuccess},
    {"compressed-strings", OptionCompressedStrings},
};

// MessageBoxA styles: the button set in the low four bits, the icon in the next four, the
// default button in bits 8 and 9.
constexpr std::uint16_t ButtonMask = 0x000F, IconMask = 0x00F0, DefaultMask = 0x0300;
constexpr NamedValue ButtonTable[] = {
    {"ok", 0x0}, {"okcancel", 0x1}, {"abortretryignore", 0x2},
    {"yesnocancel", 0x3}, {"yesno", 0x4}, {"retrycancel", 0x5},
};
// Icon values are not independent bits: exclamation (0x30) is error and question together. A style
// must therefore be masked and compared as a whole part, never tested bit by bit.
constexpr NamedValue FlagTable[] = {
    {"error", 0x10}, {"question", 0x20}, {"exclamation", 0x30}, {"information", 0x40},
    {"default2", 0x100}, {"default3", 0x200},
};

const NamedValue* FindName(std::span<const NamedValue> table, const std::string& name) {
  for (const auto& row : table) {
    if (name == row.Name) return &row;
  }
  return nullptr;
}

const NamedValue* FindValue(std::span<const NamedValue> table, std::uint16_t value) {
  for (const auto& row : table) {
    if (row.Value == value) return &row;
  }
  return nullptr;
}

// Only the first character decides: "0x30" is taken as a number, and so is "4x", which ParseNumber
// then rejects.
bool LooksNumeric(const std::string& text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}
}  // namespace

std::uint32_t ParseNumber(const std::string& text, std::uint32_t max, const std::string& what) {
  // A bare "0x" is not taken as hex; it is read as decimal and fails on the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  const std::string allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  // Ten digits hold the largest 32-bit number, 4294967295, and even ten hex digits need only 40
  // bits, so strtoull cannot overflow and the comparison with max is exact. Leading zeros count
  // towards the ten.
  if (digits.empty() || digits.size() > 10 ||
      digits.find_first_not_of(allowed) != std::string::npos) {
    throw UsageError(what + ": '" + text + "' is not a number");
  }
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (value > max) throw UsageError(what + ": " + text + " is above " + std::to_string(max));
  return static_cast<std::uint32_t>(value);
}

std::string Hex16(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string Hex32(std::uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

std::uint16_t OptionBit(const std::string& name) {
  const NamedValue* row = FindName(OptionTable, name);
  if (!row) throw UsageError("unknown option name '" + name + "' (see --help)");
  return row->Value;
}

std::string OptionNames(std::uint16_t options) {
  std::string names;
  for (unsigned bit = 0; bit < 16; ++bit) {
    const auto value = static_cast<std::uint16_t>(1u << bit);
    if (!(options & value)) continue;
    const NamedValue* row = FindValue(OptionTable, value);
    if (!names.empty()) names += ' ';
    names += row ? row->Name : Hex16(value);
  }
  return names;
}

std::string OptionNameList() {
  std::string list;
  for (const auto& row : OptionTable) {
    std::string name = row.Name;
    // Pads the name so that the hex values line up. A name of 22 characters or more would lose its
    // gap or be cut; the longest now, may-leave-automatic, has 19.
    name.resize(22, ' ');
    list += "      " + name + Hex16(row.Value) + "\n";
  }
  return list;
}

std::uint16_t ParseOverwriteMode(const std::string& text) {
  if (text == "overwrite") return 0;
  if (text == "skip") return 1;
  if (text == "ask") return 2;
  if (text == "newer") return 4;
  // Numbers are not limited to the named modes: 3 is accepted and stored, and OverwriteModeName
  // shows it as ask.
  if (!LooksNumeric(text)) throw UsageError("--overwrite: unknown mode '" + text + "'");
  return static_cast<std::uint16_t>(ParseNumber(text, 0xFFFF, "--overwrite"));
}

std::string OverwriteModeName(std::uint16_t mode) {
  return mode == 0 ? "overwrite" : mode == 1 ? "skip" : mode == 4 ? "newer" : "ask";
}

std::uint16_t ParseStartStyle(const std::string& text) {
  if (LooksNumeric(text)) {
    return static_cast<std::uint16_t>(ParseNumber(text, 0xFFFF, "--start-style"));
  }
  std::uint16_t style = 0;
  std::size_t start = 0;
  // The first part must be a button set, each later one an icon or default button.
  // "yesno+question+default2" builds 0x4, then 0x24, then 0x124.
  for (bool first = true;; first = false) {
    const std::size_t plus = text.find('+', start);
    // Without a further plus, the count is still larger than what is left, so substr takes the
    // rest of the text. A trailing plus leaves an empty part, which no table holds, so it is
    // refused.
    const std::string part = text.substr(start, plus - start);
    const NamedValue* row = FindName(first ? std::span<const NamedValue>(ButtonTable)
                                           : std::span<const NamedValue>(FlagTable),
                                     part);
    if (!row) {
      throw UsageError("--start-style: '" + part + "' is not a " +
                       (first ? "button set" : "icon or default-button name"));
    }
    const std::uint16_t mask = first ? ButtonMask : row->Value & IconMask ? IconMask : DefaultMask;
    // Without this check, "ok+error+question" would be ORed together to 0x30 and silently become
    // exclamation. It works because no row of FlagTable is 0.
    if (!first && (style & mask)) throw UsageError("--start-style: two names for one part: " + text);
    style |= row->Value;
    if (plus == std::string::npos) return style;
    start = plus + 1;
  }
}

// Takes the style apart by masks, in the order ParseStartStyle expects: 0x1124 becomes
// "yesno+question+default2+0x1000". The button set is always written, since 0 means ok. Text with
// a hex part is for reading only; ParseStartStyle does not accept it.
std::string StartStyleNames(std::uint16_t style) {
  std::string names;
  const NamedValue* buttons = FindValue(ButtonTable, style & ButtonMask);
  names = buttons ? buttons->Name : Hex16(style & ButtonMask);
  for (const std::uint16_t mask : {IconMask, DefaultMask}) {
    if (!(style & mask)) continue;
    const NamedValue* row = FindValue(FlagTable, style & mask);
    names += '+';
    names += row ? row->Name : Hex16(style & mask);
  }
  // The bits outside the three masks are shown as one number, not bit by bit.
  const std::uint16_t rest = style & ~(ButtonMask | IconMask | DefaultMask);
  if (rest) {
    names += '+';
    names += Hex16(rest);
  }
  return names;
}
