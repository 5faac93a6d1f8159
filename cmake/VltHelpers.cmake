# vlt_subsystem_library(<name> <sources...>)
# One static library per subsystem folder. Includes are written from the
# source root ("core/Settings.h"), so every library exports that root.
function(vlt_subsystem_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::PrintSupport)
  target_compile_definitions(${name} PUBLIC
    VLT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    VLT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    VLT_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    $<$<BOOL:${VLT_ITALIAN}>:VLT_ITALIAN=1>)
  set_property(GLOBAL APPEND PROPERTY VLT_SUBSYSTEM_LIBS ${name})
endfunction()

# vlt_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# A GoogleTest program run once by ctest. Tests run with the offscreen Qt
# platform and get the program folder (with the computation library and the
# data files) in VLT_PROGRAM_DIR.
function(vlt_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vlt_all vlt_testsupport GTest::gtest ${T_LIBS})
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
