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
# The page table names every page; the page libraries (ip_page.cmake,
# lec_page.cmake ... read after this file) stand on pelora_stats_base.
target_link_libraries(pelora_stats PUBLIC pelora_stats_lec pelora_stats_mpoa pelora_stats_les
                      pelora_stats_lecs pelora_stats_ip)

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
