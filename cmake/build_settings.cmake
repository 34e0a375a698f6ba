# The values of a build that the player reads in the consent text: the product's title, the
# operating company, its address, the policy's effective date and where the data is kept. They are
# set in one file, content/build_settings.json, and compiled into a generated header.
set(SALVO_BUILD_SETTINGS_FILE ${PROJECT_SOURCE_DIR}/content/build_settings.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SALVO_BUILD_SETTINGS_FILE})
file(READ ${SALVO_BUILD_SETTINGS_FILE} SALVO_BUILD_SETTINGS_JSON)

foreach(field productTitle company address effectiveDate jurisdiction)
  string(JSON value ERROR_VARIABLE error GET "${SALVO_BUILD_SETTINGS_JSON}" ${field})
  if(error)
    message(FATAL_ERROR "content/build_settings.json: ${field}: ${error}")
  endif()
  if(value STREQUAL "")
    message(FATAL_ERROR "content/build_settings.json: ${field}: must not be empty")
  endif()
  if(value MATCHES "[\"\\\\\r\n]")
    message(FATAL_ERROR "content/build_settings.json: ${field}: quotes, backslashes and line breaks are not allowed")
  endif()
  set(SALVO_BUILD_${field} "${value}")
endforeach()

set(SALVO_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_settings.h.in ${SALVO_GENERATED_DIR}/build_settings.h @ONLY)
