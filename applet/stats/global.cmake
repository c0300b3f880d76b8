# The global settings notebook (applet/stats/global/global_*.cpp).
#  pelora_global      the notebook and its pages, with the resources of
#                     global.rc; the compiled tables travel with the library
#                     to whatever links it.
#  pelora_global_test the notebook over the simulated driver, offscreen
file(GLOB PELORA_GLOBAL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/global/global_*.cpp)
list(FILTER PELORA_GLOBAL_SOURCES EXCLUDE REGEX "_test\\.cpp$")
add_library(pelora_global STATIC ${PELORA_GLOBAL_SOURCES})
# The refresh period it sets is defined with the statistics pages' base.
target_link_libraries(pelora_global PUBLIC pelora_core kit pelora_stats_base pelora_widgets pelora_fields)

# The resources register when their module loads, so they are objects of
# the linking target, never archive members nothing refers to.
add_library(pelora_global_res OBJECT)
kit_add_resources(pelora_global_res ${CMAKE_CURRENT_LIST_DIR}/global.rc)
target_sources(pelora_global INTERFACE $<TARGET_OBJECTS:pelora_global_res>)
add_dependencies(pelora_global pelora_global_res)

# simcore (sim/) is made after this file; its name resolves when the build
# is generated.
pelora_test(pelora_global_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/global/global_test.cpp
            LIBS pelora_global kit_harness simcore)
