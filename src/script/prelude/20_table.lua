-- table.copy and table.deepcopy.
local host = ...
local expect = host.expect

-- Copies every entry of `source` into `target` (a new table when absent).
function table.copy(source, target)
  if source == nil then
    print("!!! try copy nil table")
    return
  end
  expect(source, "table", 1, "copy")
  expect(target, "table|nil", 2, "copy")
  target = target or {}
  for key, value in pairs(source) do
    target[key] = value
  end
  return target
end

-- A deep copy keeping the source's sharing and cycles; a table marked
-- NON_DEEP_COPY (itself or through its class) is shared, not copied; the
-- "class" entry and the metatable are taken over as they are.
function table.deepcopy(value)
  local copies = {}
  local function copy(item)
    if type(item) ~= "table" then return item end
    if item.NON_DEEP_COPY == true then return item end
    local done = copies[item]
    if done then return done end
    local result = {}
    copies[item] = result
    for key, entry in pairs(item) do
      if key == "class" then
        result[key] = entry
      else
        result[copy(key)] = copy(entry)
      end
    end
    return setmetatable(result, getmetatable(item))
  end
  return copy(value)
end

host.describe("table", "copy", "function", "(source: table, target?: table): table",
  "Copies every entry of source into target (a new table when absent).")
host.describe("table", "deepcopy", "function", "(value: any): any",
  "A deep copy with the source's sharing and cycles; NON_DEEP_COPY tables and the class entry are shared.")
