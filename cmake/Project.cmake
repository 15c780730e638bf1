# Warnings for our own code only; libraries' headers come in as system headers.
function(mc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # g++ 12 at -O3 takes "text" + std::string for an overlapping copy in C++20 (a known false positive),
  # which stopped every Release build; it is turned off there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
    # With the sanitizers, and optimising, it takes the std::function inside <regex>'s states for
    # uninitialized when they are moved (another false positive), which stopped the content test.
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
      target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
  endif()
endfunction()

# One static library for a source folder: every .cpp below it, headers found from src/.
function(mc_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  mc_warnings(${name})
endfunction()

# One test executable per test folder, its cases registered with CTest under a label.
# Usage: mc_test_folder(<folder under tests/> LABEL <label> LIBS <libs...> [EXCLUDE <regex>])
# EXCLUDE leaves out the sources whose path matches (a subfolder with an executable of its own).
function(mc_test_folder folder)
  cmake_parse_arguments(T "" "LABEL;EXCLUDE" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(T_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${T_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" exe "test_${folder}")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${T_LIBS} mc_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${exe} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  # Test data is found from here, not from __FILE__: a compiler launcher may shorten that to a relative path.
  target_compile_definitions(${exe} PRIVATE MC_TESTS_DIR="${CMAKE_SOURCE_DIR}/tests")
  mc_warnings(${exe})
  mc_gtest_precompiled(${exe} ${sources})
  # NO_PRETTY_VALUES: a case is named by its name generator (or its index), never by its parameter's
  # printed bytes, which hold addresses and change from one build to the next.
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES LABELS "${T_LABEL}" ENVIRONMENT "MC_CONTENT_DIR=${MC_CONTENT_DIR}" TIMEOUT ${MC_TEST_TIMEOUT}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  # The cases that draw with OpenGL carry the label "screenshot" as well, so that a quick run can leave
  # them out (ctest -LE 'xvfb|screenshot'), start before the quick ones (COST), and their software OpenGL
  # keeps to two threads, as ctest runs many tests side by side. Run by ctest after the list above is
  # read; mc_time_limit adds to it.
  set(relabel "${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake")
  file(WRITE "${relabel}"
"foreach(t IN LISTS ${exe}_TESTS)
  if(t MATCHES [==[^([^/.]*/)?([A-Za-z]*Shot|WorldPreview|GlRender)[.]]==])
    set_tests_properties(\"\${t}\" PROPERTIES LABELS [==[${T_LABEL};screenshot]==]
                         ENVIRONMENT [==[MC_CONTENT_DIR=${MC_CONTENT_DIR};LP_NUM_THREADS=2]==] COST 30)
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${relabel}")
endfunction()

# Lets the sources of a test program load the precompiled GoogleTest header (tests/CMakeLists.txt), where
# there is one: they wait for it, and are compiled again when it is. The program's compile options must be
# the header's, checked once every folder is read.
function(mc_gtest_precompiled target)
  if(TARGET mc_gtest_precompiled)
    get_property(dir GLOBAL PROPERTY MC_GTEST_PCH_DIR)
    target_include_directories(${target} SYSTEM BEFORE PRIVATE "${dir}")
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    add_dependencies(${target} mc_gtest_precompiled)
    set_property(SOURCE ${ARGN} APPEND PROPERTY OBJECT_DEPENDS "${dir}/gtest/gtest.h.gch")
    # A deferred call reads its arguments when it runs: the target's name goes in as written now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                                             CALL mc_gtest_precompiled_options_check [[${target}]])")
  endif()
endfunction()

# A target's options start as its folder's (add_compile_options) when it is made.
function(mc_gtest_precompiled_options_check target)
  get_target_property(mine ${target} COMPILE_OPTIONS)
  get_target_property(header mc_gtest_pch COMPILE_OPTIONS)
  list(REMOVE_ITEM mine -Winvalid-pch)
  list(REMOVE_ITEM header -x c++-header)
  if(NOT mine STREQUAL header)
    message(FATAL_ERROR "${target} is compiled with '${mine}' and the precompiled GoogleTest header with "
                        "'${header}': g++ may crash loading it at another optimisation level. Give both the "
                        "same options, or take ${target} out of mc_gtest_precompiled (mc_test_folder calls "
                        "it for every test program).")
  endif()
endfunction()

# A case of a test folder's executable that must finish within `seconds` (the claim of a "reads in linear
# time" test: the square of its input runs past the limit). Read by ctest with the folder's cases.
function(mc_time_limit folder test seconds)
  string(REPLACE "/" "_" exe "test_${folder}")
  file(APPEND "${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake"
"foreach(t IN LISTS ${exe}_TESTS)
  if(t STREQUAL [==[${test}]==])
    set_tests_properties(\"\${t}\" PROPERTIES TIMEOUT ${seconds})
  endif()
endforeach()
")
endfunction()

# A hang costs minutes, not the whole run: the limit of every test that sets none of its own.
set(MC_TEST_TIMEOUT 300)
# Gives the tests added so far in this directory without a limit of their own MC_TEST_TIMEOUT; called at the
# end of each folder's list of tests.
function(mc_default_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    get_test_property(${t} TIMEOUT limit)
    if(NOT limit)
      set_tests_properties(${t} PROPERTIES TIMEOUT ${MC_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()
