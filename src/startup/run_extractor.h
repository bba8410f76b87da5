// The main routine of the extractor.
#pragma once

// Runs the whole extractor once, after the program's start-up: COM started, the command line's
// switches (and its log opened), environment, common controls, CRC table, default texts, the list
// of switches for /?, the language, the own executable opened as ArchiveHandle, the header read and the
// switches applied, then the modal main dialog. Returns the exit code when that dialog has
// closed; every other end leaves the process through the end path with its exit code.
int RunExtractor();

// Starts COM on the calling thread, the GUI thread, in a single-threaded apartment, as the shell's
// calls of the stub require (the system image list, the folder browser, starting a program):
// RunExtractor does it before any of them.
void StartCom();
