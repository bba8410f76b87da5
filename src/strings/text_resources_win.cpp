/*
 * Finds text blocks among the module's RT_RCDATA resources and hands them to UnpackTextBlock.
 */
#include <windows.h>

#include "strings/text_blocks.h"

const std::uint8_t* FindTextResource(unsigned id, std::uint32_t& size) {
  // Set first so that each failing return leaves a size of 0.
  size = 0;
  const HMODULE module = static_cast<HMODULE>(ModuleInstance);
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_RCDATA);
  if (found == nullptr) return nullptr;
  const HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return nullptr;
  size = SizeofResource(module, found);
  return static_cast<const std::uint8_t*>(bytes);
}

std::int32_t LoadTextBlock(CatalogueBlock& catalogue, unsigned id) {
  std::uint32_t size = 0;
  const std::uint8_t* block = FindTextResource(id, size);
  // A missing resource arrives here as null, so the catalogue is emptied and -1 returned.
  return UnpackTextBlock(catalogue, block, size);
}
