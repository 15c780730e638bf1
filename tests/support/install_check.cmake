# Installs the build tree BUILD under a fresh PREFIX, moves the installed tree elsewhere (so nothing
# can lean on where it was installed, nor on the build tree) and starts the game headless from
# there: it must find its content beside its executable and reach the race scene's home page.
file(REMOVE_RECURSE "${PREFIX}" "${PREFIX}-moved")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()
file(RENAME "${PREFIX}" "${PREFIX}-moved")
set(root "${PREFIX}-moved")
foreach(file bin/motocombat share/motocombat/content/Scenes/GameScene.scene
             share/motocombat/content/LevelTemplate.txt share/motocombat/content/UI/Atlas/game.atlas)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()
if(EXISTS "${root}/share/motocombat/content/tables-src")
  message(FATAL_ERROR "the table sources were installed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=MC_CONTENT_DIR
                        "${root}/bin/motocombat" --headless --ticks 900 --data-dir "${root}/data"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game exited with '${rc}'")
endif()
foreach(expect "content from ${root}/share/motocombat/content\n" "'GameScene' shown")
  string(FIND "${out}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the installed game's log does not say '${expect}'")
  endif()
endforeach()
if(NOT EXISTS "${root}/data/keyvalue.db")
  message(FATAL_ERROR "the installed game saved nothing in its data folder")
endif()
file(REMOVE_RECURSE "${root}")
