# Checks every #include "folder/..." line of the sources against the dependency direction:
# client -> feature folders -> app -> widgets -> server, and appserver -> server.
#
#   cmake -DSOURCE_ROOT=<dir> [-DFEATURES=a,b] -P check_includes.cmake
#
# FEATURES names feature folders besides catalogue, cart, account and salesrep. Prints each
# include that goes the wrong way as "file:line: ..." and fails when there is any.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_ROOT OR NOT IS_DIRECTORY "${SOURCE_ROOT}")
  message(FATAL_ERROR "check_includes: SOURCE_ROOT is not a folder: '${SOURCE_ROOT}'")
endif()

set(features catalogue cart account salesrep)
if(FEATURES)
  string(REPLACE "," ";" extra "${FEATURES}")
  list(APPEND features ${extra})
  list(REMOVE_DUPLICATES features)
endif()

set(folders server widgets app ${features} client appserver tests bench)
set(allowed_server server)
set(allowed_widgets widgets server)
set(allowed_app app widgets server)
foreach(feature IN LISTS features)
  set(allowed_${feature} ${feature} app widgets server)
endforeach()
set(allowed_client client ${features} app widgets server)
set(allowed_appserver appserver server)
set(allowed_tests ${folders})
set(allowed_bench ${folders})
# The main window is the shell's own; features reach it through the host.
set(mainwindow_users app client tests/app tests/client tests/support)

set(violations 0)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${SOURCE_ROOT}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/${folder}/*.h"
    "${SOURCE_ROOT}/${folder}/*.cpp" "${SOURCE_ROOT}/${folder}/*.def")
  list(SORT files)
  foreach(file IN LISTS files)
    # The planted tree of this check's own test breaks the rules on purpose.
    if(file MATCHES "^tests/architecture/planted/")
      continue()
    endif()
    if(file MATCHES "^tests/([^/]+)/")
      set(subfolder "tests/${CMAKE_MATCH_1}")
    else()
      set(subfolder "${folder}")
    endif()

    file(READ "${SOURCE_ROOT}/${file}" text)
    # Lines after the last include hold none; drop them, and the characters CMake lists treat
    # specially (no include path has them), then split into lines.
    string(FIND "${text}" "include" last REVERSE)
    if(last EQUAL -1)
      continue()
    endif()
    string(SUBSTRING "${text}" 0 ${last} head)
    string(SUBSTRING "${text}" ${last} -1 tail)
    string(FIND "${tail}" "\n" end)
    if(NOT end EQUAL -1)
      string(SUBSTRING "${tail}" 0 ${end} tail)
    endif()
    string(CONCAT text "${head}" "${tail}")
    foreach(special ";" "[" "]" "\\")
      string(REPLACE "${special}" "" text "${text}")
    endforeach()
    string(REPLACE "\n" ";" lines "${text}")

    set(line 0)
    foreach(code IN LISTS lines)
      math(EXPR line "${line} + 1")
      if(NOT code MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(([^\"/]+)/[^\"]*)\"")
        continue()
      endif()
      set(path "${CMAKE_MATCH_1}")
      set(target "${CMAKE_MATCH_2}")
      if(NOT target IN_LIST folders)
        continue()
      endif()
      if(NOT target IN_LIST allowed_${folder})
        message("${file}:${line}: folder '${folder}' may not include \"${target}/...\"")
        math(EXPR violations "${violations} + 1")
      elseif(path STREQUAL "app/mainwindow.h" AND NOT folder IN_LIST mainwindow_users
             AND NOT subfolder IN_LIST mainwindow_users)
        message("${file}:${line}: folder '${subfolder}' may not include \"app/mainwindow.h\"")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the dependency direction")
endif()
message(STATUS "Every include follows the dependency direction")
