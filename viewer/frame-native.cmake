# Native build of the frame's pure unit (command line, hand-over, recent files): its tests under
# ASan/UBSan and a fuzz target for the hand-over payload that another process sends.
add_library(hxl_viewer_frame_native STATIC ${HXL_VIEWER_DIR}/MainParams.cpp)
target_include_directories(hxl_viewer_frame_native PUBLIC ${HXL_VIEWER_DIR})

add_executable(hxl_viewer_frame_tests ${CMAKE_SOURCE_DIR}/tests/gui/native/MainParamsTest.cpp)
target_link_libraries(hxl_viewer_frame_tests PRIVATE hxl_viewer_frame_native hxl_gtest pthread)
add_test(NAME viewer_frame_units COMMAND hxl_viewer_frame_tests)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(fuzz_viewer_handover ${CMAKE_SOURCE_DIR}/tests/gui/fuzz/HandOver.cpp)
  target_compile_options(fuzz_viewer_handover PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_viewer_handover PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_viewer_handover PRIVATE hxl_viewer_frame_native)
  add_test(NAME fuzz_viewer_handover COMMAND fuzz_viewer_handover -max_total_time=15 -rss_limit_mb=2048)
endif()
