#pragma once

#include <string>

namespace felt {

// Development inputs of the command line, as given, for the login module to
// read (felt.devInputs): `--proxy HOST:PORT`, `--login guest|mobile:N:C` and
// `--tour` and `--enter-game GAMEID`. The shell itself never logs in.
struct DevOptions {
  std::string proxy;
  std::string login;
  bool tour = false;
  // The game whose table the lobby module enters at once (0: none).
  int enterGame = 0;
};

}  // namespace felt
