# The folders' order of the README's layout and its check, over a tree held in memory: include_order_read
# reads SRC (and TESTS) once, include_order_faults lists what breaks the order in what was read, so a caller
# may change a file in memory and check again without a copy of the tree.
#
# Every #include "..." under SRC goes down the order: a file includes the headers of its own folder and of
# the folders below it, never above. An upward line fails with its file, its line and both folders; so does
# a library of SRC/CMakeLists.txt that links one above its own. With TESTS, the tests of the lower folders
# keep to the same order: what tests/<folder>/ includes and what its mc_test_folder links in
# TESTS/CMakeLists.txt.

# Lowest first.
set(order engine core data/tables data/state ui crosspromo world app results garage features race main)
# The service SDK stands apart: it builds on these, and nothing else in the game includes it.
set(sdk_builds_on engine app)

# The test folders that build on their own folder and those below it alone (the others start the game).
set(tests_keep_to_their_folder engine core data/tables data/state ui world)

# The libraries of src/CMakeLists.txt, each with its folder: they link in the same order.
set(libraries engine engine data_tables data/tables game_core core data_state data/state game_ui ui
    game_crosspromo crosspromo game_world world game_app app game_app_android app game_results results
    game_garage garage game_features features game_race race game_main main motocombat main game_sdk sdk)

# The head of a path that names its folder of the order (or the SDK); no folder is another's prefix.
list(JOIN order "|" io_folders)
set(io_folder_head "^(${io_folders}|sdk)/")

# The folder of the order (or the SDK) that a path under src/ lies in; empty for none.
function(folder_of path out)
  set(found "")
  if(path MATCHES "${io_folder_head}")
    set(found "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# What is wrong with a file of folder `from` including a header of folder `to` (`verb` "includes"), or a
# library of it linking one of `to` ("links"); empty when nothing is.
function(include_fault from to verb out)
  set(fault "")
  list(FIND order "${from}" from_rank)
  list(FIND order "${to}" to_rank)
  if(to STREQUAL "" OR to STREQUAL from)
  elseif(from STREQUAL "sdk")
    if(NOT to IN_LIST sdk_builds_on)
      list(JOIN sdk_builds_on ", " on)
      set(fault "the SDK (sdk) builds only on ${on}, not on ${to}")
    endif()
  elseif(to STREQUAL "sdk")
    set(fault "${from} ${verb} the SDK (sdk), which stands apart")
  elseif(NOT to_rank LESS from_rank)
    set(fault "goes up from ${from} to ${to}")
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

# The same for a test of the lower folder `folder`.
function(test_include_fault folder to out)
  set(fault "")
  list(FIND order "${folder}" from_rank)
  list(FIND order "${to}" to_rank)
  if(NOT to STREQUAL "" AND NOT to STREQUAL folder AND (to STREQUAL "sdk" OR NOT to_rank LESS from_rank))
    set(fault "the tests of ${folder} go up to ${to}")
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

# The text of a source as the scan reads it: what would split or join list elements goes (no include
# has it).
function(io_clean text out)
  string(REGEX REPLACE "[][;\\\\]" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# For each folder, one pattern of an include line into a folder that the rules above refuse to it: a file
# none of whose lines matches it is sound as a whole, and only the others are read line by line.
foreach(io_from IN LISTS order ITEMS sdk)
  set(io_up "")
  foreach(io_to IN LISTS order ITEMS sdk)
    include_fault("${io_from}" "${io_to}" includes io_fault)
    test_include_fault("${io_from}" "${io_to}" io_test_fault)
    if(NOT io_fault STREQUAL "" OR (NOT io_from STREQUAL "sdk" AND NOT io_test_fault STREQUAL ""))
      list(APPEND io_up "${io_to}")
    endif()
  endforeach()
  list(JOIN io_up "|" io_up)
  set("io_up/${io_from}" "(^|\n)[ \t]*#[ \t]*include[ \t]*\"(${io_up})/")
endforeach()

# The faults of one file as "<where>:<line>: <the line>: <fault>", in io_found/<kind>/<file>. `kind` is
# src (the file lies under SRC) or tests (under TESTS, of the lower folder `folder`); its text as io_clean
# leaves it.
function(io_scan kind folder file text)
  set(found "")
  if(kind STREQUAL "src")
    folder_of("${file}" folder)
    if(folder STREQUAL "")
      set("io_found/src/${file}" "src/${file}: in a folder the order does not place" PARENT_SCOPE)
      return()
    endif()
  endif()
  if(text MATCHES "${io_up/${folder}}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      folder_of("${CMAKE_MATCH_1}" to)
      if(kind STREQUAL "src")
        include_fault("${folder}" "${to}" includes fault)
      else()
        test_include_fault("${folder}" "${to}" fault)
      endif()
      if(NOT fault STREQUAL "")
        string(STRIP "${line}" stripped)
        list(APPEND found "${kind}/${file}:${number}: ${stripped}: ${fault}")
      endif()
    endforeach()
  endif()
  set("io_found/${kind}/${file}" "${found}" PARENT_SCOPE)
endfunction()

# A source of the tree read given the text `text` (one not read is added), and its faults found again:
# `file` is a path under src/ or tests/ as the faults name it.
macro(include_order_set file text)
  if("${file}" MATCHES "^tests/(.*)$")
    set(io_file "${CMAKE_MATCH_1}")
    set(io_kind tests)
    set(io_folder "")
    foreach(io_each IN LISTS tests_keep_to_their_folder)
      if(io_file MATCHES "^${io_each}/")
        set(io_folder "${io_each}")
      endif()
    endforeach()
    set(io_list "")
    if(io_folder)
      set(io_list "io_tests/${io_folder}")
    endif()
  else()
    string(REGEX REPLACE "^src/" "" io_file "${file}")
    set(io_kind src)
    set(io_folder "")
    set(io_list io_src)
  endif()
  if(io_list AND NOT io_file IN_LIST "${io_list}")
    list(APPEND "${io_list}" "${io_file}")
  endif()
  io_clean("${text}" "io_${io_kind}_text/${io_file}")
  io_scan(${io_kind} "${io_folder}" "${io_file}" "${io_${io_kind}_text/${io_file}}")
endmacro()

# Reads the tree once and finds each file's faults: io_src (the .h and .cpp under SRC, sorted) with
# io_src_text/<file> for each, io_src_cmake (SRC/CMakeLists.txt, unset when there is none); with TESTS,
# io_tests/<folder> and io_tests_text/<file> for the lower folders' tests, and io_tests_cmake.
macro(include_order_read)
  file(GLOB_RECURSE io_src RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
  list(SORT io_src)
  foreach(io_file IN LISTS io_src)
    file(READ "${SRC}/${io_file}" io_text)
    io_clean("${io_text}" "io_src_text/${io_file}")
    io_scan(src "" "${io_file}" "${io_src_text/${io_file}}")
  endforeach()
  unset(io_src_cmake)
  if(EXISTS "${SRC}/CMakeLists.txt")
    file(READ "${SRC}/CMakeLists.txt" io_src_cmake)
  endif()
  unset(io_tests_cmake)
  if(TESTS)
    foreach(io_folder IN LISTS tests_keep_to_their_folder)
      file(GLOB_RECURSE "io_tests/${io_folder}" RELATIVE "${TESTS}" "${TESTS}/${io_folder}/*.h"
           "${TESTS}/${io_folder}/*.cpp")
      list(SORT "io_tests/${io_folder}")
      foreach(io_file IN LISTS "io_tests/${io_folder}")
        file(READ "${TESTS}/${io_file}" io_text)
        io_clean("${io_text}" "io_tests_text/${io_file}")
        io_scan(tests "${io_folder}" "${io_file}" "${io_tests_text/${io_file}}")
      endforeach()
    endforeach()
    if(EXISTS "${TESTS}/CMakeLists.txt")
      file(READ "${TESTS}/CMakeLists.txt" io_tests_cmake)
    endif()
  endif()
endmacro()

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

# The words of each call of `command` in a CMakeLists text, comments left out: one list a call, joined by
# "|" (no word has it).
function(io_calls command text out)
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "${command}\\([^)]*\\)" calls "${text}")
  set(found "")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^${command}\\(|\\)$" "" call "${call}")
    string(STRIP "${call}" call)
    string(REGEX REPLACE "[ \t\n]+" "|" words "${call}")
    list(APPEND found "${words}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# What breaks the order in one link call, `words` the libraries it links: `kind` src (the library `name` of
# src/CMakeLists.txt, of folder `from`) or tests (the mc_test_folder of the lower folder `from`). A link is
# judged as an include of the library's folder would be.
function(io_link_faults kind name from words out)
  set(found "")
  foreach(linked IN LISTS words)
    folder_of_library(${linked} to)
    if(kind STREQUAL "src")
      include_fault("${from}" "${to}" links fault)
      set(line "src/CMakeLists.txt: ${name} links ${linked}: ${fault}")
    else()
      test_include_fault("${from}" "${to}" fault)
      set(line "tests/CMakeLists.txt: the tests of ${from} link ${linked}: they go up to ${to}")
    endif()
    if(NOT fault STREQUAL "")
      list(APPEND found "${line}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# What breaks the order in the tree read (as include_order_read left it, or as a caller changed it since).
function(include_order_faults out)
  set(faults "")
  foreach(file IN LISTS io_src)
    list(APPEND faults ${io_found/src/${file}})
  endforeach()

  if(DEFINED io_src_cmake)
    io_calls(target_link_libraries "${io_src_cmake}" calls)
    foreach(call IN LISTS calls)
      string(REPLACE "|" ";" words "${call}")
      list(POP_FRONT words target)
      folder_of_library(${target} from)
      if(NOT from STREQUAL "")
        io_link_faults(src ${target} ${from} "${words}" found)
        list(APPEND faults ${found})
      endif()
    endforeach()
  endif()

  if(TESTS)
    foreach(folder IN LISTS tests_keep_to_their_folder)
      foreach(file IN LISTS "io_tests/${folder}")
        list(APPEND faults ${io_found/tests/${file}})
      endforeach()
    endforeach()
    if(DEFINED io_tests_cmake)
      io_calls(mc_test_folder "${io_tests_cmake}" calls)
      foreach(call IN LISTS calls)
        string(REPLACE "|" ";" words "${call}")
        list(POP_FRONT words folder)
        if(folder IN_LIST tests_keep_to_their_folder)
          io_link_faults(tests "" ${folder} "${words}" found)
          list(APPEND faults ${found})
        endif()
      endforeach()
    endif()
  endif()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()
