// Readable names for the header's option bits, overwrite modes and start-message styles, and
// the numbers the command line takes.
#pragma once

#include <cstdint>
#include <string>

// A number written in decimal or with 0x in hex, at most max; UsageError naming what otherwise.
std::uint32_t ParseNumber(const std::string& text, std::uint32_t max, const std::string& what);

// "0x" and four (Hex16) or eight (Hex32) upper-case hex digits.
std::string Hex16(std::uint16_t value);
std::string Hex32(std::uint32_t value);

// The bit of an option name (offer-run, choose-files, ...); UsageError for an unknown name.
std::uint16_t OptionBit(const std::string& name);

// The names of the set bits, lowest first, separated by spaces; a bit without a name shows as
// its hex value. Empty for no bits.
std::string OptionNames(std::uint16_t options);

// The list of option names with their bits, one per line, for the help text.
std::string OptionNameList();

// overwrite, skip, ask, newer or a number.
std::uint16_t ParseOverwriteMode(const std::string& text);

// What the extractor does with the mode: overwrite (0), skip (1), newer (4: an existing file is
// replaced only by a newer entry) or ask (anything else).
std::string OverwriteModeName(std::uint16_t mode);

// A message box style: a number, or a button set (ok, okcancel, abortretryignore, yesnocancel,
// yesno, retrycancel) followed by "+"-joined icon and default-button names (error, question,
// exclamation, information, default2, default3).
std::uint16_t ParseStartStyle(const std::string& text);

// The style in that notation, as far as its bits have names; other bits as hex, joined by "+".
std::string StartStyleNames(std::uint16_t style);
