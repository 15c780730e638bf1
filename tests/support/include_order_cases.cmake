# The include and link order's own check on the real tree, read once, then with one fault put in at a time
# (a line appended to a file, in memory): the check must find each and say where, and find nothing more.
# Run: cmake -DSRC=<src folder> -DTESTS=<tests folder> -P include_order_cases.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/include_order_rules.cmake")

# Each case: name, file under src/, what is done to it (append), the line, and what the
# check's report must hold.
set(cases
    UpwardLine ui/tips.cpp append [[#include "race/game_scene.h"]]
    [[src/ui/tips.cpp:[0-9]+: #include "race/game_scene.h": goes up from ui to race]]
    OneFolderUp ui/tips.cpp append [[#include "crosspromo/more_game_manager.h"]]
    [[src/ui/tips.cpp:[0-9]+: .*goes up from ui to crosspromo]]
    WholeRaceSceneFromAPanel garage/garage_scene.cpp append [[#include "race/game_scene.h"]]
    [[src/garage/garage_scene.cpp:[0-9]+: .*goes up from garage to race]]
    WayBackIntoTheCore core/archive.cpp append [[#include "app/game_scene_entry.h"]]
    [[src/core/archive.cpp:[0-9]+: .*goes up from core to app]]
    WayBackPullingTheRace app/game_scene_entry.h append [[#include "race/game_scene.h"]]
    [[src/app/game_scene_entry.h:[0-9]+: .*goes up from app to race]]
    SdkIncludedByTheGame app/game_application.cpp append [[#include "sdk/zp_net.h"]]
    [[src/app/game_application.cpp:[0-9]+: .*app includes the SDK]]
    SdkBuildingOnTheWorld sdk/zp_net.cpp append [[#include "world/motorcycle.h"]]
    [[src/sdk/zp_net.cpp:[0-9]+: .*builds only on engine, app, not on world]]
    PlayerStateUpToTheApp data/state/theme.cpp append [[#include "app/zp_application.h"]]
    [[src/data/state/theme.cpp:[0-9]+: .*goes up from data/state to app]]
    LinkUpward CMakeLists.txt append [[target_link_libraries(game_ui PUBLIC game_race)]]
    [[src/CMakeLists.txt: game_ui links game_race: goes up from ui to race]]
    UnplacedFolder tools/extra.cpp append [[#include "engine/core/log.h"]]
    [[src/tools/extra.cpp: in a folder the order does not place]]
    StateTestOnTheApplication tests/data/state/currency_test.cpp append [[#include "app/game_application.h"]]
    [[tests/data/state/currency_test.cpp:[0-9]+: .*the tests of data/state go up to app]]
    KitTestOnTheWorld tests/ui/ui_kit_fixture.h append [[#include "world/world_components.h"]]
    [[tests/ui/ui_kit_fixture.h:[0-9]+: .*the tests of ui go up to world]]
    WorldTestOnTheApplication tests/world/world_fixture.h append [[#include "app/game_application.h"]]
    [[tests/world/world_fixture.h:[0-9]+: .*the tests of world go up to app]]
    EngineTestOnTheGame tests/engine/core/reentrancy_test.cpp append [[#include "core/archive.h"]]
    [[tests/engine/core/reentrancy_test.cpp:[0-9]+: .*the tests of engine go up to core]]
    CoreTestOnTheKit tests/core/archive_test.cpp append [[#include "ui/tips.h"]]
    [[tests/core/archive_test.cpp:[0-9]+: .*the tests of core go up to ui]]
    TablesTestOnThePlayersState tests/data/tables/table_format_test.cpp append [[#include "data/state/theme.h"]]
    [[tests/data/tables/table_format_test.cpp:[0-9]+: .*the tests of data/tables go up to data/state]]
    KitTestsLinkingTheApplication tests/CMakeLists.txt append [[mc_test_folder(ui LABEL game LIBS game_ui game_app)]]
    [[tests/CMakeLists.txt: the tests of ui link game_app: they go up to app]])

include_order_read()

# The tree as it is passes.
include_order_faults(faults)
if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "the source tree itself fails the include order:\n${report}")
endif()

set(failed "")
while(cases)
  list(POP_FRONT cases name file action line expect)
  if(NOT file MATCHES "^tests/")
    set(file "src/${file}")
  endif()
  # The case's change, in memory, and the tree as it was once the case is done.
  if(file MATCHES "^(src|tests)/CMakeLists.txt$")
    set(text_var "io_${CMAKE_MATCH_1}_cmake")
    set(kept "${${text_var}}")
    string(APPEND ${text_var} "${line}\n")
  else()
    set(kept_src "${io_src}")
    foreach(folder IN LISTS tests_keep_to_their_folder)
      set("kept/${folder}" "${io_tests/${folder}}")
    endforeach()
    string(REGEX REPLACE "^(src|tests)/" "io_\\1_text/" text_var "${file}")
    set(kept "${${text_var}}")
    include_order_set("${file}" "${kept}${line}\n")
  endif()
  include_order_faults(faults)
  list(JOIN faults "\n" out)
  list(LENGTH faults count)
  if(count EQUAL 0)
    list(APPEND failed "${name}: the check passed")
  elseif(NOT out MATCHES "${expect}")
    list(APPEND failed "${name}: the report does not say ${expect}:\n${out}")
  elseif(NOT count EQUAL 1)
    list(APPEND failed "${name}: the report names more than the fault put in:\n${out}")
  endif()
  if(file MATCHES "CMakeLists.txt$")
    set(${text_var} "${kept}")
  else()
    include_order_set("${file}" "${kept}")
    set(io_src "${kept_src}")
    foreach(folder IN LISTS tests_keep_to_their_folder)
      set("io_tests/${folder}" "${kept/${folder}}")
    endforeach()
  endif()
endwhile()
if(failed)
  list(JOIN failed "\n" report)
  message(FATAL_ERROR "${report}")
endif()
