# Helpers shared by every folder: our warnings, the sanitizer flags, libraries and test executables.

set(VORLO_WARNINGS -Wall -Wextra -Wpedantic -Werror)
# GCC's flow-based warnings report library code falsely at -O2 and -O3 (the date library's parse, the
# standard library); they stay warnings there. The sanitizer builds compile at -O1 and keep them errors.
if(CMAKE_BUILD_TYPE STREQUAL "Release" OR (CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND VORLO_SANITIZE STREQUAL "none"))
  list(APPEND VORLO_WARNINGS -Wno-error=maybe-uninitialized -Wno-error=restrict -Wno-error=stringop-overflow
       -Wno-error=array-bounds)
endif()

# Sanitizer builds compile at -O1 with line tables only: under half the compile time of -O2 -g, the
# stack traces still name file and line, and ASan's run time stays close.
if(NOT VORLO_SANITIZE STREQUAL "none")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()

if(VORLO_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VORLO_SANITIZE STREQUAL "fuzzer")
  # libFuzzer's coverage everywhere; only the fuzz targets link its driver (fuzz/Fuzz.cmake).
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VORLO_SANITIZE=fuzzer needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VORLO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

set(VORLO_ASSET_DIR "${CMAKE_SOURCE_DIR}/assets")

# vorlo_library(NAME DIR [DEPS targets...])
# A static library of every .cpp directly in DIR (not its sub-folders).
function(vorlo_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${VORLO_WARNINGS})
  target_compile_definitions(${name} PUBLIC VORLO_ASSET_DIR="${VORLO_ASSET_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# vorlo_test(NAME DIR [DEPS targets...] [LABELS labels...])
# One GoogleTest executable of every .cpp in DIR; each test runs in its own process. The first label
# other than "tsan" becomes the tests' CTest label (unit by default); "tsan" also puts the executable
# into the ThreadSanitizer run: with VORLO_TSAN_SUBSET only those executables register tests, and
# the target vorlo_tsan_tests builds them all.
if(NOT TARGET vorlo_tsan_tests)
  add_custom_target(vorlo_tsan_tests)
endif()
function(vorlo_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${VORLO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VORLO_BUILD_DIR="${CMAKE_BINARY_DIR}" VORLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

  set(label unit)
  set(threaded FALSE)
  foreach(l ${ARG_LABELS})
    if(l STREQUAL "tsan")
      set(threaded TRUE)
    elseif(NOT explicit)
      set(label ${l})
      set(explicit TRUE)
    endif()
  endforeach()
  if(threaded)
    add_dependencies(vorlo_tsan_tests ${name})
  elseif(VORLO_TSAN_SUBSET)
    return()
  endif()
  # gtest_discover_tests cannot carry list values in PROPERTIES: keep every value a single word.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} TIMEOUT 120)
endfunction()

# vorlo_beast_sources(files...)
# The few translation units that hold Beast and Asio are by far the slowest to build, and under the
# sanitizers several times slower again. In sanitizer builds they are built at -O1, without UBSan
# (whose checks there would only cover the library's headers; AddressSanitizer stays on), and
# without GCC's -Wtsan, which flags the standalone fences inside Asio rather than our code.
# Call it in the folder that adds the target.
function(vorlo_beast_sources)
  if(VORLO_SANITIZE STREQUAL "address" OR VORLO_SANITIZE STREQUAL "fuzzer")
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES COMPILE_OPTIONS "-O1;-fno-sanitize=undefined")
  elseif(VORLO_SANITIZE STREQUAL "thread")
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES COMPILE_OPTIONS "-O1;-Wno-tsan")
  endif()
endfunction()
