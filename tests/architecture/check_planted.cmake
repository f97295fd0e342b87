# Runs check_includes.cmake on the planted tree: it must fail and name exactly the violations
# of planted/violations.txt.
#
#   cmake -DHERE=<this folder> -P check_planted.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${HERE}/planted -P ${HERE}/check_includes.cmake
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "The check passed the planted tree:\n${out}")
endif()

string(REPLACE "\n" ";" lines "${out}")
set(found)
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ ]+:[0-9]+: folder ")
    list(APPEND found "${line}")
  endif()
endforeach()
file(STRINGS ${HERE}/planted/violations.txt expected)

set(missing ${expected})
list(REMOVE_ITEM missing ${found})
set(extra ${found})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
  set(report "")
  foreach(line IN LISTS missing)
    string(APPEND report "\n  not named: ${line}")
  endforeach()
  foreach(line IN LISTS extra)
    string(APPEND report "\n  not planted: ${line}")
  endforeach()
  message(FATAL_ERROR "The check does not name the planted violations:${report}")
endif()
list(LENGTH found count)
message(STATUS "The check names the ${count} planted violations")
