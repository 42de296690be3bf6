# Writes a page's script without its comments and indentation, by the same tool emscripten runs on
# the game's own script: the page is counted in bytes.
# cmake -DNODE=... -DOPTIMIZER=.../acorn-optimizer.js -DIN=... -DOUT=... -P shrink_script.cmake
execute_process(COMMAND ${NODE} ${OPTIMIZER} ${IN} minifyWhitespace OUTPUT_FILE ${OUT}
                RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "cannot shrink ${IN}")
endif()
