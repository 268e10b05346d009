// The 8-bit ("A") forms of the controls, for windows that must also run on the 95 family, where
// the wide window functions are only failing stubs: child creation, a container that passes its
// children's notifications up to its form, report-style list views with their own rows, tree
// views, and modal running of an owner-less window.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace hxl::gui {

// Creates a child control with the given id and font (none: the system's).
HWND CreateChildA(const char* className, const char* text, DWORD style, DWORD exStyle, HWND parent, int id,
                  HFONT font);

// A plain child window that hands WM_COMMAND, WM_NOTIFY and WM_CTLCOLORSTATIC of its children to
// the top-level window above it, so a form can hold nested pages without subclassing each one.
extern const char* const kContainerClass;
HWND CreateContainer(HWND parent, int id, const RECT& bounds);

// The top-level window that contains `hwnd` (itself when it is one).
HWND TopLevelOf(HWND hwnd);

// While it lives, every enabled top-level window of the calling thread but `except` is disabled,
// as a modal dialog disables its owner; they are enabled again when it ends.
class TThreadWindowsDisabled {
 public:
  explicit TThreadWindowsDisabled(HWND except);
  ~TThreadWindowsDisabled();
  TThreadWindowsDisabled(const TThreadWindowsDisabled&) = delete;
  TThreadWindowsDisabled& operator=(const TThreadWindowsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
};

// Runs the messages of the calling thread until `done` becomes true, with dialog keyboard
// handling (Tab, Escape, Enter, Alt shortcuts) for `dialog`. `preview` may consume a message
// first. A WM_QUIT ends the loop and is posted again for the caller's own loop; the result is
// false then.
bool RunModalLoop(HWND dialog, const bool& done, const std::function<bool(MSG&)>& preview);

// Report-style list view that holds its rows itself.
class TListViewA {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, DWORD exStyle, HFONT font);
  void AddColumn(const std::string& text, int width);
  int AddRow(const std::vector<std::string>& cells);
  void Clear() { ListView_DeleteAllItems(hwnd); }
  int Count() const { return ListView_GetItemCount(hwnd); }
  std::string CellText(int row, int column) const;
  void SetChecked(int row, bool checked);
  bool Checked(int row) const;
};

// Tree view with items that carry an LPARAM.
class TTreeViewA {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, HFONT font);
  HTREEITEM Add(HTREEITEM parent, const std::string& text, LPARAM param);
  std::string Text(HTREEITEM item) const;
};

}  // namespace hxl::gui
