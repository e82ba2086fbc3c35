#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace felt {

// One row of the proxy protocol's message table: the numeric id carried in the
// frame header and the type name the body's schema is registered under.
struct MsgIdRow {
  std::uint32_t id;
  std::string_view name;
};

// Every message the client sends or understands, in id order. Both lookup
// directions below are built from these rows, so they cannot disagree.
std::span<const MsgIdRow> msgIdRows();

// Type name -> id (the `MsgId` table) and id -> type name (the `MsgName` table).
const std::unordered_map<std::string_view, std::uint32_t>& MsgId();
const std::unordered_map<std::uint32_t, std::string_view>& MsgName();

std::optional<std::uint32_t> findMsgId(std::string_view name);
std::optional<std::string_view> findMsgName(std::uint32_t id);

// The type name of `id`, or "unknownMsg" when the table has none.
std::string_view getMsgNameById(std::uint32_t id);

}  // namespace felt
