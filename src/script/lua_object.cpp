#include "script/lua_object.h"

#include <fmt/format.h>

#include <new>

#include "script/lua_bind.h"
#include "script/lua_runtime.h"

namespace felt::script::detail {

namespace {

// Gives texts such as "Button ('ok')". It is also called for destroyed objects, so a root's
// `label` must cope with those.
std::string describe(const Handle& handle) {
  std::string text = handle.cls ? handle.cls->name : "object";
  const std::string label = handle.ops->label(handle.object);
  if (!label.empty()) text += fmt::format(" ('{}')", label);
  return text;
}

std::string classNameOf(lua_State* L, const std::type_info& type) {
  for (const auto& [name, info] : runtimeOf(L).classes) {
    // The addresses are compared first as a shortcut; the same type may have several type_info
    // objects across shared libraries, so the values are compared too.
    if (info->type == &type || (info->type && *info->type == type)) return name;
  }
  return type.name();
}

bool inheritsFrom(Runtime& rt, const ClassInfo* info, const ClassInfo* ancestor) {
  // A class counts as its own ancestor. The limit of 64 steps ends the walk if base names form a
  // loop.
  for (int guard = 0; info && guard < 64; ++guard) {
    if (info == ancestor) return true;
    auto it = rt.classes.find(info->baseName);
    info = it == rt.classes.end() ? nullptr : it->second.get();
  }
  return false;
}

// Counts the class itself: a class whose base is not registered has depth 1, one derived from it
// depth 2.
int depthOf(Runtime& rt, const ClassInfo* info) {
  int depth = 0;
  for (; info && depth < 64; ++depth) {
    auto it = rt.classes.find(info->baseName);
    info = it == rt.classes.end() ? nullptr : it->second.get();
  }
  return depth;
}

// A handle's finalizer runs no C++ destructor in the middle of a collection:
// the object is released at the frame's end. A handle with a peer whose
// object C++ still holds comes back to life in the anchor table, so its
// fields and class are there when C++ hands the object out again.
int handleGc(lua_State* L) {
  Handle* handle = toHandle(L, 1);
  // An empty owner means there is nothing to release.
  if (!handle || !handle->owner) return 0;
  Runtime& rt = runtimeOf(L);
  // A use count above 1 means someone besides this handle still holds the object. While the
  // runtime is closing nothing is revived.
  if (!rt.closing && handle->peered && handle->owner.use_count() > 1 &&
      !handle->ops->destroyed(handle->object)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.anchors);
    lua_pushvalue(L, 1);
    lua_rawsetp(L, -2, handle->object);
    // Lua clears an object from weak values before its finalizer runs, so the handle is entered in
    // the cache again for pushHandle to find.
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.handleCache);
    lua_pushvalue(L, 1);
    lua_rawsetp(L, -2, handle->object);
    lua_pop(L, 2);
    handle->anchored = true;
    // Setting the metatable again arms the finalizer once more.
    lua_getmetatable(L, 1);
    lua_setmetatable(L, 1);
    return 0;
  }
  try {
    // If the list cannot grow, the owner is released at once instead; the exception must not
    // travel through Lua's C code.
    rt.released.push_back(std::move(handle->owner));
  } catch (...) {
    handle->owner.reset();
  }
  handle->~Handle();
  return 0;
}

int handleToString(lua_State* L) {
  Handle* handle = toHandle(L, 1);
  if (!handle || !handle->owner) {
    lua_pushliteral(L, "released handle");
    return 1;
  }
  // A destroyed object is only marked in the text, with no error, so scripts can still print the
  // handle.
  const bool destroyed = handle->ops->destroyed(handle->object);
  const std::string text =
      fmt::format("{}{}: {}", destroyed ? "destroyed " : "", describe(*handle), handle->object);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// The first field written to a handle gives it a peer: a metatable of its
// own whose __index/__newindex table holds the fields and falls back to the
// class (a Lua class set later sits in between).
int handleNewIndex(lua_State* L) {
  Handle* handle = toHandle(L, 1);
  if (!handle) return 0;
  // Needed just for the first write. Afterwards __newindex is the fields table itself, and Lua
  // stores there without calling this function.
  makePeer(L, 1);
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "__index");
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, -3);
  return 0;
}

}  // namespace

// The fields' metatable of a handle with a field reader holds the class to
// fall back to under this key.
constexpr const char* kFallbackKey = "__fallback";

// Turns the lookup from handle -> class into handle -> fields -> class. A second call changes
// nothing, so callers need not check first.
void makePeer(lua_State* L, int index) {
  index = lua_absindex(L, index);
  Handle* handle = toHandle(L, index);
  if (!handle || handle->peered) return;
  lua_getmetatable(L, index);  // the class's shared metatable
  const int shared = lua_gettop(L);
  lua_createtable(L, 0, 8);  // the handle's own metatable
  const int own = lua_gettop(L);
  lua_pushnil(L);
  // Copies __gc, __tostring and the rest, so the handle keeps its finalizer. The key is duplicated
  // because lua_rawset consumes one copy and lua_next needs the other.
  while (lua_next(L, shared)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, own);
  }
  lua_createtable(L, 0, 4);  // the fields
  lua_createtable(L, 0, 1);  // the fields' metatable: falls back to the class
  lua_getfield(L, shared, "__index");
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  // One table serves as both __index and __newindex, so a field written is found again on the next
  // read.
  lua_pushvalue(L, -1);
  lua_setfield(L, own, "__index");
  lua_setfield(L, own, "__newindex");
  lua_setmetatable(L, index);
  lua_pop(L, 1);
  handle->peered = true;
}

void setPeerClass(lua_State* L, int index, int classIndex) {
  index = lua_absindex(L, index);
  classIndex = lua_absindex(L, classIndex);
  makePeer(L, index);
  lua_getmetatable(L, index);
  lua_getfield(L, -1, "__index");
  lua_getmetatable(L, -1);
  // With a field reader the class goes behind the C++ fields.
  if (lua_getfield(L, -1, kFallbackKey) == LUA_TTABLE) {
    lua_pushvalue(L, classIndex);
    lua_rawseti(L, -2, 1);
    lua_pop(L, 4);
    return;
  }
  lua_pop(L, 1);
  lua_pushvalue(L, classIndex);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 3);
}

namespace {

// The __index of a field reader (upvalues: the handle, the holder of the
// class to fall back to, the reader's box): a C++ field, else the class's
// entry. Reads only, never raises.
struct ReaderBox {
  FieldReader read;
};

int readField(lua_State* L) {
  Handle* handle = toHandle(L, lua_upvalueindex(1));
  const auto* box = static_cast<const ReaderBox*>(lua_touserdata(L, lua_upvalueindex(3)));
  if (handle && handle->owner && box && lua_type(L, 2) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* key = lua_tolstring(L, 2, &n);
    if (box->read(L, handle->object, std::string_view(key, n))) return 1;
  }
  if (lua_rawgeti(L, lua_upvalueindex(2), 1) != LUA_TTABLE) return 1;  // nil
  lua_pushvalue(L, 2);
  lua_gettable(L, -2);
  return 1;
}

}  // namespace

void attachFieldReader(lua_State* L, int index, FieldReader reader) {
  index = lua_absindex(L, index);
  makePeer(L, index);
  lua_getmetatable(L, index);
  lua_getfield(L, -1, "__index");  // the fields
  lua_getmetatable(L, -1);         // the fields' metatable
  const int fieldsMeta = lua_gettop(L);
  lua_createtable(L, 1, 0);  // the holder of the class
  lua_getfield(L, fieldsMeta, "__index");
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, -1);
  lua_setfield(L, fieldsMeta, kFallbackKey);
  lua_pushvalue(L, index);
  lua_insert(L, -2);
  new (lua_newuserdatauv(L, sizeof(ReaderBox), 0)) ReaderBox{reader};
  lua_pushcclosure(L, readField, 3);
  lua_setfield(L, fieldsMeta, "__index");
  lua_pop(L, 3);
}

Handle& selfHandle(lua_State* L, const char* method, const std::type_info& root) {
  Handle* handle = toHandle(L, 1);
  // Only the root type is checked here, so any class under the same root passes; throwWrongClass
  // words the error for a wrong class within it.
  if (!handle || !handle->owner || (handle->root != &root && *handle->root != root)) {
    throw ArgError(fmt::format("calling '{}' on bad self ({} expected, got {}); use ':' to call methods",
                               method, classNameOf(L, root), luaL_typename(L, 1)));
  }
  if (handle->ops->destroyed(handle->object)) {
    throw ArgError(fmt::format("attempt to call '{}' on a destroyed {}", method, describe(*handle)));
  }
  return *handle;
}

Handle* argHandle(lua_State* L, int index, const std::type_info& root, bool optional) {
  // With `optional` set, a missing argument or nil gives a null pointer, which the caller has to
  // handle. Otherwise the result is not null.
  if (optional && lua_isnoneornil(L, index)) return nullptr;
  Handle* handle = toHandle(L, index);
  if (!handle || !handle->owner || (handle->root != &root && *handle->root != root)) {
    throw ArgError(index, fmt::format("{} expected, got {}", classNameOf(L, root), luaL_typename(L, index)));
  }
  if (handle->ops->destroyed(handle->object)) {
    throw ArgError(index, fmt::format("a destroyed {}", describe(*handle)));
  }
  return handle;
}

void throwWrongClass(lua_State* L, const Handle& handle, int index, const char* method,
                     const std::type_info& wanted) {
  const std::string got = describe(handle);
  // A method name means the wrong object was `self`; without one the error names the argument
  // position.
  if (method)
    throw ArgError(fmt::format("calling '{}' on a {} ({} expected)", method, got, classNameOf(L, wanted)));
  throw ArgError(index, fmt::format("{} expected, got {}", classNameOf(L, wanted), got));
}

void pushHandle(lua_State* L, void* root, const std::type_info& rootType, const std::type_info& dynamicType,
                const RootOps& ops, const std::shared_ptr<void>& owner) {
  Runtime& rt = runtimeOf(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, rt.handleCache);
  if (lua_rawgetp(L, -1, root) == LUA_TUSERDATA) {
    Handle* cached = toHandle(L, -1);
    // An address alone does not prove it is the same object, so the cached handle must still have
    // an owner and the same root type. If not, a new handle takes over the entry.
    if (cached && cached->owner && cached->root == &rootType) {
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);
  const ClassInfo* info = rt.classFor(dynamicType, rootType, root);
  if (!info) {
    lua_pop(L, 1);
    throw ArgError(fmt::format("no Lua class is registered for {}", dynamicType.name()));
  }
  void* block = lua_newuserdatauv(L, sizeof(Handle), 0);
  auto* handle = new (block) Handle;
  handle->cls = info;
  handle->root = &rootType;
  handle->ops = &ops;
  handle->object = root;
  handle->owner = owner;
  pushClassMetatable(L, *const_cast<ClassInfo*>(info));
  // Attached after the fields are filled in, so the finalizer always finds a complete handle.
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  // The stack is cache, handle, copy of the handle; the copy goes into the cache, and removing the
  // cache leaves the handle as the result.
  lua_rawsetp(L, -3, root);
  lua_remove(L, -2);
}

void registerTypeImpl(lua_State* L, const char* className, const std::type_info& type,
                      const std::type_info& rootType, const RootOps& ops, Matcher matches) {
  Runtime& rt = runtimeOf(L);
  ClassInfo& info = rt.classNamed(L, className);
  info.type = &type;
  info.root = &rootType;
  info.ops = &ops;
  info.matches = matches;
  // An exact entry lets classFor skip the matchers for this type. The pointer stays good because
  // each ClassInfo is allocated on its own.
  rt.byType[std::type_index(type)] = &info;
}

ClassInfo& Runtime::classNamed(lua_State* L, const std::string& name) {
  auto& slot = classes[name];
  if (!slot) {
    slot = std::make_unique<ClassInfo>();
    slot->name = name;
  }
  (void)L;
  return *slot;
}

// The deepest registered class the object is an instance of, so a node found
// by name comes back as the Button it is.
const ClassInfo* Runtime::classFor(const std::type_info& dynamicType, const std::type_info& rootType,
                                   void* root) {
  // An unregistered subclass of Button misses here; if both Node (depth 1) and Button (depth 2)
  // match it, the loop below picks Button.
  if (auto it = byType.find(std::type_index(dynamicType)); it != byType.end()) return it->second;
  const ClassInfo* best = nullptr;
  int bestDepth = -1;
  for (const auto& [name, info] : classes) {
    if (!info->root || *info->root != rootType || !info->matches || !info->matches(root)) continue;
    const int depth = depthOf(*this, info.get());
    if (depth > bestDepth || (depth == bestDepth && best && inheritsFrom(*this, info.get(), best))) {
      best = info.get();
      bestDepth = depth;
    }
  }
  // The answer is kept for this dynamic type, so a closer base class registered later is not
  // considered for it. A failed search is not stored and is tried again next time.
  if (best) byType[std::type_index(dynamicType)] = best;
  return best;
}

void pushClassMetatable(lua_State* L, ClassInfo& info) {
  if (info.metatable != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, info.metatable);
    return;
  }
  lua_createtable(L, 0, 6);
  lua_pushstring(L, info.name.c_str());
  lua_setfield(L, -2, "__name");
  lua_pushcfunction(L, handleGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, handleToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, handleNewIndex);
  lua_setfield(L, -2, "__newindex");
  // The class table is looked at only while the metatable is being built, so it must be set before
  // the class's first handle for methods to be found.
  if (info.classTable != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, info.classTable);
    lua_setfield(L, -2, "__index");
  }
  // luaL_ref consumes the copy and keeps it in the registry; the original stays on the stack for
  // the caller.
  lua_pushvalue(L, -1);
  info.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace felt::script::detail
