# The formatted edit fields (included from applet/widgets/widgets.cmake):
#  pelora_fields       the picture-mask and number formatters, the intl
#                      settings, the bound edit fields and the limit checks
#  pelora_fields_test  formatter tables without widgets, and the fields
#                      driven through the kit's harness offscreen
file(GLOB PELORA_FIELDS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(FILTER PELORA_FIELDS_SOURCES EXCLUDE REGEX "_test\\.cpp$")
add_library(pelora_fields STATIC ${PELORA_FIELDS_SOURCES})
target_link_libraries(pelora_fields PUBLIC pelora_base kit)
pelora_link_check(pelora_fields)

file(GLOB PELORA_FIELDS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
pelora_test(pelora_fields_test SOURCES ${PELORA_FIELDS_TESTS} LIBS pelora_fields kit_harness)
kit_add_resources(pelora_fields_test ${CMAKE_CURRENT_LIST_DIR}/fields_test.rc)
