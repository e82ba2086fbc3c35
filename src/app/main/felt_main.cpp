#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/felt_run.h"

int main(int argc, char** argv) {
  // Ctrl-C ends the run between frames (app/interrupt.h), with or without a
  // window: SDL's own handler would turn it into a quit event only a window
  // reads.
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  // A console read through a pipe or a file shows each line as it comes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  return felt::runFelt(args, std::cout, std::cerr);
}
