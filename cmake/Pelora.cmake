# Helpers shared by every folder's CMakeLists.

# pelora_test(NAME SOURCES a.cpp b.cpp LIBS x y): one GoogleTest executable,
# its cases discovered by CTest at test time (not at build time, so a
# sanitizer build never runs code while linking).
function(pelora_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # The tree's folders reach a test both as compile definitions and in its
  # environment; the environment is set by running the test through env,
  # since a list-valued ENVIRONMENT does not survive test discovery.
  target_compile_definitions(${name} PRIVATE
    PELORA_SOURCE_DIR_PATH="${CMAKE_SOURCE_DIR}" PELORA_BINARY_DIR_PATH="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;PELORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};PELORA_BINARY_DIR=${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
  # The whole program in one process, its tests shuffled, twice: a test that
  # passes only in a process of its own leaves or takes state another test
  # owns. Labelled "whole", run by the whole preset (scripts/test runs it).
  add_test(NAME ${name}.whole
    COMMAND env PELORA_SOURCE_DIR=${CMAKE_SOURCE_DIR} PELORA_BINARY_DIR=${CMAKE_BINARY_DIR}
            $<TARGET_FILE:${name}> --gtest_shuffle --gtest_repeat=2)
  set_tests_properties(${name}.whole PROPERTIES LABELS whole TIMEOUT 2400)
endfunction()

# pelora_windows_name(TARGET FILE): a shared object carrying the Windows file
# name of the deliverable (Pelora.cpl, Brevik.dll), so registry values and
# installer steps name it exactly.
function(pelora_windows_name target file)
  get_filename_component(base ${file} NAME_WE)
  get_filename_component(ext ${file} LAST_EXT)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${base} SUFFIX ${ext})
endfunction()

# pelora_link_check(LIBRARY): a program made of every object of a static
# library and the libraries it links, built with the tree. A static library
# links nothing itself, so a symbol it uses from a library it does not link
# (a layer above it) would otherwise pass unseen until some program pulled
# that object in; here it fails the build at once. The program is never run.
function(pelora_link_check lib)
  add_executable(${lib}_links ${CMAKE_SOURCE_DIR}/cmake/link_check_main.cpp)
  target_link_libraries(${lib}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  set_target_properties(${lib}_links PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link-checks)
endfunction()
