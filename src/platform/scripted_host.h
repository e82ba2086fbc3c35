#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/native_bridge.h"

namespace felt {

// A host that answers from a table keyed by "Class.method", records every
// call and keeps the callbacks it was handed so they can be fired later. Used
// by tests and to run the phone branches on the desktop.
class ScriptedHost final : public NativeBridge {
 public:
  using Compute = std::function<NativeResult(const std::vector<NativeArg>&)>;

  struct Call {
    std::string className;
    std::string methodName;
    std::vector<NativeArg> args;
    std::string key() const { return className + "." + methodName; }
  };

  // Answers for "Class.method": a fixed result, or one computed per call.
  void answer(const std::string& classMethod, NativeResult result);
  void answer(const std::string& classMethod, Compute compute);
  // Shorthands for a successful answer.
  void answerText(const std::string& classMethod, std::string text);
  void answerBool(const std::string& classMethod, bool value);
  void forget(const std::string& classMethod);

  NativeResult callStaticMethod(const std::string& className, const std::string& methodName,
                                const std::vector<NativeArg>& args) override;

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsTo(const std::string& classMethod) const;
  void clearCalls() { calls_.clear(); }

  // Callbacks are numbered from 1 in the order the host received them (only
  // from answered calls; a failed call hands nothing over).
  std::size_t callbackCount() const { return callbacks_.size(); }
  // Queues `text` for callback `handle`; false for an unknown handle.
  bool fireCallback(std::size_t handle, std::string text);
  // Queues `text` for the last callback handed to "Class.method"; false when
  // that method never received one.
  bool fireCallback(const std::string& classMethod, std::string text);
  // Delivers the queued texts in order. Texts queued by a callback while it
  // runs wait for the next pump.
  void pump() override;
  std::size_t pendingCallbacks() const { return queue_.size(); }

 private:
  struct Kept {
    std::string classMethod;
    NativeCallback callback;
  };
  std::map<std::string, Compute> answers_;
  std::vector<Call> calls_;
  std::vector<Kept> callbacks_;
  std::vector<std::pair<std::size_t, std::string>> queue_;
};

}  // namespace felt
