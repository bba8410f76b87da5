// String blocks, message lookup, message boxes and the end paths of the program.
//
// A string block is a run of entries {id byte 1..255, UTF-8 text, NUL}, closed by an id byte 0.
// The first entry of an id counts; an empty text counts as absent.
#pragma once

#include <cstdint>
#include <string>

#include "startup/FWSFXVars19.h"

// A loaded string block: owned bytes and their count. The lookup never leaves the Size bytes,
// so a block without its closing 0 ends at its last byte.
struct CatalogueBlock {
  std::uint8_t* Bytes = nullptr;
  std::uint32_t Size = 0;
};

extern CatalogueBlock DefaultCatalogue;   // resource 128
extern CatalogueBlock LanguageCatalogue;  // the chosen language, or empty

// Message box styles and answers as MessageBoxA spells them.
constexpr unsigned BoxOk = 0x0000;
constexpr unsigned BoxOkCancel = 0x0001;
constexpr unsigned BoxYesNo = 0x0004;
constexpr unsigned BoxIconError = 0x0010;
constexpr unsigned BoxIconExclamation = 0x0030;
constexpr unsigned BoxTaskModal = 0x2000;
constexpr int AnswerOk = 1, AnswerCancel = 2, AnswerAbort = 3, AnswerYes = 6, AnswerNo = 7,
              AnswerClose = 8;

// The text of id (low 8 bits) in the block, converted from UTF-8 to ANSI; empty when absent.
std::string LookupString(const CatalogueBlock& block, unsigned id);

// The text of a message: the chosen language first, the default catalogue second. With no
// default catalogue loaded it shows "Missing resource!" and ends the program with exit code 2.
std::string MessageText(unsigned id);

// Converts bytes of codePage (0: taken unchanged) to the ANSI code page in force (UTF-8 where the
// manifest's code page is granted). length -1 reads up to the first NUL. With noBestFit (names)
// a UTF-8 source must be valid UTF-8, and lossy tells that it was not or that a character had
// no exact equivalent; such a text still comes back, with replacements, for a message.
std::string ToAnsi(unsigned codePage, const char* source, int length, bool noBestFit,
                   bool* lossy = nullptr);

// The first "><" of the template replaced by the argument; the template itself when it has none.
std::string FillPlaceholder(const std::string& text, const std::string& argument);
std::string FillPlaceholders(const std::string& text, const std::string& first,
                             const std::string& second);
std::string FormatMessageText(unsigned id, const std::string& argument);

// Decimal digits of value, zero-padded to minDigits (at most 24); 0 with minDigits 0 is "".
std::string NumberText(int minDigits, std::uint64_t value);

// The message box gateway: every box of the program passes here. The text is logged (as message
// id, 0 for a text not from the catalogue) and shown in MessageBoxA with the style plus
// task-modal; returns the answer. In a silent run no box is shown: the answer is the style's
// default button (MB_DEFBUTTONn, the first when the style has fewer buttons), except that disk
// prompt 23 asked again straight after it was answered OK is answered Cancel.
int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   unsigned style, unsigned id = 0);
// An error box: caption message 28, error icon, OK.
void ShowError(WindowHandle owner, const std::string& text, unsigned id = 0);
// ShowError of the message with its argument; the caller goes on.
void ReportError(WindowHandle owner, unsigned id, const std::string& argument);

// True once a box with the error icon was shown for a message of the catalogue: the run met an
// error.
extern bool ErrorBoxShown;
// The CRC-32 (without its final inversion) of the disk prompt a silent run answered last.
extern std::uint32_t AnsweredDiskPrompt;

// Shows the message (argument filled in when given) and ends the program with exit code 1.
[[noreturn]] void FatalError(unsigned id, const char* argument = nullptr);
// Shows the text when it is not empty and ends the program with exit code 1.
[[noreturn]] void FatalText(const std::string& text);
// The end when memory runs out: FatalText with "no memory".
[[noreturn]] void FatalNoMemory();
// The end for an archive the program cannot read: message 5 with its own path (ExePath).
[[noreturn]] void FatalReadingArchive();
// The end for an archive whose data are damaged: message 9.
[[noreturn]] void FatalArchiveCorrupted();

// The common end path: the shutdown, then the process exits with the code.
[[noreturn]] void EndProgram(int exitCode);
