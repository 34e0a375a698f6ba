# The include check fails the build on a bad include, naming the file and the include, and lets
# the build through once the include is one the folder may make. Builds a two-folder project that
# uses the project's own check (cmake/layering.cmake):
#   cmake -DREPO=<repo> -DWORK=<scratch folder> -DGENERATOR=<generator> -P layering_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src/core" "${WORK}/src/army")
file(WRITE "${WORK}/src/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(layering_probe CXX)
include(\"${REPO}/cmake/layering.cmake\")
add_library(salvo_core STATIC core/probe.cpp)
target_include_directories(salvo_core PRIVATE \${CMAKE_CURRENT_SOURCE_DIR})
salvo_check_layering(core salvo_core \"platform;core\")
")
file(WRITE "${WORK}/src/army/troop.h" "inline int Troop() { return 1; }\n")
file(WRITE "${WORK}/src/core/own.h" "inline int Own() { return 2; }\n")

function(build expect_ok what)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/build" RESULT_VARIABLE code
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(output "${out}${err}" PARENT_SCOPE)
  if(expect_ok AND NOT code EQUAL 0)
    message(FATAL_ERROR "${what}: the build failed:\n${out}${err}")
  elseif(NOT expect_ok AND code EQUAL 0)
    message(FATAL_ERROR "${what}: the build went through:\n${out}${err}")
  endif()
endfunction()

# core/ reaching up into army/: the build stops at the check, with the file and the line.
file(WRITE "${WORK}/src/core/probe.cpp" "#include \"army/troop.h\"\nint Probe() { return Troop(); }\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/src" -B "${WORK}/build" -G "${GENERATOR}"
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the probe project did not configure:\n${err}")
endif()
build(FALSE "an include of army/ from core/")
string(FIND "${output}" "core/probe.cpp: core/ may not include army/: #include \"army/troop.h\"" at)
if(at LESS 0)
  message(FATAL_ERROR "the failed build does not name the file and the include:\n${output}")
endif()
string(FIND "${output}" "core/ may include only from platform, core" at)
if(at LESS 0)
  message(FATAL_ERROR "the failed build does not say what core/ may include:\n${output}")
endif()

# The same file with an include of its own folder: the build goes through.
file(WRITE "${WORK}/src/core/probe.cpp" "#include \"core/own.h\"\nint Probe() { return Own(); }\n")
build(TRUE "an include of core/ from core/")
file(REMOVE_RECURSE "${WORK}")
