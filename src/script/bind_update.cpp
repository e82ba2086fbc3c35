// Start-up and updates: MyApp, FirstScene and the edition branding, the
// module updater (AssetsManagerImpl, Constant) and its scenes, and the forced
// client-package update.

#include <fmt/format.h>

#include "engine/director.h"
#include "script/bind_statics.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "script/script_host.h"
#include "update/assets_manager_impl.h"
#include "update/client_package.h"
#include "update/down_apk_scene.h"
#include "update/first_scene.h"
#include "update/lobby_games.h"
#include "update/update_background.h"
#include "update/update_fail.h"
#include "update/update_scene.h"
#include "update/update_services.h"

namespace felt::script {

namespace {

// Pushed by pointer and length, so a text holding zero bytes reaches Lua whole instead of ending
// at the first one.
void pushText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
}

// Dereferences the context's pointer without a test, so the update services must be in place
// before publishUpdate runs: it reads the Constant values through this same accessor.
UpdateServices& updates(lua_State* L) {
  return *contextOf(L).updates;
}

// --- branding and the lobby's game list -------------------------------------

int getFirstSceneLogoName(lua_State* L) {
  pushText(L, updates(L).branding.getFirstSceneLogoName());
  return 1;
}

// Lua receives results in push order, so the background has to go first: a script that reads two
// values gets background, then logo.
int getUpdateSceneBgAndLogoName(lua_State* L) {
  const auto [background, logo] = updates(L).branding.getUpdateSceneBgAndLogoName();
  pushText(L, background);
  pushText(L, logo);
  return 2;
}

// The returned count has to match the pushes: four texts from the loop, one number and two more
// texts make seven. A new field changes the count here, the signature in kGtFunctions and the
// position of whatever follows it.
int getLoginSceneConfig(lua_State* L) {
  const LoginSceneConfig c = updates(L).branding.getLoginSceneConfig();
  // The list holds pointers to the strings inside `c`, so nothing is copied on the way, and its
  // order is the order of the first four results.
  for (const std::string* text : {&c.background, &c.table, &c.logo, &c.declaration}) pushText(L, *text);
  lua_pushnumber(L, c.logoOffsetX);
  pushText(L, c.googlePerson);
  pushText(L, c.googleLogo);
  return 7;
}

// Builds the list as a Value first and lets pushValue turn it into a Lua table. The felt:: prefix
// in the call is needed: inside this namespace the bare name means the binding itself.
int getGameConfig(lua_State* L) {
  Value list = Value::table();
  for (int id : felt::getGameConfig(contextOf(L).gt.googlePlayApk)) list.asTable()->append(Value(id));
  pushValue(L, list);
  return 1;
}

// Asks for the positions from two inputs, the number of games in the current list and the window
// size, so both lists follow the same googlePlayApk switch. When there is no layout it returns no
// result, which a script reads as nil, rather than an empty table.
int getGameBtnPositionList(lua_State* L) {
  const GlobalState& gt = contextOf(L).gt;
  const auto positions =
      felt::getGameBtnPositionList(felt::getGameConfig(gt.googlePlayApk).size(), gt.winSize);
  if (!positions) return 0;
  // Sized up front for the known number of array entries, so the table does not grow while it is
  // filled.
  lua_createtable(L, static_cast<int>(positions->size()), 0);
  for (std::size_t i = 0; i < positions->size(); ++i) {
    pushVec2(L, (*positions)[i]);
    // Lua lists start at 1, so the position at i = 0 is stored under key 1. The call pops the
    // vector and leaves the table on top again for the next round.
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

// The question is a template argument, so each edition check becomes a plain Lua C function of its
// own without needing an upvalue. A further check takes one more instantiation in kGtFunctions.
template <bool (*Answer)()>
int editionSwitch(lua_State* L) {
  lua_pushboolean(L, Answer());
  return 1;
}

// --- the forced client-package update ---------------------------------------

int pushOptionalText(lua_State* L, const std::optional<std::string>& text) {
  // No results rather than an explicit nil: an assignment in the script still sees nil.
  if (!text) return 0;
  pushText(L, *text);
  return 1;
}

int hasNewClient(lua_State* L) {
  lua_pushboolean(L, contextOf(L).clientPackage.hasNewClient());
  return 1;
}
int getDownloadApkName(lua_State* L) {
  return pushOptionalText(L, contextOf(L).clientPackage.getDownloadApkName());
}
int getNewApkUrl(lua_State* L) {
  return pushOptionalText(L, contextOf(L).clientPackage.getNewApkUrl());
}
int getForceUpdateApkName(lua_State* L) {
  pushText(L, contextOf(L).clientPackage.getForceUpdateApkName());
  return 1;
}
// Takes the URL, the file name and an optional progress function. The boolean answer tells how the
// start went, while progress arrives later through the callback.
int downloadApk(lua_State* L) {
  std::function<void(double)> progress;
  // The Lua function is moved into the closure, which then owns it, so it stays callable after
  // this binding has returned. Without a callback `progress` stays an empty std::function, which
  // the receiver has to test before calling.
  if (std::optional<LuaFunction> callback = optFunction(L, 3)) {
    progress = [fn = std::move(*callback)](double percent) { fn(percent); };
  }
  lua_pushboolean(L,
                  contextOf(L).clientPackage.downloadApk(argText(L, 1), argText(L, 2), std::move(progress)));
  return 1;
}

// Raw Lua (no C++ frames): util.getApkUrl(util.configJson.apkVersion).
int apkOfUtil(lua_State* L) {
  // Meant to run under the protected call in configuredApk: a missing util module or an error
  // inside getApkUrl is raised from here as a Lua error. That is why it keeps no C++ objects with
  // destructors, which such a jump could skip.
  lua_getglobal(L, "require");
  lua_pushliteral(L, "util");
  lua_call(L, 1, 1);
  lua_getfield(L, -1, "getApkUrl");
  // The module is at -2 now because getApkUrl was pushed above it.
  lua_getfield(L, -2, "configJson");
  // Indexing a nil configJson would raise an error, so the field is read from a table and any
  // other value is passed on as it is. Removing configJson afterwards turns the stack from util,
  // function, configJson, version into util, function, version, which puts the argument directly
  // above its function as lua_call requires.
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "apkVersion");
    lua_remove(L, -2);
  }
  // Asking for exactly two results makes Lua pad with nil or drop extras, so configuredApk can
  // read -2 and -1 whatever getApkUrl returned.
  lua_call(L, 1, 2);
  return 2;
}

// The updated util module's package for the configured version.
std::optional<ApkDownload> configuredApk(lua_State* L) {
  // Gives nullopt both when the script call fails and when either result is not a string, so the
  // caller sees one kind of "no package".
  ScriptHost& host = hostOf(L);
  lua_pushcfunction(L, apkOfUtil);
  if (!host.protectedCall(0, 2)) return std::nullopt;
  std::optional<ApkDownload> apk;
  // The types are tested first because lua_tostring would also accept a number and convert it in
  // place. Both texts are read before the pop, as Lua guarantees the pointers only while the
  // strings are still referenced.
  if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING)
    apk = ApkDownload{lua_tostring(L, -2), lua_tostring(L, -1)};
  // This lookup is handed out as a closure, so it cannot count on a returning Lua function to
  // clear the stack and removes its two results itself.
  lua_pop(L, 2);
  return apk;
}

// --- scenes -------------------------------------------------------------------

int firstSceneCreate(lua_State* L) {
  pushObject(L, FirstScene::create(contextOf(L).updates));
  return 1;
}

int getLogoName(lua_State* L) {
  pushText(L, self<FirstScene>(L, "getLogoName").getLogoName());
  return 1;
}

// firstArg says where the real arguments begin, and the others are counted from there: if it
// answers 2, the module names are argument 2 and the callback is argument 3.
int updateSceneCreate(lua_State* L) {
  const int a = firstArg(L);
  std::function<void()> done;
  if (std::optional<LuaFunction> callback = optFunction(L, a + 1))
    done = [fn = std::move(*callback)] { fn(); };
  pushObject(L, UpdateScene::create(contextOf(L).updates, argText(L, a), std::move(done)));
  return 1;
}

// Takes two callbacks with different number types: the completion function receives an integer,
// the progress function a double. They sit at a + 1 and a + 2, so a script that wants progress
// alone passes nil in between.
int updateBackgroundCreate(lua_State* L) {
  const int a = firstArg(L);
  std::function<void(int)> done;
  if (std::optional<LuaFunction> callback = optFunction(L, a + 1)) {
    done = [fn = std::move(*callback)](int percent) { fn(percent); };
  }
  std::function<void(double)> progress;
  if (std::optional<LuaFunction> callback = optFunction(L, a + 2)) {
    progress = [fn = std::move(*callback)](double percent) { fn(percent); };
  }
  pushObject(
      L, UpdateBackground::create(contextOf(L).updates, argText(L, a), std::move(done), std::move(progress)));
  return 1;
}

int updateFailCreate(lua_State* L) {
  pushObject(L, UpdateFail::create(contextOf(L).updates));
  return 1;
}

// The scene gets a function that looks the package up, not a finished result, so util is consulted
// at the moment the scene asks. The closure keeps the bare lua_State pointer, so the Lua state has
// to outlive the scene.
int downApkSceneCreate(lua_State* L) {
  ScriptContext& context = contextOf(L);
  pushObject(L, DownApkScene::create(context.ui, context.clientPackage, [L] { return configuredApk(L); }));
  return 1;
}

// --- MyApp: the shell's application object, built before any script ran ------

int myAppCreate(lua_State* L) {
  // Creates nothing: it answers with the current value of the global MyApp, so repeated calls give
  // the same object as long as no script replaces that global.
  lua_getglobal(L, "MyApp");
  return 1;
}

// Shows the logo scene, replacing whatever runs.
int myAppRun(lua_State* L) {
  // Reads no arguments, so MyApp.run() and MyApp:run() behave alike. A new FirstScene is made for
  // each call, which restarts the start-up sequence from the logo.
  ScriptContext& context = contextOf(L);
  context.director.replaceScene(FirstScene::create(context.updates));
  return 0;
}

// --- Constant -------------------------------------------------------------------

int getFolder(lua_State* L) {
  pushText(L, updates(L).constant.getFolder());
  return 1;
}
int getOss(lua_State* L) {
  pushText(L, updates(L).constant.getOss());
  return 1;
}
int getConfigUrl(lua_State* L) {
  pushText(L, updates(L).constant.getConfigUrl());
  return 1;
}

// --- AssetsManagerImpl ------------------------------------------------------------

// One module's updater as Lua holds it: the driver and the object that runs
// the update (`runScene`, handed to the module's newScene by enterScene).
struct ScriptAssetsManager {
  // Shared because checkUpdate adds a second owner to the services' driver list. The driver can
  // therefore outlive the Lua handle while a transfer is still running.
  std::shared_ptr<AssetsManagerImpl> impl;
  // Any Lua value the script passed to `new`. The reference keeps it from being collected until
  // enterScene hands it over.
  LuaRef runScene;
};

// Where a function that may be called with or without a self starts.
int afterSelf(lua_State* L) {
  // A userdata in first place is an instance called with a colon, so the arguments start at 2.
  // Otherwise firstArg decides, which covers calls through the class itself.
  return lua_type(L, 1) == LUA_TUSERDATA ? 2 : firstArg(L);
}

// Validates the module name before anything is built, so a refused name leaves no driver behind.
// The result pairs the driver with the script's runScene value.
int assetsNew(lua_State* L) {
  const int a = firstArg(L);
  const std::string scene = argText(L, a);
  // The module's folder is deleted and replaced: it must be one inside the
  // writable directory, whatever the name.
  std::string why;
  // An empty path means refusal, with the reason in `why`. The error carries the index `a`, so it
  // points at the argument the script really passed.
  if (contextOf(L).files.confinedPath(scene + "/", FileAccess::Change, &why).empty())
    throw ArgError(a, "module folder " + scene + ": " + why);
  auto manager = std::make_shared<ScriptAssetsManager>();
  manager->impl = std::make_shared<AssetsManagerImpl>(updates(L), scene);
  // LuaRef::fromTop works on the top of the stack, so a copy of the second argument is placed
  // there first.
  lua_pushvalue(L, a + 1);
  manager->runScene = LuaRef::fromTop(L);
  pushObject(L, manager);
  return 1;
}

// Serves the methods that need nothing but the driver. The reference adds no owner and is meant
// for the current call; checkUpdate goes through the manager instead because it has to share
// ownership.
AssetsManagerImpl& driver(lua_State* L, const char* method) {
  return *self<ScriptAssetsManager, ScriptAssetsManager>(L, method).impl;
}

// An instance method, so argument 1 is the manager and the callbacks have the fixed places 2 and
// 3. Both are optional and become empty functions when left out.
int checkUpdate(lua_State* L) {
  auto& manager = self<ScriptAssetsManager, ScriptAssetsManager>(L, "checkUpdate");
  std::function<void(int)> done;
  if (std::optional<LuaFunction> callback = optFunction(L, 2)) {
    done = [fn = std::move(*callback)](int isFail) { fn(isFail); };
  }
  std::function<void(int)> progress;
  if (std::optional<LuaFunction> callback = optFunction(L, 3)) {
    progress = [fn = std::move(*callback)](int percent) { fn(percent); };
  }
  // Retained for the run: its transfer reports to it whatever Lua keeps.
  updates(L).drivers.push_back(manager.impl);
  // Started after the driver has been added to the list, so callbacks that fire during this call
  // already find it retained.
  manager.impl->checkUpdate(std::move(done), std::move(progress));
  return 0;
}

// Answers for the platform and not for one module, so it is published among the statics and looks
// at no instance.
int isSupport(lua_State* L) {
  lua_pushboolean(L, AssetsManagerImpl::isSupport());
  return 1;
}
int addSearchPath(lua_State* L) {
  driver(L, "addSearchPath").addSearchPath();
  return 0;
}
int deleteDir(lua_State* L) {
  driver(L, "deleteDir").deleteDir();
  return 0;
}
int deleteVersion(lua_State* L) {
  driver(L, "deleteVersion").deleteVersion();
  return 0;
}
// Removes both the recorded version and the unpacked folder, as deleteVersion and deleteDir do
// separately.
int reset(lua_State* L) {
  driver(L, "reset").reset();
  return 0;
}
int release(lua_State* L) {
  driver(L, "release").release();
  return 0;
}

// Raw Lua: package.loaded[name], as the loader left it.
int loadedModule(lua_State* L) {
  // Expects the module name as argument 1. Run through protectedCall by pushReloaded, so an error
  // from a tampered `package` table does not unwind through C++ frames.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  lua_pushvalue(L, 1);
  // Replaces the copied name with the loaded module. The two tables below stay on the stack, but
  // returning 1 passes on just the top value.
  lua_gettable(L, -2);
  return 1;
}

// Leaves the freshly loaded module (or nil) on the stack.
void pushReloaded(lua_State* L, const std::string& name) {
  // Callers count on one value being there afterwards, so each failure path pushes nil in place of
  // the module.
  ScriptHost& host = hostOf(L);
  if (!host.reloadModule(name)) {
    lua_pushnil(L);
    return;
  }
  // The host's reload reports whether it worked, not what it loaded, so the module itself is
  // fetched from package.loaded in a second protected step.
  lua_pushcfunction(L, loadedModule);
  pushText(L, name);
  if (!host.protectedCall(1, 1)) lua_pushnil(L);
}

// Works through the class or an instance, since afterSelf finds the name in either form. A failed
// reload gives the script nil and raises no error.
int reloadModule(lua_State* L) {
  pushReloaded(L, argText(L, afterSelf(L)));
  return 1;
}

// Raw Lua: the function handed to newScene, answering the runScene upvalue.
int answerRunScene(lua_State* L) {
  // Upvalue 1 is the runScene value that enterScene binds with lua_pushcclosure, so a module can
  // call the function at any later time and get the same object.
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// Reloads the module, takes its newScene and calls it with a function that yields runScene. A
// module that cannot be loaded or lacks newScene raises an error, whereas a newScene that fails
// while running ends in no result.
int enterScene(lua_State* L) {
  const int a = afterSelf(L);
  const std::string name = argText(L, a);
  LuaRef runScene;
  // A start index of 2 alone does not prove there is an instance, because firstArg may answer 2 as
  // well. The userdata test makes sure self is asked for a manager only when one stands in front.
  if (a == 2 && lua_type(L, 1) == LUA_TUSERDATA) {
    runScene = self<ScriptAssetsManager, ScriptAssetsManager>(L, "enterScene").runScene;
  }
  pushReloaded(L, name);
  // Catches the nil of a failed reload and also a module file that returns nothing, for which
  // Lua's loader records `true`.
  if (!lua_istable(L, -1)) throw ArgError(fmt::format("module '{}' cannot be loaded", name));
  lua_pushliteral(L, "newScene");
  // The raw read skips metatables, so it runs no script code that could raise an error across this
  // C++ frame. In return, a newScene that is merely inherited through __index does not count.
  lua_rawget(L, -2);
  if (!lua_isfunction(L, -1)) throw ArgError(fmt::format("module '{}' has no newScene", name));
  runScene.push(L);
  // Takes the runScene value off the stack as its upvalue, leaving newScene with one argument
  // above it, as the call below expects.
  lua_pushcclosure(L, answerRunScene, 1);
  if (!hostOf(L).protectedCall(1, 1)) return 0;
  return 1;
}

// Each row gives the Lua name, the C++ function, the signature and the description. Nothing ties
// the signature to the stack reads in the function, so both have to be changed together.
const Binding kGtFunctions[] = {
    {"getFirstSceneLogoName", getFirstSceneLogoName, "(): string", "The edition's logo for the logo scene."},
    {"getUpdateSceneBgAndLogoName", getUpdateSceneBgAndLogoName, "(): string, string",
     "The edition's update-scene background and logo."},
    {"getLoginSceneConfig", getLoginSceneConfig, "(): string, string, string, string, number, string, string",
     "Background, table, logo, declaration, logo x offset, Google person and Google logo of the edition."},
    {"getGameConfig", getGameConfig, "(): integer[]", "The lobby's game ids in lobby order."},
    {"getGameBtnPositionList", getGameBtnPositionList, "(): Vec2[]?",
     "Where the lobby puts its game buttons for the current game list."},
    {"getIsHideStarwell", editionSwitch<felt::getIsHideStarwell>, "(): boolean", "Always false."},
    {"getIsSorvelApk", editionSwitch<felt::getIsSorvelApk>, "(): boolean", "Always false."},
    {"getIsMapletApk", editionSwitch<felt::getIsMapletApk>, "(): boolean", "Always false."},
    {"getisBriskenApk", editionSwitch<felt::getisBriskenApk>, "(): boolean", "Always false."},
    {"getisQuilletApk", editionSwitch<felt::getisQuilletApk>, "(): boolean", "Always false."},
    {"hasNewClient", hasNewClient, "(): boolean",
     "True when the installed package is older than gt.clientNewVerion (text order) and the channel has "
     "one."},
    {"getDownloadApkName", getDownloadApkName, "(): string?", "The base name of the channel's package."},
    {"getNewApkUrl", getNewApkUrl, "(): string?", "The download URL of the channel's package."},
    {"getForceUpdateApkName", getForceUpdateApkName, "(): string", "The file the package downloads into."},
    {"downloadApk", downloadApk,
     "(url: string, name: string, progressCallback?: fun(percent: number)): boolean",
     "Starts the package download through the host (Android only); progress 0-100 with one decimal."},
};

const Binding kFirstSceneMethods[] = {
    {"getLogoName", getLogoName, "(): string", "The edition's logo."},
};
const Binding kFirstSceneStatics[] = {
    {"create", firstSceneCreate, "(): FirstScene",
     "The logo for two seconds, then the update of common, login and util, then the login scene."},
};
const Binding kUpdateSceneStatics[] = {
    {"create", updateSceneCreate, "(name: string, completeCallback?: function): UpdateScene",
     "Updates the comma-separated modules with one progress bar; calls back once all are ready."},
};
const Binding kUpdateBackgroundStatics[] = {
    {"create", updateBackgroundCreate,
     "(name: string, completeCallback?: fun(percent: integer), progressCallback?: fun(percent: number)): "
     "UpdateBackground",
     "The same without a scene: completeCallback(100) once all are ready."},
};
const Binding kUpdateFailStatics[] = {
    {"create", updateFailCreate, "(): UpdateFail", "The failure panel with the client-package link."},
};
const Binding kDownApkStatics[] = {
    {"create", downApkSceneCreate, "(completeCallback?: function): DownApkScene",
     "Downloads util's package for configJson.apkVersion and shows its progress."},
};
const Binding kMyAppMethods[] = {
    {"run", myAppRun, "()", "Shows the logo scene, replacing whatever runs."},
};
const Binding kMyAppStatics[] = {
    {"create", myAppCreate, "(): MyApp", "The application object the shell built at start."},
};
const Binding kConstantStatics[] = {
    {"getFolder", getFolder, "(): string", "The channel's folder on the update server."},
    {"getOss", getOss, "(): string", "The channel's base URL."},
    {"getConfigUrl", getConfigUrl, "(): string", "The channel's configuration file."},
};
const Binding kAssetsMethods[] = {
    {"checkUpdate", checkUpdate,
     "(completeCallback?: fun(isFail: integer), progressCallback?: fun(percent: integer))",
     "Brings the module up to date: 0 when ready, 1 when it failed; progress while downloading."},
    {"addSearchPath", addSearchPath, "()", "Appends the module's two search paths."},
    {"deleteDir", deleteDir, "()", "Removes the module's unpacked folder."},
    {"deleteVersion", deleteVersion, "()", "Forgets the recorded version, so the next check fetches again."},
    {"reset", reset, "()", "deleteVersion, then deleteDir."},
    {"release", release, "()", "Drops the facility once it is idle."},
};
// reloadModule and enterScene stand here although scripts may also call them on an instance, which
// is why they locate their arguments with afterSelf.
const Binding kAssetsStatics[] = {
    {"new", assetsNew, "(scene: string, runScene?: any): AssetsManagerImpl", "The updater of one module."},
    {"isSupport", isSupport, "(): boolean", "True: every platform of this shell updates its modules."},
    {"reloadModule", reloadModule, "(moduleName: string): any",
     "Drops a loaded module and loads it again (updated files first); the module, or nil when it fails."},
    {"enterScene", enterScene, "(sceneName: string): any",
     "Reloads the module and calls its newScene with a function returning runScene."},
};

}  // namespace

// Registers the native types under the same names that their classes are published with. MyApp has
// no registerType because no binding here pushes a native object of that kind.
void publishUpdate(lua_State* L) {
  publishFunctions(L, "gt", kGtFunctions);
  registerType<FirstScene>(L, "FirstScene");
  registerType<UpdateScene>(L, "UpdateScene");
  registerType<UpdateFail>(L, "UpdateFail");
  registerType<DownApkScene>(L, "DownApkScene");
  // This type and ScriptAssetsManager name themselves as the second template argument and are
  // published without a base class, while the scene types go under Scene or LayerColor. Calls to
  // self for the manager have to repeat the same pair.
  registerType<UpdateBackground, UpdateBackground>(L, "UpdateBackground");
  registerType<ScriptAssetsManager, ScriptAssetsManager>(L, "AssetsManagerImpl");
  publishClass(L, {"FirstScene", "Scene", kFirstSceneMethods, kFirstSceneStatics, ""});
  publishClass(L, {"UpdateScene", "Scene", {}, kUpdateSceneStatics, ""});
  publishClass(L, {"UpdateBackground", nullptr, {}, kUpdateBackgroundStatics, ""});
  publishClass(L, {"UpdateFail", "LayerColor", {}, kUpdateFailStatics, ""});
  publishClass(L, {"DownApkScene", "Scene", {}, kDownApkStatics, ""});
  publishClass(L, {"MyApp", nullptr, kMyAppMethods, kMyAppStatics, ""});
  publishClass(L, {"AssetsManagerImpl", nullptr, kAssetsMethods, kAssetsStatics, ""});
  publishFunctions(L, "Constant", kConstantStatics);
  // The two URLs below are read once and published as plain values, while getOss and its
  // neighbours ask the Constant object on each call.
  const Constant& constant = updates(L).constant;
  publishValue(L, "Constant", "OSS_URL", Value(constant.OSS_URL), "The primary object-storage base.");
  publishValue(L, "Constant", "OSS_AWS_URL", Value(constant.OSS_AWS_URL), "The CDN base.");
}

}  // namespace felt::script
