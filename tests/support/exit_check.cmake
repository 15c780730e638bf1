# Runs the game headless with ARGS (separated by '|') and fails unless it exits with CODE and its log
# holds EXPECT. The game must not have made its data folder DATA.
string(REPLACE "|" ";" args "${ARGS}")
file(REMOVE_RECURSE "${DATA}")
execute_process(COMMAND "${GAME}" --headless ${args} --data-dir "${DATA}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
message("${out}")
if(NOT rc STREQUAL "${CODE}")
  message(FATAL_ERROR "the game exited with '${rc}', not ${CODE}")
endif()
string(FIND "${out}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the log does not say '${EXPECT}'")
endif()
# Nothing was run, so nothing was saved.
if(EXISTS "${DATA}")
  message(FATAL_ERROR "the game made its data folder ${DATA}")
endif()
