# Every folder library: sources, the libraries it uses, the build's version
# and edition. Includes are written from the source root ("core/Settings.h").
function(vlt_folder_library name qt)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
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

# vlt_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# A GoogleTest program run once by ctest. Tests run with the offscreen Qt
# platform and get the program folder (with the computation library and the
# data files) in VLT_PROGRAM_DIR.
function(vlt_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vlt_all vlt_testsupport GTest::gtest ${T_LIBS})
  target_precompile_headers(${name} REUSE_FROM vlt_pch_tests)
  add_dependencies(${name} vltdlx32 vlt_data)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VLT_PROGRAM_DIR=${VLT_PROGRAM_DIR};VLT_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(VLT_SANITIZE)
    # A finding ends the test program (and the programs it starts) with a
    # report and a failing exit code. Leaks inside Qt and the system
    # libraries are suppressed by name in scripts/lsan.supp; ours are not.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
  endif()
endfunction()
