# The frame's part of the viewer build (included by viewer/CMakeLists.txt): the resources, the
# viewer's own copy of the common routines and the processor collector for the About dialog, and
# the GUI tests that drive the program under Wine.
enable_language(RC)
# The common routines and the processor collector, compiled into the program from the library's
# sources (static units; nothing of HXLC.DLL is loaded).
target_link_libraries(HXLXMLRV PRIVATE hxlc_units shell32 version)

# GUI tests: a Windows test program that starts HXLXMLRV.exe and drives it through window messages
# (run under Wine on the X display that scripts/test.sh provides). They share the display and the
# user's registry with every other GUI test, so they never run in parallel with them.
file(GLOB HXL_GUI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/*.cpp)
if(HXL_GUI_TEST_SOURCES)
  # The tab bar is also tested inside the test process.
  add_executable(hxl_viewer_guitests ${HXL_GUI_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/MDITab.cpp)
  # Scintilla's message numbers: the report window's source editor is read like any other control.
  target_include_directories(hxl_viewer_guitests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${HXL_SCITE}/scintilla/include
    ${CMAKE_SOURCE_DIR}/library/common)
  target_link_libraries(hxl_viewer_guitests PRIVATE hxl_controls hxl_gtest shlwapi shell32 comctl32 advapi32 user32)
  target_link_options(hxl_viewer_guitests PRIVATE ${HXL_STATIC_LINK})
  add_dependencies(hxl_viewer_guitests HXLXMLRV)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME viewer_gui
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/gui/run-gui.sh $<TARGET_FILE:hxl_viewer_guitests>
              $<TARGET_FILE:HXLXMLRV> ${CMAKE_CURRENT_BINARY_DIR}/screenshots)
    set_tests_properties(viewer_gui PROPERTIES RESOURCE_LOCK hxl_gui TIMEOUT 900)
    # The three pages once more as Windows 98 shows them (8-bit windows, the rich edit source page).
    add_test(NAME viewer_gui_98
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/gui/run-gui.sh $<TARGET_FILE:hxl_viewer_guitests>
              $<TARGET_FILE:HXLXMLRV> ${CMAKE_CURRENT_BINARY_DIR}/screenshots/win98
              --gtest_filter=ViewerGui.OpensASplitPathFromTheCommandLineAndShowsTreeAndGrid)
    set_tests_properties(viewer_gui_98 PROPERTIES RESOURCE_LOCK hxl_gui TIMEOUT 300 ENVIRONMENT HXL_GUI_AS_WIN98=1)
  endif()
endif()
