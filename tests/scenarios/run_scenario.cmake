# Runs robo-orchard headless on one scenario and compares what it printed with the expected
# files beside the script:
#   NAME.trace   stdout, exactly (always)
#   NAME.stderr  stderr, exactly (only when the file exists; otherwise stderr must be empty)
# Comment lines of the script may give "# status: N", the expected exit status (default 0), and
# "# options: ...", more options for the binary (such as --level 3).
# With RO_UPDATE_GOLDEN=1 in the environment the expected files are rewritten instead.
#
# cmake -DBIN=robo-orchard -DDIR=scenario-folder -DNAME=loading -DWORK=scratch-folder -P this
cmake_minimum_required(VERSION 3.25)

set(script "${DIR}/${NAME}.script")
set(want_status 0)
set(options "")
file(STRINGS "${script}" directives REGEX "^# (status|options): ")
foreach(line IN LISTS directives)
  if(line MATCHES "^# status: ([0-9]+)")
    set(want_status "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# options: (.*)")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND options ${more})
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
# Run from the scenario folder with the bare file name, so messages naming the script are the
# same on every machine.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
          "${BIN}" --headless --script "${NAME}.script" --clock 1000 --data-dir "${WORK}/data"
          ${options}
  WORKING_DIRECTORY "${DIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

if("$ENV{RO_UPDATE_GOLDEN}" STREQUAL "1")
  file(WRITE "${DIR}/${NAME}.trace" "${out}")
  if(EXISTS "${DIR}/${NAME}.stderr" OR NOT err STREQUAL "")
    file(WRITE "${DIR}/${NAME}.stderr" "${err}")
  endif()
  message(STATUS "${NAME}: rewrote the expected output (exit status ${status})")
  return()
endif()

set(problems "")
if(NOT status STREQUAL want_status)
  string(APPEND problems "exit status ${status}, expected ${want_status}\n")
endif()
file(READ "${DIR}/${NAME}.trace" want_out)
if(NOT out STREQUAL want_out)
  file(WRITE "${WORK}/actual.trace" "${out}")
  execute_process(COMMAND diff -u "${DIR}/${NAME}.trace" "${WORK}/actual.trace"
                  OUTPUT_VARIABLE delta)
  string(APPEND problems "stdout differs from ${NAME}.trace:\n${delta}\n")
endif()
set(want_err "")
if(EXISTS "${DIR}/${NAME}.stderr")
  file(READ "${DIR}/${NAME}.stderr" want_err)
endif()
if(NOT err STREQUAL want_err)
  string(APPEND problems "stderr was:\n${err}\nexpected:\n${want_err}\n")
endif()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${NAME}: ${problems}")
endif()
