/*
 * Runs one Lua file under a MyApp that has no first scene, then keeps the loop going frame by
 * frame and turns the error trap's count into the exit code.
 */
#include "app/script_run.h"

#include <exception>
#include <filesystem>

#include "app/my_app.h"

namespace felt {

int runScriptFile(Shell& shell, const std::string& file, const std::vector<std::string>& args, double seconds,
                  AppWindow* window, const std::function<void()>& eachFrame) {
  MyApp app(shell, [] { return Scene::Ptr(); });
  // Modules beside the file load too, behind everything the app installed.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
  if (!ec) shell.files.addSearchPath(folder.string() + "/");

  shell.script.runFile(file, args);
  shell.pumpServices();
  // About 31 years stands for "no limit", so the window's frame returning false is what ends the
  // run.
  if (window && seconds <= 0) seconds = 1e9;
  if (seconds > 0) {
    shell.director.runFor(Director::Seconds{seconds}, [&shell, window, &eachFrame] {
      try {
        shell.pumpServices();
        if (eachFrame) eachFrame();
        return window ? window->frame(shell.director, shell.notifications) : true;
      } catch (const std::exception& e) {
        // A failing frame is trapped and the loop goes on.
        shell.errorTrap.trap(Value(e.what()), "");
        return true;
      }
    });
  }
  return shell.errorTrap.trapCount() == 0 ? 0 : 1;
}

}  // namespace felt
