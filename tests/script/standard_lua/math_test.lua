-- Integers and floats, the math library and how numbers print.
local R = require("support.reference")

print(math.maxinteger, math.mininteger, math.maxinteger + 1 == math.mininteger, -math.mininteger)
print(7 // 2, -7 // 2, 7 % -3, -7 % 3, 7.0 // 2, 7 / 2, 6 / 2, 2^2, 1 // 0.0, -1 // 0.0)
print(5.5 % 2, -5.5 % 2, math.fmod(-7, 3), math.fmod(7, -3), math.fmod(-7.5, 2))
print(3 | 5, 3 & 5, 3 ~ 5, ~0, 1 << 62, 1 << 63, 1 << 64, -1 >> 1, 2.0 | 1)
print(math.type(1), math.type(1.0), math.type("1"), math.tointeger(3.0), math.tointeger(3.5), math.tointeger("8"))
print(math.floor(3.7), math.ceil(3.2), math.floor(-3.5), math.type(math.floor(2.5)), math.floor(2^62) == 2^62)
print(math.abs(math.mininteger), math.abs(-0.0), math.max(1, 2.5, -1), math.min(3, 1.0), math.ult(1, -1))
print(string.format("%.14g", math.pi), math.huge, -math.huge, math.huge // 1, math.sqrt(16), math.exp(0))
print(math.log(8, 2), math.log(100, 10), math.log(1), string.format("%.6f", math.sin(1)), math.modf(3.75))
print(math.modf(-3.75), math.modf(math.huge), math.modf(5))
local nan = 0 / 0
print(nan ~= nan, nan == nan, math.huge > math.maxinteger, 2^53 == 2^53 + 1, 1 == 1.0, math.maxinteger + 0.0 == 2^63)
print(math.maxinteger < math.maxinteger + 0.0, math.mininteger <= -2^63, 1 < 1.5, -0.0 == 0.0)
R.try("integer divide by zero", function() return 1 // 0 end)
R.try("modulo by zero", function() return 1 % 0 end)
R.try("no integer representation", function() return 1.5 | 0 end)
R.try("float too big for bits", function() return 2^63 | 0 end)
R.try("floor of text", math.floor, "x")
print(pcall(math.random, 0), pcall(math.random, 2, 1))

-- How numbers print.
for _, n in ipairs({1, 1.0, -0.0, 100, 1e15, 1e16, 2^53, 2^63, 1e100, 0.1, 1/3, -1.5e-7, 123456789012, 5 // 1.0}) do
  io.write(tostring(n), " ")
end
print()
print(1e308 * 10, -1e308 * 10, 3 == 3.0000000000000001, 0x7fffffffffffffff, 0xffffffffffffffff, 9007199254740993)

-- The generator is the library's: one seed gives one sequence.
math.randomseed(42)
local a, b, c = math.random(1, 100), math.random(1, 100), math.random()
math.randomseed(42)
print(a == math.random(1, 100), b == math.random(1, 100), c == math.random(), math.random(5, 5))
math.randomseed(7, 0)
print(math.random(1, 1000000), math.random(0), string.format("%.10f", math.random()))
