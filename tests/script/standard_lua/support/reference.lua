#!/usr/bin/env lua5.4
-- Shared by the reference files, which run under both lua5.4 and felt. The
-- first line above is skipped by require as loadfile skips it.
local M = {}

M.inShell = rawget(_G, "felt") ~= nil
M.lineOfReturn = debug.getinfo(1, "l").currentline

-- A feature the sandbox removes on purpose: lua5.4 checks the standard
-- behaviour and felt the removal, and both print the same line, so the
-- comparison says by name what it skips.
function M.removed(what, standard, sandboxed)
  local check = M.inShell and sandboxed or standard
  local ok, why = pcall(check)
  if not ok or why ~= true then error(what .. ": " .. tostring(why), 2) end
  print("removed in the sandbox: " .. what)
end

-- The first line of a value's text: interpreters add their own tracebacks.
function M.firstLine(value)
  return (tostring(value):match("^[^\n]*"))
end

-- Prints a label and what a protected call gives: "ok" and the values, or
-- "error" and the first line of the message.
function M.try(label, f, ...)
  local results = table.pack(pcall(f, ...))
  local parts = {label, results[1] and "ok" or "error"}
  for i = 2, results.n do
    local value = results[i]
    parts[#parts + 1] = results[1] and tostring(value) or M.firstLine(value)
  end
  print(table.concat(parts, " | "))
end

return M
