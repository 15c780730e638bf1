# The include and link order's own check, on copies of the real source tree, each with one fault put in: the
# check must fail and say where. A case on tests/ copies only the tests' CMakeLists.txt and the file it changes.
# Run: cmake -DSRC=<src folder> -DTESTS=<tests folder> -DOUT=<scratch folder> -P include_order_cases.cmake
cmake_minimum_required(VERSION 3.25)
set(check "${CMAKE_CURRENT_LIST_DIR}/include_order_check.cmake")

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
    KitTestsLinkingTheApplication tests/CMakeLists.txt append [[mc_test_folder(ui LABEL game LIBS game_ui game_app)]]
    [[tests/CMakeLists.txt: the tests of ui link game_app: they go up to app]])

# The tree as it is passes.
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SRC} -DTESTS=${TESTS} -P ${check} RESULT_VARIABLE code
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the source tree itself fails the include order:\n${out}")
endif()

set(failed "")
while(cases)
  list(POP_FRONT cases name file action line expect)
  set(tree "${OUT}/${name}")
  file(REMOVE_RECURSE "${tree}")
  if(file MATCHES "^tests/(.*)$")
    # The real sources, and of the tests the two files the check reads for this case.
    set(inside "${CMAKE_MATCH_1}")
    set(src "${SRC}")
    set(tests "${tree}/tests")
    file(MAKE_DIRECTORY "${tests}")
    configure_file("${TESTS}/CMakeLists.txt" "${tests}/CMakeLists.txt" COPYONLY)
    if(EXISTS "${TESTS}/${inside}")
      configure_file("${TESTS}/${inside}" "${tests}/${inside}" COPYONLY)
    endif()
    file(APPEND "${tests}/${inside}" "${line}\n")
  else()
    set(src "${tree}")
    set(tests "")
    file(COPY "${SRC}/" DESTINATION "${tree}")
    file(APPEND "${tree}/${file}" "${line}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${src} -DTESTS=${tests} -P ${check} RESULT_VARIABLE code
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(code EQUAL 0)
    list(APPEND failed "${name}: the check passed")
  elseif(NOT out MATCHES "${expect}")
    list(APPEND failed "${name}: the report does not say ${expect}:\n${out}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endwhile()
if(failed)
  list(JOIN failed "\n" report)
  message(FATAL_ERROR "${report}")
endif()
