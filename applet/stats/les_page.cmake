# The LES statistics page (applet/stats/les_*), included from
# applet/CMakeLists.txt after the notebook's stats.cmake.
#  pelora_stats_les      the page, its GUI-free texts, and its resources
#                        (les_page.rc), which travel with the library as
#                        objects of whatever links it.
#  pelora_stats_les_test the page over the simulated driver, offscreen
set(STATS_LES_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(pelora_stats_les STATIC ${STATS_LES_DIR}/les_page.cpp ${STATS_LES_DIR}/les_cells.cpp)
target_link_libraries(pelora_stats_les PUBLIC pelora_stats_base pelora_core kit pelora_widgets rw)

# Resources register when their module loads, so they are objects of the
# linking target, never archive members nothing refers to.
add_library(pelora_stats_les_res OBJECT)
kit_add_resources(pelora_stats_les_res ${STATS_LES_DIR}/les_page.rc)
target_sources(pelora_stats_les INTERFACE $<TARGET_OBJECTS:pelora_stats_les_res>)
add_dependencies(pelora_stats_les pelora_stats_les_res)

# simcore (sim/) is made after this file; its name resolves when the build
# is generated.
pelora_test(pelora_stats_les_test SOURCES ${STATS_LES_DIR}/les_page_test.cpp
            LIBS pelora_stats_les pelora_stats kit_harness simcore)
