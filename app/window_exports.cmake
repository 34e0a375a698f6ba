# Writes the program's export list: every symbol the window module names (those it takes from the
# program, and those it defines too, so that one copy of each serves both), and the leak checker's
# hooks of sanitizer builds. The program exports those of them it defines, and nothing else.
# Usage: cmake -DNM=nm -DMODULE=libsalvo_window_run.so -DOUTPUT=window_exports.list -P window_exports.cmake
execute_process(COMMAND ${NM} -D --format=posix ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" rows "${table}")
set(names __lsan_default_suppressions __lsan_default_options)
foreach(row IN LISTS rows)
  # "name type [value size]"; a name from a versioned library ends in @VERSION.
  if(row MATCHES "^([^ @]+)(@[^ ]*)? ")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUTPUT}.new "${text}")
# Unchanged text keeps its time, and the program is not linked again for nothing.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
