# The statistics notebook (applet/stats), included from applet/CMakeLists.txt.
#  pelora_stats_base what every statistics page stands on: TimerPage and
#                    the pages' refresh period
#  pelora_stats      the notebook, its own pages (Signalling, AAL5) and their
#                    resources; the compiled resource tables travel with the
#                    library to whatever links it.
#  pelora_stats_test the pages over the simulated driver on the offscreen
#                    platform
set(STATS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/stats)
# Listed by name: the folder also holds the global settings, a library of
# their own (global.cmake).
add_library(pelora_stats_base STATIC ${STATS_DIR}/timer_page.cpp ${STATS_DIR}/stats_globals.cpp)
target_link_libraries(pelora_stats_base PUBLIC pelora_base kit pelora_widgets)
pelora_link_check(pelora_stats_base)

set(PELORA_STATS_SOURCES ${STATS_DIR}/stats_dlg.cpp ${STATS_DIR}/aal5_page.cpp ${STATS_DIR}/signalling_page.cpp)
add_library(pelora_stats STATIC ${PELORA_STATS_SOURCES})
target_link_libraries(pelora_stats PUBLIC pelora_stats_base pelora_core kit pelora_widgets)
# The page table names every page; the page libraries (below) stand on
# pelora_stats_base.
target_link_libraries(pelora_stats PUBLIC pelora_stats_lec pelora_stats_mpoa pelora_stats_les
                      pelora_stats_lecs pelora_stats_ip)

# pelora_stats_page(NAME SOURCES a.cpp... RC file.rc TESTS a_test.cpp... [LIBS x...]):
# one statistics page as the library pelora_stats_NAME on the page base, with
# the compiled resources of its script, and its test pelora_stats_NAME_test
# over the simulated driver, offscreen. The resources register when their
# module loads, so they are objects of whatever links the page, never
# archive members nothing refers to. simcore (sim/) is made after this
# file; its name resolves when the build is generated.
function(pelora_stats_page name)
  cmake_parse_arguments(P "" "RC" "SOURCES;TESTS;LIBS" ${ARGN})
  set(lib pelora_stats_${name})
  add_library(${lib} STATIC ${P_SOURCES})
  target_link_libraries(${lib} PUBLIC pelora_stats_base pelora_core kit pelora_widgets ${P_LIBS})
  add_library(${lib}_res OBJECT)
  kit_add_resources(${lib}_res ${P_RC})
  target_sources(${lib} INTERFACE $<TARGET_OBJECTS:${lib}_res>)
  add_dependencies(${lib} ${lib}_res)
  pelora_test(${lib}_test SOURCES ${P_TESTS} LIBS ${lib} pelora_stats kit_harness simcore)
endfunction()

# The pages the notebook's page table names:
#  pelora_stats_ip   the classical-IP page, its GUI-free texts and sums
#  pelora_stats_les  the LES page and its GUI-free texts
#  pelora_stats_lecs the LECS page and its GUI-free texts
#  pelora_stats_lec  the LEC page, its grids and texts
#  pelora_stats_mpoa the MPOA page, its grids and address list, the MPOA
#                    counters dialog and TimerDialog
pelora_stats_page(ip SOURCES ${STATS_DIR}/ip_page.cpp ${STATS_DIR}/ip_cells.cpp LIBS rw
  RC ${STATS_DIR}/ip_page.rc TESTS ${STATS_DIR}/ip_page_test.cpp)
pelora_stats_page(les SOURCES ${STATS_DIR}/les_page.cpp ${STATS_DIR}/les_cells.cpp LIBS rw
  RC ${STATS_DIR}/les_page.rc TESTS ${STATS_DIR}/les_page_test.cpp)
pelora_stats_page(lecs SOURCES ${STATS_DIR}/lecs_page.cpp ${STATS_DIR}/lecs_cells.cpp LIBS rw
  RC ${STATS_DIR}/lecs_page.rc TESTS ${STATS_DIR}/lecs_page_test.cpp)
pelora_stats_page(lec SOURCES ${STATS_DIR}/lec_page.cpp ${STATS_DIR}/lec_grids.cpp ${STATS_DIR}/lec_text.cpp
  RC ${STATS_DIR}/lec_page.rc TESTS ${STATS_DIR}/lec_page_test.cpp ${STATS_DIR}/stats_testing.cpp)
file(GLOB PELORA_STATS_MPOA_SOURCES CONFIGURE_DEPENDS ${STATS_DIR}/mpoa_*.cpp)
list(FILTER PELORA_STATS_MPOA_SOURCES EXCLUDE REGEX "_test\\.cpp$|_testing\\.cpp$")
file(GLOB PELORA_STATS_MPOA_TESTS CONFIGURE_DEPENDS ${STATS_DIR}/mpoa_*_test.cpp)
pelora_stats_page(mpoa SOURCES ${PELORA_STATS_MPOA_SOURCES} RC ${STATS_DIR}/mpoa.rc
  TESTS ${PELORA_STATS_MPOA_TESTS} ${STATS_DIR}/stats_testing.cpp)

# The resources register when their module loads, so they are objects of
# the linking target, never archive members nothing refers to.
add_library(pelora_stats_res OBJECT)
kit_add_resources(pelora_stats_res ${STATS_DIR}/stats.rc)
target_sources(pelora_stats INTERFACE $<TARGET_OBJECTS:pelora_stats_res>)
add_dependencies(pelora_stats pelora_stats_res)

pelora_test(pelora_stats_test
  SOURCES ${STATS_DIR}/stats_testing.cpp ${STATS_DIR}/stats_dlg_test.cpp ${STATS_DIR}/aal5_page_test.cpp
          ${STATS_DIR}/signalling_page_test.cpp
  LIBS pelora_stats kit_harness simcore)
