# The LEC statistics page (applet/stats/lec_*), included from
# applet/CMakeLists.txt after the notebook's stats.cmake.
#  pelora_stats_lec      the page, its grids and texts; its compiled
#                        resources travel with the library to whatever
#                        links it.
#  pelora_stats_lec_test the page over the simulated driver on the offscreen
#                        platform
set(LEC_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(pelora_stats_lec STATIC ${LEC_PAGE_DIR}/lec_page.cpp ${LEC_PAGE_DIR}/lec_grids.cpp
                                    ${LEC_PAGE_DIR}/lec_text.cpp)
target_link_libraries(pelora_stats_lec PUBLIC pelora_stats_base pelora_core kit pelora_widgets)

# The resources register when their module loads, so they are objects of
# the linking target, never archive members nothing refers to.
add_library(pelora_stats_lec_res OBJECT)
kit_add_resources(pelora_stats_lec_res ${LEC_PAGE_DIR}/lec_page.rc)
target_sources(pelora_stats_lec INTERFACE $<TARGET_OBJECTS:pelora_stats_lec_res>)
add_dependencies(pelora_stats_lec pelora_stats_lec_res)

# simcore (sim/) is made after this file; its name resolves when the build
# is generated.
pelora_test(pelora_stats_lec_test SOURCES ${LEC_PAGE_DIR}/lec_page_test.cpp ${LEC_PAGE_DIR}/stats_testing.cpp
            LIBS pelora_stats_lec pelora_stats kit_harness simcore)
