# The top of the applet's windows and the deliverable Pelora.cpl.
#  pelora_gui      the shell (applet/shell/*.cpp): entry points, main routine,
#                  main dialog and its adapter grid, over the notebooks it
#                  opens; an object library, so every module of it reaches
#                  the .cpl and the tests
#  Pelora          Pelora.cpl: pelora_gui with the resources of
#                  applet/resources/pelora.rc
#  pelora_gui_test the shell's unit tests (applet/shell/*_test.cpp) on the
#                  offscreen platform
file(GLOB PELORA_GUI_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp)
list(FILTER PELORA_GUI_SOURCES EXCLUDE REGEX "_test\\.cpp$")
add_library(pelora_gui OBJECT ${PELORA_GUI_SOURCES})
target_link_libraries(pelora_gui PUBLIC pelora_core kit pelora_widgets ${CMAKE_DL_LIBS})
# The notebooks the main dialog opens (the statistics notebook brings its pages).
target_link_libraries(pelora_gui PUBLIC pelora_setup pelora_stats pelora_global)

add_library(Pelora SHARED)
target_link_libraries(Pelora PRIVATE pelora_gui)
kit_add_resources(Pelora ${PELORA_RC})
pelora_windows_name(Pelora Pelora.cpl)

file(GLOB PELORA_GUI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/*_test.cpp)
pelora_test(pelora_gui_test SOURCES ${PELORA_GUI_TESTS} LIBS pelora_gui kit_harness)
kit_add_resources(pelora_gui_test ${PELORA_RC})
