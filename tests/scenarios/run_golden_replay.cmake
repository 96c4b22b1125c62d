# Replays one golden replay through the binary (--replay NAME.replay --headless): it must prove,
# state hash by state hash, so a change of what a level's tick does fails here, naming the first
# second that differs. The replay was recorded from NAME.script beside it ("# options: --level N"
# gives the level); with RO_UPDATE_GOLDEN=1 in the environment it is recorded again instead.
#
# cmake -DBIN=robo-orchard -DDIR=replays-folder -DNAME=level3_cleared -DWORK=scratch -P this
cmake_minimum_required(VERSION 3.25)

set(script "${DIR}/${NAME}.script")
set(replay "${DIR}/${NAME}.replay")
set(env "${CMAKE_COMMAND}" -E env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen)

if("$ENV{RO_UPDATE_GOLDEN}" STREQUAL "1")
  file(STRINGS "${script}" options REGEX "^# options: --level [0-9]+$")
  if(NOT options MATCHES "--level ([0-9]+)")
    message(FATAL_ERROR "${script} has no '# options: --level N' line")
  endif()
  set(level "${CMAKE_MATCH_1}")
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/data")
  execute_process(
    COMMAND ${env} "${BIN}" --headless --script "${script}" --clock 1000 --data-dir "${WORK}/data"
            --level ${level}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  set(kept "${WORK}/data/replays/level${level}-last.replay")
  if(NOT status EQUAL 0 OR NOT EXISTS "${kept}")
    message(FATAL_ERROR "${NAME}: the script kept no replay (exit status ${status})\n${err}")
  endif()
  file(COPY_FILE "${kept}" "${replay}")
  message(STATUS "${NAME}: recorded again")
  return()
endif()

execute_process(
  COMMAND ${env} "${BIN}" --replay "${replay}" --headless
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR
    "the golden replay ${NAME} no longer plays as it was recorded (exit status ${status}):\n"
    "${err}"
    "A level's tick now does something else. If that is meant, bump kRulesVersion in "
    "src/level/rules_version.h (the runs players kept under the old rules can then no longer be "
    "proven), record the golden replays again (RO_UPDATE_GOLDEN=1 ctest -R scenario.replay) and "
    "note their fingerprints in tests/game/replay/golden_replays_test.cpp. If not, the change "
    "broke the determinism of play.")
endif()
