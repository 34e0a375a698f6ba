# The game's state is the same in every build only while everything that feeds it draws its random
# numbers with the game's own generator and takes its trigonometry, powers and logarithms from
# platform/maths.h: a standard library distribution or shuffle, or a maths library's sin, is each
# platform's own. Fails naming each file and line that calls one; drawing and sound (which never
# feed the state) and the portable functions themselves are left out.
#   cmake -DREPO=<repo> -P portable_sources.cmake
cmake_minimum_required(VERSION 3.25)
set(folders app platform core gun army finales AdEvent frontend runner scenes bot)
set(left_out
    platform/gl/ platform/sdl/ platform/openal/ platform/web/ platform/synth.cpp platform/audio.cpp
    platform/portable_maths.h platform/maths.h core/sound_clips.cpp)

set(b "(^|[^A-Za-z0-9_:.>])")  # the start of a name that is not a member
set(call "[ \t]*\\(")
set(forbidden
    "std::[a-z_]+_distribution"
    "std::(shuffle|sample|random_shuffle|rand|srand)${call}"
    "random_device"
    "std::(sin|cos|tan|asin|acos|atan|atan2|exp|exp2|expm1|log|log2|log10|log1p|pow|cbrt|hypot|sinh|cosh|tanh|asinh|acosh|atanh|erf|erfc|tgamma|lgamma|lerp)f?${call}"
    "${b}(sin|cos|tan|asin|acos|atan|atan2|exp|exp2|log|log2|log10|pow|cbrt|hypot)f?${call}"
    "glm::(sin|cos|tan|asin|acos|atan|exp|exp2|log|log2|pow|angleAxis|slerp|angle|axis|perspective|eulerAngles|rotate|pitch|yaw|roll|quatLookAt|lookAt|orientedAngle)${call}")
list(JOIN forbidden "|" any)

set(faults "")
foreach(folder ${folders})
  file(GLOB_RECURSE files RELATIVE "${REPO}" "${REPO}/${folder}/*.cpp" "${REPO}/${folder}/*.h")
  foreach(file ${files})
    set(skip FALSE)
    foreach(out ${left_out})
      string(FIND "${file}" "${out}" at)
      if(at EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    file(STRINGS "${REPO}/${file}" lines REGEX "${any}")
    foreach(line IN LISTS lines)
      # What a string or a comment says is not a call.
      string(REGEX REPLACE "\"([^\"\\]|\\.)*\"" "\"\"" code "${line}")
      string(REGEX REPLACE "//.*$" "" code "${code}")
      if(code MATCHES "${any}")
        string(STRIP "${line}" line)
        string(APPEND faults "\n  ${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "platform-dependent randomness or maths in code that feeds the game's state "
                      "(use the game's Random and platform/maths.h):${faults}")
endif()
message(STATUS "no platform-dependent randomness or maths in the state's code")
