# felt_layer(<name> DEPS <targets...>)
# Builds src/<name>/ as the static library felt_<name>. Sources are globbed so a
# new file in a layer needs no CMake edit; dependencies stay explicit here.
function(felt_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  # Program entry points (src/<layer>/main/) belong to executables, not the library.
  list(FILTER sources EXCLUDE REGEX "/src/${name}/main/")
  if(sources)
    add_library(felt_${name} STATIC ${sources})
    target_include_directories(felt_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(felt_${name} PUBLIC ${L_DEPS})
  else()
    add_library(felt_${name} INTERFACE)
    target_include_directories(felt_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(felt_${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# felt_test(<layer> DEPS <targets...>)
# Builds tests/<layer>/*.cpp into build/bin/felt-tests-<layer> and registers
# every test case with CTest, labelled with the layer (ctest -L).
function(felt_test layer)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(felt-tests-${layer} ${sources})
  target_link_libraries(felt-tests-${layer} PRIVATE felt_test_support ${T_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(felt-tests-${layer} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS ${layer})
endfunction()

# felt_program_path(<var> <target>)
# The path by which a test script or another program starts one of our
# executables. In a cross build that is a small wrapper (build/emulated/) that
# runs it under the emulator, since the host cannot run it directly.
function(felt_program_path var target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(wrapper ${CMAKE_BINARY_DIR}/emulated/${target})
  set(${var} ${wrapper} PARENT_SCOPE)
  get_property(written GLOBAL PROPERTY FELT_EMULATED_PROGRAMS)
  if(target IN_LIST written)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY FELT_EMULATED_PROGRAMS ${target})
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  file(GENERATE OUTPUT ${wrapper}
       CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
