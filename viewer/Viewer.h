// Report windows: one MDI child per opened report file, with three pages (overview, section tree
// with value grid, XML source) and a status bar of its own.
//
// How the frame uses it:
//   Tmdi_rv_Viewer::RegisterClasses(hInstance);            // once, before the first window
//   auto* w = Tmdi_rv_Viewer::Create(mdiClient, "report.xml", icon);
//   std::string error;
//   if (!w->LoadReport(path, error)) MessageBoxA(frame, error.c_str(), ...);  // window stays
// The object belongs to its window and is deleted when the window is destroyed; use
// Tmdi_rv_Viewer::FromHandle to get back from an HWND. OnActivate / OnDestroy (from TForm) can be
// hooked by the frame's tab bar; handlers already set should be chained by whoever replaces them.
// The viewer never writes to the report file.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "Forms.h"

class Tmdi_rv_Viewer : public hxl::gui::TMDIChildForm {
 public:
  // Control ids of the window's children (GetDlgItem), for tests and tools that drive the window:
  // the tab set (0 overview, 1 detail view, 2 XML source), the summary box, the section tree, the
  // value grid (owner-data list view), the source editor (Scintilla), the status bar and the
  // four header labels.
  enum TControlId {
    idTabs = 100, idOverview, idTree, idGrid, idMemo, idStatus, idMachine, idPC, idVersion, idDate, idIcon
  };

  // Registers the report window class, Scintilla's classes and the common controls it uses.
  static bool RegisterClasses(HINSTANCE instance);
  // Creates a report window (maximized, page 0 shown) in the MDI client. `icon` may be null.
  // Returns null when the window cannot be created.
  static Tmdi_rv_Viewer* Create(HWND mdiClient, const std::string& caption, HICON icon);
  static Tmdi_rv_Viewer* FromHandle(HWND hwnd);

  // Loads and shows one report; called once right after Create. False when the file cannot be
  // read or is not a report: `error` then holds the text to show the user (the file name, then
  // the parser's message with line and column where there is one); the window keeps its caption
  // and shows the message on its overview page. A file that is not well-formed, or well-formed
  // but not a report, still shows its text on the XML Source page (with the caret on the fault),
  // which is then the page shown; tree and grid stay empty. A report whose encoding had to be
  // guessed, or that holds characters XML does not allow, loads with a note at the top of the
  // overview page and in the status bar.
  bool LoadReport(const std::string& fileName, std::string& error);

  const std::string& FileName() const;

  // Reads the same file again, as it is now, keeping the page that is shown (a file that no
  // longer loads shows what LoadReport shows then). As LoadReport otherwise.
  bool Reload(std::string& error);

  // Finds `text` (in the system's code page) on the XML Source page, which is shown: downwards
  // from the end of the selection or upwards from its start, to the end of the text without
  // wrapping around. The match becomes the selection. False when there is none; the selection
  // stays then.
  bool FindNext(const std::string& text, bool matchCase, bool wholeWord, bool down);

  // The XML source of a large report is handed to the editor in the background after LoadReport
  // returns (the window is usable meanwhile); this waits until the editor holds it.
  void WaitForSource();

  ~Tmdi_rv_Viewer() override;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  Tmdi_rv_Viewer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
