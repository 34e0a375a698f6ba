# The web build's libraries: SDL2, Bullet, FreeType and SQLite from the sysroot that
# scripts/web_sysroot builds, emscripten's own OpenAL and WebGL 2, and the header-only libraries
# from the machine's Debian packages. Each is an imported target of the name the desktop build
# finds, so the folders' CMake files link the same names in both builds.
set(SALVO_WEB_SYSROOT "${PROJECT_SOURCE_DIR}/build/web-sysroot" CACHE PATH "scripts/web_sysroot's output")
if(NOT EXISTS "${SALVO_WEB_SYSROOT}/versions")
  message(FATAL_ERROR "no web sysroot in ${SALVO_WEB_SYSROOT}: run scripts/web_sysroot")
endif()
set(root "${SALVO_WEB_SYSROOT}")

# Only these header-only libraries come from the machine: its /usr/include as a whole holds the
# host's C library, which must not mix with emscripten's.
set(SALVO_WEB_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${SALVO_WEB_HEADERS}")
foreach(dir glm nlohmann stb)
  file(CREATE_LINK /usr/include/${dir} "${SALVO_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()

function(salvo_web_target name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
                        INTERFACE_LINK_LIBRARIES "${arg_LIBS}" INTERFACE_LINK_OPTIONS "${arg_OPTIONS}")
endfunction()

salvo_web_target(glm::glm INCLUDES "${SALVO_WEB_HEADERS}")
salvo_web_target(nlohmann_json::nlohmann_json INCLUDES "${SALVO_WEB_HEADERS}")
salvo_web_target(Threads::Threads)
salvo_web_target(SQLite::SQLite3 INCLUDES "${root}/include" LIBS "${root}/lib/libsqlite3.a")
salvo_web_target(PkgConfig::FREETYPE INCLUDES "${root}/include/freetype2" LIBS "${root}/lib/libfreetype.a")
salvo_web_target(PkgConfig::SDL2 INCLUDES "${root}/include/SDL2" LIBS "${root}/lib/libSDL2.a")
salvo_web_target(PkgConfig::GLES3 OPTIONS "SHELL:-sUSE_WEBGL2=1" "SHELL:-sFULL_ES3=1" "SHELL:-sMIN_WEBGL_VERSION=2"
                 "SHELL:-sMAX_WEBGL_VERSION=2")
# The page asks no driver what it is: its EGL is never called.
salvo_web_target(PkgConfig::EGL)
salvo_web_target(PkgConfig::OPENAL OPTIONS "-lopenal")
salvo_web_target(PkgConfig::ALSA)
set(BULLET_INCLUDE_DIRS "${root}/include/bullet")
set(BULLET_LIBRARIES "${root}/lib/libBulletDynamics.a" "${root}/lib/libBulletCollision.a"
                     "${root}/lib/libLinearMath.a")
# The page is downloaded before it plays: the linked module goes through wasm-opt at -Oz (after
# the build type's flags). clang compiles at -O2: at -Oz the module's own work a frame doubled in
# the browser for 7% less to download. The game reports bad data by throwing and catches it, so
# C++ exceptions stay on, as WebAssembly's own exceptions: emscripten's other way routes every
# call that may throw through JavaScript, which made the module 9% larger (3% compressed) and its
# frames no faster. Component kinds are declared by the classes themselves, so the program needs no
# runtime type information: leaving it out drops the type records of every class.
add_compile_options(-O2 -fwasm-exceptions $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
add_link_options(-Oz -fwasm-exceptions)
