// The web and media page of the Lua API: the HTTP JSON helpers, file
// downloads, avatars and module icons, the share copy and the photo calls.

#include <array>
#include <span>

#include "core/log.h"
#include "engine/director.h"
#include "native/photo.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_object.h"
#include "script/script_context.h"
#include "web/http_file_download_util.h"
#include "web/http_json.h"
#include "web/icon_download_manager.h"
#include "web/icon_download_manager_http.h"
#include "web/share_image.h"

namespace felt::script {

namespace {

// --- HTTP JSON -------------------------------------------------------------

HttpSuccess successOf(std::optional<LuaFunction> fn) {
  // A missing callback becomes an empty HttpSuccess, not a closure around nothing, so the HTTP
  // side can tell that nobody is listening.
  if (!fn) return {};
  // The closure takes ownership of the Lua function, which has to survive until the answer
  // arrives, long after the binding has returned.
  return [fn = std::move(*fn)](const Value& decoded) { fn(decoded); };
}

// One parameter covers both kinds of failure: it carries the body text when an answer came but was
// not usable, otherwise the request table. Scripts tell them apart by type.
HttpFailure failureOf(std::optional<LuaFunction> fn) {
  if (!fn) return {};
  return [fn = std::move(*fn)](const Value& bodyOrRequest) { fn(bodyOrRequest); };
}

// The callbacks have fixed places, success at 2 and failure at 3, so a script that sets a timeout
// without callbacks has to pass nil for both.
int getHttp(lua_State* L) {
  const std::string url = argText(L, 1);
  std::optional<double> timeout;
  // A missing or nil timeout leaves the optional empty, so the HTTP helper applies its own default
  // instead of a number chosen here.
  if (!isNoneOrNil(L, 4)) timeout = argNumber(L, 4);
  contextOf(L).httpJson.getHttp(url, successOf(optFunction(L, 2)), failureOf(optFunction(L, 3)), timeout);
  return 0;
}

// Shares the first three arguments with getHttp, but the fourth is the body here and not a
// timeout. A missing body is passed as a nil Value.
int postHttp(lua_State* L) {
  const std::string url = argText(L, 1);
  const Value postData = isNoneOrNil(L, 4) ? Value() : argValue(L, 4);
  contextOf(L).httpJson.postHttp(url, successOf(optFunction(L, 2)), failureOf(optFunction(L, 3)), postData);
  return 0;
}

// --- HttpFileDownLoadUtil ----------------------------------------------------

using Download = HttpFileDownLoadUtil;

// Turns a callback that receives a span into a Lua call with the same number of arguments. Two
// belong to onSuccess and onError, three to a general failure and four to a general success with
// path and id.
HttpFileDownLoadUtil::Callback callbackOf(std::optional<LuaFunction> fn) {
  if (!fn) return {};
  return [fn = std::move(*fn)](std::span<const Value> args) {
    // The count is passed on exactly because a script could otherwise see extra nils, for example
    // through select('#', ...).
    switch (args.size()) {
      case 2:
        fn(args[0], args[1]);
        break;
      case 3:
        fn(args[0], args[1], args[2]);
        break;
      // Reads args[0] to args[3], so whoever calls with a count other than two or three has to
      // supply at least four values.
      default:
        fn(args[0], args[1], args[2], args[3]);
        break;
    }
  };
}

void pushText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
}

// The instance's fields as the plain class had them: nil until first set.
bool pushField(lua_State* L, const Download& d, std::string_view key) {
  // Pushes one value and answers true for a known field, or pushes nothing and answers false. The
  // fallback relies on this to return either one result or none.
  if (key == "status") {
    pushText(L, d.status());
  } else if (key == "parentFolder") {
    pushText(L, d.parentFolder());
  } else if (key == "path") {
    pushText(L, d.path());
  } else if (key == "url") {
    // An empty text stands for "not set yet" here and for requestType and tex, and is shown to the
    // script as nil. status, parentFolder and path are pushed as they are, even when empty.
    d.url().empty() ? lua_pushnil(L) : pushText(L, d.url());
  } else if (key == "id") {
    pushValue(L, d.id());
  } else if (key == "requestType") {
    d.requestType().empty() ? lua_pushnil(L) : pushText(L, d.requestType());
  } else if (key == "postData") {
    pushValue(L, d.postData());
  } else if (key == "tex") {
    d.tex().empty() ? lua_pushnil(L) : pushText(L, d.tex());
  } else if (key == "errCode" || key == "msg") {
    // The two numbers share a branch because both are optional<long>; a value that has not been
    // set is pushed as nil.
    const std::optional<long> value = key == "errCode" ? d.errCode() : d.msg();
    value ? lua_pushinteger(L, *value) : lua_pushnil(L);
  } else {
    return false;
  }
  return true;
}

// The fallback of a download handle's own fields: the class's methods, then
// the instance's live fields. Upvalues: the class table and the handle.
// Raises nothing, so no C++ frame is ever crossed by a Lua error.
int downloadFieldFallback(lua_State* L) {
  // Lua calls an __index function with the table and the key, so the key is argument 2. It is
  // copied because lua_gettable consumes the one on top.
  lua_pushvalue(L, 2);
  // Methods win over fields: a name found in the class table is returned at once, and the instance
  // is looked at only when that lookup gives nil.
  if (lua_gettable(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  // The handle comes from the upvalue because argument 1 is the table of the handle's own fields,
  // not the handle itself.
  detail::Handle* handle = detail::toHandle(L, lua_upvalueindex(2));
  size_t length = 0;
  // The type is tested first since lua_tolstring would convert a numeric key in place. Keys that
  // are not strings end as nil.
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : nullptr;
  // A handle without an owner no longer has an object behind it, so its fields read as nil and the
  // pointer is not followed.
  if (!handle || !handle->owner || !key) return 0;
  try {
    // The static cast is valid because pushDownload, which installs this fallback, accepts nothing
    // but Download objects.
    if (pushField(L, *static_cast<const Download*>(handle->object), std::string_view(key, length))) return 1;
  } catch (...) {
    // Out of memory while copying a field: read as nil.
  }
  return 0;
}

// Pushes the handle of `download` with its fields readable (`util.status`).
void pushDownload(lua_State* L, const std::shared_ptr<Download>& download) {
  // Leaves the handle on top of the stack in both cases, freshly wired or already wired by an
  // earlier push.
  pushObject(L, download);
  const int index = lua_gettop(L);
  detail::Handle* handle = detail::toHandle(L, index);
  if (!handle || handle->peered) return;  // fields were wired at its first push
  // Gives the handle a field table of its own, whose metatable is then changed below. The fallback
  // can therefore be bound to this one handle.
  detail::makePeer(L, index);
  lua_getmetatable(L, index);
  lua_getfield(L, -1, "__index");  // the handle's own fields
  lua_getmetatable(L, -1);         // their fallback
  // The class table is looked up by its global name at this moment, so publishWeb must have
  // published the class before the first download is pushed.
  lua_getglobal(L, "HttpFileDownLoadUtil");
  // The closure refers to the handle whose fields it serves. That makes a cycle inside Lua, which
  // its garbage collector can free as a whole.
  lua_pushvalue(L, index);
  lua_pushcclosure(L, downloadFieldFallback, 2);
  // Takes the place of the field table's previous __index, which is why the closure has to look in
  // the class table itself for the methods to stay reachable.
  lua_setfield(L, -2, "__index");
  // Drops the handle's metatable, its field table and that table's metatable, so the handle is on
  // top again.
  lua_pop(L, 3);
}

Download& download(lua_State* L, const char* method) {
  return self<Download, Download>(L, method);
}

// Uses the aliasing form of shared_ptr with an empty owner: it points at the context's object but
// counts no references, so collecting the handle destroys nothing. The context has to outlive each
// such handle.
int downloadGetInstance(lua_State* L) {
  // The shell owns the shared instance; the handle only points at it.
  pushDownload(L, std::shared_ptr<Download>(std::shared_ptr<void>(), &contextOf(L).downloads));
  return 1;
}

// Unlike the shared instance, this object is owned through its handle, so its callbacks and folder
// settings do not mix with those of getInstance.
int downloadNew(lua_State* L) {
  ScriptContext& c = contextOf(L);
  pushDownload(L, std::make_shared<Download>(c.http, c.files, c.log));
  return 1;
}

int downloadInitData(lua_State* L) {
  download(L, "initData").initData();
  return 0;
}

int downloadSetSaveFolder(lua_State* L) {
  // A false answer becomes a script error on argument 2, so a script cannot go on with a folder
  // that was refused.
  if (!download(L, "setSaveFolder").setSaveFolder(argText(L, 2)))
    throw ArgError(2, "a folder inside the writable directory expected");
  return 0;
}

// Replaces the stored request and starts it in one call. Optional arguments are lenient: those of
// the wrong type at 5 and 6 are treated as missing and raise no error.
int downloadSendHttpRequest(lua_State* L) {
  Download& d = download(L, "sendHttpRequest");
  const std::string url = argText(L, 2);
  // The id is kept as a plain Value and handed back to the callbacks, so a script may use a
  // number, a text or a table to recognise its request.
  const Value id = isNoneOrNil(L, 3) ? Value() : argValue(L, 3);
  auto callback = callbackOf(optFunction(L, 4));
  // Tests for a real string, so nil, a number or a table all mean "GET".
  const std::string requestType = lua_type(L, 5) == LUA_TSTRING ? argText(L, 5) : "GET";
  const Value postData = lua_istable(L, 6) ? argValue(L, 6) : Value();
  d.sendHttpRequest(url, id, std::move(callback), requestType, postData);
  return 0;
}

int downloadSetCallBackFunc(lua_State* L) {
  download(L, "setCallBackFunc").setCallBackFunc(callbackOf(optFunction(L, 2)));
  return 0;
}

// Cutting the stack to one slot leaves self as the result, so calls can be chained:
// util:onSuccess(f):onError(g):execute().
int downloadOnSuccess(lua_State* L) {
  download(L, "onSuccess").onSuccess(callbackOf(optFunction(L, 2)));
  lua_settop(L, 1);
  return 1;
}

int downloadOnError(lua_State* L) {
  download(L, "onError").onError(callbackOf(optFunction(L, 2)));
  lua_settop(L, 1);
  return 1;
}

// Runs the request already stored in the instance, so set the callbacks first if they are to see
// its outcome.
int downloadExecute(lua_State* L) {
  download(L, "execute").execute();
  lua_settop(L, 1);
  return 1;
}

int downloadGetFileCachePath(lua_State* L) {
  // Called for its check of argument 1 alone, since the path is computed by a static function. It
  // also fixes the calling form: the URL is argument 2, the folder argument 3.
  download(L, "getFileCachePath");
  pushText(L, Download::getFileCachePath(argText(L, 2), argText(L, 3)));
  return 1;
}

// Empty pieces are dropped, so "a,,b" split at "," gives two entries and an entry's index does not
// tell its column.
int downloadSplitStr(lua_State* L) {
  download(L, "split_str");
  const std::string delimiter = argText(L, 3);
  // The size counts bytes, so a character that takes several bytes in UTF-8, such as "万", is
  // refused as well as an empty delimiter.
  if (delimiter.size() != 1) throw ArgError(3, "a one-character delimiter expected");
  Value pieces = Value::table();
  for (const std::string& piece : Download::split_str(argText(L, 2), delimiter[0]))
    pieces.asTable()->append(piece);
  pushValue(L, pieces);
  return 1;
}

// These rows are methods and need the instance as argument 1; getInstance and new, which supply
// one, are in kDownloadStatics.
const Binding kDownloadMethods[] = {
    {"initData", downloadInitData, "()", "Status \"wait\", parent folder \"res\", save folder \"resource\"."},
    {"setSaveFolder", downloadSetSaveFolder, "(folderName: string)",
     "The cache folder: writable directory + parentFolder + \"/\" + folderName, created when missing."},
    {"sendHttpRequest", downloadSendHttpRequest,
     "(url: string, id: any, callBackFunc?: function, requestType?: string, postData?: table)",
     "Stores the request (GET unless \"POST\"; postData defaults to {}) and executes it."},
    {"setCallBackFunc", downloadSetCallBackFunc, "(callback?: function)",
     "The general callback: (\"success\", \"down load ok\", path, id) or (\"error\", readyState, status)."},
    {"onSuccess", downloadOnSuccess, "(callback?: function): HttpFileDownLoadUtil",
     "Called with (\"down load ok\", id) after a download; returns the instance."},
    {"onError", downloadOnError, "(callback?: function): HttpFileDownLoadUtil",
     "Called with (readyState, status) after a failure; returns the instance."},
    {"execute", downloadExecute, "(): HttpFileDownLoadUtil",
     "Starts the stored request (nothing without a URL); returns the instance."},
    {"getFileCachePath", downloadGetFileCachePath, "(mUrl: string, folderPath: string): string",
     "The cache file of a URL: its decoded last segment in the folder (\"\" when it names no file)."},
    {"split_str", downloadSplitStr, "(text: string, delimiter: string): string[]",
     "The non-empty pieces between one-character delimiters."},
};

const Binding kDownloadStatics[] = {
    {"getInstance", downloadGetInstance, "(): HttpFileDownLoadUtil", "The shared instance."},
    {"new", downloadNew, "(): HttpFileDownLoadUtil", "An instance of its own (initData already run)."},
};

// --- IconDownLoadManager -----------------------------------------------------

IconDownLoadManager& icons(lua_State* L, const char* method) {
  return self<IconDownLoadManager>(L, method);
}

// Keeps three answers apart for the script: true, false and nil. A test with `not` treats the last
// two alike, so compare with false where the difference matters.
int pushOptionalBool(lua_State* L, const std::optional<bool>& result) {
  if (!result) return 0;
  lua_pushboolean(L, *result);
  return 1;
}

// Creates a new manager node on each call, while the icon service behind it is the one in the
// context and is shared by them.
int iconCreate(lua_State* L) {
  pushObject(L, IconDownLoadManager::create(contextOf(L).icons));
  return 1;
}

// A missing sprite ends the call with nil before the other arguments are read, so a script may
// pass a sprite that does not exist.
int iconAttach(lua_State* L) {
  IconDownLoadManager& manager = icons(L, "attach");
  Node::Ptr sprite = optObject<Node>(L, 2);
  if (!sprite) return 0;
  return pushOptionalBool(L, manager.attach(sprite, optInteger(L, 3, 0), optText(L, 4, "")));
}

// The module name at 3 moves the id to 4 and the URL to 5, one place later than in attach. Only a
// string counts as a default icon; otherwise the optional stays empty and the manager chooses.
int iconDownloadIcon(lua_State* L) {
  IconDownLoadManager& manager = icons(L, "downloadIcon");
  Node::Ptr sprite = optObject<Node>(L, 2);
  if (!sprite) return 0;
  std::optional<std::string> defaultIcon;
  if (lua_type(L, 6) == LUA_TSTRING) defaultIcon = argText(L, 6);
  return pushOptionalBool(
      L, manager.downloadIcon(sprite, argText(L, 3), optInteger(L, 4, 0), optText(L, 5, ""), defaultIcon));
}

// A nil sprite is accepted and does nothing. The local pointer keeps the node alive while the
// manager works with the raw one.
int iconDetach(lua_State* L) {
  IconDownLoadManager& manager = icons(L, "detach");
  if (Node::Ptr sprite = optObject<Node>(L, 2)) manager.detach(sprite.get());
  return 0;
}

int iconDetachAll(lua_State* L) {
  icons(L, "detachAll").detachAll();
  return 0;
}

// Both nodes are required here, unlike the sprite of attach, because a mask needs the frame as
// well as the avatar.
int iconAddHeadMask(lua_State* L) {
  IconDownLoadManager& manager = icons(L, "addHeadMask");
  Node::Ptr parent = argObject<Node>(L, 2);
  Node::Ptr sprite = argObject<Node>(L, 3);
  manager.addHeadMask(parent.get(), sprite.get());
  return 0;
}

// Without an argument it counts as one regular tick of kTickSeconds, so a script can run the check
// by hand. The names update and updateEx both lead here.
int iconUpdate(lua_State* L) {
  icons(L, "update").update(optFloat(L, 2, IconDownLoadManager::kTickSeconds));
  return 0;
}

const Binding kIconMethods[] = {
    {"attach", iconAttach, "(headSpr: Node, playerUID: integer, headURL: string): boolean?",
     "Shows the cached avatar (or the default) and downloads a new one when missing or the URL changed; "
     "false when an uncached avatar has no usable URL."},
    {"downloadIcon", iconDownloadIcon,
     "(headSpr: Node, moduleName: string, id: integer, headURL: string, defaultIcon?: string): boolean?",
     "The same for a module icon."},
    {"detach", iconDetach, "(headSpr: Node)", "Forgets the sprite's pending download."},
    {"detachAll", iconDetachAll, "()", "Forgets every pending download and stops the tick."},
    {"addHeadMask", iconAddHeadMask, "(parent: Node, headSpr: Node)",
     "Clips the avatar to its frame's shape."},
    {"update", iconUpdate, "(dt?: number)", "The tick: takes over every download whose file has appeared."},
    {"updateEx", iconUpdate, "(dt?: number)", "The tick for module icons (one tick serves both)."},
};

const Binding kIconStatics[] = {
    {"create", iconCreate, "(): IconDownLoadManager", "A manager node; add it to the scene."},
};

// --- gt: avatars, share copy ------------------------------------------------

int gtGetDefaultHeadPath(lua_State* L) {
  pushText(L, getDefaultHeadPath());
  return 1;
}

// Shared by the icon download and the share copy, which both report a finished file by its path.
std::function<void(const std::string&)> pathCallback(std::optional<LuaFunction> fn) {
  if (!fn) return {};
  return [fn = std::move(*fn)](const std::string& path) { fn(path); };
}

// The context supplies the HTTP client, the files and the scheduler, so the script gives just the
// icon's data. Module and id form the file name: "rummy" and 7 give image_rummy_7.png, and an id
// left out counts as 0.
int gtDownLoadIcon(lua_State* L) {
  ScriptContext& c = contextOf(L);
  downLoadIcon(c.http, c.files, c.director.getScheduler(), argText(L, 1), argText(L, 2), optInteger(L, 3, 0),
               argBool(L, 4), pathCallback(optFunction(L, 5)));
  return 0;
}

// The returned path is known before the copy is written, so a script should open the file from the
// callback and use the result merely as the future location. No result means there was no such
// image.
int gtGetShareImgFile(lua_State* L) {
  ScriptContext& c = contextOf(L);
  std::optional<std::string> path =
      getShareImgFile(c.gt, c.assets, c.files, c.log, argText(L, 1), pathCallback(optFunction(L, 2)));
  if (!path) return 0;
  pushText(L, *path);
  return 1;
}

// --- gt: photo ---------------------------------------------------------------

NativeCallback nativeCallbackOf(const std::optional<LuaFunction>& fn) {
  // Takes the function by reference and copies it into the closure, unlike the helpers above,
  // which move theirs.
  if (!fn) return {};
  return [fn = *fn](const std::string& text) { fn(text); };
}

// Returns nothing: the outcome arrives through the function set with setCameraHeadCallback, which
// therefore has to be set before this call.
int gtDoCustomHead(lua_State* L) {
  contextOf(L).photo.doCustomHead(argText(L, 1), argText(L, 2), argInteger(L, 3));
  return 0;
}

int gtOpenSysAlbum(lua_State* L) {
  contextOf(L).photo.openSysAlbum(argText(L, 1), argText(L, 2), argInteger(L, 3));
  return 0;
}

// The file path comes first here, so URL, token and user id sit one place later than in
// doCustomHead and openSysAlbum.
int gtUploadImage(lua_State* L) {
  contextOf(L).photo.uploadImage(argText(L, 1), argText(L, 2), argText(L, 3), argInteger(L, 4));
  return 0;
}

// A callback that is not a function changes nothing.
std::optional<LuaFunction> functionOrNothing(lua_State* L, int i) {
  // Filters by type before argFunction is asked, so a number or table counts as "no function" and
  // raises no error.
  if (!lua_isfunction(L, i)) return std::nullopt;
  return argFunction(L, i);
}

// A non-function arrives as an empty NativeCallback, which the photo object takes as "keep the
// present one". Passing nil therefore does not remove a callback.
int gtSetCameraHeadCallback(lua_State* L) {
  contextOf(L).photo.setCameraHeadCallback(nativeCallbackOf(functionOrNothing(L, 1)));
  return 0;
}

int gtSetAlbumHeadCallback(lua_State* L) {
  contextOf(L).photo.setAlbumHeadCallback(nativeCallbackOf(functionOrNothing(L, 1)));
  return 0;
}

int gtSetUploadImageCallback(lua_State* L) {
  contextOf(L).photo.setUploadImageCallback(nativeCallbackOf(functionOrNothing(L, 1)));
  return 0;
}

// Anything but a table is turned into a nil Value, for which the result is an empty text.
int gtGetUploadParam(lua_State* L) {
  const Value tbl = lua_istable(L, 1) ? argValue(L, 1) : Value();
  pushText(L, getUploadParam(tbl, &contextOf(L).log));
  return 1;
}

// Lets a nil or missing argument through as a nil Value, so the photo calls can tell "not given"
// from false.
Value optValue(lua_State* L, int i) {
  return isNoneOrNil(L, i) ? Value() : argValue(L, i);
}

// Everything but the upload URL may be left out: the parameters become an empty text, the quality
// and sizes 0, and the last two nil. The callback belongs to this one call, unlike those of the
// setters above.
int gtCameraPhotoAndUpload(lua_State* L) {
  contextOf(L).photo.cameraPhotoAndUpload(
      argText(L, 1), optText(L, 2, ""), nativeCallbackOf(optFunction(L, 3)), optInteger(L, 4, 0),
      optInteger(L, 5, 0), optInteger(L, 6, 0), optValue(L, 7), optValue(L, 8));
  return 0;
}

// Has the same first seven arguments as cameraPhotoAndUpload but no photo name, so an eighth
// argument is ignored.
int gtOpenSysAlbumAndUpload(lua_State* L) {
  contextOf(L).photo.openSysAlbumAndUpload(argText(L, 1), optText(L, 2, ""),
                                           nativeCallbackOf(optFunction(L, 3)), optInteger(L, 4, 0),
                                           optInteger(L, 5, 0), optInteger(L, 6, 0), optValue(L, 7));
  return 0;
}

// Here the file path is first and the upload URL second, and the request code falls back to 0.
int gtUploadPhoto(lua_State* L) {
  contextOf(L).photo.uploadPhoto(argText(L, 1), argText(L, 2), optText(L, 3, ""), optInteger(L, 4, 0));
  return 0;
}

// For callbacks that carry no data: being called is the whole message.
std::function<void()> plainCallback(std::optional<LuaFunction> fn) {
  if (!fn) return {};
  return [fn = std::move(*fn)] { fn(); };
}

// Takes no picture itself: it asks for the permissions, and the script goes on from the callback.
// Without one the script does not learn when they are ready.
int gtCameraPhoto(lua_State* L) {
  contextOf(L).photo.cameraPhoto(plainCallback(optFunction(L, 1)));
  return 0;
}

int gtOpenSysPhotoAlbum(lua_State* L) {
  contextOf(L).photo.openSysPhotoAlbum(plainCallback(optFunction(L, 1)));
  return 0;
}

// The parent must be a node, so a missing one is an argument error, while an unusable image may
// leave the script with nil.
int gtAddSpriteWithPath(lua_State* L) {
  ScriptContext& c = contextOf(L);
  pushObject(L, addSpriteWithPath(c.assets, c.gt, argText(L, 1), argObject<Node>(L, 2)));
  return 1;
}

// Published into the same gt table as the functions of the update and formatting pages, so a name
// used here must not be taken there.
const Binding kGtWeb[] = {
    {"getHttp", getHttp, "(url: string, successFun?: function, failFun?: function, timeout?: number)",
     "GET a JSON answer (10 s by default): successFun(decoded), or failFun(body text | request table)."},
    {"postHttp", postHttp, "(url: string, successFun?: function, failFun?: function, postData?: table)",
     "POST postData as JSON and decode the JSON answer, with the callbacks of getHttp."},
    {"getDefaultHeadPath", gtGetDefaultHeadPath, "(): string", "The scenes' default avatar."},
    {"downLoadIcon", gtDownLoadIcon,
     "(url: string, module: string, id: integer, isRefresh: boolean, callBack?: function)",
     "Fetches image_<module>_<id>.png into the writable directory and calls back with its path."},
    {"getShareImgFile", gtGetShareImgFile, "(shareimage: string, callBack?: function): string?",
     "A JPEG copy for sharing; its path at once, callBack(path) once written; nil for a missing image."},
    {"doCustomHead", gtDoCustomHead, "(url: string, token: string, userId: integer)",
     "Takes an avatar photo and uploads it (Android)."},
    {"openSysAlbum", gtOpenSysAlbum, "(url: string, token: string, userId: integer)",
     "Picks an avatar from the album and uploads it (Android)."},
    {"uploadImage", gtUploadImage, "(filePath: string, url: string, token: string, userId: integer)",
     "Uploads an image file (Android)."},
    {"setCameraHeadCallback", gtSetCameraHeadCallback, "(callback: function)",
     "The result callback of doCustomHead; a non-function changes nothing."},
    {"setAlbumHeadCallback", gtSetAlbumHeadCallback, "(callback: function)",
     "The result callback of openSysAlbum; a non-function changes nothing."},
    {"setUploadImageCallback", gtSetUploadImageCallback, "(callback: function)",
     "The result callback of uploadImage; a non-function changes nothing."},
    {"getUploadParam", gtGetUploadParam, "(tbl: table): string",
     "key_value, per entry; \"\" for a non-table."},
    {"cameraPhotoAndUpload", gtCameraPhotoAndUpload,
     "(uploadUrl: string, uploadParam: string, callback: function, picQuility: integer, imgWidth: integer, "
     "imgHeight: integer, isOnlySave?: boolean, photoName?: string)",
     "Takes, scales, saves and uploads a photo (Android, client 1.1.0 on)."},
    {"openSysAlbumAndUpload", gtOpenSysAlbumAndUpload,
     "(uploadUrl: string, uploadParam: string, callback: function, picQuility: integer, imgWidth: integer, "
     "imgHeight: integer, isOnlySave?: boolean)",
     "The same for an album photo."},
    {"uploadPhoto", gtUploadPhoto,
     "(filePath: string, uploadUrl: string, params: string, requestCode: integer)",
     "Uploads an existing photo (Android, client 1.1.0 on)."},
    {"cameraPhoto", gtCameraPhoto, "(callback?: function)",
     "Makes sure of the camera and storage permissions, then calls back."},
    {"openSysPhotoAlbum", gtOpenSysPhotoAlbum, "(callback?: function)",
     "Makes sure of the storage permission, then calls back."},
    {"addSpriteWithPath", gtAddSpriteWithPath, "(filePath: string, parentView: Node): Sprite?",
     "A sprite of the image at the window centre, added to parentView."},
};

}  // namespace

void publishWeb(lua_State* L) {
  publishFunctions(L, "gt", kGtWeb);
  // Registered with itself as second template argument, matching self<Download, Download> in
  // `download`. IconDownLoadManager is published as a Node and uses the one-argument form in both
  // places; the pairs have to be kept in step.
  registerType<Download, Download>(L, "HttpFileDownLoadUtil");
  publishClass(L, {"HttpFileDownLoadUtil", nullptr, kDownloadMethods, kDownloadStatics, ""});
  registerType<IconDownLoadManager>(L, "IconDownLoadManager");
  publishClass(L, {"IconDownLoadManager", "Node", kIconMethods, kIconStatics, ""});
}

}  // namespace felt::script
