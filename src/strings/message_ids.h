// Numbers of the catalogue messages that the program shows by name.
#pragma once

enum MessageId : unsigned {
  MsgFilenameColumn = 1,       // "Filename"
  MsgSizeColumn = 2,           // "Size"
  MsgCannotClose = 3,          // "Cannot close ><"
  MsgErrorReadingArchive = 5,  // "Error reading archive ><"
  MsgInvalidFilename = 6,      // "Invalid filename."
  MsgArchiveCorrupted = 9,     // "Archive corrupted, please try to download this file again."
  MsgCannotWrite = 11,         // "Cannot write to ><"
  MsgCouldNotRun = 12,         // "Couldn't run >< ><"
  MsgCouldNotInstall = 13,     // "Couldn't install >< ><"
  MsgAfterExtractionRun = 16,      // "After extraction, run: >< ><"
  MsgAfterExtractionInstall = 17,  // "After extraction, install: >< ><"
  MsgErrorCaption = 28,        // "Error..."
  MsgDefaultCaption = 29,      // "Callo Self-Extractor"
  MsgBrowseTitle = 30,         // "Please choose the destination directory"
  MsgAboutCaption = 31,        // "About Callo Self-Extractor..."
  MsgAboutFirst = 61,          // 61 to 66: the about box text after the version
  MsgAboutLast = 66,
};
