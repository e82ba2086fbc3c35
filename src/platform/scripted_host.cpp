/*
 * Imitates a native host from memory. callStaticMethod logs the call, finds the computation stored
 * under "Class.method" and runs it, keeping callback arguments on the way. fireCallback only
 * queues a text and pump delivers it later, so a callback does not run inside the call that fired
 * it. Kept callbacks and their handles outlive forget and clearCalls.
 */
#include "platform/scripted_host.h"

namespace felt {

void ScriptedHost::answer(const std::string& classMethod, NativeResult result) {
  answers_[classMethod] = [result](const std::vector<NativeArg>&) { return result; };
}

void ScriptedHost::answer(const std::string& classMethod, Compute compute) {
  answers_[classMethod] = std::move(compute);
}

void ScriptedHost::answerText(const std::string& classMethod, std::string text) {
  answer(classMethod, NativeResult{true, Value(std::move(text))});
}

void ScriptedHost::answerBool(const std::string& classMethod, bool value) {
  answer(classMethod, NativeResult{true, Value(value)});
}

void ScriptedHost::forget(const std::string& classMethod) {
  answers_.erase(classMethod);
}

NativeResult ScriptedHost::callStaticMethod(const std::string& className, const std::string& methodName,
                                            const std::vector<NativeArg>& args) {
  // Logged before the lookup, so calls without an answer are recorded too.
  calls_.push_back(Call{className, methodName, args});
  std::string key = className + "." + methodName;
  auto it = answers_.find(key);
  if (it == answers_.end()) return {};
  for (const auto& arg : args) {
    // Callbacks are kept before the computation runs, so the computation can already fire the one
    // it was just given.
    if (arg.kind() == NativeArg::Kind::Callback) callbacks_.push_back(Kept{key, arg.asCallback()});
  }
  // Copy: the computation may replace its own answer.
  Compute compute = it->second;
  return compute(args);
}

std::vector<ScriptedHost::Call> ScriptedHost::callsTo(const std::string& classMethod) const {
  std::vector<Call> out;
  for (const auto& call : calls_) {
    if (call.key() == classMethod) out.push_back(call);
  }
  return out;
}

bool ScriptedHost::fireCallback(std::size_t handle, std::string text) {
  // With two callbacks kept, handles 1 and 2 pass while 0 and 3 are refused.
  if (handle == 0 || handle > callbacks_.size()) return false;
  queue_.emplace_back(handle, std::move(text));
  return true;
}

bool ScriptedHost::fireCallback(const std::string& classMethod, std::string text) {
  // Counting down makes the newest match win, and stopping at 1 keeps the unsigned index from
  // wrapping.
  for (std::size_t i = callbacks_.size(); i > 0; --i) {
    if (callbacks_[i - 1].classMethod == classMethod) return fireCallback(i, std::move(text));
  }
  return false;
}

void ScriptedHost::pump() {
  std::vector<std::pair<std::size_t, std::string>> due;
  // Emptying the queue first lets a callback fire more texts without growing the vector being
  // walked.
  due.swap(queue_);
  for (auto& [handle, text] : due) {
    // Copy: the callback may hand the host new callbacks, growing the list.
    NativeCallback callback = callbacks_[handle - 1].callback;
    if (callback) callback(text);
  }
}

}  // namespace felt
