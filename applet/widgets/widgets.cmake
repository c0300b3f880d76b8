# The controls below every window (included from applet/CMakeLists.txt):
#  pelora_widgets      the grid base myTable with the table font, and the
#                      shared controls (read-only edit, tool tips, lamps)
#  pelora_widgets_test them on real widgets, offscreen, in the main
#                      dialog's template
# and the formatted edit fields (fields/fields.cmake).
add_library(pelora_widgets STATIC ${CMAKE_CURRENT_LIST_DIR}/my_controls.cpp ${CMAKE_CURRENT_LIST_DIR}/my_table.cpp)
target_link_libraries(pelora_widgets PUBLIC kit)

pelora_test(pelora_widgets_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets_test.cpp LIBS pelora_widgets kit_harness win32)
kit_add_resources(pelora_widgets_test ${PELORA_RC})

include(${CMAKE_CURRENT_LIST_DIR}/fields/fields.cmake)
