// The 8-bit ("A") forms of the controls, for windows that must also run on the 95 family, where
// the wide window functions are only failing stubs: child creation, a container that passes its
// children's notifications up to its form, report-style list views with their own rows, tree
// views, a check list that only shows states, modal running of an owner-less window, and small
// modal dialogs over an owner.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "Forms.h"

#include <functional>
#include <map>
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
  // Adds a row; `param` is the row's LPARAM (read back by Param and given to custom drawing);
  // `image` its index in the small image list (kNoImage: the item's image is left unset).
  static constexpr int kNoImage = -32768;
  int AddRow(const std::vector<std::string>& cells, LPARAM param = 0, int image = kNoImage);
  LPARAM Param(int row) const;
  // Widens the last column to the list's free width (never narrows it); call it after the rows
  // are in, so that a vertical scroll bar is taken into account.
  void FillLastColumn();
  void Clear() { ListView_DeleteAllItems(hwnd); }
  int Count() const { return ListView_GetItemCount(hwnd); }
  std::string CellText(int row, int column) const;
  void SetChecked(int row, bool checked);
  bool Checked(int row) const;
  int ColumnCount() const;
  // Sorts the rows by the cells of `column` (CompareCells; equal cells keep their order), each row
  // with its parameter, image, check and selection state. A click on a column header sorts by
  // that column; a second click on the same one reverses the order: `sortState` is the list's
  // order so far (0 at first), kept by the list's owner.
  void SortRows(int column, bool descending);
  void HeaderClicked(int column, int& sortState);
  // The selected rows as tab-separated text (TabSeparated), in the list's order.
  std::string SelectedRowsText() const;
};

// Puts 8-bit text on the clipboard (CF_TEXT); false when the clipboard could not be had.
bool CopyTextToClipboard(HWND owner, const std::string& text);
// For a modal loop: Ctrl+C pressed in a report-style list view copies its selected rows; true when
// the key was that one (and is taken).
bool CopyListRowsOnCtrlC(const MSG& msg);

// Draws row `row` of a report-style list view as a separator during custom drawing (`state`: the
// row's CDIS_ draw state): the row, as wide as all columns together, is filled with the list's
// background and a horizontal line in `lineColor` is drawn through its middle, ending 5 pixels
// short of the right edge. A focused row in a list with a selection is filled navy instead (blue
// when it is also hot) and its line takes the background colour. `defaultDraw` becomes false:
// the list must not draw the row itself.
void DrawSeparatorRow(HWND listView, HDC dc, int row, UINT state, COLORREF lineColor, bool& defaultDraw);

// A check list that shows states only: an owner-drawn list box whose items carry their check
// state, which neither clicks nor keys change. The parent passes its WM_MEASUREITEM and
// WM_DRAWITEM on to MeasureItem and DrawItem.
class TCheckListA {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, int itemHeight, HFONT font);
  int Add(const std::string& text, bool checked);
  int Count() const;
  std::string Text(int item) const;
  bool Checked(int item) const;
  // True when the message was for this list (`id` is the control identifier it carries).
  bool MeasureItem(MEASUREITEMSTRUCT& item) const;
  bool DrawItem(const DRAWITEMSTRUCT& item) const;

 private:
  int id_ = 0;
  int itemHeight_ = 13;
  HFONT font_ = nullptr;
};

// A fixed-size modal dialog: a top-level window owned by the top-level window of its owner, its
// client area given in 96-DPI pixels and scaled for the screen, centred on the screen, with the
// dialog font. OK, Cancel, Escape, Enter and the close box end it. A click on a list's column
// header sorts the list; Ctrl+C copies a list's selected rows. Nothing raised while handling
// a message leaves the window procedure: it is shown in a message box.
class TModalDialogA : public TForm {
 public:
  ~TModalDialogA() override;
  // Shows the dialog until it is ended. Meanwhile its owner, or without one every other window
  // of the thread, is disabled; it is enabled again before the dialog disappears. False when
  // the loop ended on WM_QUIT (posted again for the caller's own loop).
  bool ShowModal();

 protected:
  // Registers the class (once per module) and creates the window hidden.
  bool CreateDialogWindow(HWND owner, const char* className, const std::string& caption, int clientWidth,
                          int clientHeight);
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  // A child with the dialog font.
  HWND AddChild(const char* className, const char* text, DWORD style, DWORD exStyle, int id, int x, int y, int width,
                int height);
  // Messages the dialog handles itself, before the common handling; `result` is returned when
  // the answer is true. Not called any more once the derived dialog has ended.
  virtual bool OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
  void EndModal() { done_ = true; }

  HFONT font_ = nullptr, bold_ = nullptr;
  int dpi_ = 96;

 private:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) final;
  bool done_ = false;
  std::map<HWND, int> sortStates_;  // the order of each list the user sorted
};

// The module that holds the calling code (the library, or a program that links it statically).
HINSTANCE CodeModule();

// Tree view with items that carry an LPARAM.
class TTreeViewA {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, HFONT font);
  // `image`: the node's index in the tree's image list (TListViewA::kNoImage: left unset).
  HTREEITEM Add(HTREEITEM parent, const std::string& text, LPARAM param, int image = TListViewA::kNoImage);
  std::string Text(HTREEITEM item) const;
};

}  // namespace hxl::gui
