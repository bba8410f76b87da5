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
  MsgErrorCaption = 28,        // "Error..."
  MsgDefaultCaption = 29,      // "Callo Self-Extractor"
};
