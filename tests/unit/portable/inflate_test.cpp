#include "inflate/FWSFXInflate19.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <zlib.h>

#include <map>
#include <tuple>

#include "extract/crc32.h"
#include "extract/crypt.h"
#include "startup/file_access.h"
#include "support/core_test.h"
#include "support/corpora.h"
#include "support/deflate_writer.h"
#include "support/inflate_runs.h"
#include "support/zlib_reference.h"

namespace {
class InflateTest : public CoreTest {};

// Decodes the reference's way: each match copied byte by byte from the output so far.
void CopyBack(Bytes& out, unsigned distance, unsigned length) {
  for (unsigned i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
}

// ---- Streams made by zlib --------------------------------------------------------------------

struct ZlibSetting {
  int Level;
  int Strategy;
  const char* Name;
};

const ZlibSetting Settings[] = {
    {0, Z_DEFAULT_STRATEGY, "Stored"},   {1, Z_DEFAULT_STRATEGY, "Level1"},
    {6, Z_DEFAULT_STRATEGY, "Level6"},   {9, Z_DEFAULT_STRATEGY, "Level9"},
    {6, Z_FILTERED, "Filtered"},         {6, Z_HUFFMAN_ONLY, "HuffmanOnly"},
    {6, Z_RLE, "Rle"},                   {6, Z_FIXED, "Fixed"},
};

using ZlibCase = std::tuple<ZlibSetting, Corpus>;

class ZlibStreamTest : public CoreTest, public ::testing::WithParamInterface<ZlibCase> {
 protected:
  // Corpora and their streams are made once for all cases.
  static const Bytes& Data(Corpus kind, std::size_t size) {
    static std::map<std::pair<Corpus, std::size_t>, Bytes> made;
    auto& bytes = made[{kind, size}];
    if (bytes.empty()) bytes = MakeCorpus(kind, size, 5);
    return bytes;
  }
};

// 60,000 bytes stay below the 65,535 of a memory source even stored.
TEST_P(ZlibStreamTest, FromMemory) {
  const auto& [setting, kind] = GetParam();
  const Bytes& data = Data(kind, 60000);
  const Bytes stream = ZlibRawDeflate(data, setting.Level, setting.Strategy);
  ASSERT_LE(stream.size(), 65535u);
  const InflateRun run = InflateFromMemory(stream, data.size());
  EXPECT_TRUE(run.Output == data) << "output differs";
  EXPECT_EQ(run.Crc, ZlibCrc32(data));
  EXPECT_EQ(run.UncompressedLeft, 0u);
  EXPECT_EQ(run.CompressedTaken, static_cast<std::int64_t>(stream.size()));
}

// From the archive file, behind other bytes and followed by more; many refills and flushes.
TEST_P(ZlibStreamTest, FromFile) {
  const auto& [setting, kind] = GetParam();
  const Bytes& data = Data(kind, 1300000);
  const Bytes stream = ZlibRawDeflate(data, setting.Level, setting.Strategy);
  // Laid out in place (GCC 12 warns falsely about inserting into a small vector).
  Bytes file(1000 + stream.size() + 70000, 0xA5);
  std::fill_n(file.begin(), 1000, 0x5A);
  std::copy(stream.begin(), stream.end(), file.begin() + 1000);
  const std::string path = TempPath("stream.bin");
  WriteWholeFile(path, file);
  const InflateRun run = InflateFromFile(path, 1000, static_cast<std::int64_t>(stream.size()), data.size());
  EXPECT_TRUE(run.Output == data) << "output differs";
  EXPECT_EQ(run.Crc, ZlibCrc32(data));
  EXPECT_EQ(run.UncompressedLeft, 0u);
  EXPECT_LE(SeekArchive(SeekFrom::Current, 0), static_cast<std::int64_t>(1000 + stream.size()));
}

INSTANTIATE_TEST_SUITE_P(Settings, ZlibStreamTest,
                         ::testing::Combine(::testing::ValuesIn(Settings),
                                            ::testing::Values(Corpus::Text, Corpus::Binary, Corpus::Runs)),
                         [](const ::testing::TestParamInfo<ZlibCase>& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" +
                                  CorpusName(std::get<1>(info.param));
                         });

// ---- Hand-built streams ----------------------------------------------------------------------

TEST_F(InflateTest, EmptyStoredLastBlockProducesNothing) {
  BitWriter w;
  PutStoredBlock(w, true, {});
  const InflateRun run = InflateFromMemory(w.Data(), 0);
  EXPECT_TRUE(run.Output.empty());
  EXPECT_EQ(run.Crc, 0u);
  EXPECT_EQ(run.CompressedTaken, 5);
}

TEST_F(InflateTest, DistanceOneLength258RepeatsThePreviousByte) {
  BitWriter w;
  PutBlockHeader(w, true, 1);
  FixedLiteralCode().Put(w, 'q');
  PutMatch(w, FixedLiteralCode(), FixedDistanceCode(), 258, 1);
  FixedLiteralCode().Put(w, 256);
  const InflateRun run = InflateFromMemory(w.Data(), 259);
  EXPECT_EQ(run.Output, Bytes(259, 'q'));
}

// A match placed by a stored block of `prefix` bytes before it. The window is a ring of two
// 32 KB halves and also the output buffer, each half written out when it is full: targets split
// at the end of a half, and sources and targets that run over the ring's end must wrap. With
// `padding` a stored block follows, so that the match is decoded while the fast loop's input
// margin holds.
struct WrapCase {
  std::size_t Prefix;
  unsigned Distance;
  unsigned Length;
  const char* Shows;
};

const WrapCase WrapCases[] = {
    {65546, 20, 15, "the source crosses the ring's end, the target does not"},
    {65537, 3, 10, "an overlapping source crosses the ring's end"},
    {65526, 100, 30, "the target crosses the ring's end, the source does not"},
    {65526, 5, 258, "target and overlapping source cross the ring's end"},
    {32758, 100, 30, "the target crosses the end of the first half"},
    {32758, 5, 258, "an overlapping match crosses the end of the first half"},
    {32768, 32768, 258, "the longest distance from the second half's start"},
    {65536, 32768, 258, "the longest distance from the ring's start"},
    {98304 + 3, 32768, 200, "the longest distance, source wholly across the ring's end"},
    {40000, 32768, 258, "the longest distance in the middle of the ring"},
    {100, 1, 258, "a run in the first half"},
    {65200, 1, 258, "a run to the ring's end"},
    {65278, 258, 258, "a match ending exactly at the ring's end"},
    {32510, 258, 258, "a match ending exactly at the end of the first half"},
};

TEST_F(InflateTest, MatchesWrapAroundTheWindow) {
  for (const WrapCase& c : WrapCases) {
    for (bool padding : {false, true}) {
      SCOPED_TRACE(std::string(c.Shows) + (padding ? ", fast loop" : ", careful loop"));
      Bytes expected = MakeCorpus(Corpus::Binary, c.Prefix, 11);
      BitWriter w;
      // Stored blocks hold at most 65,535 bytes.
      for (std::size_t at = 0; at < c.Prefix; at += 65535) {
        const auto end = expected.begin() + static_cast<std::ptrdiff_t>(std::min(c.Prefix, at + 65535));
        PutStoredBlock(w, false, Bytes(expected.begin() + static_cast<std::ptrdiff_t>(at), end));
      }
      PutBlockHeader(w, !padding, 1);
      PutMatch(w, FixedLiteralCode(), FixedDistanceCode(), c.Length, c.Distance);
      FixedLiteralCode().Put(w, 'z');
      FixedLiteralCode().Put(w, 256);
      CopyBack(expected, c.Distance, c.Length);
      expected.push_back('z');
      if (padding) {
        const Bytes tail(40, 't');
        PutStoredBlock(w, true, tail);
        expected.insert(expected.end(), tail.begin(), tail.end());
      }
      // Beyond 65,535 bytes of input the stream goes through the file.
      InflateRun run;
      if (w.Data().size() <= 65535) {
        run = InflateFromMemory(w.Data(), expected.size());
      } else {
        const std::string path = TempPath("wrap.bin");
        WriteWholeFile(path, w.Data());
        run = InflateFromFile(path, 0, static_cast<std::int64_t>(w.Data().size()), expected.size());
        CloseHandleChecked(ArchiveHandle);
      }
      ASSERT_EQ(run.Output.size(), expected.size());
      EXPECT_TRUE(run.Output == expected) << "output differs";
      EXPECT_EQ(run.Crc, ZlibCrc32(expected));
    }
  }
}

// The fast loop copies matches in whole chunks and so may write beyond a match's end. Every
// short match here (distances of one byte up to a chunk, lengths up to a chunk and two bytes
// more) is followed by one that reads the oldest 32 KB back, which starts just where such an
// overrun would have written had it reached into the history; a few literals follow each pair.
TEST_F(InflateTest, MatchCopiesLeaveTheWholeHistory) {
  Bytes expected = MakeCorpus(Corpus::Binary, 40000, 5);
  BitWriter w;
  PutStoredBlock(w, false, expected);
  PutBlockHeader(w, false, 1);
  for (unsigned i = 0; i < 400; ++i) {
    const unsigned distance = 1 + i % 33, length = 3 + i % 32;
    PutMatch(w, FixedLiteralCode(), FixedDistanceCode(), length, distance);
    CopyBack(expected, distance, length);
    PutMatch(w, FixedLiteralCode(), FixedDistanceCode(), 3 + i % 5, 32768);
    CopyBack(expected, 32768, 3 + i % 5);
    for (unsigned k = 0; k < i % 3; ++k) {
      FixedLiteralCode().Put(w, 'a' + k);
      expected.push_back(static_cast<std::uint8_t>('a' + k));
    }
  }
  FixedLiteralCode().Put(w, 256);
  const Bytes tail(40, 't');
  PutStoredBlock(w, true, tail);
  expected.insert(expected.end(), tail.begin(), tail.end());
  const InflateRun run = InflateFromMemory(w.Data(), expected.size());
  ASSERT_EQ(run.Output.size(), expected.size());
  EXPECT_TRUE(run.Output == expected) << "output differs";
}

// A dynamic block whose literal/length code is 'x' (1 bit), end of block and length 3 (2 bits
// each), and whose distance code is a single one-bit code: the pattern 0 is distance 1, the
// pattern 1 is no code at all.
Bytes LoneDistanceCodeStream(unsigned distanceBit) {
  std::vector<std::uint8_t> literal(258, 0);
  literal['x'] = 1;
  literal[256] = 2;
  literal[257] = 2;
  std::vector<std::uint8_t> all(literal);
  all.push_back(1);  // the one distance code
  BitWriter w;
  PutBlockHeader(w, true, 2);
  PutDynamicTables(w, 258, 1, PlainLengthSymbols(all));
  const PrefixCode code = MakePrefixCode(literal);
  code.Put(w, 'x');
  code.Put(w, 257);         // length 3
  w.PutCode(distanceBit, 1);  // distance symbol 0: distance 1
  code.Put(w, 'x');
  code.Put(w, 256);
  return w.Data();
}

TEST_F(InflateTest, LoneOneBitDistanceCodeDecodesAndItsMissingPartnerFails) {
  const InflateRun good = InflateFromMemory(LoneDistanceCodeStream(0), 5);
  EXPECT_EQ(std::string(good.Output.begin(), good.Output.end()), "xxxxx");
  const InflateRun bad = InflateFromMemory(LoneDistanceCodeStream(1), 5);
  EXPECT_LT(bad.Output.size(), 5u);
  EXPECT_NE(bad.Crc, good.Crc);
}

// Code-length repeats at the end of the lengths: reaching nl + nd exactly is fine, one more
// fails the block. With nl = 288 and nd = 32 the lengths fill the whole room of the length
// array; with fewer the repeat must stop at nl + nd all the same.
struct RepeatCase {
  std::vector<LengthSymbol> Tail;  // the last 12 (or, past the end, 13 or more) lengths
  bool Decodes;
  const char* Shows;
};

TEST_F(InflateTest, CodeLengthRepeatsMayNotRunPastTheLengths) {
  const RepeatCase cases[] = {
      {{{18, 12 - 11}}, true, "zeros up to the end"},
      {{{18, 13 - 11}}, false, "zeros one past the end"},
      {{{17, 10 - 3}, {0}, {0}}, true, "short zero runs up to the end"},
      {{{5}, {16, 6 - 3}, {16, 5 - 3}}, true, "a repeated length up to the end"},
      {{{5}, {16, 6 - 3}, {16, 6 - 3}}, false, "a repeated length past the end"},
      {{{18, 138 - 11}}, false, "a long zero run far past the end"},
  };
  for (unsigned nl : {257u, 288u}) {
    const unsigned nd = nl == 288 ? 32 : 12;
    for (const RepeatCase& c : cases) {
      SCOPED_TRACE(std::string(c.Shows) + ", nl " + std::to_string(nl));
      // Literal/length: 'a' and end of block, 1 bit each; the distance lengths end in the tail.
      std::vector<std::uint8_t> literal(nl, 0);
      literal['a'] = 1;
      literal[256] = 1;
      std::vector<LengthSymbol> symbols = PlainLengthSymbols(literal);
      symbols.insert(symbols.end(), nd - 12, LengthSymbol{0});
      symbols.insert(symbols.end(), c.Tail.begin(), c.Tail.end());
      BitWriter w;
      PutBlockHeader(w, true, 2);
      PutDynamicTables(w, nl, nd, symbols);
      const PrefixCode code = MakePrefixCode(literal);
      code.Put(w, 'a');
      code.Put(w, 256);
      const InflateRun run = InflateFromMemory(w.Data(), 1);
      EXPECT_EQ(run.Output.size(), c.Decodes ? 1u : 0u);
    }
  }
}

TEST_F(InflateTest, LeadingRepeatOfPreviousLengthRepeatsZero) {
  // 16 first: three lengths of 0 for symbols 0..2; then plain lengths.
  std::vector<LengthSymbol> symbols = {{16, 0}};
  for (unsigned i = 3; i < 257; ++i) symbols.push_back({i == 'a' || i == 256 ? 1u : 0u});
  symbols.push_back({0});
  std::vector<std::uint8_t> literal(257, 0);
  literal['a'] = 1;
  literal[256] = 1;
  BitWriter w;
  PutBlockHeader(w, true, 2);
  PutDynamicTables(w, 257, 1, symbols);
  const PrefixCode code = MakePrefixCode(literal);
  code.Put(w, 'a');
  code.Put(w, 'a');
  code.Put(w, 256);
  const InflateRun run = InflateFromMemory(w.Data(), 2);
  EXPECT_EQ(std::string(run.Output.begin(), run.Output.end()), "aa");
}

// The end-of-block code ends in the stream's last bit; the last lookup asks for more bits than
// remain, and they come as one bits without reading past the input.
TEST_F(InflateTest, EndOfBlockInTheLastBitDecodesCompletely) {
  // A complete code of lengths 1 (end of block), 2, 3, ... 9, 9: a 9-bit lookup even for the
  // one-bit end of block. Literals of 3 bits reach every bit count modulo 8.
  std::vector<std::uint8_t> literal(257, 0);
  literal[256] = 1;
  for (unsigned i = 0; i < 8; ++i) literal['a' + i] = static_cast<std::uint8_t>(2 + i);
  literal['i'] = 9;
  std::vector<std::uint8_t> all(literal);
  all.push_back(0);
  const PrefixCode code = MakePrefixCode(literal);
  for (unsigned literals = 0; literals < 8; ++literals) {
    BitWriter w;
    PutBlockHeader(w, true, 2);
    PutDynamicTables(w, 257, 1, PlainLengthSymbols(all));
    for (unsigned i = 0; i < literals; ++i) code.Put(w, 'b');
    code.Put(w, 256);
    if (w.BitCount() % 8 != 0) continue;
    const InflateRun run = InflateFromMemory(w.Data(), literals);
    EXPECT_EQ(std::string(run.Output.begin(), run.Output.end()), std::string(literals, 'b'));
    EXPECT_EQ(run.CompressedTaken, static_cast<std::int64_t>(w.Data().size()));
    return;
  }
  FAIL() << "no literal count ends the block on a byte boundary";
}

// Input behind the last block is left alone: not consumed beyond the bytes the decoder holds,
// and from the file not read beyond the refill that met the end.
TEST_F(InflateTest, InputBehindTheLastBlockStaysUnread) {
  const Bytes data = MakeCorpus(Corpus::Text, 50000, 9);
  const Bytes stream = ZlibRawDeflate(data, 6, Z_DEFAULT_STRATEGY);
  Bytes withTail(stream);
  withTail.insert(withTail.end(), 3000, 0xEE);
  const InflateRun fromMemory = InflateFromMemory(withTail, data.size());
  EXPECT_TRUE(fromMemory.Output == data);
  EXPECT_GE(fromMemory.CompressedTaken, static_cast<std::int64_t>(stream.size()));
  EXPECT_LE(fromMemory.CompressedTaken, static_cast<std::int64_t>(stream.size() + 4));

  // 40,000 bytes of tail: the file holds more than one refill behind the stream.
  withTail.insert(withTail.end(), 40000, 0xEE);
  const std::string path = TempPath("tail.bin");
  WriteWholeFile(path, withTail);
  const InflateRun fromFile =
      InflateFromFile(path, 0, static_cast<std::int64_t>(withTail.size()), data.size());
  EXPECT_TRUE(fromFile.Output == data);
  EXPECT_GE(fromFile.CompressedTaken, static_cast<std::int64_t>(stream.size()));
  EXPECT_LE(fromFile.CompressedTaken, static_cast<std::int64_t>(stream.size() + 4));
  EXPECT_LE(SeekArchive(SeekFrom::Current, 0), static_cast<std::int64_t>(stream.size() + InBufferSize));
}

// An encrypted entry built here with the key steps the fixtures prove: its 12 header bytes are
// not the decoder's input, and every byte over many refills is decrypted exactly once.
TEST_F(InflateTest, EncryptedEntryIsDecryptedOnceAcrossRefills) {
  const Bytes data = MakeCorpus(Corpus::Binary, 400000, 13);
  const Bytes stream = ZlibRawDeflate(data, 1, Z_DEFAULT_STRATEGY);
  ASSERT_GT(stream.size(), 3 * InBufferSize);
  const std::uint32_t crc = ZlibCrc32(data);
  Bytes file(12 + stream.size());
  const std::uint8_t encryptionHeader[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                             static_cast<std::uint8_t>(crc >> 24)};
  std::copy(encryptionHeader, encryptionHeader + 12, file.begin());
  std::copy(stream.begin(), stream.end(), file.begin() + 12);
  InitKeys("pass word");
  for (std::uint8_t& b : file) {
    const std::uint8_t plain = b;
    b ^= DecryptByte();
    UpdateKeys(plain);
  }
  file.insert(file.end(), 100, 0);  // whatever follows the entry
  const std::string path = TempPath("encrypted.bin");
  WriteWholeFile(path, file);

  std::uint8_t header[12];
  std::copy(file.begin(), file.begin() + 12, header);
  InitKeys("pass word");
  DecryptBuffer(header, sizeof header);
  ASSERT_TRUE(EncryptionHeaderFits(header, EntryEncrypted, crc, 0));
  CurrentEntry.Flags = EntryEncrypted;
  const InflateRun run = InflateFromFile(path, 12, static_cast<std::int64_t>(stream.size()), data.size());
  EXPECT_TRUE(run.Output == data) << "output differs";
  EXPECT_EQ(run.Crc, crc);
}

// ---- The decoder's outcome -------------------------------------------------------------------

// A fixed block: the literals of before, one match, tail literals 'z', the end of block. The
// fast loop decodes the match when a tail of 40 follows it; without a tail the careful reader.
Bytes FixedStream(const std::string& before, unsigned length, unsigned distance, std::size_t tail) {
  BitWriter w;
  PutBlockHeader(w, true, 1);
  for (char c : before) FixedLiteralCode().Put(w, static_cast<std::uint8_t>(c));
  PutMatch(w, FixedLiteralCode(), FixedDistanceCode(), length, distance);
  for (std::size_t i = 0; i < tail; ++i) FixedLiteralCode().Put(w, 'z');
  FixedLiteralCode().Put(w, 256);
  return w.Data();
}

Bytes Cut(Bytes stream, std::size_t keep) {
  stream.resize(keep);
  return stream;
}

struct OutcomeCase {
  const char* Shows;
  Bytes Stream;
  std::size_t Bound;
  DecodeOutcome Outcome;
};

// Damaged streams end quietly, with what their whole blocks gave at most; none ends the program
// here, since none writes more than the bound. The boundaries next to them are Done.
TEST_F(InflateTest, OutcomeTellsAWholeStreamFromADamagedOne) {
  BitWriter type3;
  PutBlockHeader(type3, true, 3);
  type3.Put(0, 16);
  BitWriter badComplement;
  PutBlockHeader(badComplement, true, 0);
  badComplement.AlignToByte();
  badComplement.Put(3, 16);
  badComplement.Put(0xFFFD, 16);  // the complement of 2
  badComplement.Put(0x616161, 24);
  BitWriter notLast;
  PutBlockHeader(notLast, false, 1);
  FixedLiteralCode().Put(notLast, 'a');
  FixedLiteralCode().Put(notLast, 256);
  BitWriter length286, distance30;
  for (BitWriter* w : {&length286, &distance30}) {
    PutBlockHeader(*w, true, 1);
    FixedLiteralCode().Put(*w, 'a');
  }
  FixedLiteralCode().Put(length286, 286);
  FixedLiteralCode().Put(distance30, 257);  // length 3
  FixedDistanceCode().Put(distance30, 29);
  distance30.PutCode(30 << 3, 5 + 3);  // symbol 30 after it, and filler
  BitWriter stored;
  PutStoredBlock(stored, true, Bytes(10, 's'));
  const Bytes text = ZlibRawDeflate(MakeCorpus(Corpus::Text, 20000, 3), 6, Z_DEFAULT_STRATEGY);

  const OutcomeCase cases[] = {
      {"a whole stream", FixedStream("ab", 3, 2, 0), 5, DecodeOutcome::Done},
      {"a distance to the first byte, fast loop", FixedStream("ab", 3, 2, 40), 45, DecodeOutcome::Done},
      {"output short of the size", FixedStream("ab", 3, 2, 0), 6, DecodeOutcome::Damaged},
      {"a distance before the first byte", FixedStream("ab", 3, 3, 0), 5, DecodeOutcome::Damaged},
      {"a distance before the first byte, fast loop", FixedStream("ab", 3, 3, 40), 45, DecodeOutcome::Damaged},
      {"block type 3", type3.Data(), 1, DecodeOutcome::Damaged},
      {"a stored block whose NLEN is not the complement", badComplement.Data(), 3, DecodeOutcome::Damaged},
      {"a stored block cut short", Cut(stored.Data(), stored.Data().size() - 4), 10, DecodeOutcome::Damaged},
      {"the input ends after a block that is not the last", notLast.Data(), 1, DecodeOutcome::Damaged},
      {"literal/length symbol 286", length286.Data(), 1, DecodeOutcome::Damaged},
      {"distance symbol 30", distance30.Data(), 4, DecodeOutcome::Damaged},
      {"a zlib stream cut in the middle", Cut(text, text.size() / 2), 20000, DecodeOutcome::Damaged},
      {"a zlib stream cut by its last byte", Cut(text, text.size() - 1), 20000, DecodeOutcome::Damaged},
      {"the zlib stream whole", text, 20000, DecodeOutcome::Done},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.Shows);
    const InflateRun run = InflateFromMemory(c.Stream, c.Bound);
    EXPECT_EQ(run.Outcome, c.Outcome);
    EXPECT_LE(run.CompressedTaken, static_cast<std::int64_t>(c.Stream.size()));
  }
}

// A stream cut just before its end of block: the one bits read past the end of the input would
// complete it with the whole output and its CRC; the outcome shows the damage, from memory and
// from the file. With its last byte the same stream is whole.
TEST_F(InflateTest, StreamCutShortWhoseCrcWouldMatchIsDamaged) {
  Bytes data;
  const Bytes stream = StreamCutBeforeEndOfBlock(data);
  EXPECT_EQ(InflateFromMemory(stream, data.size()).Outcome, DecodeOutcome::Damaged);

  Bytes file(stream);
  file.push_back(0x01);  // the end of block, behind the entry's data
  const std::string path = TempPath("cut.bin");
  WriteWholeFile(path, file);
  EXPECT_EQ(InflateFromFile(path, 0, static_cast<std::int64_t>(stream.size()), data.size()).Outcome,
            DecodeOutcome::Damaged);
  CloseHandleChecked(ArchiveHandle);
  const InflateRun whole = InflateFromFile(path, 0, static_cast<std::int64_t>(file.size()), data.size());
  EXPECT_EQ(whole.Outcome, DecodeOutcome::Done);
  EXPECT_TRUE(whole.Output == data);
  EXPECT_EQ(whole.Crc, ZlibCrc32(data));
  CloseHandleChecked(ArchiveHandle);
}

// Memory input is never decrypted, whatever the current entry's flags say.
TEST_F(InflateTest, MemorySourceIsNotDecrypted) {
  const Bytes data = MakeCorpus(Corpus::Text, 5000, 2);
  CurrentEntry.Flags = EntryEncrypted;
  InitKeys("secret");
  const InflateRun run = InflateFromMemory(ZlibRawDeflate(data, 9, Z_DEFAULT_STRATEGY), data.size());
  EXPECT_TRUE(run.Output == data);
}
}  // namespace
