// Command identifiers and names of the viewer's frame window: menu commands, popup commands of
// the tab bar, the recent-files entries, and what a second start looks for. Shared with the GUI
// tests, which drive the frame through these commands.
#pragma once

namespace hxl::viewer {

enum TFrameCommand : unsigned {
  // Main menu
  cmdOpen = 100,
  cmdExit = 101,
  cmdCloseReport = 102,
  cmdReload = 103,
  cmdFind = 104,
  cmdFindNext = 105,
  cmdCascade = 110,
  cmdTileHor = 111,
  cmdTileVer = 112,
  cmdAbout = 120,
  // Tab bar popup menu
  cmdTitle = 200,
  cmdRestore = 201,
  cmdMinimize = 202,
  cmdMaximize = 203,
  cmdMinimizeAll = 204,
  cmdCloseAll = 205,
  cmdClose = 206,
  cmdFlat = 207,
  cmdMultiline = 208,
  // Recent files: cmdRecentFirst + entry index
  cmdRecentFirst = 300,
  cmdRecentLast = 339,
  // MDI window list entries start here
  cmdFirstChild = 0xFF00,
};

constexpr const char* kFrameClassName = "Twnd_rv_Main";
constexpr const char* kAboutClassName = "TdlgAbout";
constexpr const char* kTabBarClassName = "TMDITab";
constexpr const char* kApplicationTitle = "HXL XML Report Viewer";
// Registry (current user): recent files and the frame's stored placement.
constexpr const char* kRecentFilesKey = "Software\\Qorvex\\HXLXMLRV\\1.x\\Main\\MRUHistory";
constexpr const char* kStorageKey = "SOFTWARE\\Qorvex\\HXLXMLRV\\1.x\\Main";
// One running copy: the mutex that marks it and the WM_COPYDATA tag of a hand-over.
constexpr const char* kInstanceMutexName = "Qorvex.HXLXMLRV.1.x.Instance";
constexpr unsigned long kHandOverTag = 0x48584C52;  // "HXLR"

}  // namespace hxl::viewer
