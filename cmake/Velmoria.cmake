# Collects the sources of the given folders (relative to the current source
# folder) into OUT. New files are picked up at the next build.
function(vel_collect_sources OUT)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${OUT} ${files} PARENT_SCOPE)
endfunction()
