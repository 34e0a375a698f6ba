# The build's include check: salvo_check_layering(folder target sees) makes `target` wait for a
# check, at build time, that every source and header of `folder` includes only from the folders in
# `sees` (check_includes.cmake). Included by the project, and by the test that a bad include fails
# the build (tests/cmake/layering_test.cmake).
set(SALVO_LAYERING_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)
add_custom_target(salvo_layering ALL)

# Checks at build time that every source and header of `folder` includes only from `sees`; the
# library `target` (if it compiles anything) waits for the check.
function(salvo_check_layering folder target sees)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT files)
    return()
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layering/${folder}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DALLOWED=${sees}" "-DSOURCES=${files}"
            -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DSTAMP=${stamp} -P ${SALVO_LAYERING_CHECK}
    DEPENDS ${files} ${SALVO_LAYERING_CHECK}
    COMMENT "Checking what ${folder}/ includes"
    VERBATIM)
  add_custom_target(${target}_layering DEPENDS ${stamp})
  add_dependencies(salvo_layering ${target}_layering)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    add_dependencies(${target} ${target}_layering)
  endif()
endfunction()
