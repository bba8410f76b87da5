// Numbers of the catalogue messages that the program shows by name.
#pragma once

enum MessageId : unsigned {
  MsgFilenameColumn = 1,       // "Filename"
  MsgSizeColumn = 2,           // "Size"
  MsgCannotClose = 3,          // "Cannot close ><"
  MsgErrorReadingArchive = 5,  // "Error reading archive ><"
  MsgInvalidFilename = 6,      // "Invalid filename."
  MsgErrorInDirectory = 7,     // "Error in directory ><"
  MsgUnknownMethod = 8,        // "Unknown compression type"
  MsgArchiveCorrupted = 9,     // "Archive corrupted, please try to download this file again."
  MsgCannotOpen = 10,          // "Cannot open ><"
  MsgCannotWrite = 11,         // "Cannot write to ><"
  MsgCouldNotRun = 12,         // "Couldn't run >< ><"
  MsgCouldNotInstall = 13,     // "Couldn't install >< ><"
  MsgCrcError = 14,            // "CRC32 Error in ><"
  MsgAfterExtractionRun = 16,      // "After extraction, run: >< ><"
  MsgAfterExtractionInstall = 17,  // "After extraction, install: >< ><"
  MsgAlreadyExists = 18,       // ">< already exists, overwrite ?"
  MsgAllExtracted = 19,        // "All files have been extracted."
  MsgSelectedNotExtracted = 20,  // "The selected file(s) couldn't get extracted."
  MsgSomeNotExtracted = 21,    // "Some file(s) couldn't get extracted."
  MsgCancelQuestion = 22,      // "Do you want to cancel extraction?"
  MsgInsertDisk = 23,          // "Please insert disk volume >< in drive ><"
  MsgErrorCaption = 28,        // "Error..."
  MsgDefaultCaption = 29,      // "Callo Self-Extractor"
  MsgBrowseTitle = 30,         // "Please choose the destination directory"
  MsgAboutCaption = 31,        // "About Callo Self-Extractor..."
  MsgFinishedCaption = 32,     // "Finished."
  MsgPasswordFor = 33,         // "Enter password for ><:"
  MsgAboutFirst = 61,          // 61 to 66: the about box text after the version
  MsgAboutLast = 66,
  MsgSwitchList = 70,          // "Switches of this self-extractor: ..." (/?)
  MsgNoMemoryToExtract = 71,   // "Not enough memory to extract ><"
};
