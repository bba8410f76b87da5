// The fixture of the core's tests, and string blocks for the message catalogue.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "strings/FWSFXStrings19.h"

// Every test starts from the shared state of process start: handles invalid, counters zero, no
// catalogue (and on the host no recorded boxes). Handles and catalogues a test leaves behind are
// released afterwards.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The text count times over.
inline std::string Repeated(const std::string& text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

// The bytes of a string block: each entry's id byte, its text and a NUL, then the closing 0.
std::string StringBlockBytes(std::initializer_list<std::pair<int, std::string>> entries);

// Puts a copy of the bytes (exactly that many, no closing byte added) into the catalogue, held
// in a heap block as the loader holds it, so that the shutdown may free it.
void LoadCatalogue(CatalogueBlock& catalogue, const std::string& bytes);

// The default catalogue with the error texts the file access and error boxes use (3, 5, 9, 11,
// 28), as the program's default texts have them.
void LoadErrorTexts();
