// Deterministic sample data of the three kinds the decoder meets: text, binary-ish records and
// long runs. The same seed gives the same bytes on every platform.
#pragma once

#include <cstddef>
#include <string>

#include "support/test_files.h"

enum class Corpus { Text, Binary, Runs };

Bytes MakeCorpus(Corpus kind, std::size_t size, unsigned seed = 1);
std::string CorpusName(Corpus kind);
