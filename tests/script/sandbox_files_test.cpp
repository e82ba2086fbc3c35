// Modules reach files only inside the app's folders, whatever the name:
// Lua's io and os, loadfile and dofile, and the shell's bindings that take
// a path, tried as a hostile module would.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/shell.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

// Gives the shell two roots, res for resources and w for writing, with outside as their sibling. A
// test passes a chunk to run() and then asks outsideUntouched() whether anything beyond the roots
// changed.
struct SandboxFiles : ::testing::Test {
  test::TempDir dir;  // w/ writable, res/ resources, outside/ everything else
  std::ostringstream console;
  // Declared last so that it is destroyed first, while the console and the folders it was given
  // still exist.
  std::unique_ptr<Shell> shell;

  void SetUp() override {
    dir.write("res/shipped.txt", "shipped");
    dir.write("w/own.txt", "own");
    dir.write("outside/secret.txt", "secret");
    dir.write("outside/victim/keep.txt", "keep");
    // A name such as link/secret.txt has no ".." and looks as if it stays in w, yet leads to
    // outside. Checking the text of a path alone would let it through.
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "w" / "link");
    ShellConfig c;
    c.resourceRoot = dir.file("res") + "/";
    c.writablePath = dir.file("w") + "/";
    c.manualClock = true;
    c.console = &console;
    shell = std::make_unique<Shell>(c);
  }
  // Runs a chunk; "" when it ran, else its error.
  std::string run(const std::string& source) {
    // Empties the console so that the returned text belongs to this chunk and not to an earlier
    // one.
    console.str("");
    if (shell->script.runChunk(source, "@test.lua")) return "";
    // A failed chunk that printed nothing still needs a non-empty answer, because callers read ""
    // as success.
    return console.str().empty() ? "failed" : console.str();
  }
  // Compares the contents of the planted files, so an overwrite is noticed as well as a removal.
  // It also looks for new.txt, which the write through link/new.txt would create.
  bool outsideUntouched() {
    return dir.read("outside/secret.txt") == "secret" && dir.read("outside/victim/keep.txt") == "keep" &&
           !fs::exists(dir.path() / "escape.txt") && !fs::exists(dir.path() / "outside" / "new.txt");
  }
};

// Every name that leads out: climbing, absolute, through a link.
const char* const kOutside[] = {"../outside/secret.txt", "w/../../outside/secret.txt", "link/secret.txt",
                                "OUTSIDE/secret.txt", "/etc/passwd"};

TEST_F(SandboxFiles, LuaFileFunctionsStayInsideTheWalls) {
  for (std::string name : kOutside) {
    const std::string abs = dir.file("outside/secret.txt");
    // The absolute path of the temporary folder is known only at run time, so the OUTSIDE entry is
    // a marker that is replaced as a whole.
    if (name.rfind("OUTSIDE", 0) == 0) name = abs;
    const std::string q = "'" + name + "'";
    SCOPED_TRACE(name);
    // Lua's own conventions differ: open, remove, rename and loadfile return nil, while lines,
    // input, output and dofile raise and so need pcall. The outside name is tried both as the
    // target and as the source of a rename. The first assert that fails ends the chunk, and its
    // message becomes the result.
    EXPECT_EQ(run("local f, why = io.open(" + q +
                  ")\n"
                  "assert(f == nil and why:find('outside the app', 1, true), why)\n"
                  "assert(io.open(" +
                  q + ", 'w') == nil and io.open(" + q +
                  ", 'a+') == nil)\n"
                  "assert(not pcall(io.lines, " +
                  q + ") and not pcall(io.input, " + q +
                  "))\n"
                  "assert(not pcall(io.output, " +
                  q +
                  "))\n"
                  "assert(os.remove(" +
                  q + ") == nil and os.rename('own.txt', " + q +
                  ") == nil)\n"
                  "assert(os.rename(" +
                  q +
                  ", 'stolen.txt') == nil)\n"
                  "assert(loadfile(" +
                  q + ") == nil and not pcall(dofile, " + q + "))\n"),
              "");
    EXPECT_TRUE(outsideUntouched());
    // own.txt was the source of a refused rename, which must not cost the module its file.
    EXPECT_TRUE(fs::exists(dir.path() / "w" / "own.txt"));
  }
  // Neither function takes a path from the caller, so there is no name to check and both are
  // refused by name.
  EXPECT_NE(run("os.tmpname()").find("os.tmpname is not available"), std::string::npos);
  EXPECT_NE(run("io.tmpfile()").find("io.tmpfile is not available"), std::string::npos);
  EXPECT_EQ(run("assert(package.searchpath == nil)"), "");
}

TEST_F(SandboxFiles, LuaFileFunctionsWorkInsideTheWalls) {
  // Writes go to the writable folder, while reads also find the resources: shipped.txt opens for
  // reading, but 'r+' gives nil. The name sub/../notes.txt opens although no sub folder is made
  // here.
  EXPECT_EQ(run("local f = assert(io.open('notes.txt', 'w'))\n"
                "f:write('a\\nb\\n') f:close()\n"
                "local seen = {} for l in io.lines('notes.txt') do seen[#seen + 1] = l end\n"
                "assert(#seen == 2 and seen[2] == 'b')\n"
                "assert(io.open('own.txt'):read('a') == 'own')\n"
                "assert(io.open('shipped.txt'):read('a') == 'shipped', 'reads find the resources')\n"
                "assert(io.open('shipped.txt', 'r+') == nil, 'resources are not written')\n"
                "assert(io.open('sub/../notes.txt'):read('l') == 'a')\n"
                "assert(os.rename('notes.txt', 'kept.txt'))\n"
                "assert(os.remove('kept.txt') and io.open('kept.txt') == nil)\n"
                "local chunk = assert(io.open('mod.lua', 'w')) chunk:write('return 7') chunk:close()\n"
                "assert(loadfile('mod.lua')() == 7 and dofile('mod.lua') == 7)\n"),
            "");
  // The mask keeps the nine permission bits. A file written by a module must have exactly owner
  // read and write, so nobody can execute it and other users cannot read it.
  EXPECT_EQ(fs::status(dir.path() / "w" / "mod.lua").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SandboxFiles, BindingsThatTakeAPathStayInsideTheWalls) {
  const std::string victim = dir.file("outside/victim");
  struct Case {
    const char* what;
    std::string source;
    bool raises;  // else it answers false or nil, which the source asserts
  } cases[] = {
      {"module folder", "AssetsManagerImpl.new('../outside/victim'):deleteDir()", true},
      {"module folder by link", "AssetsManagerImpl.new('link/victim'):deleteDir()", true},
      {"download folder", "HttpFileDownLoadUtil.new():setSaveFolder('../../outside/victim')", true},
      {"read", "assert(felt.FileUtils.getStringFromFile('" + dir.file("outside/secret.txt") + "') == nil)",
       false},
      {"read by link", "assert(felt.FileUtils.getStringFromFile('link/secret.txt') == nil)", false},
      {"exists", "assert(not felt.FileUtils.isFileExist('" + dir.file("outside/secret.txt") + "'))", false},
      {"list", "assert(#felt.FileUtils.listFiles('" + victim + "') == 0)", false},
      {"list by link", "assert(#felt.FileUtils.listFiles('link') == 0)", false},
      {"remove by link", "assert(not felt.FileUtils.removeDirectory('link/victim'))", false},
      {"write by link", "assert(not felt.FileUtils.writeStringToFile('x', 'link/new.txt'))", false},
      {"search path", "felt.FileUtils.addSearchPath('/')", true},
      {"search paths", "felt.FileUtils.setSearchPaths({'" + dir.file("outside") + "'})", true},
  };
  // A case with raises set must give an error text. The others must give "", which means the
  // binding answered quietly and the assert in the source held. An unexpected error in those cases
  // therefore fails too.
  for (const Case& c : cases) {
    const std::string result = run(c.source);
    EXPECT_EQ(result.empty(), !c.raises) << c.what << ": " << result;
    // Looked at after each case, so that a change outside is reported under the binding that made
    // it.
    EXPECT_TRUE(outsideUntouched()) << c.what;
  }
  // The table shows only that something was raised. These two look for the reason, so an unrelated
  // error, such as a missing binding, cannot pass for a refusal.
  EXPECT_NE(run("felt.FileUtils.addSearchPath('/')").find("outside the app's folders"), std::string::npos);
  // Here new() alone raises, before any deleteDir() could be called on the object.
  EXPECT_NE(run("AssetsManagerImpl.new('../outside/victim')").find("outside the writable directory"),
            std::string::npos);
  // The counterpart to the refusals: a plain resource name, a search path below w and a relative
  // module folder are still accepted.
  EXPECT_EQ(run("assert(felt.FileUtils.getStringFromFile('shipped.txt') == 'shipped')\n"
                "felt.FileUtils.addSearchPath('" +
                dir.file("w") +
                "/extra/')\n"
                "AssetsManagerImpl.new('login')"),
            "");
}

}  // namespace
}  // namespace felt
