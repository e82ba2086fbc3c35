#pragma once

#include <string>

namespace felt {

// Development inputs of the command line, as given, for the login module to
// read (felt.devInputs): `--proxy HOST:PORT`, `--login guest|mobile:N:C` and
// `--tour`. The shell itself never logs in.
struct DevOptions {
  std::string proxy;
  std::string login;
  bool tour = false;
};

}  // namespace felt
