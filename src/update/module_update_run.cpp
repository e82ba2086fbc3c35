/*
 * Starts one updater per named module and folds their callbacks into shared progress. start()
 * fills in the module names and their count, then hands each updater two closures carrying its
 * index; onProgress and onComplete use that index to update the right slot. The closures hold the
 * run, so it lives as long as the updaters keep them.
 */
#include "update/module_update_run.h"

#include <fmt/format.h>

#include <cmath>
#include <numeric>

#include "update/assets_manager_impl.h"

namespace felt {

// The loop runs while start <= size so that a text ending in a comma still yields its last, empty
// name. "a,b" gives two names, and an empty text gives one empty name.
std::vector<std::string> ModuleUpdateRun::splitNames(const std::string& names) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t comma = std::min(names.find(',', start), names.size());
    out.push_back(names.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

std::string ModuleUpdateRun::percentText(double percent) {
  // lround takes halves away from zero, so 33.5 becomes "34%".
  return fmt::format("{}%", std::lround(percent));
}

std::shared_ptr<ModuleUpdateRun> ModuleUpdateRun::start(UpdateServices& services,
                                                        std::shared_ptr<UpdateProgress> state,
                                                        const std::string& names, Hooks hooks) {
  // Taken before `state` is moved from; the run's own pointer then keeps the object alive.
  UpdateProgress& progress = *state;
  auto run = std::make_shared<ModuleUpdateRun>(services, std::move(state), std::move(hooks));
  const std::vector<std::string> modules = splitNames(names);
  run->modules_ = modules;
  // The full count is set before any check starts, so an early finisher cannot match it too soon.
  // currentNumber and isFailStatus are used as they come in.
  progress.maxNumber = static_cast<int>(modules.size());
  if (progress.currentPercent.size() < modules.size()) progress.currentPercent.resize(modules.size(), 0);
  for (std::size_t i = 0; i < modules.size(); ++i) {
    progress.currentPercent[i] = 0;
    auto driver = std::make_shared<AssetsManagerImpl>(services, modules[i]);
    services.drivers.push_back(driver);
    // The driver owns this callback, so it outlives every call of it.
    const AssetsManagerImpl* self = driver.get();
    driver->checkUpdate([run, i, self](int isFail) { run->onComplete(i, isFail, self->lastOutcome()); },
                        [run, i](int percent) { run->onProgress(i, percent); });
  }
  return run;
}

void ModuleUpdateRun::onProgress(std::size_t index, int percent) {
  progress_->currentPercent[index] = percent;
  const double sum = std::accumulate(progress_->currentPercent.begin(), progress_->currentPercent.end(), 0.0);
  // Every module weighs the same whatever its size: with three modules at 100, 0 and 0 this is 100
  // / 300 * 100, or 33.3.
  const double combined = progress_->maxNumber > 0 ? sum / (progress_->maxNumber * 100.0) * 100.0 : 0;
  if (hooks_.onProgress) hooks_.onProgress(combined);
}

// Fills the module's slot on failure too, so the sum can reach 100 without the run completing.
// Only a success raises currentNumber.
void ModuleUpdateRun::onComplete(std::size_t index, int isFail, const HotUpdate::Outcome& outcome) {
  progress_->currentPercent[index] = 100;
  trace(modules_[index], isFail == 1 ? "failed" : "ready", outcome);
  if (isFail == 1) {
    if (progress_->isFailStatus == 0) {
      progress_->isFailStatus = 1;
      if (hooks_.onFirstFailure) hooks_.onFirstFailure();
    }
    return;
  }
  progress_->currentNumber += 1;
  services_.log.line(
      fmt::format("update: {} of {} modules ready", progress_->currentNumber, progress_->maxNumber));
  if (progress_->currentNumber == progress_->maxNumber && hooks_.onComplete) hooks_.onComplete();
}

void ModuleUpdateRun::trace(const std::string& module, const char* outcome,
                            const HotUpdate::Outcome& details) {
  Trace& trace = services_.ui.trace;
  if (!trace.enabled()) return;
  Value fields = Value::table();
  fields.set("module", module);
  fields.set("outcome", outcome);
  fields.set("from", details.fromVersion);
  fields.set("to", details.toVersion);
  fields.set("what", details.what);
  fields.set("bytes", static_cast<std::int64_t>(details.bytes));
  // The reason field is present only when there is one, so readers of the trace must allow for its
  // absence.
  if (!details.reason.empty()) fields.set("reason", details.reason);
  trace.emit("module_update", fields);
}

}  // namespace felt
