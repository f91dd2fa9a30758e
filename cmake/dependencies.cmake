# Third-party code comes from Debian packages only.
if(WIN32)
  # Header-only libraries are reached through a folder that exposes only their own
  # headers, so /usr/include never lands on the cross build's include path.
  set(ZANDROVAL_HEADER_ROOT ${CMAKE_BINARY_DIR}/third_party_include)
  file(MAKE_DIRECTORY ${ZANDROVAL_HEADER_ROOT})
  foreach(lib fmt nlohmann)
    if(NOT EXISTS ${ZANDROVAL_HEADER_ROOT}/${lib})
      file(CREATE_LINK /usr/include/${lib} ${ZANDROVAL_HEADER_ROOT}/${lib} SYMBOLIC)
    endif()
  endforeach()
  add_library(zandroval_fmt INTERFACE)
  target_include_directories(zandroval_fmt SYSTEM INTERFACE ${ZANDROVAL_HEADER_ROOT})
  target_compile_definitions(zandroval_fmt INTERFACE FMT_HEADER_ONLY)
  add_library(zandroval_json INTERFACE)
  target_include_directories(zandroval_json SYSTEM INTERFACE ${ZANDROVAL_HEADER_ROOT})

  # zlib is linked statically: Windows has no zlib1.dll (Wine does, which hides
  # the fault). A tree configured before this still caches the import library.
  set(ZLIB_USE_STATIC_LIBS ON)
  if(ZLIB_LIBRARY_RELEASE MATCHES "\\.dll\\.a$")
    unset(ZLIB_LIBRARY_RELEASE CACHE)
  endif()
  find_package(ZLIB REQUIRED)

  # GoogleTest built for MinGW from Debian's sources.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  set(ZANDROVAL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
else()
  find_package(fmt REQUIRED)
  add_library(zandroval_fmt INTERFACE)
  target_link_libraries(zandroval_fmt INTERFACE fmt::fmt)
  find_package(nlohmann_json REQUIRED)
  add_library(zandroval_json INTERFACE)
  target_link_libraries(zandroval_json INTERFACE nlohmann_json::nlohmann_json)
  find_package(ZLIB REQUIRED)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  find_package(PNG)  # benchmark anchor only
endif()
add_library(zandroval_stb INTERFACE)
target_include_directories(zandroval_stb SYSTEM INTERFACE /usr/include/stb)
