# The libFuzzer targets of the fuzz tree (scripts/build.sh fuzz). Included by the top-level
# CMakeLists.txt with HXL_FUZZ, after the compile options that add coverage instrumentation
# (-fsanitize=fuzzer-no-link with ASan/UBSan) to every target made from here on.
# scripts/fuzz.sh runs them with their seed corpora (tests/fuzz/corpus/<name>) and dictionaries.

# hxl_fuzz_target(<name> <harness source> <libraries...>): the executable fuzz_<name>.
function(hxl_fuzz_target name source)
  add_executable(fuzz_${name} ${source})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
endfunction()

# tests/fuzz/<name>.cpp: the library's pure decoders. pugixml here only checks the reports they
# write and is built without instrumentation.
file(GLOB HXL_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
foreach(src ${HXL_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  hxl_fuzz_target(${name} ${src} hxlc_pure hxl_pugixml)
endforeach()
