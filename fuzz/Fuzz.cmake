# vorlo_fuzzer(NAME SOURCES files... DEPS targets... [CORPUS dir] [DICT file])
#
# One libFuzzer target NAME (an executable in this build's fuzz/ folder) of SOURCES, linked with the
# libraries in DEPS (and only those get built for it). CORPUS is the folder of seed inputs kept in
# the repository (default: fuzz/corpus/NAME beside this file); DICT an optional libFuzzer dictionary.
# Every target is listed in <build>/fuzzers.txt, which fuzz/run reads; the target vorlo_fuzzers
# builds them all. A folder with targets of its own calls this from its CMakeLists.txt; fuzz/
# picks up server/fuzz/CMakeLists.txt by itself.
if(NOT TARGET vorlo_fuzzers)
  add_custom_target(vorlo_fuzzers)
  set_property(GLOBAL PROPERTY VORLO_FUZZERS "")
endif()

function(vorlo_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;DICT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "vorlo_fuzzer(${name}): no SOURCES")
  endif()
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${VORLO_FUZZ_DIR}/corpus/${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE ${VORLO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${VORLO_FUZZ_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(vorlo_fuzzers ${name})
  # name <tab> binary <tab> corpus <tab> dictionary
  set_property(GLOBAL APPEND PROPERTY VORLO_FUZZERS
    "${name}\t${CMAKE_BINARY_DIR}/fuzz/${name}\t${ARG_CORPUS}\t${ARG_DICT}")
endfunction()
