// What the core sets up once at start-up (zip signatures raised, CRC-32 and fixed inflate
// tables built), done once for the whole test run as the program does.
#include <gtest/gtest.h>

#include "archive/zip_signatures.h"
#include "extract/crc32.h"
#include "inflate/FWSFXInflate19.h"

namespace {
class CoreTables : public ::testing::Environment {
 public:
  void SetUp() override {
    RaiseZipSignatures();
    BuildCrcTable();
    BuildFixedTables();
  }
  void TearDown() override { FreeFixedTables(); }
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new CoreTables);
}  // namespace
