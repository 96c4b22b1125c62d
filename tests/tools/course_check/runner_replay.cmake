# Writes one level's schedule with check-courses, plays the script through the robo-orchard
# runner headless in a fresh data folder, and checks that the runner stores what the script
# expects: the level cleared, with the score the checker's table claims (every apple and the gold).
# Then replays the proven run the checker kept (level<N>.replay) with `--replay --headless`, which
# must reproduce it and clear the level with that score.
#
# cmake -DCHECKER=… -DRUNNER=… -DASSETS=… -DLEVEL=N -DWORK=DIR -P runner_replay.cmake
foreach(var CHECKER RUNNER ASSETS LEVEL WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "runner_replay.cmake needs -D${var}=…")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/scripts" "${WORK}/data")

execute_process(
  COMMAND "${CHECKER}" --out "${WORK}/scripts" --level ${LEVEL} --assets "${ASSETS}"
  RESULT_VARIABLE status OUTPUT_VARIABLE table ERROR_VARIABLE table)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check-courses --level ${LEVEL} exited with ${status}:\n${table}")
endif()
if(NOT table MATCHES "\\| ${LEVEL} \\| ([0-9]+) \\| ([0-9]+) \\|")
  message(FATAL_ERROR "no row for level ${LEVEL} in the table:\n${table}")
endif()
set(apples ${CMAKE_MATCH_1})
set(score ${CMAKE_MATCH_2})
math(EXPR everything "${apples} + 1")
if(NOT score EQUAL everything)
  message(FATAL_ERROR "the table claims score ${score} for ${apples} apples:\n${table}")
endif()

set(script "${WORK}/scripts/level${LEVEL}.script")
file(STRINGS "${script}" expected REGEX "^# expect ")
if(LEVEL EQUAL 1)
  set(best_key NHIGH_SCORE)
else()
  set(best_key NHIGH_SCORE${LEVEL})
endif()
foreach(needed "# expect LV${LEVEL}CLEAR 1" "# expect ${best_key} ${score}")
  list(FIND expected "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${script} does not say '${needed}'")
  endif()
endforeach()

execute_process(
  COMMAND "${RUNNER}" --headless --script "${script}" --level ${LEVEL} --clock 1000
          --data-dir "${WORK}/data" --assets "${ASSETS}"
  RESULT_VARIABLE status OUTPUT_VARIABLE trace ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the runner exited with ${status}:\n${errors}")
endif()
foreach(line IN LISTS expected)
  string(REGEX REPLACE "^# expect ([^ ]+) (-?[0-9]+)$" "\\1 \\2" stored "${line}")
  if(NOT trace MATCHES "(^|\n)[0-9]+ stored ${stored}(\n|$)")
    string(REGEX MATCHALL "[0-9]+ stored [^\n]*" lines "${trace}")
    list(JOIN lines "\n" lines)
    message(FATAL_ERROR "the runner did not store ${stored}; it stored:\n${lines}")
  endif()
endforeach()

set(replay "${WORK}/scripts/level${LEVEL}.replay")
if(NOT EXISTS "${replay}")
  message(FATAL_ERROR "check-courses kept no replay of level ${LEVEL}'s proven run")
endif()
file(STRINGS "${replay}" outcome REGEX "^outcome ")
if(NOT outcome STREQUAL "outcome cleared ${score}")
  message(FATAL_ERROR "${replay} says '${outcome}', the table 'cleared' with ${score}")
endif()
execute_process(
  COMMAND "${RUNNER}" --replay "${replay}" --headless --assets "${ASSETS}"
  RESULT_VARIABLE status OUTPUT_VARIABLE replayed ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the replay of level ${LEVEL} exited with ${status}:\n${errors}")
endif()
foreach(stored "LV${LEVEL}CLEAR 1" "${best_key} ${score}")
  if(NOT replayed MATCHES "(^|\n)[0-9]+ set ${stored}\n")
    message(FATAL_ERROR "the replay of level ${LEVEL} did not set ${stored}")
  endif()
endforeach()
