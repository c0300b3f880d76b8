# The classical-IP statistics page (applet/stats/ip_*), included from
# applet/CMakeLists.txt after the notebook's stats.cmake.
#  pelora_stats_ip      the page, its GUI-free texts and sums, and its
#                       resources (ip_page.rc), which travel with the library
#                       as objects of whatever links it.
#  pelora_stats_ip_test the page over the simulated driver, offscreen
set(STATS_IP_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(pelora_stats_ip STATIC ${STATS_IP_DIR}/ip_page.cpp ${STATS_IP_DIR}/ip_cells.cpp)
target_link_libraries(pelora_stats_ip PUBLIC pelora_stats_base pelora_core kit pelora_widgets rw)

# Resources register when their module loads, so they are objects of the
# linking target, never archive members nothing refers to.
add_library(pelora_stats_ip_res OBJECT)
kit_add_resources(pelora_stats_ip_res ${STATS_IP_DIR}/ip_page.rc)
target_sources(pelora_stats_ip INTERFACE $<TARGET_OBJECTS:pelora_stats_ip_res>)
add_dependencies(pelora_stats_ip pelora_stats_ip_res)

# simcore (sim/) is made after this file; its name resolves when the build
# is generated.
pelora_test(pelora_stats_ip_test SOURCES ${STATS_IP_DIR}/ip_page_test.cpp
            LIBS pelora_stats_ip pelora_stats kit_harness simcore)
