// The main routine of the extractor.
#pragma once

// Runs the whole extractor once, after the program's start-up: environment, common controls,
// CRC table, default texts, the own executable opened as ArchiveHandle, the header read, then
// the modal main dialog. Returns when that dialog has closed; every other end leaves the
// process through the end path with its exit code.
void RunExtractor();
