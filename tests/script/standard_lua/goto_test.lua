-- goto and labels.
local R = require("support.reference")

local out = {}
for i = 1, 5 do
  if i % 2 == 0 then goto continue end
  out[#out + 1] = i
  ::continue::
end
print(table.concat(out, ","))

for i = 1, 3 do
  for j = 1, 3 do
    if i * j == 4 then goto done end
  end
end
::done::

do
  local k = 0
  ::top::
  k = k + 1
  if k < 3 then goto top end
  print("looped to", k)
end

-- A closure made in a goto loop sees its own variable each time.
local fns = {}
do
  local i = 1
  ::again::
  local x = i
  fns[i] = function() return x end
  i = i + 1
  if i <= 3 then goto again end
end
print(fns[1](), fns[2](), fns[3]())

-- The compiler's refusals.
local function compile(source)
  local fn, why = load(source, "=goto")
  print(fn and "compiles" or why)
end
compile("goto nowhere")
compile("do goto inner end do ::inner:: end")
compile("goto skip; local x = 1; ::skip:: print(x)")
compile("goto skip; local x = 1; ::skip::")
compile("::a:: ::a::")
compile("do ::a:: end ::a::")
compile("repeat goto cont; local z = 1; ::cont:: until z")
compile("for i = 1, 2 do break end break")
R.try("label as a value", load, "return ::x::")
