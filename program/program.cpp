#include "program/program.h"

namespace hux {

int Program::run() {
  try {
    game.run();
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

}  // namespace hux
