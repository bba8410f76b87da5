// Reproducible output: with SOURCE_DATE_EPOCH set, what create packs no longer depends on when,
// where or by whom the tree was checked out.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "zip/source_tree.h"

// SOURCE_DATE_EPOCH from the environment: empty when it is not set; UsageError when it is not
// a decimal integer of seconds since 1970.
std::optional<std::int64_t> SourceDateEpoch();

// Makes the items' times and modes independent of the checkout: modification and creation
// times later than epoch become epoch, the DOS time is taken in UTC, and the mode keeps only
// the kind of item, the owner's write bit (the read-only attribute) and the owner's execute bit,
// as 0644 / 0755 with the write bits cleared for a read-only item (umasks differ).
void MakeReproducible(std::vector<SourceItem>& items, std::int64_t epoch);
