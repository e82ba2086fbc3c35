-- Argument checks for the helpers written in Lua: the error names the
-- helper and points at the module's line that called it, as a C function's
-- error does, not at a line of the prelude.
local host = ...

local function accepts(kinds, value)
  local actual = type(value)
  for kind in kinds:gmatch("[^|]+") do
    if kind == actual then return true end
  end
  return false
end

-- `kinds` is one type name or several joined by "|" ("table|nil").
function host.expect(value, kinds, n, name)
  if not accepts(kinds, value) then
    error(string.format("bad argument #%d to '%s' (%s expected, got %s)", n, name, kinds:gsub("|", " or "),
      type(value)), 3)
  end
end
