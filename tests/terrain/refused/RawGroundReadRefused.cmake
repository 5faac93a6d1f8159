# Compiles RawGroundRead.cpp once for each spelling of a raw read of the
# map's elevation cells, with the project's include paths, and fails unless
# the listed readers' own spelling (0) compiles and every other one is
# refused for reaching something private.
#   -DCOMPILER=<c++ compiler> -DSOURCE=<RawGroundRead.cpp> -DINCLUDES=<a;b;c> -DWORK=<folder>
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags "-I${dir}")
endforeach()
set(failed "")
foreach(spelling RANGE 0 10)
  execute_process(
    COMMAND "${COMPILER}" ${flags} -DSPELLING=${spelling} "${SOURCE}"
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(spelling EQUAL 0)
    if(NOT rc EQUAL 0)
      string(APPEND failed "spelling 0 (the key of the listed readers) does not compile:\n${err}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failed "spelling ${spelling} compiles: a raw read the compiler lets through\n")
  elseif(NOT err MATCHES "is private within this context|is a private member|private constructor")
    string(APPEND failed "spelling ${spelling} is refused for another reason than privacy:\n${err}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
message(STATUS "every raw read of the map's cells is refused as private; the listed readers' key compiles")
