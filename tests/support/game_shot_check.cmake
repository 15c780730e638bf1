# Runs the game through RUN (the shared Xvfb server's runner, separated by '|') with ARGS (also separated
# by '|') and a fresh data folder for a screenshot at OUT, fails unless a PNG came out, then lets the
# picture test CHECK --gtest_filter=FILTER look at it (it finds the picture through the environment
# variable SHOT_ENV). WHAT names the picture in the failure line. The picture stays at OUT.
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" run "${RUN}")
file(REMOVE "${OUT}")
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(COMMAND ${run} "${GAME}" ${args} --screenshot "${OUT}" --data-dir "${DATA}"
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
set(ENV{${SHOT_ENV}} "${OUT}")
execute_process(COMMAND "${CHECK}" --gtest_filter=${FILTER} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${WHAT} at ${OUT} is not what a player should see")
endif()
