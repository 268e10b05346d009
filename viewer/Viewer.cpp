// Report window: reads one report file, decodes it, parses it into the document model and shows
// it on three pages. The section tree is filled on demand as nodes expand, the grid is an
// owner-data list view, and the source editor receives the file's text once.
#include "Viewer.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <system_error>
#include <vector>

#include "Clipboard.h"
#include "Controls.h"
#include "HXL_Thread.h"
#include "ILexer.h"
#include "ILoader.h"
#include "LexerModule.h"
#include "ReportModel.h"
#include "RichSource.h"
#include "WindowText.h"
#include "SciLexer.h"
#include "Scintilla.h"

extern Lexilla::LexerModule lmXML;

using namespace hxl::gui;
using namespace hxl::viewer;
using ui::Utf16ToUtf8;
using ui::Utf8ToUtf16;

namespace {

const char* const kClassName = "Tmdi_rv_Viewer";

using TId = Tmdi_rv_Viewer::TControlId;
constexpr int idTabs = TId::idTabs, idOverview = TId::idOverview, idTree = TId::idTree, idGrid = TId::idGrid,
              idMemo = TId::idMemo, idStatus = TId::idStatus, idMachine = TId::idMachine, idPC = TId::idPC,
              idVersion = TId::idVersion, idDate = TId::idDate, idIcon = TId::idIcon;

enum TPage { pgOverview = 0, pgTranslated = 1, pgRaw = 2 };

// Posted by the thread that fills the editor's whole-report document when it is done.
const UINT kSourceLoaded = WM_APP + 1;

const char* const kTabTexts[] = {" Report Overview  ", " Detail View ", " XML Source "};
// The header labels until a report fills them.
const char* const kLabelTexts[] = {"Machine name", "Computer type", "Report version", "Report date"};

const COLORREF kHeaderColor = RGB(98, 134, 225);
const int kHeaderHeight = 91;
const int kTreeWidth = 281;
const int kSplitterWidth = 4;
const int kOverviewMargin = 10;

std::string Format(const char* fmt, ...) {
  char buffer[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buffer, sizeof buffer, fmt, ap);
  va_end(ap);
  if (n < 0) n = 0;
  return std::string(buffer, static_cast<size_t>(std::min(n, 511)));
}

// Converts code-page bytes to UTF-8 through UTF-16, in slices that end at a line break so that
// double-byte characters are never cut (a line feed is never a trail byte in these code pages).
bool DecodeCodePage(unsigned codePage, const char* data, size_t size, std::string& utf8) {
  UINT cp = codePage ? codePage : CP_ACP;
  if (codePage && !IsValidCodePage(codePage)) return false;
  std::string out;
  out.reserve(size + size / 4);
  std::wstring wide;
  const size_t kSlice = size_t(1) << 22;
  size_t pos = 0;
  while (pos < size) {
    size_t n = std::min(kSlice, size - pos);
    if (pos + n < size) {
      size_t cut = n;
      while (cut > 0 && data[pos + cut - 1] != '\n') --cut;
      if (cut > 0) n = cut;
    }
    int need = MultiByteToWideChar(cp, 0, data + pos, static_cast<int>(n), nullptr, 0);
    if (need <= 0) return false;
    wide.resize(static_cast<size_t>(need));
    MultiByteToWideChar(cp, 0, data + pos, static_cast<int>(n), &wide[0], need);
    out += Utf16ToUtf8(wide);
    pos += n;
  }
  utf8 = std::move(out);
  return true;
}

// Date and time of a file time in the user's short date and long time format; the time is left
// out when it is exactly midnight.
std::string FormatFileTime(const FILETIME& ft) {
  FILETIME local{};
  SYSTEMTIME st{};
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) {
    st = SYSTEMTIME{};
    st.wYear = 1899;
    st.wMonth = 12;
    st.wDay = 30;
  }
  std::string text = ui::FormatDate(st);
  if (st.wHour || st.wMinute || st.wSecond || st.wMilliseconds) text += " " + ui::FormatTime(st);
  return text;
}

// The program's own icon: the first icon group in its resources, else the system's default.
HICON ApplicationIcon(HINSTANCE instance) {
  struct Finder {
    static BOOL CALLBACK First(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
      auto* out = reinterpret_cast<LPSTR*>(param);
      *out = name;
      return FALSE;
    }
  };
  LPSTR name = nullptr;
  EnumResourceNamesA(instance, reinterpret_cast<LPCSTR>(RT_GROUP_ICON), &Finder::First, reinterpret_cast<LONG_PTR>(&name));
  HICON icon = nullptr;
  if (name) icon = static_cast<HICON>(LoadImageA(instance, name, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR | LR_SHARED));
  return icon ? icon : LoadIcon(nullptr, IDI_APPLICATION);
}

// The face of a fixed-pitch font at hand, the preferred one first: the font mapper picks another
// fixed-pitch face where that one is missing. The editor measures its right margin in blanks, so
// a face with narrow blanks would draw the margin far left of its column.
std::string FixedPitchFace(const char* preferred, int heightPx) {
  Font font = CreatePixelFont(preferred, heightPx, false, true);
  WindowDC screen(nullptr);
  char face[LF_FACESIZE] = {};
  SIZE blank{}, wide{};
  {
    SelectGuard sel(screen.Get(), font.Get());
    GetTextFaceA(screen.Get(), LF_FACESIZE, face);
    GetTextExtentPoint32A(screen.Get(), " ", 1, &blank);
    GetTextExtentPoint32A(screen.Get(), "W", 1, &wide);
  }
  // (TMPF_FIXED_PITCH set would mean a variable pitch; the widths are what counts here.)
  if (face[0] && blank.cx == wide.cx && blank.cx > 0) return face;
  // No fixed-pitch face answers to the request: the system's fixed font is one everywhere.
  {
    SelectGuard sel(screen.Get(), GetStockObject(ANSI_FIXED_FONT));
    if (GetTextFaceA(screen.Get(), LF_FACESIZE, face) && face[0]) return face;
  }
  return preferred;
}

// The three tree images: the whole report, a collector element, a section.
HIMAGELIST CreateTreeImages() {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
  if (!list) return nullptr;
  WindowDC screen(nullptr);
  HDC dc = CreateCompatibleDC(screen.Get());
  const COLORREF mask = RGB(255, 0, 255);
  for (int kind = 0; kind < 3; ++kind) {
    Bitmap bmp(CreateCompatibleBitmap(screen.Get(), 16, 16));
    {
      SelectGuard selBmp(dc, bmp.Get());
      Brush back(CreateSolidBrush(mask));
      RECT all{0, 0, 16, 16};
      FillRect(dc, &all, back.Get());
      Pen outline(CreatePen(PS_SOLID, 1, RGB(64, 64, 64)));
      SelectGuard selPen(dc, outline.Get());
      if (kind == nkMachine) {  // a monitor on a stand
        Brush screenFill(CreateSolidBrush(kHeaderColor));
        SelectGuard sel(dc, screenFill.Get());
        Rectangle(dc, 1, 2, 15, 12);
        Rectangle(dc, 5, 13, 11, 15);
      } else if (kind == nkElement) {  // a folder
        Brush folder(CreateSolidBrush(RGB(240, 200, 80)));
        SelectGuard sel(dc, folder.Get());
        Rectangle(dc, 1, 4, 15, 14);
        Rectangle(dc, 1, 2, 7, 5);
      } else {  // a page with lines
        Brush page(CreateSolidBrush(RGB(255, 255, 255)));
        SelectGuard sel(dc, page.Get());
        Rectangle(dc, 3, 1, 13, 15);
        for (int y = 4; y < 13; y += 3) {
          MoveToEx(dc, 5, y, nullptr);
          LineTo(dc, 11, y);
        }
      }
    }
    ImageList_AddMasked(list, bmp.Get(), mask);
  }
  DeleteDC(dc);
  return list;
}

// Ctrl+C, or Ctrl+Insert, pressed now.
bool IsCopyKey(WORD key) {
  return (key == 'C' || key == VK_INSERT) && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 &&
         GetKeyState(VK_MENU) >= 0;
}

LRESULT Sci(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(h, msg, wp, lp); }

// The bytes of a report file. Files on local fixed disks are mapped (read-only; a mapped file
// cannot be truncated under the view), others are read into memory.
struct TFileBytes {
  const char* data = "";
  size_t size = 0;
  HANDLE mapping = nullptr;
  const void* view = nullptr;
  std::string buffer;

  TFileBytes() = default;
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;
  ~TFileBytes() { Release(); }

  void Release() {
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    view = nullptr;
    mapping = nullptr;
    std::string().swap(buffer);
    data = "";
    size = 0;
  }

  static bool OnFixedDisk(const std::string& path) {
    char full[MAX_PATH * 2] = {};
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full || full[1] != ':') return false;  // UNC paths and the like
    char root[4] = {full[0], ':', '\\', '\0'};
    return GetDriveTypeA(root) == DRIVE_FIXED;
  }

  bool Read(HANDLE file, const std::string& path, size_t expected, std::string& error) {
    if (expected == 0) return true;
    if (OnFixedDisk(path)) {
      mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
      if (mapping) view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      if (view) {
        data = static_cast<const char*>(view);
        size = expected;
        return true;
      }
      Release();
    }
    buffer.resize(expected);
    size_t got = 0;
    while (got < buffer.size()) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(buffer.size() - got, 1u << 24));
      DWORD read = 0;
      if (!ReadFile(file, &buffer[got], chunk, &read, nullptr)) {
        error = "Cannot read the file.";
        Release();
        return false;
      }
      if (read == 0) break;
      got += read;
    }
    buffer.resize(got);
    data = buffer.data();
    size = buffer.size();
    return true;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

struct Tmdi_rv_Viewer::Impl {
  Tmdi_rv_Viewer* self = nullptr;
  HWND hwnd = nullptr;

  // Fields.
  TReportDocument Document;
  std::string fileName;
  TFileInfo fileInfo;

  // Components.
  ui::TTabs ts;
  ui::TStatus sb;
  ui::TTree Tree;
  ui::TGrid Grid;
  HWND Memo = nullptr;
  // The source page of the 8-bit kind of window, with the whole text it shows for the root.
  TRichSource rich;
  std::string richWhole;
  bool richShowsWhole = false;
  HWND SourceWindow() const { return Memo ? Memo : rich.hwnd; }
  void ShowRichSource(const char* text, size_t length, size_t caret);
  HWND Overview = nullptr;
  HWND lMachine = nullptr, lPC = nullptr, lVersion = nullptr, lDate = nullptr, OverviewIcon = nullptr;
  ImageList images{ImageList_Destroy};
  Font tabFont, machineFont, boldFont, labelFont, overviewFont, guiFont;
  Brush headerBrush, whiteBrush;

  // Editor documents: the whole report (filled once) and the markup of the selected element.
  void* docWhole = nullptr;
  void* docElement = nullptr;
  bool showingWhole = true;
  bool elementDocReady = false;
  bool wholeNeedsSetup = false;
  // Whether the file's text goes to the editor (a report, or a file whose fault the user should
  // see), and where its caret goes then.
  bool sourceWanted = false;
  size_t sourceCaret = 0;
  // What the user should know about text that loaded or is shown: a guessed encoding, control
  // characters XML does not allow.
  std::string notes;

  // The whole-report document fills on a second thread; its text stays alive until it is done.
  TFileBytes source;
  std::string sourceDecoded;
  hxl::TThread sourceThread;
  Scintilla::ILoader* loader = nullptr;
  int loaderStatus = SC_STATUS_FAILURE;

  // Grid rows of the selected node and their display order.
  std::vector<TGridRow> rows;
  std::vector<size_t> order;
  int sortColumn = -1;
  bool sortAscending = true;

  // The tree node whose rows the grid shows.
  HTREEITEM shownItem = nullptr;
  WNDPROC treeProc = nullptr;
  static LRESULT CALLBACK TreeSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

  int page = pgOverview;
  int treeWidth = kTreeWidth;
  bool dragging = false;

  void CreateComponents();
  void Layout();
  void ShowPage(int index);
  RECT PageRect() const;

  bool Load(const std::string& path, std::string& error);
  void ShowLoadError(const std::string& error);
  void AddNote(const std::string& note);
  void FillOverview();
  void AddTreeChildren(HTREEITEM parent, pugi::xml_node element);
  void TreeChange(HTREEITEM item);
  void GridGetText(NMHDR* hdr);
  void GridHeaderClick(int column);
  void SetMemoText(const std::string& utf8, bool whole);
  void MemoStatusChange();
  void UpdateLineNumbers();
  void nbkPageChanged();
  void SetupEditorDocument();
  void DrawTab(DRAWITEMSTRUCT* di);
  void FinishSource(bool attach);
  void CopySelection(HWND from);
  bool FindText(const std::string& utf8, bool matchCase, bool wholeWord, bool down);

  LRESULT OnNotify(NMHDR* hdr, bool& handled);

  ~Impl() {
    // Normally done at WM_DESTROY; a window that never got there still waits for its thread.
    sourceThread.Join();
    if (loader) loader->Release();
  }
};

void Tmdi_rv_Viewer::Impl::CreateComponents() {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
  guiFont = CreateGuiFont(false);
  tabFont = CreateGuiFont(true);
  machineFont = CreatePixelFont("Tahoma", 19, true);
  boldFont = CreatePixelFont("Tahoma", 13, true);
  labelFont = CreatePixelFont("Tahoma", 11, false);
  overviewFont = CreatePixelFont("Courier New", 11, false, true);
  headerBrush.Reset(CreateSolidBrush(kHeaderColor));
  whiteBrush.Reset(CreateSolidBrush(RGB(255, 255, 255)));

  sb.Create(hwnd, idStatus, guiFont.Get());
  const int widths[] = {250, 50};
  sb.SetWidths(widths, 2);

  ts.Create(hwnd, idTabs, TCS_BOTTOM | TCS_FOCUSNEVER | TCS_OWNERDRAWFIXED, tabFont.Get());
  for (const char* t : kTabTexts) ts.AddTab(t);
  ts.Select(0);

  // Overview page.
  const DWORD label = SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
  lMachine = ui::CreateChild("STATIC", kLabelTexts[0], label, 0, hwnd, idMachine, machineFont.Get());
  lPC = ui::CreateChild("STATIC", kLabelTexts[1], label, 0, hwnd, idPC, boldFont.Get());
  lVersion = ui::CreateChild("STATIC", kLabelTexts[2], label, 0, hwnd, idVersion, labelFont.Get());
  lDate = ui::CreateChild("STATIC", kLabelTexts[3], label, 0, hwnd, idDate, labelFont.Get());
  OverviewIcon = ui::CreateChild("STATIC", "", SS_ICON | SS_CENTERIMAGE, 0, hwnd, idIcon);
  ui::Send(OverviewIcon, STM_SETICON, reinterpret_cast<WPARAM>(ApplicationIcon(instance)), 0);
  Overview = ui::CreateChild("EDIT", "", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL |
                                             WS_HSCROLL | ES_NOHIDESEL,
                           0, hwnd, idOverview, overviewFont.Get());

  // Translated page.
  Tree.Create(hwnd, idTree, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_TRACKSELECT | TVS_SHOWSELALWAYS,
              guiFont.Get());
  // Collapsing a node that holds the selection moves the selection to it, on some systems with
  // no selection notification at all: the tree's own messages are watched for that.
  SetPropA(Tree.hwnd, "HxlViewerTree", this);
  treeProc = reinterpret_cast<WNDPROC>(ui::SetWindowProc(Tree.hwnd, &TreeSubclassProc));
  images.Reset(CreateTreeImages());
  Tree.SetImages(images.Get());
  Grid.Create(hwnd, idGrid, LVS_SHOWSELALWAYS,
              LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP, guiFont.Get());
  Grid.AddColumn("Name", 150);
  Grid.AddColumn("Type", 60);
  Grid.AddColumn("Value", 166);
  Grid.AddColumn("Unit", 40);
  Grid.SetRowHeight(16);

  // Raw page: the source editor.
  // The source editor is a wide-character window: on the 8-bit kind there is none.
  if (ui::WideWindows())
    Memo = CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | WS_CLIPCHILDREN, 0,
                         0, 0, 0, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(idMemo)), instance, nullptr);
  else
    rich.Create(hwnd, idMemo, FixedPitchFace("Courier New", 13));
  if (Memo) {
    docWhole = reinterpret_cast<void*>(Sci(Memo, SCI_GETDOCPOINTER));
    Sci(Memo, SCI_ADDREFDOCUMENT, 0, reinterpret_cast<LPARAM>(docWhole));
    SetupEditorDocument();
    // View settings (kept across documents).
    std::string face = FixedPitchFace("Courier New", 13);
    Sci(Memo, SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>(face.c_str()));
    Sci(Memo, SCI_STYLESETSIZE, STYLE_DEFAULT, 10);
    Sci(Memo, SCI_STYLECLEARALL);
    struct StyleColor {
      int style;
      COLORREF fore;
      bool bold;
    } const colors[] = {
        {SCE_H_DEFAULT, RGB(0, 0, 0), false},        {SCE_H_TAG, RGB(0, 0, 128), true},
        {SCE_H_TAGUNKNOWN, RGB(0, 0, 128), true},    {SCE_H_ATTRIBUTE, RGB(128, 0, 0), false},
        {SCE_H_ATTRIBUTEUNKNOWN, RGB(128, 0, 0), false}, {SCE_H_NUMBER, RGB(0, 0, 255), false},
        {SCE_H_DOUBLESTRING, RGB(0, 0, 255), false}, {SCE_H_SINGLESTRING, RGB(0, 0, 255), false},
        {SCE_H_OTHER, RGB(0, 0, 128), false},        {SCE_H_COMMENT, RGB(128, 128, 128), false},
        {SCE_H_ENTITY, RGB(128, 0, 128), false},     {SCE_H_TAGEND, RGB(0, 0, 128), true},
        {SCE_H_XMLSTART, RGB(0, 128, 128), true},    {SCE_H_XMLEND, RGB(0, 128, 128), true},
        {SCE_H_CDATA, RGB(128, 64, 0), false},
    };
    for (const StyleColor& c : colors) {
      Sci(Memo, SCI_STYLESETFORE, static_cast<WPARAM>(c.style), static_cast<LPARAM>(c.fore));
      Sci(Memo, SCI_STYLESETBOLD, static_cast<WPARAM>(c.style), c.bold);
    }
    // Gutter: line numbers.
    Sci(Memo, SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
    Sci(Memo, SCI_SETMARGINWIDTHN, 1, 0);
    Sci(Memo, SCI_SETEDGEMODE, EDGE_LINE);
    Sci(Memo, SCI_SETEDGECOLUMN, 130);
    Sci(Memo, SCI_SETCARETLINEVISIBLE, 1);
    Sci(Memo, SCI_SETCARETLINEBACK, RGB(232, 240, 255));
    Sci(Memo, SCI_SETSCROLLWIDTHTRACKING, 1);
    Sci(Memo, SCI_SETSCROLLWIDTH, 1);

    docElement = reinterpret_cast<void*>(Sci(Memo, SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_DEFAULT));
  }
}

// Settings that belong to the editor's current document: encoding, lexer, read-only, no undo.
void Tmdi_rv_Viewer::Impl::SetupEditorDocument() {
  Sci(Memo, SCI_SETCODEPAGE, SC_CP_UTF8);
  Sci(Memo, SCI_SETUNDOCOLLECTION, 0);
  Sci(Memo, SCI_SETILEXER, 0, reinterpret_cast<LPARAM>(lmXML.Create()));
  Sci(Memo, SCI_SETREADONLY, 1);
}

// Tabs of the tab set: the selected one white, the others grey, bold captions.
void Tmdi_rv_Viewer::Impl::DrawTab(DRAWITEMSTRUCT* di) {
  bool selected = static_cast<int>(di->itemID) == ts.Selected();
  RECT r = di->rcItem;
  FillRect(di->hDC, &r, selected ? whiteBrush.Get() : GetSysColorBrush(COLOR_BTNFACE));
  if (di->itemID < 3) {
    SelectGuard sel(di->hDC, tabFont.Get());
    SetBkMode(di->hDC, TRANSPARENT);
    SetTextColor(di->hDC, GetSysColor(COLOR_BTNTEXT));
    ui::DrawLine(di->hDC, kTabTexts[di->itemID], r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

RECT Tmdi_rv_Viewer::Impl::PageRect() const {
  RECT r{};
  GetClientRect(hwnd, &r);
  r.bottom -= sb.Height() + ts.TabHeight();
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void Tmdi_rv_Viewer::Impl::Layout() {
  RECT client{};
  GetClientRect(hwnd, &client);
  ui::Send(sb.hwnd, WM_SIZE, 0, 0);
  int sbH = sb.Height();
  int tabH = ts.TabHeight();
  RECT page = PageRect();
  int w = page.right - page.left;
  int h = page.bottom - page.top;
  HDWP dwp = BeginDeferWindowPos(12);
  auto place = [&](HWND c, int x, int y, int cx, int cy) {
    if (c) dwp = DeferWindowPos(dwp, c, nullptr, x, y, std::max(cx, 0), std::max(cy, 0), SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(ts.hwnd, 0, client.bottom - sbH - tabH, w, tabH);
  // Overview: header band, then the summary box with its margin.
  const int textLeft = 64;
  place(OverviewIcon, 16, 12, 32, 32);
  place(lMachine, textLeft, 8, w - textLeft - 8, 24);
  place(lPC, textLeft, 34, w - textLeft - 8, 18);
  place(lVersion, textLeft, 54, w - textLeft - 8, 15);
  place(lDate, textLeft, 70, w - textLeft - 8, 15);
  place(Overview, kOverviewMargin, kHeaderHeight + 1 + kOverviewMargin, w - 2 * kOverviewMargin,
        h - kHeaderHeight - 1 - 2 * kOverviewMargin);
  // Translated: tree, splitter, grid; the Value column takes the rest of the grid's width.
  int tw = std::min(std::max(treeWidth, 30), std::max(w - 60, 30));
  place(Tree.hwnd, 0, 0, tw, h);
  place(Grid.hwnd, tw + kSplitterWidth, 0, w - tw - kSplitterWidth, h);
  place(SourceWindow(), 0, 0, w, h);
  EndDeferWindowPos(dwp);
  if (Grid.hwnd) {
    RECT gr{};
    GetClientRect(Grid.hwnd, &gr);
    int others = Grid.ColumnWidth(0) + Grid.ColumnWidth(1) + Grid.ColumnWidth(3);
    int rest = (gr.right - gr.left) - others;
    if (rest > 40) Grid.SetColumnWidth(2, rest);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Tmdi_rv_Viewer::Impl::ShowPage(int index) {
  if (index < pgOverview || index > pgRaw) return;
  page = index;
  auto show = [](HWND c, bool visible) {
    if (c) ShowWindow(c, visible ? SW_SHOW : SW_HIDE);
  };
  for (HWND c : {lMachine, lPC, lVersion, lDate, OverviewIcon, Overview}) show(c, page == pgOverview);
  show(Tree.hwnd, page == pgTranslated);
  show(Grid.hwnd, page == pgTranslated);
  show(SourceWindow(), page == pgRaw);
  if (ts.Selected() != page) ts.Select(page);
  InvalidateRect(hwnd, nullptr, TRUE);
  nbkPageChanged();
}

void Tmdi_rv_Viewer::Impl::nbkPageChanged() {
  if (page == pgTranslated) {
    HTREEITEM focused = Tree.Selected();
    if (focused) {
      pugi::xml_node element(reinterpret_cast<pugi::xml_node_struct*>(Tree.Param(focused)));
      sb.SetStatusText(0, Format("Topic has %d sections", TReportDocument::TreeChildCount(element)));
    } else {
      sb.SetStatusText(0, "No selected topic");
    }
  } else if (page == pgRaw) {
    MemoStatusChange();
  }
}

// ---------------------------------------------------------------------------------------------
// Loading

bool Tmdi_rv_Viewer::Impl::Load(const std::string& path, std::string& error) {
  fileName = path;
  notes.clear();
  sourceWanted = false;
  // A window shows one report: whatever an earlier load left goes first.
  Tree.Clear();
  shownItem = nullptr;
  rows.clear();
  order.clear();
  Grid.SetRowCount(0);
  fileInfo = TFileInfo();
  // The file is opened for reading only and shared, so a report being written elsewhere is not
  // disturbed; nothing is ever written to it.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    char* msg = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<LPSTR>(&msg), 0, nullptr);
    error = std::string("Cannot open the file: ") + (msg ? msg : "error " + std::to_string(code));
    if (msg) LocalFree(msg);
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r' || error.back() == ' ')) error.pop_back();
    return false;
  }
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{h};
  DWORD high = 0;
  SetLastError(NO_ERROR);
  DWORD low = GetFileSize(h, &high);
  FILETIME written{};
  if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || !GetFileTime(h, nullptr, nullptr, &written)) {
    error = "Cannot read the size of the file.";
    return false;
  }
  fileInfo.Size = (static_cast<uint64_t>(high) << 32) | low;
  fileInfo.ModifiedText = FormatFileTime(written);
  // The whole text must fit the address space next to its parsed form and the editor's copy.
  const uint64_t limit = sizeof(void*) == 4 ? (uint64_t(256) << 20) : (uint64_t(4) << 30);
  if (fileInfo.Size > limit) {
    error = "The file is too large to be a report (" + std::to_string(fileInfo.Size) + " bytes).";
    return false;
  }
  FinishSource(false);
  if (!source.Read(h, path, static_cast<size_t>(fileInfo.Size), error)) return false;

  // Text for the parser and the editor: the file's own bytes when they are UTF-8 (or ASCII in any
  // of the ASCII-based code pages), else the bytes decoded to UTF-8.
  TTextEncoding enc = DetectEncoding(source.data, source.size);
  const char* text = source.data + enc.bomLength;
  size_t length = source.size - enc.bomLength;
  if (enc.kind != TTextEncoding::ekUtf8 &&
      !(enc.kind == TTextEncoding::ekCodePage && !enc.ebcdic && IsAscii(text, length))) {
    std::string warning;
    bool decoded = enc.kind == TTextEncoding::ekCodePage
                       ? DecodeDeclared(enc, text, length, DecodeCodePage, sourceDecoded, error, warning)
                       : ReportText(std::string(source.data, source.size), DecodeCodePage, sourceDecoded, error);
    source.Release();
    if (!decoded) return false;
    AddNote(warning);
    text = sourceDecoded.data();
    length = sourceDecoded.size();
  }

  // The editor's whole-report document is built apart from the view on a second thread while the
  // parser reads the same text here; the window is usable once the parser is done, and the
  // document is shown when it is complete (FinishSource).
  if (Memo) {
    // No size hint: the document's buffers are then allocated (and their pages touched) by the
    // filling thread rather than here.
    loader = reinterpret_cast<Scintilla::ILoader*>(Sci(Memo, SCI_CREATELOADER, 0, SC_DOCUMENTOPTION_DEFAULT));
    if (loader) {
      HWND target = hwnd;
      bool started = sourceThread.Start([this, text, length, target] {
        loaderStatus = loader->AddData(text, static_cast<Sci_Position>(length));
        PostMessageA(target, kSourceLoaded, 0, 0);
      });
      if (!started) loaderStatus = loader->AddData(text, static_cast<Sci_Position>(length));
    }
  }
  bool parsed = false;
  try {
    parsed = Document.Load(text, length, error);
  } catch (const std::bad_alloc&) {
    error = "There is not enough memory to load the report.";
  }
  AddNote(Document.Warning());
  if (!parsed) {
    // A file that is not well-formed, or not a report, shows its text, with the caret on the fault.
    TReportDocument::TLoadResult result = Document.Result();
    sourceWanted = SourceWindow() &&
                   (result == TReportDocument::lrNotWellFormed || result == TReportDocument::lrNotReport);
    if (sourceWanted) {
      size_t at = Document.ErrorOffset();
      sourceCaret = at == TReportDocument::npos ? 0 : at;
      error += result == TReportDocument::lrNotWellFormed
                   ? "\r\nThe XML Source page shows the file's text with the caret at that place."
                   : "\r\nThe XML Source page shows the file's text.";
      if (!Memo) ShowRichSource(text, length, sourceCaret);
    }
    FinishSource(sourceWanted);
    if (sourceWanted) ShowPage(pgRaw);
    return false;
  }
  sourceWanted = true;
  sourceCaret = 0;
  if (!Memo) ShowRichSource(text, length, 0);
  if (!sourceThread.Joinable()) FinishSource(true);
  UpdateLineNumbers();
  FillOverview();

  TTreeItem root = Document.RootItem();
  HTREEITEM rootItem = Tree.Add(TVI_ROOT, root.Name, nkMachine,
                                reinterpret_cast<LPARAM>(root.element.internal_object()), true);
  AddTreeChildren(rootItem, root.element);
  Tree.Expand(rootItem);
  sb.SetText(1, ui::AnsiToUtf8(fileName));
  return true;
}

// The rich edit source page: the whole text, with the caret at a byte offset of it.
void Tmdi_rv_Viewer::Impl::ShowRichSource(const char* text, size_t length, size_t caret) {
  if (!rich.hwnd) return;
  richWhole.assign(text, length);
  rich.SetText(richWhole);
  richShowsWhole = true;
  // The offset as a line and a column of characters, as the control counts them.
  long line = 0, column = 0;
  for (size_t i = 0; i < caret && i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c == '\r' && !(i + 1 < length && text[i + 1] == '\n'))) {
      ++line;
      column = 0;
    } else if (c != '\r' && (c & 0xC0) != 0x80) {
      ++column;
    }
  }
  rich.GotoLineColumn(line, column);
}

// Ends the background fill of the whole-report document: waits for it, frees the text it read
// and, with `attach`, makes the document the editor's whole-report text.
void Tmdi_rv_Viewer::Impl::FinishSource(bool attach) {
  sourceThread.Join();
  source.Release();
  std::string().swap(sourceDecoded);
  if (!loader) return;
  void* doc = nullptr;
  if (loaderStatus == SC_STATUS_OK)
    doc = loader->ConvertToDocument();
  else
    loader->Release();
  loader = nullptr;
  loaderStatus = SC_STATUS_FAILURE;
  if (!doc) return;
  if (!attach || !sourceWanted || !Memo) {
    Sci(Memo, SCI_RELEASEDOCUMENT, 0, reinterpret_cast<LPARAM>(doc));
    return;
  }
  // The loader's reference becomes this window's reference to the whole-report document.
  if (showingWhole) {
    Sci(Memo, SCI_SETDOCPOINTER, 0, reinterpret_cast<LPARAM>(doc));
    Sci(Memo, SCI_RELEASEDOCUMENT, 0, reinterpret_cast<LPARAM>(docWhole));
    docWhole = doc;
    SetupEditorDocument();
    Sci(Memo, SCI_GOTOPOS, static_cast<WPARAM>(sourceCaret));
    UpdateLineNumbers();
    if (page == pgRaw) MemoStatusChange();
  } else {
    Sci(Memo, SCI_RELEASEDOCUMENT, 0, reinterpret_cast<LPARAM>(docWhole));
    docWhole = doc;
    wholeNeedsSetup = true;
  }
}

void Tmdi_rv_Viewer::Impl::ShowLoadError(const std::string& error) {
  // The message is ASCII apart from the file name, which is in the system's code page.
  ui::SetText(Overview, "The report could not be loaded.\r\n\r\n" + ui::AnsiToUtf8(error));
}

// Notes stand at the top of the overview page and in the status bar until the page changes.
void Tmdi_rv_Viewer::Impl::AddNote(const std::string& note) {
  if (note.empty()) return;
  if (!notes.empty()) notes += "\r\n";
  notes += note;
  std::string line = notes;
  for (size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at)) line.replace(at, 2, "  ");
  sb.SetStatusText(0, ui::AnsiToUtf8(line));
}

void Tmdi_rv_Viewer::Impl::FillOverview() {
  TOverview ov = Document.BuildOverview(fileInfo);
  ui::SetText(lPC, ov.lPC);
  ui::SetText(lMachine, ov.lMachine);
  ui::SetText(lVersion, ov.lVersion);
  ui::SetText(lDate, ov.lDate);
  std::string all;
  if (!notes.empty()) all = notes + "\r\n\r\n";
  for (size_t i = 0; i < ov.lines.size(); ++i) {
    if (i) all += "\r\n";
    all += ov.lines[i];
  }
  ui::SetText(Overview, all);
}

void Tmdi_rv_Viewer::Impl::AddTreeChildren(HTREEITEM parent, pugi::xml_node element) {
  ui::Send(Tree.hwnd, WM_SETREDRAW, FALSE, 0);
  for (const TTreeItem& child : Document.TreeChildren(element))
    Tree.Add(parent, child.Name, child.Kind, reinterpret_cast<LPARAM>(child.element.internal_object()),
             TReportDocument::HasTreeChildren(child.element));
  ui::Send(Tree.hwnd, WM_SETREDRAW, TRUE, 0);
}

// ---------------------------------------------------------------------------------------------
// Browsing

void Tmdi_rv_Viewer::Impl::TreeChange(HTREEITEM item) {
  if (!item || !Document.Loaded()) return;
  shownItem = item;
  pugi::xml_node element(reinterpret_cast<pugi::xml_node_struct*>(Tree.Param(item)));
  sb.SetStatusText(0, Format("Topic has %d sections", TReportDocument::TreeChildCount(element)));
  sortColumn = -1;
  sortAscending = true;
  Grid.SetSortGlyph(-1, 0);
  // Each tree node carries its own element, so sections that share a name show their own rows.
  bool isRoot = element == Document.Root();
  TTreeItem node = isRoot ? Document.RootItem() : TReportDocument::ItemFor(element);
  rows = Document.Rows(node, fileInfo);
  order.resize(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  Grid.SetRowCount(rows.size());
  if (isRoot)
    SetMemoText(std::string(), true);
  else
    SetMemoText(TReportDocument::Markup(element), false);
}

LRESULT CALLBACK Tmdi_rv_Viewer::Impl::TreeSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<Impl*>(GetPropA(h, "HxlViewerTree"));
  if (!self || !self->treeProc) return DefWindowProcA(h, msg, wp, lp);
  WNDPROC proc = self->treeProc;
  if (msg == WM_NCDESTROY) {
    ui::SetWindowProc(h, proc);
    RemovePropA(h, "HxlViewerTree");
    self->treeProc = nullptr;
  }
  LRESULT r = ui::CallProc(proc, h, msg, wp, lp);
  switch (msg) {
    case TVM_EXPAND:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_CHAR:
      if (self->shownItem) {
        HTREEITEM selected = self->Tree.Selected();
        if (selected && selected != self->shownItem) self->TreeChange(selected);
      }
      break;
  }
  return r;
}

void Tmdi_rv_Viewer::Impl::SetMemoText(const std::string& utf8, bool whole) {
  if (!Memo && rich.hwnd) {
    if (!whole || !richShowsWhole) rich.SetText(whole ? richWhole : utf8);
    richShowsWhole = whole;
    MemoStatusChange();
    return;
  }
  if (!Memo) return;
  if (whole) {
    if (!showingWhole) {
      Sci(Memo, SCI_SETDOCPOINTER, 0, reinterpret_cast<LPARAM>(docWhole));
      showingWhole = true;
      if (wholeNeedsSetup) {
        SetupEditorDocument();
        wholeNeedsSetup = false;
      }
    }
  } else {
    if (showingWhole && docElement) {
      // The view takes its own reference; the one from SCI_CREATEDOCUMENT stays ours.
      Sci(Memo, SCI_SETDOCPOINTER, 0, reinterpret_cast<LPARAM>(docElement));
      showingWhole = false;
      if (!elementDocReady) {
        SetupEditorDocument();
        elementDocReady = true;
      }
    }
    Sci(Memo, SCI_SETREADONLY, 0);
    Sci(Memo, SCI_CLEARALL);
    Sci(Memo, SCI_APPENDTEXT, utf8.size(), reinterpret_cast<LPARAM>(utf8.data()));
    Sci(Memo, SCI_SETREADONLY, 1);
    Sci(Memo, SCI_GOTOPOS, 0);
  }
  UpdateLineNumbers();
  if (page == pgRaw) MemoStatusChange();
}

// Line numbers from 1 in the gutter, as the status bar and the load messages count them; the
// gutter is as wide as the largest number.
void Tmdi_rv_Viewer::Impl::UpdateLineNumbers() {
  if (!Memo) return;
  auto lines = static_cast<long long>(Sci(Memo, SCI_GETLINECOUNT));
  char widest[32];
  std::snprintf(widest, sizeof widest, "_%lld", lines);
  int width = static_cast<int>(Sci(Memo, SCI_TEXTWIDTH, STYLE_LINENUMBER, reinterpret_cast<LPARAM>(widest)));
  if (Sci(Memo, SCI_GETMARGINWIDTHN, 0) != width) Sci(Memo, SCI_SETMARGINWIDTHN, 0, width);
}

void Tmdi_rv_Viewer::Impl::MemoStatusChange() {
  if (page != pgRaw) return;
  if (!Memo && rich.hwnd) {
    TCaretStatus c = rich.Caret();
    sb.SetStatusText(0, Format("Line: %d:  Col: %d  Char: %d  Lines: %d  Selected: %d", static_cast<int>(c.line + 1),
                               static_cast<int>(c.column + 1), static_cast<int>(c.code), static_cast<int>(c.lines),
                               static_cast<int>(c.selected)));
    return;
  }
  if (!Memo) return;
  auto pos = Sci(Memo, SCI_GETCURRENTPOS);
  auto line = Sci(Memo, SCI_LINEFROMPOSITION, static_cast<WPARAM>(pos));
  // Columns count characters, as the load messages do.
  auto column = Sci(Memo, SCI_COUNTCHARACTERS, static_cast<WPARAM>(Sci(Memo, SCI_POSITIONFROMLINE, static_cast<WPARAM>(line))),
                    pos);
  auto lineEnd = Sci(Memo, SCI_GETLINEENDPOSITION, static_cast<WPARAM>(line));
  // The character at the caret in its line (0 at the end of the line).
  unsigned code = 0;
  if (pos < lineEnd) {
    unsigned char bytes[4] = {};
    auto next = Sci(Memo, SCI_POSITIONAFTER, static_cast<WPARAM>(pos));
    int n = static_cast<int>(std::min<LRESULT>(next - pos, 4));
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(Sci(Memo, SCI_GETCHARAT, static_cast<WPARAM>(pos + i)));
    if (n == 1) {
      code = bytes[0];
    } else {
      std::wstring w = Utf8ToUtf16(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
      if (w.size() == 1) code = w[0];
      else if (w.size() == 2) code = 0x10000 + ((w[0] - 0xD800u) << 10) + (w[1] - 0xDC00u);
    }
  }
  auto lines = Sci(Memo, SCI_GETLINECOUNT);
  auto selStart = Sci(Memo, SCI_GETSELECTIONSTART);
  auto selEnd = Sci(Memo, SCI_GETSELECTIONEND);
  auto selected = Sci(Memo, SCI_COUNTCHARACTERS, static_cast<WPARAM>(selStart), selEnd);
  sb.SetStatusText(0, Format("Line: %d:  Col: %d  Char: %d  Lines: %d  Selected: %d", static_cast<int>(line + 1),
                              static_cast<int>(column + 1), static_cast<int>(code), static_cast<int>(lines),
                              static_cast<int>(selected)));
}

// LVN_GETDISPINFO of either kind: the row and column are in the same place in both.
void Tmdi_rv_Viewer::Impl::GridGetText(NMHDR* hdr) {
  const LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(hdr)->item;
  auto row = static_cast<size_t>(item.iItem);
  ui::AnswerListText(hdr, row < order.size() ? GridText(rows[order[row]], item.iSubItem) : std::string());
}

void Tmdi_rv_Viewer::Impl::GridHeaderClick(int column) {
  if (column < 0 || column > 3) return;
  if (column == sortColumn) {
    sortAscending = !sortAscending;
  } else {
    sortColumn = column;
    sortAscending = true;
  }
  // The user's locale decides the order (letter case counts); texts are compared as words, so
  // numbers sort as texts.
  std::vector<std::string> texts(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) texts[i] = GridText(rows[i], column);
  order.resize(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  ui::SortByText(texts, sortAscending, order);
  Grid.SetSortGlyph(column, sortAscending ? 1 : -1);
  Grid.SetRowCount(rows.size());
}

// Ctrl+C in the tree copies the selected node's caption, in the grid the selected rows.
void Tmdi_rv_Viewer::Impl::CopySelection(HWND from) {
  std::wstring text;
  if (from == Tree.hwnd) {
    if (HTREEITEM item = Tree.Selected()) text = Utf8ToUtf16(Tree.Text(item));
  } else if (from == Grid.hwnd) {
    text = SelectedRowsText(Grid.hwnd);
  }
  if (!text.empty()) PutClipboardText(hwnd, text);
}

// Searches the source editor from the selection on (downwards from its end, upwards from its
// start) to the end of the text, without wrapping; a match becomes the selection.
bool Tmdi_rv_Viewer::Impl::FindText(const std::string& utf8, bool matchCase, bool wholeWord, bool down) {
  if (!Memo && rich.hwnd) {
    bool found = rich.Find(utf8, matchCase, wholeWord, down);
    if (found) MemoStatusChange();
    return found;
  }
  if (!Memo || utf8.empty()) return false;
  auto selStart = Sci(Memo, SCI_GETSELECTIONSTART);
  auto selEnd = Sci(Memo, SCI_GETSELECTIONEND);
  auto length = Sci(Memo, SCI_GETLENGTH);
  Sci(Memo, SCI_SETSEARCHFLAGS, (matchCase ? SCFIND_MATCHCASE : 0) | (wholeWord ? SCFIND_WHOLEWORD : 0));
  // A backward search runs from the target's start down to its end.
  Sci(Memo, SCI_SETTARGETRANGE, static_cast<WPARAM>(down ? selEnd : selStart), down ? length : 0);
  auto at = Sci(Memo, SCI_SEARCHINTARGET, utf8.size(), reinterpret_cast<LPARAM>(utf8.data()));
  if (at < 0) return false;
  auto end = Sci(Memo, SCI_GETTARGETEND);
  Sci(Memo, SCI_SETSEL, static_cast<WPARAM>(at), end);
  Sci(Memo, SCI_SCROLLCARET);
  MemoStatusChange();
  return true;
}

LRESULT Tmdi_rv_Viewer::Impl::OnNotify(NMHDR* hdr, bool& handled) {
  handled = true;
  switch (hdr->idFrom) {
    case idTabs:
      if (hdr->code == TCN_SELCHANGE) ShowPage(ts.Selected());
      return 0;
    case idTree:
      // The notifications of both kinds carry the items' handles and LPARAMs in the same places.
      if (hdr->code == TVN_ITEMEXPANDINGW || hdr->code == TVN_ITEMEXPANDINGA) {
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
        if ((nm->action & TVE_EXPAND) && !Tree.FirstChild(nm->itemNew.hItem)) {
          pugi::xml_node element(reinterpret_cast<pugi::xml_node_struct*>(nm->itemNew.lParam));
          AddTreeChildren(nm->itemNew.hItem, element);
        }
        return FALSE;
      }
      if (hdr->code == TVN_KEYDOWN) {
        if (IsCopyKey(reinterpret_cast<NMTVKEYDOWN*>(hdr)->wVKey)) CopySelection(Tree.hwnd);
        return 0;
      }
      if (hdr->code == TVN_SELCHANGEDW || hdr->code == TVN_SELCHANGEDA) {
        TreeChange(reinterpret_cast<NMTREEVIEWA*>(hdr)->itemNew.hItem);
        return 0;
      }
      break;
    case idGrid:
      if (hdr->code == LVN_GETDISPINFOW || hdr->code == LVN_GETDISPINFOA) {
        GridGetText(hdr);
        return 0;
      }
      if (hdr->code == LVN_KEYDOWN) {
        if (IsCopyKey(reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey)) CopySelection(Grid.hwnd);
        return 0;
      }
      if (hdr->code == LVN_COLUMNCLICK) {
        GridHeaderClick(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
        return 0;
      }
      break;
    case idMemo:
      if (!Memo && hdr->code == EN_SELCHANGE) {
        MemoStatusChange();
        return 0;
      }
      if (Memo && hdr->code == SCN_UPDATEUI) {
        auto* scn = reinterpret_cast<SCNotification*>(hdr);
        if (scn->updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)) MemoStatusChange();
        return 0;
      }
      break;
  }
  handled = false;
  return 0;
}

// ---------------------------------------------------------------------------------------------

Tmdi_rv_Viewer::Tmdi_rv_Viewer() : impl_(new Impl) { impl_->self = this; }

Tmdi_rv_Viewer::~Tmdi_rv_Viewer() = default;

bool Tmdi_rv_Viewer::RegisterClasses(HINSTANCE instance) {
  InitCommonControlClasses();
  // The source editor's classes are wide-character ones (none on the 8-bit kind of window).
  static bool scintilla = !ui::WideWindows() || Scintilla_RegisterClasses(instance) != 0;
  return scintilla &&
         RegisterWindowClass(instance, kClassName, ApplicationIcon(instance), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

Tmdi_rv_Viewer* Tmdi_rv_Viewer::Create(HWND mdiClient, const std::string& caption, HICON icon) {
  auto* w = new Tmdi_rv_Viewer;
  if (!w->CreateMDIChild(mdiClient, kClassName, caption, WS_MAXIMIZE | WS_CLIPCHILDREN)) {
    delete w;
    return nullptr;
  }
  w->SetOwnedByWindow();
  if (icon) {
    SendMessageA(w->Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageA(w->Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  return w;
}

Tmdi_rv_Viewer* Tmdi_rv_Viewer::FromHandle(HWND hwnd) {
  return dynamic_cast<Tmdi_rv_Viewer*>(hxl::gui::TWindow::FromHandle(hwnd));
}

bool Tmdi_rv_Viewer::LoadReport(const std::string& fileName, std::string& error) {
  std::string message;
  bool ok = impl_->Load(fileName, message);
  if (!ok) {
    // The message names the file it is about, then what is wrong with it.
    error = fileName + "\r\n\r\n" + message;
    if (!impl_->notes.empty()) error += "\r\n\r\n" + impl_->notes;
    impl_->ShowLoadError(error);
  }
  return ok;
}

bool Tmdi_rv_Viewer::FindNext(const std::string& text, bool matchCase, bool wholeWord, bool down) {
  Impl& m = *impl_;
  if (m.page != pgRaw) m.ShowPage(pgRaw);
  m.FinishSource(true);
  return m.FindText(ui::AnsiToUtf8(text), matchCase, wholeWord, down);
}

bool Tmdi_rv_Viewer::Reload(std::string& error) {
  Impl& m = *impl_;
  int page = m.page;
  // The whole text goes back into the editor; the header waits for the new values.
  m.SetMemoText(std::string(), true);
  HWND labels[] = {m.lMachine, m.lPC, m.lVersion, m.lDate};
  for (size_t i = 0; i < 4; ++i) ui::SetText(labels[i], kLabelTexts[i]);
  ui::SetText(m.Overview, "");
  std::string path = m.fileName;
  bool ok = LoadReport(path, error);
  if (ok) m.ShowPage(page);
  return ok;
}

const std::string& Tmdi_rv_Viewer::FileName() const { return impl_->fileName; }

void Tmdi_rv_Viewer::WaitForSource() { impl_->FinishSource(true); }

LRESULT Tmdi_rv_Viewer::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  Impl& m = *impl_;
  switch (msg) {
    case WM_CREATE:
      m.hwnd = hwnd_;
      m.CreateComponents();
      m.ShowPage(pgOverview);
      break;
    case WM_SIZE:
      m.Layout();
      break;
    case WM_NOTIFYFORMAT:
      // The controls are of the window's kind: they send the notifications of that kind.
      if (lp == NF_QUERY) return ui::WideWindows() ? NFR_UNICODE : NFR_ANSI;
      break;
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (di->CtlID == idTabs) {
        m.DrawTab(di);
        return TRUE;
      }
      break;
    }
    case WM_NOTIFY: {
      bool handled = false;
      LRESULT r = m.OnNotify(reinterpret_cast<NMHDR*>(lp), handled);
      if (handled) return r;
      break;
    }
    case WM_CTLCOLORSTATIC: {
      auto dc = reinterpret_cast<HDC>(wp);
      auto ctl = reinterpret_cast<HWND>(lp);
      if (ctl == m.Overview) {
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(m.whiteBrush.Get());
      }
      if (ctl == m.lMachine || ctl == m.lPC || ctl == m.lVersion || ctl == m.lDate || ctl == m.OverviewIcon) {
        SetBkColor(dc, kHeaderColor);
        SetTextColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(m.headerBrush.Get());
      }
      break;
    }
    case WM_ERASEBKGND: {
      auto dc = reinterpret_cast<HDC>(wp);
      RECT client{};
      GetClientRect(hwnd_, &client);
      RECT page = m.PageRect();
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      if (m.page == pgOverview) {
        FillRect(dc, &page, m.whiteBrush.Get());
        RECT band = page;
        band.bottom = band.top + kHeaderHeight;
        FillRect(dc, &band, m.headerBrush.Get());
        RECT line = page;
        line.top = band.bottom;
        line.bottom = line.top + 1;
        FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
      }
      return 1;
    }
    case WM_SETCURSOR:
      if (m.page == pgTranslated && reinterpret_cast<HWND>(wp) == hwnd_ && LOWORD(lp) == HTCLIENT) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd_, &pt);
        RECT page = m.PageRect();
        if (pt.x >= m.treeWidth && pt.x < m.treeWidth + kSplitterWidth && pt.y < page.bottom) {
          SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN:
      if (m.page == pgTranslated) {
        int x = static_cast<short>(LOWORD(lp));
        if (x >= m.treeWidth && x < m.treeWidth + kSplitterWidth) {
          m.dragging = true;
          SetCapture(hwnd_);
          return 0;
        }
      }
      break;
    case WM_MOUSEMOVE:
      if (m.dragging) {
        RECT page = m.PageRect();
        int x = static_cast<short>(LOWORD(lp));
        m.treeWidth = std::max(30, std::min(x, static_cast<int>(page.right) - 60));
        m.Layout();
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (m.dragging) {
        m.dragging = false;
        if (msg == WM_LBUTTONUP) ReleaseCapture();
        return 0;
      }
      break;
    case WM_SETFOCUS: {
      HWND target = m.page == pgTranslated ? m.Tree.hwnd : m.page == pgRaw ? m.SourceWindow() : m.Overview;
      if (target) SetFocus(target);
      break;
    }
    case kSourceLoaded:
      m.FinishSource(true);
      return 0;
    case WM_DESTROY:
      m.FinishSource(false);
      if (m.Memo) {
        // The view keeps the current document alive until it goes; release the references held here.
        Sci(m.Memo, SCI_RELEASEDOCUMENT, 0, reinterpret_cast<LPARAM>(m.docWhole));
        if (m.docElement) Sci(m.Memo, SCI_RELEASEDOCUMENT, 0, reinterpret_cast<LPARAM>(m.docElement));
        m.docWhole = m.docElement = nullptr;
      }
      break;
  }
  return TMDIChildForm::WndProc(msg, wp, lp);
}
