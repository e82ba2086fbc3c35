-- Literals: strings, escapes, numbers, comments.
local R = require("support.reference")

print("tab\tnew\\line", 'q"uote', "\65\066\x43\u{44}\u{20AC}", "a\z
      b", #"\0\00\000", "\x7A\122")
print([[long
string]], [==[with ]] inside]==], #[[
skipped first newline]])
print(0x10, 0xA.8p0, 0x1p-2, 1e2, .5, 3., 0x.1, 1E-2, 0xffffffffffffffff, 0x7fffffffffffffff + 1)
print(9223372036854775807, 9223372036854775808, -9223372036854775808, math.type(9223372036854775808))
print(0xe+1, 1//1, 3 --[[ inline comment ]] + 1) --[==[ a long
comment ]==]
print(#"\u{7FFFFFFF}", "\u{0}" == "\0")

local function compile(source)
  local fn, why = load(source, "=literal")
  print(fn and "compiles" or why)
end
compile("return 3x")
compile("return 0x")
compile("return 1e")
compile("return '\\q'")
compile("return '\\300'")
compile("return '\\xZZ'")
compile("return '\\u{110000000}'")
compile("return 'unfinished")
compile("return [[unfinished")
compile("return [=[ ]]")
compile("x = = 1")
compile("return 1 + ")
compile(("a = 1 "):rep(3) .. "return a")
R.try("compare", function() return {} < {} end)
