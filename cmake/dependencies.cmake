# Third-party code. Three ways of building:
#   cross build from Linux (the windows preset): Debian's packages, header-only
#     libraries from the host's include folder, GoogleTest built from Debian's sources,
#     the tests run under Wine;
#   native build on Windows (e.g. MSYS2 UCRT64): the environment's CMake packages;
#   Linux: Debian's CMake packages, as the native presets use them.
if(CMAKE_CROSSCOMPILING)
  set(ZANDROVAL_HOST_INCLUDE_DIR /usr/include CACHE PATH
    "Host folder holding the fmt, nlohmann and stb headers for the cross build")
  set(ZANDROVAL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources the cross build compiles for MinGW")

  set(missing "")
  set(missing_packages "")
  foreach(header_package IN ITEMS fmt/format.h=libfmt-dev nlohmann/json.hpp=nlohmann-json3-dev
                                  stb/stb_image.h=libstb-dev)
    string(REPLACE "=" ";" header_package ${header_package})
    list(GET header_package 0 header)
    list(GET header_package 1 package)
    if(NOT EXISTS ${ZANDROVAL_HOST_INCLUDE_DIR}/${header})
      string(APPEND missing "\n  ${header} (Debian package ${package})")
      string(APPEND missing_packages " ${package}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "ZANDROVAL_HOST_INCLUDE_DIR (${ZANDROVAL_HOST_INCLUDE_DIR}) lacks:${missing}\n"
      "Install them (apt-get install${missing_packages}) or point "
      "ZANDROVAL_HOST_INCLUDE_DIR at the folder that holds them.")
  endif()
  if(NOT EXISTS ${ZANDROVAL_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "ZANDROVAL_GTEST_SOURCE_DIR (${ZANDROVAL_GTEST_SOURCE_DIR}) holds no GoogleTest "
      "sources. Install Debian's googletest package (apt-get install googletest) or point "
      "ZANDROVAL_GTEST_SOURCE_DIR at a GoogleTest source tree.")
  endif()

  # Header-only libraries are reached through a folder that exposes only their own
  # headers, so the host's include folder never lands on the cross build's include
  # path. A link left by an earlier ZANDROVAL_HOST_INCLUDE_DIR is replaced.
  set(ZANDROVAL_HEADER_ROOT ${CMAKE_BINARY_DIR}/third_party_include)
  file(MAKE_DIRECTORY ${ZANDROVAL_HEADER_ROOT})
  foreach(lib fmt nlohmann)
    set(link ${ZANDROVAL_HEADER_ROOT}/${lib})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} linked)
      if(NOT linked STREQUAL ${ZANDROVAL_HOST_INCLUDE_DIR}/${lib})
        file(REMOVE ${link})
      endif()
    endif()
    if(NOT EXISTS ${link})
      file(CREATE_LINK ${ZANDROVAL_HOST_INCLUDE_DIR}/${lib} ${link} SYMBOLIC)
    endif()
  endforeach()
  add_library(zandroval_fmt INTERFACE)
  target_include_directories(zandroval_fmt SYSTEM INTERFACE ${ZANDROVAL_HEADER_ROOT})
  target_compile_definitions(zandroval_fmt INTERFACE FMT_HEADER_ONLY)
  add_library(zandroval_json INTERFACE)
  target_include_directories(zandroval_json SYSTEM INTERFACE ${ZANDROVAL_HEADER_ROOT})
else()
  # A native build, on Linux or on Windows: the environment's CMake packages.
  find_package(fmt REQUIRED)
  add_library(zandroval_fmt INTERFACE)
  if(WIN32)
    # Header-only fmt: the program needs no fmt DLL beside it.
    target_link_libraries(zandroval_fmt INTERFACE fmt::fmt-header-only)
  else()
    target_link_libraries(zandroval_fmt INTERFACE fmt::fmt)
  endif()
  find_package(nlohmann_json REQUIRED)
  add_library(zandroval_json INTERFACE)
  target_link_libraries(zandroval_json INTERFACE nlohmann_json::nlohmann_json)
  find_package(GTest REQUIRED)
  if(NOT WIN32)
    find_package(ZLIB REQUIRED)
    find_package(benchmark REQUIRED)
    find_package(PNG)  # benchmark anchor only
  endif()
endif()

if(WIN32)
  # zlib is linked statically: Windows has no zlib1.dll (Wine does, which hides
  # the fault). A tree configured before this still caches the import library.
  set(ZLIB_USE_STATIC_LIBS ON)
  if(ZLIB_LIBRARY_RELEASE MATCHES "\\.dll\\.a$")
    unset(ZLIB_LIBRARY_RELEASE CACHE)
  endif()
  find_package(ZLIB REQUIRED)
endif()

if(CMAKE_CROSSCOMPILING)
  # GoogleTest built for MinGW from Debian's sources.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZANDROVAL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # Every test and every program the build runs goes through Wine, with a prefix
  # private to this build tree.
  set(ZANDROVAL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

# stb is header-only. The cross build looks in the host's include folder alone: the
# toolchain confines searches to the MinGW sysroot, where Debian installs no stb.
if(CMAKE_CROSSCOMPILING)
  if(zandroval_stb_dir)
    cmake_path(IS_PREFIX ZANDROVAL_HOST_INCLUDE_DIR ${zandroval_stb_dir} NORMALIZE stb_in_host_dir)
    if(NOT stb_in_host_dir)
      unset(zandroval_stb_dir CACHE)  # found under an earlier ZANDROVAL_HOST_INCLUDE_DIR
    endif()
  endif()
  find_path(zandroval_stb_dir stb_image.h PATHS ${ZANDROVAL_HOST_INCLUDE_DIR} PATH_SUFFIXES stb
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
else()
  find_path(zandroval_stb_dir stb_image.h PATH_SUFFIXES stb REQUIRED)
endif()
add_library(zandroval_stb INTERFACE)
target_include_directories(zandroval_stb SYSTEM INTERFACE ${zandroval_stb_dir})
