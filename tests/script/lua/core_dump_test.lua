-- dump renders nested tables aligned, shows a table met again as *REF* and
-- stops at the nesting limit; printTable prints the top level.
-- expect-output: dump from: 
-- expect-output: core_dump_test.lua:13
-- expect-output: - "seat" = {
-- expect-output: "self"  = *REF*
-- expect-output: *MAX NESTING*
-- expect-output: key:name value:Ravi
-- expect-output: core dump test passed

local seat = {name = "Ravi", chips = 1200}
seat.self = seat
gt.dump(seat, "seat")
gt.dump({a = {b = {c = 1}}}, "deep", 2)
gt.printTable({name = "Ravi"})
gt.printMemory()
gt.releaseSceneMemory()
print("core dump test passed")
