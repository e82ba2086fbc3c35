-- Additions to the string and math libraries.
local host = ...
local expect = host.expect

-- The start of the last match of the pattern; overlapping matches count.
function string.lastString(text, pattern)
  expect(text, "string|number", 1, "lastString")
  expect(pattern, "string|number", 2, "lastString")
  local last
  local start = 1
  while start <= #text + 1 do
    local at = string.find(text, pattern, start)
    if not at then break end
    last = at
    start = at + 1
  end
  return last
end

function math.radian2angle(radians)
  expect(radians, "number", 1, "radian2angle")
  return radians * 57.29577951
end

function math.angle2radian(degrees)
  expect(degrees, "number", 1, "angle2radian")
  return degrees * 0.01745329252
end

host.describe("string", "lastString", "function", "(text: string, pattern: string): integer?",
  "The start of the last match of the pattern, or nil.")
host.describe("math", "radian2angle", "function", "(radians: number): number", "Radians to degrees.")
host.describe("math", "angle2radian", "function", "(degrees: number): number", "Degrees to radians.")
