# Plays one level's clearing schedule (written by the desktop's course checker) through both
# runners, with two clocks (two draws of the level's look), dumping the scene before, at the
# clear and after the panel, and requires the same trace, line for line, and the same replay kept
# (state hashes and all: a run played in the browser is proven by the desktop's code).
#
# cmake -DNATIVE=robo-orchard -DWASM=robo-orchard-runner -DLEVEL=N -DWORK=DIR -P same_trace.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/scripts")
execute_process(COMMAND "${NATIVE}" --check-courses --out "${WORK}/scripts" --level ${LEVEL}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check-courses --level ${LEVEL}: ${status}\n${err}")
endif()
file(READ "${WORK}/scripts/level${LEVEL}.script" schedule)
file(WRITE "${WORK}/play.script" "store\ndump\n${schedule}\ndump\nwait 3\ndump\nstore\n")

foreach(clock 1000 1777)
  foreach(side native wasm)
    if(side STREQUAL "native")
      set(bin "${NATIVE}")
    else()
      set(bin "${WASM}")
    endif()
    file(REMOVE_RECURSE "${WORK}/data-${side}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
              "${bin}" --headless --script play.script --level ${LEVEL} --clock ${clock}
              --data-dir "${WORK}/data-${side}"
      WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out_${side}
      ERROR_VARIABLE err_${side})
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${side} runner exited with ${status}:\n${err_${side}}")
    endif()
  endforeach()
  if(NOT out_native MATCHES " set LV${LEVEL}CLEAR 1\n")
    message(FATAL_ERROR "the schedule did not clear level ${LEVEL}")
  endif()
  if(NOT out_native STREQUAL out_wasm OR NOT err_native STREQUAL err_wasm)
    file(WRITE "${WORK}/native.trace" "${out_native}")
    file(WRITE "${WORK}/wasm.trace" "${out_wasm}")
    execute_process(COMMAND diff -u "${WORK}/native.trace" "${WORK}/wasm.trace"
                    OUTPUT_VARIABLE delta)
    message(FATAL_ERROR "level ${LEVEL}, clock ${clock}: the traces differ\n${delta}\n"
                        "stderr: ${err_native} | ${err_wasm}")
  endif()
  set(kept "replays/level${LEVEL}-last.replay")
  file(READ "${WORK}/data-native/${kept}" replay_native)
  file(READ "${WORK}/data-wasm/${kept}" replay_wasm)
  if(NOT replay_native STREQUAL replay_wasm)
    execute_process(COMMAND diff -u "${WORK}/data-native/${kept}" "${WORK}/data-wasm/${kept}"
                    OUTPUT_VARIABLE delta)
    message(FATAL_ERROR "level ${LEVEL}, clock ${clock}: the replays kept differ\n${delta}")
  endif()
endforeach()
