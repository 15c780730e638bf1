# Reruns one generator into a fresh OUT and compares what it wrote with the checked-in files under ROOT,
# byte for byte. OUT mirrors ROOT: a file the generator writes to OUT/x is compared with ROOT/x. A PNG
# whose bytes differ is compared by what it shows (tools/same_picture.py): how zlib packs the rows is
# its build's own, the pixels are the generator's.
#
#   WHAT     what is generated, for the messages ("models")
#   COMMAND  the generator's command line, its words separated by "|"
#   OWNED    "|"-separated globs under ROOT that only this generator writes: compared both ways, so a file
#            dropped from the generator but still checked in is a fault too
#   ALSO     "|"-separated globs under ROOT shared with other generators: only what this one writes there
#            is compared
#   RERUN    how to regenerate, for the fault message
#   PYTHON   the Python interpreter that runs tools/same_picture.py
#
# A fresh folder, so a file dropped from the generator is not compared from an earlier run.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "|" ";" owned "${OWNED}")
string(REPLACE "|" ";" also "${ALSO}")
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the ${WHAT} generator failed (${rc}):\n${out}${err}")
endif()
set(faults "")
set(count 0)
foreach(glob IN LISTS owned also)
  file(GLOB_RECURSE generated RELATIVE "${OUT}" "${OUT}/${glob}")
  if(NOT generated)
    string(APPEND faults "\n  ${glob}: the generator wrote nothing there")
  endif()
  foreach(file IN LISTS generated)
    math(EXPR count "${count} + 1")
    if(NOT EXISTS "${ROOT}/${file}")
      string(APPEND faults "\n  ${file}: generated but not checked in")
      continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${file}" "${ROOT}/${file}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0 AND file MATCHES "[.]png$")
      execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/same_picture.py "${OUT}/${file}" "${ROOT}/${file}"
                      RESULT_VARIABLE differ OUTPUT_VARIABLE how ERROR_VARIABLE how)
      if(NOT differ EQUAL 0)
        string(STRIP "${how}" how)
        string(APPEND faults "\n  ${file}: shows another picture than the generator's (${how})")
        continue()
      endif()
    endif()
    if(NOT differ EQUAL 0)
      string(APPEND faults "\n  ${file}: differs from the generator's output")
    endif()
  endforeach()
endforeach()
foreach(glob IN LISTS owned)
  file(GLOB_RECURSE packaged RELATIVE "${ROOT}" "${ROOT}/${glob}")
  foreach(file IN LISTS packaged)
    if(NOT EXISTS "${OUT}/${file}")
      string(APPEND faults "\n  ${file}: checked in but not generated")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${WHAT} out of step with their generator (rerun: ${RERUN}):${faults}")
endif()
message(STATUS "${count} ${WHAT} files match the generator byte for byte")
