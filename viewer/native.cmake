# Native build of the viewer's document model: its tests (ASan/UBSan, tree `native`) or its fuzz
# target (tree `fuzz`, where the model and pugixml carry coverage instrumentation).
# Included by the top-level CMakeLists.txt in the native (non-Windows) trees.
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
if(HXL_VIEWER_NATIVE_TESTS AND NOT HXL_FUZZ)
  add_executable(hxl_viewer_tests ${HXL_VIEWER_NATIVE_TESTS})
  target_link_libraries(hxl_viewer_tests PRIVATE hxl_viewer_model_native hxlc_pure hxl_gtest pthread)
  add_test(NAME viewer_model COMMAND hxl_viewer_tests)
  set_tests_properties(viewer_model PROPERTIES ENVIRONMENT "HXL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()

if(HXL_FUZZ)
  file(GLOB HXL_VIEWER_FUZZ CONFIGURE_DEPENDS ${HXL_VIEWER_DIR}/fuzz/*.cpp)
  foreach(src ${HXL_VIEWER_FUZZ})
    get_filename_component(name ${src} NAME_WE)
    hxl_fuzz_target(viewer_${name} ${src} hxl_viewer_model_native)
  endforeach()
endif()

# The frame's pure units may bring native tests of their own.
include(${HXL_VIEWER_DIR}/frame-native.cmake OPTIONAL)
