#pragma once

#include <string_view>

namespace felt {

// Where lower layers send their diagnostic lines. The core's log implements
// it, so platform and engine code can report bad input without knowing how
// (or whether) lines are shown.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void line(std::string_view text) = 0;
};

// A sink that drops everything; the default where no log is wired.
class NullSink final : public LineSink {
 public:
  void line(std::string_view) override {}
};

}  // namespace felt
