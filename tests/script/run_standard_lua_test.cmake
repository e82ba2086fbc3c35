# cmake -DLUA=lua5.4 -DFELT=felt -DSCRIPT=file.lua -DDIR=writable -DSETTINGS=felt.json
#       -P run_standard_lua_test.cmake
# Runs one Lua file through the standalone `lua5.4` and through `felt --script`
# (its folder the working directory of both) and holds them to one result:
# the same printed output, the same warnings, a clean exit. A header line
# `-- args: A B ...` gives both the script's arguments.
#
# felt reports a warning to its error trap (a block on the output, exit 1);
# lua5.4 writes "Lua warning: ..." to its error stream. Both are read back as
# one list of warnings. Any other trap block stays in felt's output and so
# fails the comparison.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
get_filename_component(folder "${SCRIPT}" DIRECTORY)
get_filename_component(file "${SCRIPT}" NAME)
file(STRINGS "${SCRIPT}" argsLine REGEX "^-- args: ")
set(scriptArgs "")
if(argsLine)
  string(REGEX REPLACE "^-- args: " "" argsText "${argsLine}")
  separate_arguments(scriptArgs UNIX_COMMAND "${argsText}")
endif()

execute_process(COMMAND "${LUA}" "${file}" ${scriptArgs} WORKING_DIRECTORY "${folder}"
                RESULT_VARIABLE luaCode OUTPUT_VARIABLE luaOut ERROR_VARIABLE luaErr TIMEOUT 60)
execute_process(COMMAND "${FELT}" --writable-dir "${DIR}" --settings "${SETTINGS}" --script "${file}" -- ${scriptArgs}
                WORKING_DIRECTORY "${folder}"
                RESULT_VARIABLE feltCode OUTPUT_VARIABLE feltOut ERROR_VARIABLE feltErr TIMEOUT 60)
message("lua5.4 (exit ${luaCode}):\n${luaOut}${luaErr}")
message("felt --script (exit ${feltCode}):\n${feltOut}${feltErr}")

if(NOT luaCode STREQUAL "0")
  message(FATAL_ERROR "lua5.4 exited with ${luaCode}: the file is not standard Lua")
endif()

set(luaWarnings "")
string(REGEX MATCHALL "Lua warning: [^\n]*" luaWarnLines "${luaErr}")
foreach(line IN LISTS luaWarnLines)
  string(REGEX REPLACE "^Lua warning: " "" text "${line}")
  string(APPEND luaWarnings "${text}\n")
endforeach()

set(dashes "----------------------------------------")
set(block "${dashes}\n\\[LUA ERROR\\] warning: ([^\n]*)\n\n\ndiagnostics level [0-9]+\n${dashes}\n")
set(feltWarnings "")
string(REGEX MATCHALL "${block}" feltBlocks "${feltOut}")
foreach(found IN LISTS feltBlocks)
  string(REGEX REPLACE "${block}" "\\1" text "${found}")
  string(APPEND feltWarnings "${text}\n")
endforeach()
string(REGEX REPLACE "${block}" "" feltPrinted "${feltOut}")

if(NOT feltPrinted STREQUAL luaOut)
  message(FATAL_ERROR "the printed output differs:\n--- lua5.4\n${luaOut}--- felt\n${feltPrinted}")
endif()
if(NOT feltWarnings STREQUAL luaWarnings)
  message(FATAL_ERROR "the warnings differ:\n--- lua5.4\n${luaWarnings}--- felt\n${feltWarnings}")
endif()
set(expectedExit 0)
if(feltWarnings)
  set(expectedExit 1)  # a warning reached the trap
endif()
if(NOT feltCode STREQUAL expectedExit)
  message(FATAL_ERROR "felt --script exited with ${feltCode}, expected ${expectedExit}")
endif()
