# Every folder library: sources, the libraries it uses, the build's version
# and edition. Includes are written from the source root ("core/Settings.h").
function(vlt_folder_library name qt)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  if(VLT_SHARED_FOLDERS)
    # Every symbol stays visible, as in the static build; no <name>_EXPORTS
    # definition, so the objects are the static build's, cache and all.
    add_library(${name} SHARED ${L_SOURCES})
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL ""
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${qt} ${L_LIBS})
  target_compile_definitions(${name} PUBLIC
    VLT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    VLT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    VLT_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    $<$<BOOL:${VLT_ITALIAN}>:VLT_ITALIAN=1>)
  set_property(GLOBAL APPEND PROPERTY VLT_FOLDER_LIBS ${name})
endfunction()

# vlt_engine_library(<name> SOURCES <files...> [LIBS <targets...>])
# The engine files of a folder: Qt Core and Gui only. Without Qt Widgets on
# its include path and link line, a window creeping into an engine fails the
# build.
function(vlt_engine_library name)
  vlt_folder_library(${name} "Qt6::Core;Qt6::Gui" ${ARGN})
  target_precompile_headers(${name} REUSE_FROM vlt_pch_engine)
endfunction()

# vlt_window_library(<name> SOURCES <files...> [LIBS <targets...>])
# The windows of a folder (forms and what draws into them): Qt Widgets.
function(vlt_window_library name)
  vlt_folder_library(${name} "Qt6::Widgets" ${ARGN})
  target_precompile_headers(${name} REUSE_FROM vlt_pch_windows)
endfunction()

# vlt_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [SHARDS <n>])
# A GoogleTest program. Tests run with the offscreen Qt platform and get the
# program folder (with the computation library and the data files) in
# VLT_PROGRAM_DIR. ctest runs it once, or, with SHARDS, as n processes that
# each run every n-th test (GoogleTest's sharding), so that a long program
# shares the cores with the rest of the suite instead of finishing last.
function(vlt_add_test name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vlt_all vlt_testsupport GTest::gtest ${T_LIBS})
  target_precompile_headers(${name} REUSE_FROM vlt_pch_tests)
  add_dependencies(${name} vltdlx32 vltdecode vlt_data)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin)
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  set(runs)
  if(T_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    list(APPEND runs ${name})
  else()
    math(EXPR last "${T_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR number "${i} + 1")
      set(run ${name}-${number}of${T_SHARDS})
      add_test(NAME ${run} COMMAND ${name})
      # The long programs start first (a fresh build has no timings of
      # its own for ctest to order by), so none is left running alone.
      set_tests_properties(${run} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${i}" COST 1000)
      list(APPEND runs ${run})
    endforeach()
  endif()
  foreach(run ${runs})
    vlt_test_environment(${run})
    if(T_LABELS)
      set_tests_properties(${run} PROPERTIES LABELS "${T_LABELS}")
    endif()
  endforeach()
endfunction()

# The environment of every test run: the offscreen platform, the program
# folder and the sources, and under the sanitizers what they report.
function(vlt_test_environment run)
  set_property(TEST ${run} APPEND PROPERTY ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen" "VLT_PROGRAM_DIR=${VLT_PROGRAM_DIR}" "VLT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  # The limit catches a test that hangs, nothing more: a machine busy with
  # other work stretches a sanitized program's wall time four or five fold
  # (a program of two minutes took ten beside three other test runs).
  set_tests_properties(${run} PROPERTIES TIMEOUT 1500)
  if(VLT_SANITIZE)
    # A finding ends the test program (and the programs it starts) with a
    # report and a failing exit code. Leaks inside Qt and the system
    # libraries are suppressed by name in scripts/lsan.supp; ours are not.
    set_property(TEST ${run} APPEND PROPERTY ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
  endif()
endfunction()
