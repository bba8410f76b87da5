// The main routine of the extractor.
#pragma once

// Runs the whole extractor once, after the program's start-up: the command line's switches (and
// its log opened), environment, common controls, CRC table, default texts, the list of switches
// for /?, the language, the own executable opened as ArchiveHandle, the header read and the
// switches applied, then the modal main dialog. Returns the exit code when that dialog has
// closed; every other end leaves the process through the end path with its exit code.
int RunExtractor();
