// Counts as the summary lines write them.
#pragma once

#include <cstddef>
#include <string>

// The count and its noun, singular for one: "1 entry", "0 entries", "3 entries".
inline std::string CountText(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}
