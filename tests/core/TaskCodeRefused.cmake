# Compiles the probes of TaskCodeProbes/ as a source of the program would be
# compiled: the one with the named questions must compile (the setup works),
# every one that reads or sets the raw task code must be refused, for the
# task code and not for anything else.
#   -DCOMPILER=... -DSOURCE_DIR=... -DINCLUDES="a|b|..." -DPROBES=...
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only -fPIC -I${SOURCE_DIR})
foreach(dir ${INCLUDES})
  list(APPEND flags -isystem ${dir})
endforeach()

execute_process(COMMAND ${COMPILER} ${flags} ${PROBES}/Questions.cpp
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the named questions do not compile:\n${err}")
endif()

foreach(probe RawComparison RawField RawGuard)
  execute_process(COMMAND ${COMPILER} ${flags} ${PROBES}/${probe}.cpp
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${probe}.cpp compiled: the raw task code is reachable outside the task control")
  endif()
  if(NOT err MATCHES "TaskCode")
    message(FATAL_ERROR "${probe}.cpp was refused, but not for the task code:\n${err}")
  endif()
  message(STATUS "${probe}.cpp refused")
endforeach()
