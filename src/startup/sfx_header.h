// The header block behind the stub image: 12 bytes, then the string block.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct SfxHeader {
  std::uint32_t Signature;          // "QV" 0x00 0x0C
  std::uint16_t HeaderSize;         // these 12 bytes plus the string block as stored
  std::uint16_t Options;            // option bits below
  std::uint16_t OverwriteMode;      // 0 overwrite, 1 skip, 4 only newer, anything else asks
  std::uint16_t StartMessageStyle;  // MessageBoxA style of the start message
};
#pragma pack(pop)
static_assert(sizeof(SfxHeader) == 12);

constexpr std::uint32_t SfxSignature = 0x0C005651;

// Option bits of SfxHeader.Options.
constexpr std::uint16_t OptionOfferRun = 0x0001;         // the run command as a check box
constexpr std::uint16_t OptionChooseFiles = 0x0002;      // items selected at start, user picks
constexpr std::uint16_t OptionHideOverwrite = 0x0004;    // no overwrite choice
constexpr std::uint16_t OptionAutomatic = 0x0008;        // start by itself, close afterwards
constexpr std::uint16_t OptionNoSuccess = 0x0010;        // no success message
constexpr std::uint16_t OptionExpandVariables = 0x0020;  // %NAME% in the header strings
constexpr std::uint16_t OptionHideList = 0x0040;         // file list hidden at start
constexpr std::uint16_t OptionNoShowFiles = 0x0080;      // with 0x0040: no show-files button
constexpr std::uint16_t OptionMayLeaveAutomatic = 0x0100;  // launch checks may clear 0x0008
constexpr std::uint16_t OptionCancellable = 0x0200;      // Close cancels a run
constexpr std::uint16_t OptionLicence = 0x0400;          // a licence record behind the block
constexpr std::uint16_t OptionFolders = 0x0800;          // folder entries listed and created
constexpr std::uint16_t OptionAlwaysSuccess = 0x1000;    // success message in any case
constexpr std::uint16_t OptionCompressedStrings = 0x8000;  // the string block is deflated
