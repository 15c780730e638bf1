# Included by ctest for one family of picture tests under the shared Xvfb server: one ctest test per case
# of MC_XVFB_EXE that MC_XVFB_FILTER picks, named MC_XVFB_NAME/Suite.Case, so the cases run side by side
# and a failure is re-run by its name. The list is made again whenever the binary is newer than it.
# A case that skips under Xvfb fails: there, a skip means the OpenGL window could not be made.
if(NOT EXISTS "${MC_XVFB_EXE}")
  add_test("${MC_XVFB_NAME}_NOT_BUILT" "${MC_XVFB_NAME}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${MC_XVFB_TESTS_FILE}" OR NOT "${MC_XVFB_TESTS_FILE}" IS_NEWER_THAN "${MC_XVFB_EXE}" OR
   NOT "${MC_XVFB_TESTS_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${MC_XVFB_EXE}" --gtest_list_tests "--gtest_filter=${MC_XVFB_FILTER}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${MC_XVFB_EXE} --gtest_list_tests failed (${rc}):\n${listing}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  string(REPLACE ";" " " run "${MC_XVFB_RUN}")
  set(script "")
  set(count 0)
  foreach(line IN LISTS lines)
    # "Suite." then "  Case  # GetParam() = ..." lines; the comments are left out of the names.
    string(REGEX REPLACE " +#.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  (.+)$" AND suite)
      set(case "${suite}.${CMAKE_MATCH_1}")
      set(test "${MC_XVFB_NAME}/${case}")
      string(APPEND script "add_test([==[${test}]==] ${run} [==[${MC_XVFB_EXE}]==] [==[--gtest_filter=${case}]==])\n"
             "set_tests_properties([==[${test}]==] PROPERTIES LABELS [==[${MC_XVFB_LABELS}]==]"
             " ENVIRONMENT [==[${MC_XVFB_ENV}]==] FIXTURES_REQUIRED xvfb COST ${MC_XVFB_COST}"
             " TIMEOUT ${MC_XVFB_TIMEOUT} WORKING_DIRECTORY [==[${MC_XVFB_WORKDIR}]==]"
             " FAIL_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    # A filter that picks nothing would pass without drawing anything.
    string(APPEND script "add_test([==[${MC_XVFB_NAME}_HAS_NO_CASES]==] [==[${MC_XVFB_NAME}_HAS_NO_CASES]==])\n")
  endif()
  file(WRITE "${MC_XVFB_TESTS_FILE}" "${script}")
endif()
include("${MC_XVFB_TESTS_FILE}")
