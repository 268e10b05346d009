# Native build of the frame's pure unit (command line, hand-over, recent files): its tests under
# ASan/UBSan (tree `native`) or a fuzz target for the hand-over payload that another process sends
# (tree `fuzz`).
add_library(hxl_viewer_frame_native STATIC ${HXL_VIEWER_DIR}/MainParams.cpp)
target_include_directories(hxl_viewer_frame_native PUBLIC ${HXL_VIEWER_DIR})

if(HXL_FUZZ)
  hxl_fuzz_target(viewer_handover ${CMAKE_SOURCE_DIR}/tests/gui/fuzz/HandOver.cpp hxl_viewer_frame_native)
else()
  add_executable(hxl_viewer_frame_tests ${CMAKE_SOURCE_DIR}/tests/gui/native/MainParamsTest.cpp)
  target_link_libraries(hxl_viewer_frame_tests PRIVATE hxl_viewer_frame_native hxl_gtest pthread)
  add_test(NAME viewer_frame_units COMMAND hxl_viewer_frame_tests)
endif()
