# The MPOA statistics page and the MPOA counters dialog (applet/stats/mpoa_*),
# included from applet/CMakeLists.txt after the notebook's stats.cmake.
#  pelora_stats_mpoa      the page, its grids and address list, the counters
#                         dialog and TimerDialog; the compiled resources of
#                         mpoa.rc travel with it to whatever links it. It
#                         stands on the page base (pelora_stats_base) and the grid
#                         base and lamps (pelora_widgets).
#  pelora_stats_mpoa_test the page and the dialog over the simulated driver,
#                         offscreen
set(MPOA_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB PELORA_STATS_MPOA_SOURCES CONFIGURE_DEPENDS ${MPOA_DIR}/mpoa_*.cpp)
list(FILTER PELORA_STATS_MPOA_SOURCES EXCLUDE REGEX "_test\\.cpp$|_testing\\.cpp$")
file(GLOB PELORA_STATS_MPOA_TESTS CONFIGURE_DEPENDS ${MPOA_DIR}/mpoa_*_test.cpp)

add_library(pelora_stats_mpoa STATIC ${PELORA_STATS_MPOA_SOURCES})
target_link_libraries(pelora_stats_mpoa PUBLIC pelora_stats_base pelora_core kit pelora_widgets)

# Resources register when their module loads, so they are objects of the
# linking target, never archive members nothing refers to.
add_library(pelora_stats_mpoa_res OBJECT)
kit_add_resources(pelora_stats_mpoa_res ${MPOA_DIR}/mpoa.rc)
target_sources(pelora_stats_mpoa INTERFACE $<TARGET_OBJECTS:pelora_stats_mpoa_res>)
add_dependencies(pelora_stats_mpoa pelora_stats_mpoa_res)

pelora_test(pelora_stats_mpoa_test SOURCES ${PELORA_STATS_MPOA_TESTS} ${MPOA_DIR}/stats_testing.cpp
            LIBS pelora_stats_mpoa pelora_stats kit_harness simcore)
