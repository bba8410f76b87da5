// The program's default texts (src/resources/texts/default.txt), built into sfxpack as the bytes
// of the catalogue file, so that the directory reader's messages have their texts.
#pragma once

#include <cstddef>

extern const unsigned char DefaultCatalogueText[];
extern const std::size_t DefaultCatalogueTextSize;
