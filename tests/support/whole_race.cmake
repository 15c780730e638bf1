# The long race and its driver, built once as the game is (-O3 in a Release build) for the race tests and
# the whole-race benchmark: the benchmark counts their instructions with the game's, and a second copy at
# the tests' -Og would cost as much again to build.
include_guard(GLOBAL)
add_library(mc_whole_race STATIC ${CMAKE_SOURCE_DIR}/tests/support/long_race.cpp
                                 ${CMAKE_SOURCE_DIR}/tests/support/race_driver.cpp)
target_include_directories(mc_whole_race PUBLIC "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(mc_whole_race PUBLIC game_main)
target_compile_definitions(mc_whole_race PRIVATE MC_CONTENT_DIR="${MC_CONTENT_DIR}")
# After the tests' folder's -Og, which it overrides there.
target_compile_options(mc_whole_race PRIVATE $<$<CONFIG:Release>:-O3>)
mc_warnings(mc_whole_race)
