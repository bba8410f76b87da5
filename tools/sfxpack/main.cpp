// sfxpack: builds and inspects self-extracting files (stub + header block + zip).
#include <iostream>

#include "cli.h"
#include "inspect/entry_listing.h"

int main(int argc, char** argv) {
  PrepareDirectoryReader();
  return RunSfxpack(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
