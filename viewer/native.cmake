# Native build of the viewer's document model: its tests (ASan/UBSan) and its fuzz target.
# Included by the top-level CMakeLists.txt in the native (non-Windows) tree.
set(HXL_VIEWER_DIR ${CMAKE_SOURCE_DIR}/viewer)

add_library(hxl_viewer_pugixml STATIC ${HXL_THIRD_PARTY}/pugixml/src/pugixml.cpp)
target_include_directories(hxl_viewer_pugixml SYSTEM PUBLIC ${HXL_THIRD_PARTY}/pugixml/src)
target_compile_definitions(hxl_viewer_pugixml PUBLIC PUGIXML_COMPACT)
target_compile_options(hxl_viewer_pugixml PRIVATE -w)

file(GLOB HXL_VIEWER_MODEL_NATIVE CONFIGURE_DEPENDS ${HXL_VIEWER_DIR}/model/*.cpp)
add_library(hxl_viewer_model_native STATIC ${HXL_VIEWER_MODEL_NATIVE})
target_include_directories(hxl_viewer_model_native PUBLIC ${HXL_VIEWER_DIR}/model)
target_link_libraries(hxl_viewer_model_native PUBLIC hxl_viewer_pugixml)

file(GLOB HXL_VIEWER_NATIVE_TESTS CONFIGURE_DEPENDS ${HXL_VIEWER_DIR}/tests/native/*.cpp)
if(HXL_VIEWER_NATIVE_TESTS)
  add_executable(hxl_viewer_tests ${HXL_VIEWER_NATIVE_TESTS})
  target_link_libraries(hxl_viewer_tests PRIVATE hxl_viewer_model_native hxlc_pure hxl_gtest pthread)
  add_test(NAME viewer_model COMMAND hxl_viewer_tests)
  set_tests_properties(viewer_model PROPERTIES ENVIRONMENT "HXL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  file(GLOB HXL_VIEWER_FUZZ CONFIGURE_DEPENDS ${HXL_VIEWER_DIR}/fuzz/*.cpp)
  foreach(src ${HXL_VIEWER_FUZZ})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_viewer_${name} ${src})
    target_compile_options(fuzz_viewer_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_viewer_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_viewer_${name} PRIVATE hxl_viewer_model_native)
    # New inputs go to a corpus in the build tree; the fixtures seed it with real reports.
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz_viewer_${name}_corpus)
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME fuzz_viewer_${name}
      COMMAND fuzz_viewer_${name} -max_total_time=20 -rss_limit_mb=2048 -timeout=10
              ${corpus} ${CMAKE_SOURCE_DIR}/tests/fixtures/viewer)
  endforeach()
endif()

# The frame's pure units may bring native tests of their own.
include(${HXL_VIEWER_DIR}/frame-native.cmake OPTIONAL)
