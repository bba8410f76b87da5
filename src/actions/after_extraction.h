// The action after a complete extraction: RunCommand, from the header only, is split at its
// first "|" into a file part and a parameter part; every "><" in them stands for the destination
// folder with a trailing backslash. A file part ending in ".inf" is installed through the Setup
// API; anything else is opened with the shell. Nothing from the archive is started unless the
// header's command names it.
#pragma once

#include <string>

// The file part (which 1) or the parameter part (which 2) of RunCommand, "><" replaced by
// DestinationFolder, in its short form when the system has a shorter one. Gives
// DestinationFolder a trailing backslash first unless it is empty.
std::string CommandPart(int which);

// Every run of backslashes cut to one, except the leading pair of a network path.
std::string CollapseBackslashes(const std::string& text);

// True when the text's last four characters are ".inf" in any case.
bool IsInfFile(const std::string& text);

// Message runFormat (open) or installFormat (.inf) with the file part's name and the parameter
// part's name in its two placeholders; a file part naming a folder gives the folder's own name.
std::string ActionText(unsigned runFormat, unsigned installFormat);
std::string AfterExtractionPrompt();   // the text of check box 302
std::string AfterExtractionFailure();  // the error text when the action could not start

// The command of the RunOnce value that removes the temporary folder VolatileName, for the
// Windows version (major * 1000 + minor); %temp% stays for the command interpreter to expand.
std::string TempFolderRemovalCommand(int windowsVersion);

// The exit code of the command waited for (/WAIT); 0 until one has ended.
extern int CommandExitCode;

// Starts the action with the destination as current and working directory; gives the shell's
// result (32 or more: started; 0 for a file part of four characters or fewer). After a start
// from the kept temporary destination its removal is registered. With /WAIT a started process
// is waited for, while messages are handled and the main dialog is disabled, and its exit code
// becomes CommandExitCode; a document or folder that a running program opens has no process of
// its own, and an .inf is not waited for (rundll32's exit code does not carry the result).
int RunAfterExtraction();

// Starts the system directory's rundll32.exe on the Setup API's DefaultInstall section of the
// file; the shell's result, 0 when the system directory cannot be told.
int InstallInf(const std::string& path);

// A RunOnce value named VolatileName under HKEY_LOCAL_MACHINE, or under HKEY_CURRENT_USER when
// that cannot be written, that removes the temporary folder at the next start of Windows.
void RegisterTempFolderRemoval();
