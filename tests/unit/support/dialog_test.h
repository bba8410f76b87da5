// The fixture of Windows tests that create the program's dialogs: the shared state reset, the
// module that holds the templates, and the default texts loaded.
#pragma once

#include <gtest/gtest.h>

#include "startup/FWSFXVars19.h"
#include "strings/text_blocks.h"
#include "support/core_test.h"
#include "support/dialog_windows.h"

class DialogTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ModuleInstance = Module();
    ASSERT_EQ(LoadTextBlock(DefaultCatalogue, DefaultTextsResource), 0x0409);
  }
};
