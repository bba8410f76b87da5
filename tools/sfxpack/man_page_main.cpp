// Writes sfxpack's man page: the page's text with its @CREATE_OPTIONS@ and @SIGN_OPTIONS@ lines
// replaced by the settings of create and of sign as their tables list them, so that the page
// and the help cannot differ.
// Usage: sfxpack_man_page TEMPLATE OUT (a build step, not installed).
#include <fstream>
#include <iostream>
#include <sstream>

#include "create_options.h"
#include "sign_options.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sfxpack_man_page TEMPLATE OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream page;
  page << in.rdbuf();
  std::string text = page.str();
  const std::pair<std::string, std::string> parts[] = {{"@CREATE_OPTIONS@\n", CreateOptionsRoff()},
                                                       {"@SIGN_OPTIONS@\n", SignOptionsRoff()}};
  for (const auto& [marker, roff] : parts) {
    const std::size_t at = text.find(marker);
    if (!in || at == std::string::npos) {
      std::cerr << "sfxpack_man_page: " << argv[1] << " has no " << marker;
      return 1;
    }
    text.replace(at, marker.size(), roff);
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
