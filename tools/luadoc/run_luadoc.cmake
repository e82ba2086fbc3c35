# cmake -DFELT= -DPYTHON= -DSCRIPT= -DROOT= -DWORK= -DMODE=--write|--check -P run_luadoc.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/writable")
execute_process(COMMAND "${FELT}" --dump-api --writable-dir "${WORK}/writable" --settings "${ROOT}/settings/felt.json"
                OUTPUT_FILE "${WORK}/api.json" RESULT_VARIABLE dumped)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "felt --dump-api failed (${dumped})")
endif()
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" ${MODE} "${ROOT}" INPUT_FILE "${WORK}/api.json" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Lua API docs are out of date: run cmake --build build --target luadoc and commit docs/lua-api.md and types/felt.d.lua")
endif()
