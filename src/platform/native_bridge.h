#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/value.h"

namespace felt {

// A function the native host calls later, on the script thread, with one text.
using NativeCallback = std::function<void(const std::string&)>;

// One positional argument of a static-method call.
class NativeArg {
 public:
  enum class Kind { Text, Integer, Boolean, Float, Callback };

  NativeArg(const char* text) : data_(std::string(text)) {}
  NativeArg(std::string text) : data_(std::move(text)) {}
  NativeArg(int value) : data_(static_cast<std::int64_t>(value)) {}
  NativeArg(std::int64_t value) : data_(value) {}
  NativeArg(bool value) : data_(value) {}
  NativeArg(float value) : data_(value) {}
  NativeArg(NativeCallback callback) : data_(std::move(callback)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  // Typed reads; a read of another kind gives the empty value of the type.
  std::string asText() const;
  std::int64_t asInteger() const;
  bool asBool() const;
  float asFloat() const;
  NativeCallback asCallback() const;
  // For logs and test messages; a callback shows as "<callback>".
  std::string describe() const;

 private:
  std::variant<std::string, std::int64_t, bool, float, NativeCallback> data_;
};

// ok is false when the host has no such class or method (or no host exists);
// callers treat that like a missing answer. value is nil, a text or a boolean.
struct NativeResult {
  bool ok = false;
  Value value;
};

// The bridge to the app's native host: static methods of named classes.
class NativeBridge {
 public:
  virtual ~NativeBridge() = default;
  virtual NativeResult callStaticMethod(const std::string& className, const std::string& methodName,
                                        const std::vector<NativeArg>& args) = 0;
  // Called once per frame on the script thread; delivers callback texts the
  // host produced since the last frame.
  virtual void pump() {}
};

// The desktop has no native host: every call fails.
class DesktopHost final : public NativeBridge {
 public:
  NativeResult callStaticMethod(const std::string& className, const std::string& methodName,
                                const std::vector<NativeArg>& args) override;
};

}  // namespace felt
