#pragma once

// Handles: the full userdata through which a C++ object reaches Lua. The
// templates of lua_bind.h reduce to these untyped functions.

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "base/liveness.h"

namespace felt::script::detail {

struct ClassInfo;

// What the host asks of an object through its root type, whatever its class.
struct RootOps {
  bool (*destroyed)(const void* root);
  // The object's own name for messages ("Button_link"); empty when it has none.
  std::string (*label)(const void* root);
  // The object's life for bus entries; a default watch when it has none.
  LifeWatch (*watch)(const void* root);
};

struct Handle {
  static constexpr std::uint32_t kMagic = 0x466c7448;
  std::uint32_t magic = kMagic;
  const ClassInfo* cls = nullptr;
  const std::type_info* root = nullptr;
  const RootOps* ops = nullptr;
  void* object = nullptr;  // the object as its root type
  std::shared_ptr<void> owner;
  // Lua fields or a Lua class were given to this handle.
  bool peered = false;
  // Kept in the anchor table while C++ still holds the object.
  bool anchored = false;
};

// True when `root` names a destroyed object.
template <class Root>
bool rootDestroyed(const void* root) {
  if constexpr (requires(const Root& r) { r.isDestroyed(); }) {
    return static_cast<const Root*>(root)->isDestroyed();
  } else {
    return false;
  }
}

template <class Root>
std::string rootLabel(const void* root) {
  if constexpr (requires(const Root& r) { std::string(r.getName()); }) {
    return std::string(static_cast<const Root*>(root)->getName());
  } else {
    return {};
  }
}

template <class Root>
LifeWatch rootWatch(const void* root) {
  if constexpr (requires(const Root& r) { r.lifeWatch(); }) {
    return static_cast<const Root*>(root)->lifeWatch();
  } else {
    return {};
  }
}

template <class Root>
const RootOps& rootOps() {
  static const RootOps ops{&rootDestroyed<Root>, &rootLabel<Root>, &rootWatch<Root>};
  return ops;
}

// The handle at `index`, or null when the value there is not one. Every
// method call starts here, so it asks Lua twice only: a light userdata has
// no length, so the size alone tells a handle's block.
inline Handle* toHandle(lua_State* L, int index) {
  void* block = lua_touserdata(L, index);
  if (!block || lua_rawlen(L, index) != sizeof(Handle)) return nullptr;
  auto* handle = static_cast<Handle*>(block);
  return handle->magic == Handle::kMagic ? handle : nullptr;
}
// The method's self, checked for being a live handle of `root`'s family.
Handle& selfHandle(lua_State* L, const char* method, const std::type_info& root);
// An argument handle; null for nil when `optional`.
Handle* argHandle(lua_State* L, int index, const std::type_info& root, bool optional);
[[noreturn]] void throwWrongClass(lua_State* L, const Handle& handle, int index, const char* method,
                                  const std::type_info& wanted);
void pushHandle(lua_State* L, void* root, const std::type_info& rootType, const std::type_info& dynamicType,
                const RootOps& ops, const std::shared_ptr<void>& owner);

// Gives the handle at `index` its own fields table (idempotent).
void makePeer(lua_State* L, int index);
// Puts the Lua class at `classIndex` between the handle's fields and its
// engine class.
void setPeerClass(lua_State* L, int index, int classIndex);

// Pushes the C++ field `key` of the object (its root pointer) and returns
// true, or returns false when it is no field.
using FieldReader = bool (*)(lua_State* L, void* root, std::string_view key);
// Reads of the handle at `index` find the object's C++ fields (always
// current), after the fields Lua wrote and before the class's methods.
void attachFieldReader(lua_State* L, int index, FieldReader reader);

using Matcher = bool (*)(void* root);
void registerTypeImpl(lua_State* L, const char* className, const std::type_info& type,
                      const std::type_info& rootType, const RootOps& ops, Matcher matches);

}  // namespace felt::script::detail
