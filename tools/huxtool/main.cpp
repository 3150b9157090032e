// huxtool: the game's data files for players and modders. See commands.h.

#include <exception>
#include <iostream>

#include "tools/huxtool/commands.h"

int main(int argc, char** argv) {
  try {
    return hux::tool::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::exception& e) {
    // Out of memory or a file system refusal: still one line and a failure code.
    std::cerr << "huxtool: " << e.what() << "\n";
    return 1;
  }
}
