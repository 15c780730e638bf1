# Every #include "..." under SRC goes down the folders' order of the README's layout: a file includes the
# headers of its own folder and of the folders below it, never above. An upward line fails with its file,
# its line and both folders; so does a library of SRC/CMakeLists.txt that links one above its own.
# Run: cmake -DSRC=<src folder> -P include_order_check.cmake

cmake_minimum_required(VERSION 3.25)

# Lowest first.
set(order engine core data/tables data/state ui crosspromo world app results garage features race main)
# The service SDK stands apart: it builds on these, and nothing else in the game includes it.
set(sdk_builds_on engine app)

# The panels and garages below the race go back to it (GameScene::Enter, the scene's name) through this
# header alone, which itself includes only what lies below all of them.
set(way_back race/game_scene_entry.h)
set(way_back_users results garage features)

# The player state's lines up to the application object, the UI kit, the world and the result popups, until
# it reaches them through GamePlatform and one installed presentation hook. Pairs of file and line; an
# entry that matches no line any more fails as stale, so remove it with its line (and when the list is
# empty, data_state's link upward in src/CMakeLists.txt).
set(player_state_lines_awaiting_platform
    data/state/application_platform.cpp [[#include "app/difference_manager.h"]]
    data/state/application_platform.cpp [[#include "app/game_application.h"]]
    data/state/application_platform.cpp [[#include "ui/tips.h"]]
    data/state/game_bridge.cpp [[#include "app/game_application.h"]]
    data/state/game_manager.cpp [[#include "app/zp_application.h"]]
    data/state/game_manager_ads.cpp [[#include "app/zp_application.h"]]
    data/state/game_manager_ads.cpp [[#include "ui/zp_utils.h"]]
    data/state/game_manager_effects.cpp [[#include "ui/sample_sound2d.h"]]
    data/state/game_manager_effects.cpp [[#include "ui/token_box.h"]]
    data/state/game_manager_effects.cpp [[#include "ui/zp_utils.h"]]
    data/state/game_manager_effects.cpp [[#include "world/particle_system_target.h"]]
    data/state/game_manager_rating.cpp [[#include "app/game_application.h"]]
    data/state/game_manager_rating.cpp [[#include "results/rate_panel.h"]]
    data/state/game_manager_track.cpp [[#include "app/zp_application.h"]]
    data/state/task_manager.cpp [[#include "app/game_application.h"]])

# The libraries of src/CMakeLists.txt, each with its folder: they link in the same order. While lines above
# wait, data_state links up to the libraries they need, and only then.
set(libraries engine engine data_tables data/tables game_core core data_state data/state game_ui ui
    game_crosspromo crosspromo game_world world game_app app game_app_android app game_results results
    game_garage garage game_features features game_race race game_main main motocombat main game_sdk sdk)
set(player_state_links_awaiting_platform game_app game_ui game_world game_results)

if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "include order: no source folder '${SRC}' (-DSRC=...)")
endif()

# The folder of the order (or the SDK) that a path under src/ lies in; empty for none.
function(folder_of path out)
  set(found "")
  foreach(f IN LISTS order ITEMS sdk)
    string(LENGTH "${f}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(head STREQUAL "${f}/")
      set(found "${f}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(pending "${player_state_lines_awaiting_platform}")
set(used "")
set(faults "")
list(LENGTH order lowest_user)
foreach(user IN LISTS way_back_users)
  list(FIND order ${user} r)
  if(r LESS lowest_user)
    set(lowest_user ${r})
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
list(SORT files)
foreach(file IN LISTS files)
  folder_of("${file}" from)
  if(from STREQUAL "")
    list(APPEND faults "src/${file}: in a folder the order does not place")
    continue()
  endif()
  list(FIND order ${from} from_rank)
  file(READ "${SRC}/${file}" text)
  # One list element per line; what would split or join elements goes first (no include has it).
  string(REGEX REPLACE "[][;\\\\]" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    folder_of("${path}" to)
    if(to STREQUAL "")
      continue()
    endif()
    string(STRIP "${line}" stripped)
    set(where "src/${file}:${number}: ${stripped}")
    list(FIND order ${to} to_rank)
    if(file STREQUAL way_back AND NOT to_rank LESS lowest_user)
      list(APPEND faults "${where}: the race's way back (race) must include only what lies below its users, not ${to}")
      continue()
    endif()
    if(to STREQUAL from)
      continue()
    endif()
    if(from STREQUAL "sdk")
      if(NOT to IN_LIST sdk_builds_on)
        list(JOIN sdk_builds_on ", " on)
        list(APPEND faults "${where}: the SDK (sdk) builds only on ${on}, not on ${to}")
      endif()
      continue()
    endif()
    if(to STREQUAL "sdk")
      list(APPEND faults "${where}: ${from} includes the SDK (sdk), which stands apart")
      continue()
    endif()
    if(to_rank LESS from_rank)
      continue()
    endif()
    if(path STREQUAL way_back AND from IN_LIST way_back_users)
      continue()
    endif()
    # An awaited line: the pair (file, line) in the list.
    set(i 0)
    set(awaited FALSE)
    list(LENGTH pending n)
    while(i LESS n)
      list(GET pending ${i} f)
      math(EXPR j "${i} + 1")
      list(GET pending ${j} l)
      if(f STREQUAL file AND l STREQUAL stripped)
        set(awaited TRUE)
        list(APPEND used "${i}")
      endif()
      math(EXPR i "${i} + 2")
    endwhile()
    if(NOT awaited)
      list(APPEND faults "${where}: goes up from ${from} to ${to}")
    endif()
  endforeach()
endforeach()

# The folder of a library of src/CMakeLists.txt; empty for one from elsewhere.
function(folder_of_library name out)
  list(FIND libraries ${name} at)
  set(found "")
  math(EXPR odd "${at} % 2")
  if(at GREATER_EQUAL 0 AND odd EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET libraries ${at} found)
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(EXISTS "${SRC}/CMakeLists.txt")
  file(READ "${SRC}/CMakeLists.txt" text)
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "target_link_libraries\\([^)]*\\)" calls "${text}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^target_link_libraries\\(|\\)$" "" call "${call}")
    string(REGEX REPLACE "[ \t\n]+" ";" words "${call}")
    list(POP_FRONT words target)
    folder_of_library(${target} from)
    if(from STREQUAL "")
      continue()
    endif()
    list(FIND order ${from} from_rank)
    foreach(linked IN LISTS words)
      folder_of_library(${linked} to)
      if(to STREQUAL "" OR to STREQUAL from)
        continue()
      endif()
      list(FIND order ${to} to_rank)
      set(where "src/CMakeLists.txt: ${target} links ${linked}")
      if(from STREQUAL "sdk")
        if(NOT to IN_LIST sdk_builds_on)
          list(APPEND faults "${where}: the SDK (sdk) links up to ${to}")
        endif()
      elseif(to STREQUAL "sdk")
        list(APPEND faults "${where}: ${from} links the SDK (sdk), which stands apart")
      elseif(NOT to_rank LESS from_rank)
        if(target STREQUAL "data_state" AND linked IN_LIST player_state_links_awaiting_platform
           AND player_state_lines_awaiting_platform)
          continue()
        else()
          list(APPEND faults "${where}: goes up from ${from} to ${to}")
        endif()
      endif()
    endforeach()
  endforeach()
endif()

set(i 0)
list(LENGTH pending n)
while(i LESS n)
  if(NOT i IN_LIST used)
    list(GET pending ${i} f)
    math(EXPR j "${i} + 1")
    list(GET pending ${j} l)
    list(APPEND faults "stale allowance: no line of src/${f} is ${l}")
  endif()
  math(EXPR i "${i} + 2")
endwhile()

if(faults)
  # Unwrapped, one fault a line, so that an editor can jump to each.
  list(JOIN faults "\n" report)
  message(NOTICE "${report}")
  message(FATAL_ERROR "include order (README, Layout): the lines above break it")
endif()
message(STATUS "include order: every include under ${SRC} goes down")
