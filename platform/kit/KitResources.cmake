# kit_add_resources(TARGET FILE.rc): compiles a resource script with kitrc at
# build time into a C++ table file added to TARGET's sources; the tables
# register with the kit when the module loads. A syntax error in the script
# names its file and line and fails the build. TARGET must link `kit`.
function(kit_add_resources target rc)
  get_filename_component(abs ${rc} ABSOLUTE)
  get_filename_component(name ${rc} NAME_WE)
  get_filename_component(dir ${abs} DIRECTORY)
  # Headers, bitmaps and icons beside the script are what it can pull in.
  file(GLOB deps CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.bmp ${dir}/*.ico ${dir}/*.BMP ${dir}/*.ICO
       ${dir}/res/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/kitrc/${target}_${name}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/kitrc
    COMMAND kitrc ${abs} ${out} ${target}_${name}
    DEPENDS kitrc ${abs} ${deps}
    COMMENT "Compiling resources ${rc}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE kit)
endfunction()
