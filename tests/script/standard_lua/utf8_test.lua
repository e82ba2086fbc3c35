-- The utf8 library.
local R = require("support.reference")

local text = "añ€😀"
print(#text, utf8.len(text), utf8.char(72, 228, 8364, 128512), utf8.char(), utf8.charpattern)
print(utf8.codepoint(text, 1, -1))
for position, code in utf8.codes(text) do io.write(position, ":", code, " ") end
print()
print(utf8.offset(text, 3), utf8.offset(text, -1), utf8.offset(text, 0, 4), utf8.offset(text, 5), utf8.offset(text, 6))
print(utf8.len("\xff"), utf8.len("ab\x80cd"), utf8.len(text, 3), utf8.len(text, -4), utf8.len("", 1))
print(utf8.len("\u{7FFFFFFF}"), utf8.len("\u{7FFFFFFF}", 1, -1, true), utf8.codepoint("\u{10FFFF}"))
R.try("codepoint of bad byte", utf8.codepoint, "\xff")
R.try("codes of bad text", function() for _ in utf8.codes("a\xffb") do end end)
R.try("char out of range", utf8.char, -1)
R.try("offset in a continuation", utf8.offset, text, 1, 3)
R.try("position out of bounds", utf8.len, "abc", 5)
for word in ("héllo wörld"):gmatch(utf8.charpattern) do io.write(#word) end
print()
