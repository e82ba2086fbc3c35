#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/line_sink.h"

namespace felt::test {

// Keeps every diagnostic line so tests can read what was reported.
class RecordingSink final : public LineSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

}  // namespace felt::test
