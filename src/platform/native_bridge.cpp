/*
 * Reads native call arguments back out of their variant. Each typed read checks the stored kind
 * and does not convert: asFloat() on the integer 3 gives 0, not 3. kind() is the variant's index
 * cast to the enum, so both must list their types in the same order.
 */
#include "platform/native_bridge.h"

#include <fmt/format.h>

namespace felt {

std::string NativeArg::asText() const {
  auto* s = std::get_if<std::string>(&data_);
  return s ? *s : std::string();
}

std::int64_t NativeArg::asInteger() const {
  auto* i = std::get_if<std::int64_t>(&data_);
  return i ? *i : 0;
}

bool NativeArg::asBool() const {
  auto* b = std::get_if<bool>(&data_);
  return b && *b;
}

float NativeArg::asFloat() const {
  auto* f = std::get_if<float>(&data_);
  return f ? *f : 0.0f;
}

// For another kind the returned function is empty, and calling it would throw, so test it first.
NativeCallback NativeArg::asCallback() const {
  auto* c = std::get_if<NativeCallback>(&data_);
  return c ? *c : NativeCallback();
}

std::string NativeArg::describe() const {
  switch (kind()) {
    case Kind::Text:
      // Quotes set the text "1" apart from the integer 1; quotes inside the text are not escaped.
      return fmt::format("\"{}\"", asText());
    case Kind::Integer:
      return std::to_string(asInteger());
    case Kind::Boolean:
      return asBool() ? "true" : "false";
    case Kind::Float:
      return fmt::format("{}", asFloat());
    case Kind::Callback:
      return "<callback>";
  }
  return "";
}

}  // namespace felt
