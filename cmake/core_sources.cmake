# The portable core, in one list for every build that compiles it: the project's host and
# Windows builds, and sfxpack built on its own. Paths are relative to the repository's root.
set(FWSFX_CORE_SOURCES
  src/actions/after_extraction.cpp
  src/archive/directory_reader.cpp
  src/dialogs/about_text.cpp
  src/archive/end_record.cpp
  src/archive/entry_list.cpp
  src/archive/zip_signatures.cpp
  src/extract/crc32.cpp
  src/extract/crypt.cpp
  src/extract/entry_input.cpp
  src/extract/extract_entry.cpp
  src/extract/spanned_volumes.cpp
  src/extract/target_path.cpp
  src/inflate/huffman_table.cpp
  src/inflate/inflate.cpp
  src/inflate/inflate_fast.cpp
  src/lzma/lzma_decoder.cpp
  src/startup/command_line.cpp
  src/startup/destination.cpp
  src/startup/end_of_image.cpp
  src/startup/file_access.cpp
  src/startup/header.cpp
  src/startup/launch_checks.cpp
  src/startup/path_text.cpp
  src/startup/shutdown.cpp
  src/startup/vars.cpp
  src/strings/code_pages.cpp
  src/strings/error_boxes.cpp
  src/strings/message_lookup.cpp
  src/strings/message_text.cpp
  src/strings/run_log.cpp
  src/strings/text_blocks.cpp
)

# The host's stand-in for Windows, with which the core runs natively.
set(FWSFX_HOST_STAND_IN_SOURCES
  src/host/archive_host.cpp
  src/host/code_pages_host.cpp
  src/host/extract_host.cpp
  src/host/os_access_host.cpp
  src/host/startup_host.cpp
)
