# The Setup pages' PVC and address dialogs.
#  pelora_setup_dialogs      the dialogs, their edit records and fields, and
#                            their resources (applet/setup/dialogs/dialogs.rc)
#  pelora_setup_dialogs_test their tests on the offscreen platform
# The grids of the address dialogs stand on the shell's myTable, whose
# objects reach a program through pelora_gui.
if(NOT TARGET kit OR NOT TARGET pelora_core)
  return()
endif()

set(SETUP_DIALOGS_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB SETUP_DIALOGS_SOURCES CONFIGURE_DEPENDS ${SETUP_DIALOGS_DIR}/*.cpp)
list(FILTER SETUP_DIALOGS_SOURCES EXCLUDE REGEX "_test\\.cpp$")
add_library(pelora_setup_dialogs STATIC ${SETUP_DIALOGS_SOURCES})
target_link_libraries(pelora_setup_dialogs PUBLIC pelora_core kit)
if(TARGET pelora_fields)
  target_link_libraries(pelora_setup_dialogs PUBLIC pelora_fields)
endif()
kit_add_resources(pelora_setup_dialogs ${SETUP_DIALOGS_DIR}/dialogs.rc)

file(GLOB SETUP_DIALOGS_TESTS CONFIGURE_DEPENDS ${SETUP_DIALOGS_DIR}/*_test.cpp)
if(SETUP_DIALOGS_TESTS)
  pelora_test(pelora_setup_dialogs_test SOURCES ${SETUP_DIALOGS_TESTS}
    LIBS pelora_setup_dialogs pelora_gui kit_harness)
  # The resource tables register when their object loads: keep them in.
  kit_add_resources(pelora_setup_dialogs_test ${SETUP_DIALOGS_DIR}/dialogs.rc)
endif()
