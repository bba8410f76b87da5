// The orderly end of the process.
#pragma once

// Lets the file-system worker finish the files handed over to it and applies their outcome
// (ApplyFinishedFiles), closes the archive, the temporary volume copy (and deletes it) and the
// output file (reporting a handle that will not close) and frees the catalogues. Run once, on
// every way the process ends; a partly written output file stays.
void ReleaseAll();
