# The executable's icon resource (icon group 1) is built from zandroval.ico as the
# icon generator makes it, so the resource never drifts from the generator.
#
# The generator is portable code. A native build (Linux, or Windows itself) builds
# and runs it directly. The cross build cannot run its own executables, so it needs
# a host (Linux) build of the generator, and the windows preset makes one itself: an ExternalProject configures this same source tree with the host compiler
# in build/windows/icon-host and builds only the zandroval_icon target there. It does
# not reuse build/native, so the windows preset works alone from a fresh clone and
# never picks up a stale native tree. BUILD_ALWAYS lets the inner build notice source
# changes; the ICO is regenerated only when the host program changed.
if(NOT CMAKE_CROSSCOMPILING)
  # Native builds (Linux, or Windows itself) make the generator directly.
  add_executable(zandroval_icon ${PROJECT_SOURCE_DIR}/tools/zandroval_icon.cpp)
  target_link_libraries(zandroval_icon PRIVATE zandroval_core)
  if(NOT WIN32)
    return()
  endif()
  set(icon_host_tool $<TARGET_FILE:zandroval_icon>)
  set(icon_host_target zandroval_icon)
else()
  include(ExternalProject)
  set(icon_host_dir ${CMAKE_BINARY_DIR}/icon-host)
  set(icon_host_tool ${icon_host_dir}/src/zandroval_icon)
  # Under make, $(MAKE) shares the outer build's job slots, so the host build runs in
  # parallel without oversubscribing the machine.
  if(CMAKE_GENERATOR MATCHES "Make")
    set(icon_host_build $(MAKE) zandroval_icon)
  else()
    set(icon_host_build ${CMAKE_COMMAND} --build ${icon_host_dir} --target zandroval_icon)
  endif()
  ExternalProject_Add(icon_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${icon_host_dir}
    # No toolchain file: the host compiler. Release for the same arithmetic as native.
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    BUILD_COMMAND ${icon_host_build}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${icon_host_tool})
  set(icon_host_target icon_host)
endif()
set(icon_dir ${CMAKE_BINARY_DIR}/icon)

add_custom_command(
  OUTPUT ${icon_dir}/zandroval.ico ${icon_dir}/icon-256.png
  COMMAND ${icon_host_tool} ${icon_dir}
  DEPENDS ${icon_host_target} ${icon_host_tool}
  COMMENT "Generating zandroval.ico"
  VERBATIM)
add_custom_target(zandroval_icon_file DEPENDS ${icon_dir}/zandroval.ico)
add_dependencies(zandroval zandroval_icon_file)
# windres finds "zandroval.ico" through its include path.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/shell/main/zandroval.rc PROPERTIES
  OBJECT_DEPENDS ${icon_dir}/zandroval.ico
  INCLUDE_DIRECTORIES ${icon_dir})
