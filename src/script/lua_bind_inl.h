/*
 * Moves C++ objects in and out of Lua handles and calls Lua functions from C++. pushObject stores
 * an object as a pointer to its root type; self and argObject take that pointer back as Root and
 * cast down to the class they want. Both sides must agree on Root, because the stored pointer
 * carries no static type. LuaFunction calls go through callRef, which pushes the handler, function
 * and arguments before the host runs them.
 */
#pragma once

// Template halves of lua_bind.h and lua_ref.h; included at the end of lua_bind.h.

#include <concepts>

#include "script/lua_object.h"
#include "script/script_host.h"

namespace felt::script {

template <class T, class Root>
void registerType(lua_State* L, const char* className) {
  static_assert(std::is_base_of_v<Root, T>, "a registered type derives from its root");
  // The object arrives as void*, which dynamic_cast cannot take, so it becomes Root* first. When T
  // is the root, or the root has no virtual functions, there is nothing to test at run time and
  // every object matches.
  detail::Matcher matches = [](void* root) -> bool {
    if constexpr (std::is_same_v<T, Root> || !std::is_polymorphic_v<Root>) {
      return true;
    } else {
      return dynamic_cast<T*>(static_cast<Root*>(root)) != nullptr;
    }
  };
  detail::registerTypeImpl(L, className, typeid(T), typeid(Root), detail::rootOps<Root>(), matches);
}

template <class T, class Root>
T& self(lua_State* L, const char* method) {
  // Every method call passes here: a live handle of the right family goes
  // straight through; anything else goes to selfHandle, which says why.
  detail::Handle* live = detail::toHandle(L, 1);
  // The tests run left to right: ops is consulted only for a handle that exists, has an owner and
  // has this root. Roots are compared by address, which is cheap.
  if (!live || !live->owner || live->root != &typeid(Root) || live->ops->destroyed(live->object))
    live = &detail::selfHandle(L, method, typeid(Root));
  detail::Handle& handle = *live;
  Root* root = static_cast<Root*>(handle.object);
  if constexpr (std::is_same_v<T, Root>) {
    return *root;
  } else {
    // A matching root does not prove the class: a plain Node handle passed to a Button method has
    // root Node but fails this cast. The returned reference holds no ownership, unlike argObject's
    // result.
    T* object = dynamic_cast<T*>(root);
    if (!object) detail::throwWrongClass(L, handle, 1, method, typeid(T));
    return *object;
  }
}

template <class T, class Root>
std::shared_ptr<T> argObject(lua_State* L, int i) {
  detail::Handle* handle = detail::argHandle(L, i, typeid(Root), false);
  Root* root = static_cast<Root*>(handle->object);
  if constexpr (std::is_same_v<T, Root>) {
    // Shares the handle's ownership while pointing at the root, so the object stays alive as long
    // as the caller keeps the result, even if Lua collects the handle.
    return std::shared_ptr<T>(handle->owner, root);
  } else {
    T* object = dynamic_cast<T*>(root);
    if (!object) detail::throwWrongClass(L, *handle, i, nullptr, typeid(T));
    return std::shared_ptr<T>(handle->owner, object);
  }
}

template <class T, class Root>
std::shared_ptr<T> optObject(lua_State* L, int i) {
  if (isNoneOrNil(L, i)) return nullptr;
  return argObject<T, Root>(L, i);
}

template <class T>
void pushObject(lua_State* L, const std::shared_ptr<T>& object) {
  using Root = typename HandleRoot<std::remove_const_t<T>>::type;
  if (!object) {
    lua_pushnil(L);
    return;
  }
  // Converts to Root* while the static type is still known. With multiple inheritance the root
  // part may lie at another address than T, and self later reads the stored pointer as Root*.
  Root* root = const_cast<std::remove_const_t<T>*>(object.get());
  const std::type_info& dynamicType = [&]() -> const std::type_info& {
    if constexpr (std::is_polymorphic_v<Root>) {
      // Gives the most derived type, so a Button held in a shared_ptr<Node> is still reported as
      // Button. The null case has already returned.
      return typeid(*root);
    } else {
      return typeid(T);
    }
  }();
  detail::pushHandle(L, root, typeid(Root), dynamicType, detail::rootOps<Root>(),
                     std::const_pointer_cast<std::remove_const_t<T>>(object));
}

namespace detail {

// One argument of a LuaFunction call.
template <class A>
void pushArg(lua_State* L, const A& arg) {
  if constexpr (std::is_same_v<A, Value>) {
    pushValue(L, arg);
  } else if constexpr (std::is_same_v<A, bool>) {
    // bool must be caught before the integral branch, which would also match it and push 0 for
    // false, a value Lua treats as true.
    lua_pushboolean(L, arg);
  } else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>) {
    lua_pushinteger(L, static_cast<lua_Integer>(arg));
  } else if constexpr (std::is_floating_point_v<A>) {
    lua_pushnumber(L, static_cast<lua_Number>(arg));
  } else if constexpr (std::is_convertible_v<const A&, std::string_view>) {
    const std::string_view text(arg);
    lua_pushlstring(L, text.data(), text.size());
  } else if constexpr (std::is_same_v<A, LuaRef>) {
    arg.push(L);
  } else if constexpr (std::is_same_v<A, LuaFunction>) {
    arg.ref().push(L);
  } else {
    pushObject(L, arg);
  }
}

// Calls the function with its arguments as a protected call; false when the
// host is gone or the call failed.
template <class... Args>
bool callRef(const LuaRef& ref, int nresults, const Args&... args) {
  ScriptHost* host = ref.host();
  if (!host) return false;
  lua_State* L = host->state();
  // The extra two are the message handler and the function: three arguments ask for 5 slots.
  // Checking before the first push means a refusal leaves the stack untouched.
  if (!roomFor(L, static_cast<int>(sizeof...(Args)) + 2)) return false;
  host->pushMessageHandler();
  // The function goes above the handler and below its arguments, which the fold then pushes left
  // to right, the order Lua expects.
  ref.push(L);
  (pushArg(L, args), ...);
  return host->callAboveHandler(static_cast<int>(sizeof...(Args)), nresults);
}

}  // namespace detail

template <class... Args>
bool LuaFunction::operator()(const Args&... args) const {
  // The call may drop the slot that holds this object: keep the reference.
  const LuaRef keep = ref_;
  // The result says whether the call ran without error, not what the Lua function returned.
  return detail::callRef(keep, 0, args...);
}

template <class... Args>
Value LuaFunction::call(const Args&... args) const {
  const LuaRef keep = ref_;
  // Only a successful call leaves the one requested result for popResult; on failure there is
  // nothing to take, so a default Value is returned.
  if (!detail::callRef(keep, 1, args...)) return Value();
  return keep.host()->popResult();
}

}  // namespace felt::script
