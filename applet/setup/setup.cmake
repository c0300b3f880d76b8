# The Setup notebook (applet/setup): library pelora_setup and its tests.
#  pelora_setup_res  the notebook's resources (setup.rc); its object goes
#                    to every target that links pelora_setup, so the pages'
#                    dialogs and lists are registered wherever they are used
#  pelora_setup      the notebook and its pages (applet/setup/*.cpp)
#  pelora_setup_test the pages on the offscreen platform, with and without
#                    the simulated driver in-process
# The pages' fields are the formatted edit fields of pelora_fields and their
# grids stand on pelora_widgets (applet/widgets/).
set(SETUP_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(pelora_setup_res OBJECT)
# setup.rc holds the notebook and the pages built with it; a page or dialog
# added later brings its own script beside it.
file(GLOB PELORA_SETUP_RC CONFIGURE_DEPENDS ${SETUP_DIR}/*.rc)
foreach(rc ${PELORA_SETUP_RC})
  kit_add_resources(pelora_setup_res ${rc})
endforeach()

file(GLOB PELORA_SETUP_SOURCES CONFIGURE_DEPENDS ${SETUP_DIR}/*.cpp)
list(FILTER PELORA_SETUP_SOURCES EXCLUDE REGEX "_test\\.cpp$")
add_library(pelora_setup STATIC ${PELORA_SETUP_SOURCES})
target_link_libraries(pelora_setup PUBLIC pelora_core kit pelora_widgets pelora_fields)
# The PVC and address dialogs the pages open (setup/dialogs/dialogs.cmake,
# read after this file).
target_link_libraries(pelora_setup PUBLIC pelora_setup_dialogs)
target_sources(pelora_setup INTERFACE $<TARGET_OBJECTS:pelora_setup_res>)

file(GLOB PELORA_SETUP_TESTS CONFIGURE_DEPENDS ${SETUP_DIR}/*_test.cpp)
pelora_test(pelora_setup_test SOURCES ${PELORA_SETUP_TESTS} LIBS pelora_setup kit_harness simcore property_testing)
