#pragma once

#include <span>
#include <type_traits>

#include "base/value.h"

namespace felt {

// An argument that becomes one Value in a variadic call: anything a Value can
// be made from, except a ready list of them and pointers other than text,
// which would silently turn into booleans.
template <class T>
concept ValueArg =
    std::is_constructible_v<Value, const T&> && !std::is_convertible_v<const T&, std::span<const Value>> &&
    (!std::is_pointer_v<std::decay_t<T>> || std::is_convertible_v<const T&, const char*>);

}  // namespace felt
