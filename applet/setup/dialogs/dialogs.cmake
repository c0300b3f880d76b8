# The Setup pages' PVC and address dialogs, on the formatted edit fields.
#  pelora_setup_dialogs_res  their resources (dialogs.rc), an object library
#  pelora_setup_dialogs      the dialogs and their edit records; brings the
#                            resources' object to whatever links it
#  pelora_setup_dialogs_test their tests on the offscreen platform
set(SETUP_DIALOGS_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB SETUP_DIALOGS_SOURCES CONFIGURE_DEPENDS ${SETUP_DIALOGS_DIR}/*.cpp)
list(FILTER SETUP_DIALOGS_SOURCES EXCLUDE REGEX "_test\\.cpp$")
# The resource tables register when their object loads, so they go to
# every target that links the dialogs as an object, not an archive member.
add_library(pelora_setup_dialogs_res OBJECT)
kit_add_resources(pelora_setup_dialogs_res ${SETUP_DIALOGS_DIR}/dialogs.rc)
add_library(pelora_setup_dialogs STATIC ${SETUP_DIALOGS_SOURCES})
target_link_libraries(pelora_setup_dialogs PUBLIC pelora_core kit pelora_widgets pelora_fields)
target_sources(pelora_setup_dialogs INTERFACE $<TARGET_OBJECTS:pelora_setup_dialogs_res>)

file(GLOB SETUP_DIALOGS_TESTS CONFIGURE_DEPENDS ${SETUP_DIALOGS_DIR}/*_test.cpp)
pelora_test(pelora_setup_dialogs_test SOURCES ${SETUP_DIALOGS_TESTS} LIBS pelora_setup_dialogs kit_harness)
