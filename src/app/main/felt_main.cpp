#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/felt_run.h"

int main(int argc, char** argv) {
  // A console read through a pipe or a file shows each line as it comes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  return felt::runFelt(args, std::cout, std::cerr);
}
