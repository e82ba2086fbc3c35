// felt.FileUtils, felt.UserDefault and felt.json: files, saved settings and
// JSON for modules.
#include <string>
#include <vector>

#include "base/json.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"

namespace felt::script {

std::string writableTarget(lua_State* L, const std::string& path) {
  return contextOf(L).files.confinedPath(path, FileAccess::Change);
}

namespace {

// A const view for the functions that leave the search paths alone; addSearchPath and
// setSearchPaths go to the context directly because they change it.
const FileUtils& files(lua_State* L) {
  return contextOf(L).files;
}

void pushText(lua_State* L, const std::string& s) {
  lua_pushlstring(L, s.data(), s.size());
}

// Builds a Lua list, shifting C++ index 0 to Lua index 1. No items give an empty table, not nil,
// so scripts can loop over the result untested.
void pushList(lua_State* L, const std::vector<std::string>& items) {
  lua_createtable(L, static_cast<int>(items.size()), 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    pushText(L, items[i]);
    // The table lies at -2 under the new string; lua_rawseti pops the string, leaving the table on
    // top for the next round.
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
}

// The writable target of argument i; "" (refused) is reported as false.
std::string target(lua_State* L, int i) {
  return writableTarget(L, argText(L, i));
}

// --- FileUtils -------------------------------------------------------------

int getWritablePath(lua_State* L) {
  pushText(L, files(L).getWritablePath());
  return 1;
}
// The file a read of argument i finds inside the app's folders; "" when none.
std::string readable(lua_State* L, int i) {
  const std::string found = files(L).fullPathForFilename(argText(L, i));
  return found.empty() || files(L).confinedPath(found, FileAccess::Read).empty() ? "" : found;
}

int fullPathForFilename(lua_State* L) {
  pushText(L, readable(L, 1));
  return 1;
}
int isFileExist(lua_State* L) {
  lua_pushboolean(L, !readable(L, 1).empty());
  return 1;
}
int getStringFromFile(lua_State* L) {
  const std::string path = readable(L, 1);
  std::optional<std::string> text = path.empty() ? std::nullopt : files(L).getStringFromFile(path);
  if (text) {
    pushText(L, *text);
  } else {
    lua_pushnil(L);
  }
  return 1;
}
int writeStringToFile(lua_State* L) {
  std::string content = argText(L, 1), path = target(L, 2);
  lua_pushboolean(L, !path.empty() && files(L).writeStringToFile(content, path));
  return 1;
}
int writeStringToFileAtomic(lua_State* L) {
  std::string content = argText(L, 1), path = target(L, 2);
  lua_pushboolean(L, !path.empty() && files(L).writeStringToFileAtomic(content, path));
  return 1;
}
int appendStringToFile(lua_State* L) {
  std::string content = argText(L, 1), path = target(L, 2);
  lua_pushboolean(L, !path.empty() && files(L).appendStringToFile(content, path));
  return 1;
}
int renameFile(lua_State* L) {
  std::string from = target(L, 1), to = target(L, 2);
  lua_pushboolean(L, !from.empty() && !to.empty() && files(L).renameFile(from, to));
  return 1;
}
int removeFile(lua_State* L) {
  std::string path = target(L, 1);
  lua_pushboolean(L, !path.empty() && files(L).removeFile(path));
  return 1;
}
int createDirectory(lua_State* L) {
  std::string path = target(L, 1);
  lua_pushboolean(L, !path.empty() && files(L).createDirectory(path));
  return 1;
}
// The folder argument i names inside the writable directory; "" when outside.
std::string listable(lua_State* L, int i) {
  return files(L).confinedPath(argText(L, i), FileAccess::List);
}

int isDirectoryExist(lua_State* L) {
  const std::string path = listable(L, 1);
  lua_pushboolean(L, !path.empty() && files(L).isDirectoryExist(path));
  return 1;
}
int removeDirectory(lua_State* L) {
  std::string path = target(L, 1);
  lua_pushboolean(L, !path.empty() && files(L).removeDirectory(path));
  return 1;
}
int listFiles(lua_State* L) {
  const std::string path = listable(L, 1);
  pushList(L, path.empty() ? std::vector<std::string>() : files(L).listFiles(path));
  return 1;
}
// A search path widens what modules read: it must lie in the app's folders.
const std::string& searchPath(lua_State* L, int i, const std::string& path) {
  std::string why;
  if (files(L).confinedPath(path, FileAccess::SearchPath, &why).empty())
    throw ArgError(i, "search path " + path + ": " + why);
  return path;
}

int addSearchPath(lua_State* L) {
  const std::string path = argText(L, 1);
  contextOf(L).files.addSearchPath(searchPath(L, 1, path), optBool(L, 2, false));
  return 0;
}
int setSearchPaths(lua_State* L) {
  if (lua_type(L, 1) != LUA_TTABLE) throw ArgError(1, "a list of paths expected");
  std::vector<std::string> paths;
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 1));
  for (lua_Integer k = 1; k <= n; ++k) {
    lua_rawgeti(L, 1, k);
    if (lua_type(L, -1) != LUA_TSTRING) {
      const std::string got = luaL_typename(L, -1);
      lua_pop(L, 1);
      throw ArgError(1, "a list of paths expected (item " + std::to_string(k) + " is a " + got + ")");
    }
    const std::string path = lua_tostring(L, -1);
    lua_pop(L, 1);
    paths.push_back(searchPath(L, 1, path));
  }
  contextOf(L).files.setSearchPaths(paths);
  return 0;
}
int getSearchPaths(lua_State* L) {
  pushList(L, files(L).getSearchPaths());
  return 1;
}

// Plain functions without a receiver, so arguments count from 1. Write rows take paths through
// target; read rows pass names on as given.
const Binding kFileUtils[] = {
    {"getWritablePath", getWritablePath, "(): string", "The app's writable directory, ending with \"/\"."},
    {"fullPathForFilename", fullPathForFilename, "(name: string): string",
     "The first file of that name along the search paths (writable first); \"\" when none."},
    {"isFileExist", isFileExist, "(name: string): boolean", "A file of that name is found."},
    {"getStringFromFile", getStringFromFile, "(name: string): string?",
     "A found file's bytes; nil when none."},
    {"writeStringToFile", writeStringToFile, "(content: string, path: string): boolean",
     "Writes a file under the writable directory (parent folders made); false when refused or failed."},
    {"writeStringToFileAtomic", writeStringToFileAtomic, "(content: string, path: string): boolean",
     "The same, replacing the old file only once the new one is complete."},
    {"appendStringToFile", appendStringToFile, "(content: string, path: string): boolean",
     "Appends to a file under the writable directory."},
    {"renameFile", renameFile, "(from: string, to: string): boolean",
     "Renames within the writable directory, replacing an existing target."},
    {"removeFile", removeFile, "(path: string): boolean", "Removes a file under the writable directory."},
    {"createDirectory", createDirectory, "(path: string): boolean",
     "Makes a folder (and missing parents) under the writable directory."},
    {"isDirectoryExist", isDirectoryExist, "(path: string): boolean",
     "The folder exists (relative paths from the writable directory)."},
    {"removeDirectory", removeDirectory, "(path: string): boolean",
     "Removes a folder under the writable directory with everything in it."},
    {"listFiles", listFiles, "(path: string): string[]",
     "A folder's entries, sorted; folders end with \"/\"."},
    {"addSearchPath", addSearchPath, "(path: string, front?: boolean)",
     "Adds a search path (relative to the resources) at the end, or the front; never twice."},
    {"setSearchPaths", setSearchPaths, "(paths: string[])", "Replaces the search paths."},
    {"getSearchPaths", getSearchPaths, "(): string[]", "The search paths in order."},
};

// --- UserDefault -----------------------------------------------------------

UserDefault& store(lua_State* L) {
  return contextOf(L).userDefault;
}

int getStringForKey(lua_State* L) {
  // The default is handed to the store, which decides when to use it; the integer and boolean
  // getters work the same way.
  pushText(L, store(L).getStringForKey(argText(L, 1), optText(L, 2, "")));
  return 1;
}
int setStringForKey(lua_State* L) {
  store(L).setStringForKey(argText(L, 1), argText(L, 2));
  return 0;
}
int getIntegerForKey(lua_State* L) {
  lua_pushinteger(L, store(L).getIntegerForKey(argText(L, 1), optInteger(L, 2, 0)));
  return 1;
}
int setIntegerForKey(lua_State* L) {
  store(L).setIntegerForKey(argText(L, 1), argInteger(L, 2));
  return 0;
}
int getBoolForKey(lua_State* L) {
  lua_pushboolean(L, store(L).getBoolForKey(argText(L, 1), optBool(L, 2, false)));
  return 1;
}
int setBoolForKey(lua_State* L) {
  store(L).setBoolForKey(argText(L, 1), argBool(L, 2));
  return 0;
}
int deleteValueForKey(lua_State* L) {
  store(L).deleteValueForKey(argText(L, 1));
  return 0;
}
int hasKey(lua_State* L) {
  lua_pushboolean(L, store(L).hasKey(argText(L, 1)));
  return 1;
}
int flush(lua_State* L) {
  lua_pushboolean(L, store(L).flush());
  return 1;
}

// Getters and setters come in typed pairs, with the default optional in the getters.
const Binding kUserDefault[] = {
    {"getStringForKey", getStringForKey, "(key: string, default?: string): string",
     "A saved text (integers and booleans read as their text); the default when absent."},
    {"setStringForKey", setStringForKey, "(key: string, value: string)", "Saves a text (on disk at once)."},
    {"getIntegerForKey", getIntegerForKey, "(key: string, default?: integer): integer",
     "A saved integer (a text of a whole number reads as it); the default otherwise."},
    {"setIntegerForKey", setIntegerForKey, "(key: string, value: integer)", "Saves an integer."},
    {"getBoolForKey", getBoolForKey, "(key: string, default?: boolean): boolean",
     "A saved boolean (\"true\"/\"false\" read as one); the default otherwise."},
    {"setBoolForKey", setBoolForKey, "(key: string, value: boolean)", "Saves a boolean."},
    {"deleteValueForKey", deleteValueForKey, "(key: string)", "Forgets a key."},
    {"hasKey", hasKey, "(key: string): boolean", "A value is saved under the key."},
    {"flush", flush, "(): boolean", "Writes the store again; false when the disk refused."},
};

// --- json ------------------------------------------------------------------

int jsonEncode(lua_State* L) {
  // Two steps: argValue turns the Lua value into a Value, and toJson writes that as text.
  pushText(L, toJson(argValue(L, 1)));
  return 1;
}
int jsonDecode(lua_State* L) {
  std::string error;
  std::optional<Value> value = parseJson(argText(L, 1), &error);
  // Bad JSON returns two results, nil and the reason. A valid null also reads as nil but returns
  // one result, so scripts must test the second value to tell them apart.
  if (!value) {
    lua_pushnil(L);
    pushText(L, error);
    return 2;
  }
  pushValue(L, *value);
  return 1;
}

const Binding kJson[] = {
    {"encode", jsonEncode, "(value: any): string",
     "Compact JSON: a table with keys 1..n is an array, any other an object; cycles are refused."},
    {"decode", jsonDecode, "(text: string): any, string?",
     "The value of a JSON text (null reads as nil); nil and the reason for bad JSON."},
};

}  // namespace

// Publishes three function tables under their own paths; a function missing from its table cannot
// be called from Lua under these names.
void publishFilesDefaultsJson(lua_State* L) {
  publishFunctions(L, "felt.FileUtils", kFileUtils);
  publishFunctions(L, "felt.UserDefault", kUserDefault);
  publishFunctions(L, "felt.json", kJson);
}

}  // namespace felt::script
