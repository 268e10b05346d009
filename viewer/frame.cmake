# The frame's part of the viewer build (included by viewer/CMakeLists.txt): the resources, the
# viewer's own copy of the common routines and the processor collector for the About dialog, and
# the GUI tests that drive the program under Wine.
enable_language(RC)
# The common routines and the processor collector, compiled into the program from the library's
# sources (static units; nothing of HXLC.DLL is loaded).
target_link_libraries(HXLXMLRV PRIVATE hxlc_units shell32 version)
