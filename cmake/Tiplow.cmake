# Shared build settings: warnings, sanitizers and the third-party header folders.

if(TIPLOW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every library of the fuzz build carries libFuzzer's coverage hooks, so the fuzzers see into
# the engine code they call; only the fuzz programs link libFuzzer's main.
if(TIPLOW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TIPLOW_FUZZ needs clang (libFuzzer): use the fuzz preset")
  endif()
  add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The browser downloads the program before the game can start: small code over fast code (a
# frame of the game takes microseconds either way), and link-time optimisation drops what the
# game never calls.
if(EMSCRIPTEN)
  add_compile_options(-Oz -flto)
  add_link_options(-Oz -flto)
endif()

# Header-only packages from Debian, added as system folders so their warnings stay theirs.
find_path(TIPLOW_STB_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(TIPLOW_RAPIDXML_DIR rapidxml.hpp PATHS /usr/include/rapidxml NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(TIPLOW_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# nlohmann lives directly in /usr/include; expose only it, never the host's C headers.
set(TIPLOW_JSON_INC ${CMAKE_BINARY_DIR}/inc)
file(MAKE_DIRECTORY ${TIPLOW_JSON_INC})
if(NOT EXISTS ${TIPLOW_JSON_INC}/nlohmann)
  file(CREATE_LINK ${TIPLOW_JSON_DIR}/nlohmann ${TIPLOW_JSON_INC}/nlohmann SYMBOLIC)
endif()

add_library(tiplow_thirdparty INTERFACE)
target_include_directories(tiplow_thirdparty SYSTEM INTERFACE ${TIPLOW_STB_DIR} ${TIPLOW_RAPIDXML_DIR} ${TIPLOW_JSON_INC})
# rapidxml reports errors through our handler, never by throwing (the web build may have no
# exceptions); every user must see the same setting or its templates clash at link time.
target_compile_definitions(tiplow_thirdparty INTERFACE RAPIDXML_NO_EXCEPTIONS)

# Warnings for our own targets.
function(tiplow_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tiplow_library(name SOURCES ... DEPS ...): one engine or game library.
function(tiplow_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tiplow_thirdparty ${ARG_DEPS})
  tiplow_warnings(${name})
endfunction()

# tiplow_test(name SOURCES ... DEPS ... [FIXTURES name]): a GoogleTest program registered with
# ctest; FIXTURES names a ctest fixture its tests need (e.g. the generated asset pack).
function(tiplow_test name)
  cmake_parse_arguments(ARG "" "FIXTURES" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TIPLOW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TIPLOW_BINARY_DIR="${PROJECT_BINARY_DIR}")
  tiplow_warnings(${name})
  include(GoogleTest)
  set(props TIMEOUT 300)
  if(ARG_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED ${ARG_FIXTURES})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# tiplow_bench(name SOURCES ... DEPS ...): a Google Benchmark program (run by hand, not by ctest).
# PACK: the benchmark plays game scenes, whose layout and hit tests follow the generated art's
# sizes; it gets TIPLOW_ASSET_DIR and is built after the pack, since over placeholder art its
# figures would measure other frames.
function(tiplow_bench name)
  cmake_parse_arguments(ARG "PACK" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  tiplow_warnings(${name})
  if(ARG_PACK)
    target_compile_definitions(${name} PRIVATE TIPLOW_ASSET_DIR="${TIPLOW_ASSET_DIR}")
    if(TARGET assets)
      add_dependencies(${name} assets)
    endif()
  endif()
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt, in name order.
function(tiplow_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
