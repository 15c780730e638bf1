# Runs the developer scene WorldPreview for a screenshot of a race frame (level 1011, a fresh data
# folder), fails unless a PNG came out, then lets the picture test look at it. The picture stays at OUT.
file(REMOVE "${OUT}")
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(COMMAND ${XVFB_RUN} -a "${GAME}" --scene WorldPreview --level 1011 --screenshot "${OUT}" --ticks 300
                        --data-dir "${DATA}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game exited with ${rc}")
endif()
if(NOT EXISTS "${OUT}")
  message(FATAL_ERROR "no screenshot at ${OUT}")
endif()
file(READ "${OUT}" magic LIMIT 4 HEX)
if(NOT magic STREQUAL "89504e47")
  message(FATAL_ERROR "${OUT} is not a PNG (starts ${magic})")
endif()
set(ENV{MC_RACE_FRAME_SHOT} "${OUT}")
execute_process(COMMAND "${CHECK}" --gtest_filter=RaceFrameShot.* RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the race frame at ${OUT} is not what a player should see")
endif()
