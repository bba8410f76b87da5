// Writes sfxpack's man page: the page's text with its @CREATE_OPTIONS@ line replaced by the
// settings of create as the table lists them, so that the page and the help cannot differ.
// Usage: sfxpack_man_page TEMPLATE OUT (a build step, not installed).
#include <fstream>
#include <iostream>
#include <sstream>

#include "create_options.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sfxpack_man_page TEMPLATE OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream page;
  page << in.rdbuf();
  std::string text = page.str();
  const std::string marker = "@CREATE_OPTIONS@\n";
  const std::size_t at = text.find(marker);
  if (!in || at == std::string::npos) {
    std::cerr << "sfxpack_man_page: " << argv[1] << " has no " << marker;
    return 1;
  }
  text.replace(at, marker.size(), CreateOptionsRoff());
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
