/*
 * Produces LZMA entry data through liblzma, in one call for a buffer or in steps for a long file.
 * Both ways set up the options with Prepare and put the zip header before the raw stream. In
 * steps, the constructor starts the encoder, Append takes consecutive pieces, and a single Finish
 * drains the encoder and ends the stream.
 */
#include "zip/lzma_encoding.h"

#include <lzma.h>

#include <algorithm>

#include "base/failure.h"

namespace {
constexpr std::uint32_t SmallestDictionary = 64 << 10;
constexpr std::size_t PropertiesSize = 5;
constexpr std::size_t HeaderSize = 4 + PropertiesSize;

struct Encoder {
  lzma_options_lzma Options{};
  lzma_filter Filters[2]{};
};

// The options of that level and entry size, and the filter chain that points at them. Not
// copyable: the chain holds the options' address.
void Prepare(Encoder& encoder, int level, std::uint64_t size) {
  const std::uint32_t preset = level > 9 ? 9 | LZMA_PRESET_EXTREME : static_cast<std::uint32_t>(level);
  if (lzma_lzma_preset(&encoder.Options, preset)) throw InputError("liblzma has no preset " + std::to_string(level));
  // Replaces the preset's dictionary, and must come before WriteHeader, which encodes the options
  // into the properties.
  encoder.Options.dict_size = LzmaDictionarySize(level, size);
  encoder.Filters[0] = {LZMA_FILTER_LZMA1, &encoder.Options};
  // Marks the end of the chain for liblzma.
  encoder.Filters[1] = {LZMA_VLI_UNKNOWN, nullptr};
}

// The zip LZMA header of the encoder's options into out.
void WriteHeader(Encoder& encoder, std::uint8_t* out) {
  const std::uint32_t version = lzma_version_number();  // major * 10^7 + minor * 10^4 + ...
  // Version 5.4.1 is 50040012: dividing by 10^7 gives 5, and 5004 modulo 1000 gives 4.
  out[0] = static_cast<std::uint8_t>(version / 10000000);
  out[1] = static_cast<std::uint8_t>(version / 10000 % 1000);
  // The size of the properties takes two bytes, low byte first.
  out[2] = PropertiesSize;
  out[3] = 0;
  std::uint32_t written = 0;
  if (lzma_properties_size(&written, &encoder.Filters[0]) != LZMA_OK || written != PropertiesSize ||
      lzma_properties_encode(&encoder.Filters[0], out + 4) != LZMA_OK) {
    throw InputError("liblzma cannot write the LZMA properties");
  }
}
}  // namespace

std::uint32_t LzmaDictionarySize(int level, std::uint64_t size) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, static_cast<std::uint32_t>(std::min(level, 9)));
  // For 100000 bytes at level 6 this doubles once, from 65536 to 131072, and stops; an empty entry
  // keeps 64 KB.
  std::uint32_t dictionary = SmallestDictionary;
  while (dictionary < size && dictionary < options.dict_size) dictionary <<= 1;  // both powers of two
  return dictionary;
}

std::uint64_t LzmaEncoderMemory(int level, std::uint64_t size) {
  Encoder encoder;
  Prepare(encoder, level, size);
  return lzma_raw_encoder_memusage(encoder.Filters);
}

std::size_t LzmaEncodeInto(const std::uint8_t* data, std::size_t size, int level, std::uint8_t* out,
                           std::size_t capacity) {
  if (capacity <= HeaderSize) return 0;
  Encoder encoder;
  Prepare(encoder, level, size);
  WriteHeader(encoder, out);
  std::size_t written = HeaderSize;
  // The position in written starts behind the header and ends as the length of header and stream
  // together.
  const lzma_ret status = lzma_raw_buffer_encode(encoder.Filters, nullptr, data, size, out, &written, capacity);
  if (status == LZMA_BUF_ERROR) return 0;
  if (status != LZMA_OK) throw InputError("liblzma cannot encode (error " + std::to_string(status) + ")");
  return written;
}

struct LzmaPieces::Stream {
  Encoder Setup;
  lzma_stream Z = LZMA_STREAM_INIT;
  bool HeaderWritten = false;

  // Runs the encoder over the input with action, appending all it gives to out.
  void Run(const std::uint8_t* data, std::size_t size, lzma_action action, Bytes& out) {
    if (!HeaderWritten) {
      out.resize(out.size() + HeaderSize);
      WriteHeader(Setup, out.data() + out.size() - HeaderSize);
      HeaderWritten = true;
    }
    Z.next_in = data;
    Z.avail_in = size;
    constexpr std::size_t Step = 1 << 20;
    for (;;) {
      const std::size_t before = out.size();
      // Resizing may move the buffer, so next_out is set afterwards; what the encoder leaves
      // unused of the step is cut off again below.
      out.resize(before + Step);
      Z.next_out = out.data() + before;
      Z.avail_out = Step;
      const lzma_ret status = lzma_code(&Z, action);
      out.resize(out.size() - Z.avail_out);
      if (status == LZMA_STREAM_END) return;
      if (status != LZMA_OK) throw InputError("liblzma cannot encode (error " + std::to_string(status) + ")");
      // With LZMA_RUN the call is over once the input is used up, and the encoder may still hold
      // output for later; LZMA_FINISH goes on until LZMA_STREAM_END.
      if (action == LZMA_RUN && Z.avail_in == 0) return;
    }
  }
};

LzmaPieces::LzmaPieces(int level, std::uint64_t size) : State(std::make_unique<Stream>()) {
  Prepare(State->Setup, level, size);
  if (lzma_raw_encoder(&State->Z, State->Setup.Filters) != LZMA_OK) {
    throw InputError("liblzma cannot start an encoder (out of memory?)");
  }
}

// Defined here, where Stream is complete; lzma_end frees the encoder's memory before State frees
// the stream that refers to it.
LzmaPieces::~LzmaPieces() { lzma_end(&State->Z); }

void LzmaPieces::Append(const std::uint8_t* data, std::size_t size, Bytes& out) {
  State->Run(data, size, LZMA_RUN, out);
}

void LzmaPieces::Finish(Bytes& out) { State->Run(nullptr, 0, LZMA_FINISH, out); }

std::string LzmaLibraryVersion() { return lzma_version_string(); }
