// The end of a stub's image, found the way the extractor finds it: the largest raw end of a
// section, with the section table taken 248 bytes behind the PE signature.
#pragma once

#include <cstdint>

#include "byte_io.h"

// The image end of the PE file in bytes. InputError when the bytes are not a PE32 file whose
// section table the extractor would read correctly, or when the sections end beyond the data.
std::uint32_t ImageEnd(const Bytes& image);
