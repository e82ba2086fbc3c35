/*
 * Decides on colour by letting two environment variables veto it before asking whether standard
 * output is a terminal.
 */
#include "platform/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#define FELT_ISATTY _isatty
#define FELT_FILENO _fileno
#else
#include <unistd.h>
#define FELT_ISATTY isatty
#define FELT_FILENO fileno
#endif

namespace felt {

bool standardOutputTakesColour() {
  const char* noColour = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset.
  if (noColour && *noColour) return false;
  const char* term = std::getenv("TERM");
  // A missing TERM is no veto.
  if (term && std::string_view(term) == "dumb") return false;
  return FELT_ISATTY(FELT_FILENO(stdout)) != 0;
}

}  // namespace felt
