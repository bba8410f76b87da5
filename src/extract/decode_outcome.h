// How a decoder's run over one entry ended.
#pragma once

#include <cstdint>

// Done: the stream ended where its format says it ends and gave exactly the entry's size.
// Damaged: the stream is broken (an invalid code, input that runs out, a distance beyond the
// window, data after the end, output short of the size, properties out of range).
// OutOfMemory: the decoder's window or model could not be allocated; nothing was decoded.
// Output beyond the entry's size is never an outcome: WriteOutput ends the program there.
enum class DecodeOutcome : std::uint8_t { Done, Damaged, OutOfMemory };
