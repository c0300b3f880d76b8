# The statistics notebook (applet/stats), included from applet/CMakeLists.txt.
#  pelora_stats      the notebook, its timer pages and their resources; the
#                    compiled resource tables travel with the library to
#                    whatever links it. Its callers link the shell
#                    (pelora_gui), whose grid base, lamps and globals it uses.
#  pelora_stats_test the pages over the simulated driver on the offscreen
#                    platform
if(NOT TARGET kit OR NOT TARGET pelora_core)
  return()
endif()

set(STATS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/stats)
# Listed by name: the folder also holds the global settings, a library of
# their own (global.cmake).
set(PELORA_STATS_SOURCES ${STATS_DIR}/timer_page.cpp ${STATS_DIR}/stats_dlg.cpp ${STATS_DIR}/aal5_page.cpp
    ${STATS_DIR}/signalling_page.cpp     ${STATS_DIR}/stats_globals.cpp)
add_library(pelora_stats STATIC ${PELORA_STATS_SOURCES})
target_link_libraries(pelora_stats PUBLIC pelora_core kit)

# The resources register when their module loads, so they are objects of
# the linking target, never archive members nothing refers to.
add_library(pelora_stats_res OBJECT)
kit_add_resources(pelora_stats_res ${STATS_DIR}/stats.rc)
target_sources(pelora_stats INTERFACE $<TARGET_OBJECTS:pelora_stats_res>)
add_dependencies(pelora_stats pelora_stats_res)

if(TARGET kit_harness)
  # simcore (sim/) and pelora_gui (gui.cmake) are made after this file; their
  # names resolve when the build is generated.
  pelora_test(pelora_stats_test
    SOURCES ${STATS_DIR}/stats_testing.cpp ${STATS_DIR}/stats_dlg_test.cpp ${STATS_DIR}/aal5_page_test.cpp
            ${STATS_DIR}/signalling_page_test.cpp
    LIBS pelora_stats pelora_gui kit_harness simcore)
  kit_add_resources(pelora_stats_test ${STATS_DIR}/stats_test.rc)
endif()
