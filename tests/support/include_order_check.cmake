# The include and link order of the README's layout (include_order_rules.cmake holds it) over SRC, and with
# TESTS over the lower folders' tests: each fault with its file, its line and both folders.
# Run: cmake -DSRC=<src folder> [-DTESTS=<tests folder>] -P include_order_check.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/include_order_rules.cmake")

if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "include order: no source folder '${SRC}' (-DSRC=...)")
endif()

include_order_read()
include_order_faults(faults)
if(faults)
  # Unwrapped, one fault a line, so that an editor can jump to each.
  list(JOIN faults "\n" report)
  message(NOTICE "${report}")
  message(FATAL_ERROR "include order (README, Layout): the lines above break it")
endif()
message(STATUS "include order: every include under ${SRC} goes down, and so do the lower folders' tests")
