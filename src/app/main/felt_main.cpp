/*
 * Drops the program name; runFelt's result becomes the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/felt_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return felt::runFelt(args, std::cout, std::cerr);
}
