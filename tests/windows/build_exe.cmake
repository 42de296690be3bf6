# Configures and builds the Windows tree with the MinGW toolchain: cmake -D SOURCE=... -D BINARY=... [-D WERROR=ON] -P
foreach(required SOURCE BINARY)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "build_exe.cmake needs -D ${required}=...")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-i686.toolchain.cmake
          -DVELKOR2_WERROR=${WERROR}
  COMMAND_ERROR_IS_FATAL ANY)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel ${cores}
  COMMAND_ERROR_IS_FATAL ANY)
