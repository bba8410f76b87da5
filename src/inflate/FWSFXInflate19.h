// The deflate decoder (raw deflate, 32 KB window) with multi-level Huffman lookup tables.
//
// Input comes from the archive file (ArchiveHandle, read in 32 KB pieces and decrypted at each
// refill when CurrentEntry is encrypted) or from a memory block; output goes only through
// WriteOutput, in pieces of 32,768 bytes (the last one shorter), each fed into RunningCrc.
// It gives the stream's outcome (inflate.cpp says which streams count as damaged); the caller
// still compares the CRC.
#pragma once

#include <cstdint>

#include "extract/decode_outcome.h"

// One entry of a lookup table.
//   Extra 0..13: Value is a base length or distance, followed by Extra extra bits;
//   15: end of block; 16: a literal, the byte is Value;
//   17..32: a link, Next is a sub-table indexed by Extra - 16 further bits; 99: invalid code.
// Bits is the number of code bits the entry consumes (for a link, those before the sub-table).
struct HuffEntry {
  std::uint8_t Extra;
  std::uint8_t Bits;
  std::uint16_t Value;
  HuffEntry* Next;
};

constexpr std::uint8_t HuffEndOfBlock = 15;
constexpr std::uint8_t HuffLiteral = 16;
constexpr std::uint8_t HuffInvalid = 99;

constexpr unsigned WindowSize = 32768;
constexpr unsigned InBufferSize = 32768;

// Builds the lookup tables of a canonical code from its lengths b[0..n-1] (n <= 288, each
// length <= 15). Symbols below s are literals (below 256) or the end of block; symbol s + i has
// base d[i] and e[i] extra bits. width is the wished root width on entry and the root's actual
// width on return. Each table is one block of 2^width + 1 entries whose first entry links to the
// block allocated before it; *chain receives the newest block, *root the table of the first.
// Status: 0 complete (also no codes at all: *root null, width 0); 1 incomplete (the missing
// patterns decode as invalid), 2 over-subscribed, TableOutOfMemory (nothing left allocated).
constexpr int TableOutOfMemory = 3;
int BuildHuffmanTable(const std::uint8_t* b, unsigned n, unsigned s, const std::uint16_t* d,
                      const std::uint8_t* e, HuffEntry** root, HuffEntry** chain, int* width);

// Releases every block of a chain; null is allowed.
void FreeHuffmanTable(HuffEntry* chain);

// The tables of the fixed codes, shared by every Inflate call.
void BuildFixedTables();
void FreeFixedTables();

// Decodes one stream. With source null or sourceSize <= 0 the input is the archive file from its
// current position; otherwise it is the sourceSize bytes at source (at most 65,535), never
// decrypted. The caller has set CompressedLeft, UncompressedLeft, RunningCrc (0xFFFFFFFF), the
// output target (OutputHandle and OutputName, or an invalid OutputHandle and MemoryOutput) and,
// for an encrypted entry, CryptKeys at the first data byte. Done means that the last block
// decoded within the input and the output filled UncompressedLeft exactly.
DecodeOutcome Inflate(const std::uint8_t* source, std::int32_t sourceSize);
