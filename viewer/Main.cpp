// The viewer program: WinMain, the single running copy, and the frame window Twnd_rv_Main.
#include "Main.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>

#include "About.h"
#include "MainCommands.h"
#include "Resources.h"
#include "Qorvex_Handles.h"
#include "Viewer.h"

using namespace hxl::viewer;
using hxl::RegKey;

namespace {

// Default frame size. It is used when the window is created, for the centred placement when no
// stored rectangle passes the checks, and as the first width of the tab bar's band.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
// Index of the report picture in the six-image list built by CreateWindowImages (indexes 0 to 5).
// Every report tab gets this image, and the report window icon is taken from it.
constexpr int kReportImage = 5;
constexpr COLORREF kClientColor = RGB(79, 82, 87);
// Private message posted by OnCopyData. Handed-over files open only after the sending copy's
// SendMessageTimeoutA has returned.
constexpr UINT WM_APP_HANDOVER = WM_APP + 1;
// ID of the only band in the band bar, which holds the tab bar. RestorePlacement applies stored
// band settings only when their id matches this one.
constexpr UINT kCoolBarBandId = 1;

// True only for an existing path that is not a directory. An empty path is rejected before the
// system is asked, and a failed attribute query counts as missing.
bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns the absolute form of path, or path unchanged when GetFullPathNameA fails (0) or needs
// more room than the buffer (a return at or above the buffer size is the size it needs).
std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH * 2];
  char* filePart = nullptr;
  DWORD n = GetFullPathNameA(path.c_str(), sizeof(buffer), buffer, &filePart);
  if (n == 0 || n >= sizeof(buffer)) return path;
  return std::string(buffer, n);
}

// Splits at the last backslash, slash or colon, so "C:\r\a.xml" and "C:a.xml" both give "a.xml".
// Text without any separator is returned whole.
std::string ExtractFileName(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty when the current directory cannot be read or does not fit the buffer.
std::string CurrentFolder() {
  char buffer[MAX_PATH * 2];
  DWORD n = GetCurrentDirectoryA(sizeof(buffer), buffer);
  if (n == 0 || n >= sizeof(buffer)) return {};
  return std::string(buffer, n);
}

// Doubles each '&' so menu text shows it literally instead of as a mnemonic marker: "A&B" becomes
// "A&&B".
std::string EscapeAmpersands(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

// Case-insensitive comparison. It is used as the recent list's equality, so one path written in
// different case is a single entry.
bool SameTextWindows(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// ---------------------------------------------------------------------------------------------
// Registry values of the viewer's own settings (current user).

RegKey OpenSettingsKey(const char* path, bool write) {
  RegKey key;
  if (write) {
    DWORD disposition = 0;
    // Creates the key when it is absent, so the first save also works on a fresh profile.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        key.Put(), &disposition) != ERROR_SUCCESS)
      key.Release();
  } else {
    // Reading never creates the key.
    key = hxl::OpenKeyRead(HKEY_CURRENT_USER, path);
  }
  return key;
}

// Accepts only the two string types. The data is cut at the first NUL, so a value stored with its
// terminator and one stored without it give the same text.
bool ReadText(HKEY key, const std::string& name, std::string& value) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!hxl::QueryValue(key, name, type, data)) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  value.assign(reinterpret_cast<const char*>(data.data()), data.size());
  value = value.substr(0, value.find('\0'));
  return true;
}

// An integer stored as a number or as decimal text.
bool ReadInteger(HKEY key, const std::string& name, long long& value) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!hxl::QueryValue(key, name, type, data)) return false;
  // A DWORD is read as a signed 32-bit value, so 0xFFFFFFFF comes back as -1. That is how
  // WriteInteger's negative coordinates return.
  if (type == REG_DWORD && data.size() >= 4) {
    int32_t v;
    memcpy(&v, data.data(), 4);
    value = v;
    return true;
  }
  if (type == REG_SZ) {
    std::string text(reinterpret_cast<const char*>(data.data()), data.size());
    text = TrimBlanks(text.substr(0, text.find('\0')));
    // At most 11 characters, enough for a sign and ten digits, the width of any 32-bit value such
    // as "-2147483648".
    if (text.empty() || text.size() > 11) return false;
    char* end = nullptr;
    long long v = strtoll(text.c_str(), &end, 10);
    // Anything left after the number makes the value unusable: "12px" fails where "12" succeeds.
    if (!end || *end) return false;
    value = v;
    return true;
  }
  return false;
}

void WriteText(HKEY key, const std::string& name, const std::string& value) {
  // The size counts the terminating NUL, as REG_SZ data carries it.
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
}

void WriteInteger(HKEY key, const std::string& name, long long value) {
  // Narrowed to 32 bits, then reinterpreted. -5 is stored as 0xFFFFFFFB and ReadInteger gives -5
  // back; values outside the int32 range wrap.
  DWORD v = static_cast<DWORD>(static_cast<int32_t>(value));
  RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
}

// The names under which the tab style is stored. A value outside the enum falls back to the
// buttons name.
const char* TabStyleName(TTabStyle style) {
  switch (style) {
    case tsTabs: return "tsTabs";
    case tsButtons: return "tsButtons";
    case tsFlatButtons: return "tsFlatButtons";
  }
  return "tsButtons";
}

bool TabStyleOf(const std::string& name, TTabStyle& style) {
  for (TTabStyle s : {tsTabs, tsButtons, tsFlatButtons})
    if (SameTextAscii(name, TabStyleName(s))) {
      style = s;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Images: the six pictures of the window list (title, restore, minimize, maximize, close,
// report window) and the application icon, drawn at start-up.

constexpr COLORREF kMaskColor = RGB(255, 0, 255);

void FillBox(HDC dc, int l, int t, int r, int b, COLORREF color) {
  RECT rc{l, t, r, b};
  // Each drawing helper creates its brush or pen, uses it and deletes it, so no GDI object
  // outlives the call.
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

void FrameBox(HDC dc, int l, int t, int r, int b, COLORREF color) {
  RECT rc{l, t, r, b};
  HBRUSH brush = CreateSolidBrush(color);
  FrameRect(dc, &rc, brush);
  DeleteObject(brush);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color, int width = 1) {
  HPEN pen = CreatePen(PS_SOLID, width, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  // The previous pen is selected back before the new one is deleted, because a pen still selected
  // into a DC cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A small window: frame, title bar.
void DrawWindowGlyph(HDC dc, int x, int y, int w, int h) {
  // White body, a navy frame, and a navy title strip 3 pixels high.
  FillBox(dc, x, y, x + w, y + h, RGB(255, 255, 255));
  FrameBox(dc, x, y, x + w, y + h, RGB(0, 0, 128));
  FillBox(dc, x, y, x + w, y + 3, RGB(0, 0, 128));
}

// A report page: white sheet, folded corner, text lines, an orange tag.
void DrawReportGlyph(HDC dc, int size) {
  // Coordinates are on a 16-unit grid scaled by s = size / 16: s is 1 at 16 pixels and 2 at 32.
  // Below 16 pixels s is 0 and every shape collapses.
  int s = size / 16;
  FillBox(dc, 2 * s, 0, 13 * s, 16 * s, RGB(255, 255, 255));
  FrameBox(dc, 2 * s, 0, 13 * s, 16 * s, RGB(64, 64, 96));
  // Six rows at units 3, 5, 7, 9, 11 and 13. Rows 5, 9 and 13 (row % 4 == 1) end at 9 units and
  // the others at 11, which gives ragged text lines.
  for (int row = 3; row < 14; row += 2) Line(dc, 4 * s, row * s, (row % 4 == 1 ? 9 : 11) * s, row * s, RGB(0, 0, 160));
  FillBox(dc, 9 * s, 10 * s, 15 * s, 16 * s, RGB(240, 140, 30));
  FrameBox(dc, 9 * s, 10 * s, 15 * s, 16 * s, RGB(160, 80, 0));
}

// Draws picture index into a new size-by-size bitmap that the caller owns. Indexes 0 to 4 use
// fixed 16-pixel coordinates; any other index draws the report page scaled to size.
HBITMAP DrawGlyph(HDC screen, int index, int size) {
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, size, size);
  HGDIOBJ old = SelectObject(dc, bmp);
  // Whatever is not painted afterwards stays in the mask colour and turns transparent when the
  // bitmap is added with ImageList_AddMasked.
  FillBox(dc, 0, 0, size, size, kMaskColor);
  COLORREF ink = RGB(0, 0, 128);
  switch (index) {
    case 0:  // window title
      DrawWindowGlyph(dc, 1, 2, 14, 12);
      Line(dc, 3, 7, 12, 7, RGB(128, 128, 128));
      Line(dc, 3, 10, 10, 10, RGB(128, 128, 128));
      break;
    case 1:  // restore: two windows
      DrawWindowGlyph(dc, 5, 1, 10, 8);
      DrawWindowGlyph(dc, 1, 6, 10, 8);
      break;
    case 2:  // minimize: a bar at the bottom
      FillBox(dc, 3, 11, 13, 14, ink);
      break;
    case 3:  // maximize: a large window
      DrawWindowGlyph(dc, 1, 1, 14, 14);
      break;
    case 4:  // close: a cross
      Line(dc, 3, 3, 13, 13, RGB(160, 0, 0), 2);
      Line(dc, 12, 3, 2, 13, RGB(160, 0, 0), 2);
      break;
    default:
      DrawReportGlyph(dc, size);
      break;
  }
  // The bitmap is selected out before the DC is deleted, so it is free to be added to an image
  // list.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

// Six 16x16 pictures, added in index order 0 to 5. ImageList_AddMasked copies each bitmap, so it
// is deleted right after. Null when the list cannot be created.
HIMAGELIST CreateWindowImages() {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 6, 0);
  if (!list) return nullptr;
  HDC screen = GetDC(nullptr);
  for (int i = 0; i < 6; ++i) {
    HBITMAP bmp = DrawGlyph(screen, i, 16);
    ImageList_AddMasked(list, bmp, kMaskColor);
    DeleteObject(bmp);
  }
  ReleaseDC(nullptr, screen);
  return list;
}

HICON CreateReportIcon(int size) {
  // A temporary one-image list turns the drawn report page into an icon of the requested size. The
  // list is destroyed and the caller owns the icon.
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 1, 0);
  if (!list) return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = DrawGlyph(screen, kReportImage, size);
  ReleaseDC(nullptr, screen);
  ImageList_AddMasked(list, bmp, kMaskColor);
  DeleteObject(bmp);
  HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
  ImageList_Destroy(list);
  return icon;
}

// The program's icon at one size: the resource, or the same picture drawn here.
HICON LoadProgramIcon(HINSTANCE instance, int size) {
  HICON icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_MAINICON), IMAGE_ICON, size, size, 0));
  // Falls back to the drawn report icon when the resource cannot be loaded at this size.
  return icon ? icon : CreateReportIcon(size);
}

// A menu check-mark sized picture of image `index` of `images`, on the menu colour.
HBITMAP MenuBitmapOf(HIMAGELIST images, int index) {
  // The bitmap has the check-mark size (low word width, high word height). The 16-pixel picture is
  // centred in it, and negative offsets crop it when the mark is smaller.
  LONG dims = GetMenuCheckMarkDimensions();
  int w = LOWORD(dims), h = HIWORD(dims);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(dc, bmp);
  // Filled with the menu colour so the transparent parts of the picture match the menu.
  FillBox(dc, 0, 0, w, h, GetSysColor(COLOR_MENU));
  ImageList_DrawEx(images, index, dc, (w - 16) / 2, (h - 16) / 2, 16, 16, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bmp;
}

// ---------------------------------------------------------------------------------------------
// The MDI client: a dark background with the program's mark in the bottom-right corner.

WNDPROC g_clientDefaultProc = nullptr;

// Fills the whole client with kClientColor, then draws the application title in bold at the
// bottom-right, 16 pixels in from the right and 10 up from the bottom. Doing this as the
// background erase means no separate paint pass is needed.
void PaintWallpaper(HWND client, HDC dc) {
  RECT rc;
  GetClientRect(client, &rc);
  HBRUSH brush = CreateSolidBrush(kClientColor);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  HFONT font = CreateFontA(-28, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(104, 108, 115));
  RECT text = rc;
  text.right -= 16;
  text.bottom -= 10;
  // DT_BOTTOM takes effect only together with DT_SINGLELINE. DT_NOPREFIX keeps an '&' in the title
  // visible.
  DrawTextA(dc, kApplicationTitle, -1, &text, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

// Subclass procedure for the MDI client, installed in FormCreate. Every message still reaches the
// original procedure except the erase, which is answered here.
LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      PaintWallpaper(hwnd, reinterpret_cast<HDC>(wp));
      // Nonzero tells the system the background has been erased.
      return TRUE;
    case WM_SIZE:
      // The title is anchored to the bottom-right corner, so a resize must repaint the whole area.
      // Otherwise the old text would stay where the corner used to be.
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
  }
  return CallWindowProcA(g_clientDefaultProc, hwnd, msg, wp, lp);
}

// Registers the frame's window class through the window-object layer.
class TFrameClass : public hxl::gui::TWindow {
 public:
  static bool Register(HINSTANCE instance, HICON icon) {
    // Registers kFrameClassName with the large icon and no menu; Create gives up when this fails.
    return RegisterWindowClass(instance, kFrameClassName, icon, nullptr);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

Twnd_rv_Main* Twnd_rv_Main::Create(HINSTANCE instance) {
  // The unique_ptr owns the frame object until every step has succeeded, so each early return
  // frees it. Its address goes to CreateWindowExA as the creation parameter.
  std::unique_ptr<Twnd_rv_Main> frame(new Twnd_rv_Main);
  frame->instance_ = instance;
  // Both icon sizes are loaded before the class is registered, because the class takes the large
  // one.
  frame->appIcon_ = LoadProgramIcon(instance, 32);
  frame->appIconSmall_ = LoadProgramIcon(instance, 16);
  if (!TFrameClass::Register(instance, frame->appIcon_)) return nullptr;
  // The menus must exist first: CreateWindowExA attaches mainMenu_, and FormCreate gives the
  // Windows menu to the MDI client.
  frame->CreateMenus();
  HWND hwnd = CreateWindowExA(WS_EX_APPWINDOW, kFrameClassName, kApplicationTitle,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, kDefaultWidth,
                              kDefaultHeight, nullptr, frame->mainMenu_, instance, frame.get());
  if (!hwnd) return nullptr;
  SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(frame->appIcon_));
  SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(frame->appIconSmall_));
  // When FormCreate fails (no MDI client or no tab bar), the window is destroyed before the object
  // is freed.
  if (!frame->FormCreate()) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  return frame.release();
}

Twnd_rv_Main::~Twnd_rv_Main() {
  if (hwnd_) DestroyWindow(hwnd_);  // report windows first, while the tab bar still follows them
  // The tab bar goes before ilWin_ and tabFont_, which it was given, so it never holds them after
  // they are gone.
  mdiTab_.reset();
  // winBarMenu_ is a popup that is not part of the main menu, so it is destroyed separately; the
  // main menu goes with the window.
  if (winBarMenu_) DestroyMenu(winBarMenu_);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (ilWin_) ImageList_Destroy(ilWin_);
  // These bitmaps were shared with the popup's items, and that menu has already been destroyed
  // above.
  for (HBITMAP b : menuBitmaps_) DeleteObject(b);
  for (HICON icon : {appIcon_, appIconSmall_, reportIcon_})
    if (icon) DestroyIcon(icon);
  if (tabFont_) DeleteObject(tabFont_);
}

// Builds the main menu, the tab bar's popup, and an accelerator table that matches the shortcuts
// written in the menu text.
void Twnd_rv_Main::CreateMenus() {
  mainMenu_ = CreateMenu();
  fileMenu_ = CreatePopupMenu();
  AppendMenuA(fileMenu_, MF_STRING, cmdOpen, "Open...\tCtrl+O");
  AppendMenuA(fileMenu_, MF_STRING, cmdCloseReport, "Close\tCtrl+F4");
  AppendMenuA(fileMenu_, MF_STRING, cmdReload, "Reload\tF5");
  AppendMenuA(fileMenu_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(fileMenu_, MF_STRING, cmdExit, "Exit");
  // Number of fixed File items, five counting the separator. UpdateRecentMenu deletes everything
  // from this position on before it appends the recent entries.
  fileMenuFixedItems_ = GetMenuItemCount(fileMenu_);
  editMenu_ = CreatePopupMenu();
  AppendMenuA(editMenu_, MF_STRING, cmdFind, "&Find...\tCtrl+F");
  AppendMenuA(editMenu_, MF_STRING, cmdFindNext, "Find &Next\tF3");
  windowsMenu_ = CreatePopupMenu();
  AppendMenuA(windowsMenu_, MF_STRING, cmdCascade, "&Cascade");
  AppendMenuA(windowsMenu_, MF_STRING, cmdTileHor, "Tile &Horizontally");
  AppendMenuA(windowsMenu_, MF_STRING, cmdTileVer, "Tile &Vertically");
  helpMenu_ = CreatePopupMenu();
  AppendMenuA(helpMenu_, MF_STRING, cmdAbout, "About...");
  AppendMenuA(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu_), "File");
  AppendMenuA(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(editMenu_), "&Edit");
  AppendMenuA(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(windowsMenu_), "&Windows");
  AppendMenuA(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(helpMenu_), "&Help");

  // The tab bar's popup menu. "Multiline" is not offered; its command stays available.
  winBarMenu_ = CreatePopupMenu();
  // A placeholder. MDITabMouseDown replaces its text with the caption of the pressed tab's window
  // before the menu opens.
  AppendMenuA(winBarMenu_, MF_STRING, cmdTitle, "<none>");
  AppendMenuA(winBarMenu_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(winBarMenu_, MF_STRING, cmdRestore, "Restore");
  AppendMenuA(winBarMenu_, MF_STRING, cmdMinimize, "Minimize");
  AppendMenuA(winBarMenu_, MF_STRING, cmdMaximize, "Maximize");
  AppendMenuA(winBarMenu_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(winBarMenu_, MF_STRING, cmdMinimizeAll, "Minimize All");
  AppendMenuA(winBarMenu_, MF_STRING, cmdCloseAll, "Close All");
  AppendMenuA(winBarMenu_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(winBarMenu_, MF_STRING, cmdClose, "Close");
  AppendMenuA(winBarMenu_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(winBarMenu_, MF_STRING, cmdFlat, "Flat");
  // Close is drawn bold as the popup's default item.
  SetMenuDefaultItem(winBarMenu_, cmdClose, FALSE);

  // Each entry matches the shortcut text of a File or Edit item. WinMain's message loop passes
  // keyboard messages through this table.
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'O', cmdOpen},     {FVIRTKEY | FCONTROL, VK_F4, cmdCloseReport},
                  {FVIRTKEY, VK_F5, cmdReload},              {FVIRTKEY | FCONTROL, 'F', cmdFind},
                  {FVIRTKEY, VK_F3, cmdFindNext}};
  accelerators_ = CreateAcceleratorTableA(keys, static_cast<int>(sizeof keys / sizeof keys[0]));
}

void Twnd_rv_Main::CreateCoolBar() {
  // The band bar sits at the top and sizes its own height (RBS_AUTOSIZE, RBS_VARHEIGHT). When it
  // cannot be created, coolBar_ stays null and the tab bar goes straight onto the frame.
  coolBar_ = CreateWindowExA(0, REBARCLASSNAMEA, nullptr,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT |
                                 RBS_AUTOSIZE | CCS_TOP,
                             0, 0, 0, 0, hwnd_, nullptr, instance_, nullptr);
  if (!coolBar_) return;
  REBARINFO info{};
  info.cbSize = sizeof(info);
  // An empty REBARINFO: the band bar gets no image list.
  SendMessageA(coolBar_, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
}

// Runs once the frame window exists. It builds the MDI client, images, band bar, tab bar and its
// band, then loads the recent list; false makes Create fail.
bool Twnd_rv_Main::FormCreate() {
  // The Windows menu receives the list of child windows, numbered from cmdFirstChild.
  if (!CreateClient(windowsMenu_, cmdFirstChild)) return false;
  // The previous procedure is kept in the file-wide g_clientDefaultProc, which ClientProc calls
  // for every message it does not finish. That single variable serves one client.
  g_clientDefaultProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(client_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientProc)));

  ilWin_ = CreateWindowImages();
  if (ilWin_) {
    // Report windows get the same picture as their tabs because the icon comes from this list.
    reportIcon_ = ImageList_GetIcon(ilWin_, kReportImage, ILD_NORMAL);
    struct {
      UINT id;
      int image;
    } pictures[] = {{cmdTitle, 0}, {cmdRestore, 1}, {cmdMinimize, 2}, {cmdMaximize, 3}, {cmdClose, 4}};
    for (const auto& p : pictures) {
      HBITMAP bmp = MenuBitmapOf(ilWin_, p.image);
      menuBitmaps_.push_back(bmp);
      SetMenuItemBitmaps(winBarMenu_, p.id, MF_BYCOMMAND, bmp, bmp);
    }
  }

  CreateCoolBar();
  try {
    // The tab bar's parent is the band bar when there is one, else the frame. The constructor
    // throws when the owner is unsuitable or already has a bar, and its message is shown.
    mdiTab_.reset(new TMDITab(this, coolBar_ ? coolBar_ : hwnd_));
  } catch (const EMDITabError& e) {
    MessageBoxA(hwnd_, e.what(), kApplicationTitle, MB_ICONERROR | MB_OK);
    return false;
  }
  mdiTab_->ShowOnChange = true;
  mdiTab_->SetHotTrack(true);
  mdiTab_->SetImages(ilWin_);
  // Bold font for the tab captions, freed in the destructor.
  tabFont_ = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
  if (tabFont_) mdiTab_->SetFont(tabFont_);
  mdiTab_->SetFontColor(RGB(0, 0, 128));
  mdiTab_->SetCursor(LoadCursor(nullptr, IDC_HAND));  // none on the oldest systems: arrow stays
  mdiTab_->PopupMenu = winBarMenu_;
  mdiTab_->PopupOwner = hwnd_;
  // OnPopup sets the Flat and Multiline check marks right before the popup opens; OnMouseDown sets
  // the title item on the press.
  mdiTab_->OnPopup = [this] { WinBarMenuPopup(); };
  mdiTab_->OnMouseDown = [this](TMDITab* sender, int button, WPARAM shift, int x, int y) {
    MDITabMouseDown(sender, button, shift, x, y);
  };

  if (coolBar_) {
    REBARBANDINFOA band{};
    // REBARBANDINFOA_V3_SIZE keeps the structure at the size older common controls accept.
    band.cbSize = REBARBANDINFOA_V3_SIZE;
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_ID | RBBIM_SIZE;
    band.fStyle = RBBS_NOGRIPPER | RBBS_FIXEDSIZE | RBBS_CHILDEDGE;
    band.hwndChild = mdiTab_->Handle();
    band.cxMinChild = 0;
    // Fixed band height of 22 pixels; a minimum child width of 0 lets the band shrink with the
    // frame.
    band.cyMinChild = 22;
    band.cx = kDefaultWidth;
    band.wID = kCoolBarBandId;
    // Index -1 appends. The band becomes band 0, which every later RB_GETBANDINFOA and
    // RB_SETBANDINFOA call here addresses.
    SendMessageA(coolBar_, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
  }

  // Loaded after the menus exist, because UpdateRecentMenu appends to fileMenu_.
  LoadRecentFiles();
  UpdateRecentMenu();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Showing, placement

void Twnd_rv_Main::FormShow(int showCommand, const std::vector<std::string>& params) {
  RestorePlacement(showCommand);
  // The frame is shown and painted before any file loads, so a slow load does not leave an empty
  // window.
  UpdateWindow(hwnd_);
  // Each file name taken from the command line is opened in turn; OpenReport warns about any that
  // is missing.
  for (const std::string& name : RebuildFileNames(params, FileExists)) OpenReport(name);
}

// Builds a centred default rectangle and replaces it with the stored one when that passes the
// checks. It then applies the stored state, tab style and band width, and shows the window.
void Twnd_rv_Main::RestorePlacement(int showCommand) {
  // Default: 800 x 600, centred on the work area.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // Example: a 1024x738 work area at (0,0) gives w = 800 and h = 600, so left = (1024 - 800) / 2 =
  // 112 and top = (738 - 600) / 2 = 69.
  int w = std::min<int>(kDefaultWidth, work.right - work.left);
  int h = std::min<int>(kDefaultHeight, work.bottom - work.top);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  // Read first, so the fields other than the normal rectangle and the show command keep the
  // system's values.
  GetWindowPlacement(hwnd_, &wp);
  wp.rcNormalPosition = RECT{work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
                             0, 0};
  wp.rcNormalPosition.right = wp.rcNormalPosition.left + w;
  wp.rcNormalPosition.bottom = wp.rcNormalPosition.top + h;
  wp.showCmd = showCommand == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;

  TTabStyle style = tsButtons;
  if (RegKey key = OpenSettingsKey(kStorageKey, false)) {
    long long l, t, r, b, state;
    if (ReadInteger(key.Get(), "Left", l) && ReadInteger(key.Get(), "Top", t) && ReadInteger(key.Get(), "Right", r) &&
        ReadInteger(key.Get(), "Bottom", b)) {
      // Keep the frame reachable: a sensible size, and its title bar on the screen.
      int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
      // Example on a 1280x1024 screen: l=100, t=50, r=900, b=650 passes (800x600, r > 40, l <
      // 1240, t in -10..983). A top of -50 is rejected and the default stays.
      if (r - l >= 200 && b - t >= 150 && r - l <= 4 * screenW && b - t <= 4 * screenH && r > 40 &&
          l < screenW - 40 && t >= -10 && t < screenH - 40)
        wp.rcNormalPosition = RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r),
                                   static_cast<LONG>(b)};
    }
    // SavePlacement writes 2 for maximized, 1 for minimized and 0 for normal; only 2 restores
    // maximized. A minimizing start command is handled below instead.
    if (ReadInteger(key.Get(), "WindowState", state) && showCommand != SW_SHOWMINIMIZED &&
        showCommand != SW_SHOWMINNOACTIVE && showCommand != SW_MINIMIZE)
      wp.showCmd = state == 2 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;  // a minimized frame comes back normal
    std::string text;
    // An unknown or missing name leaves tsButtons.
    if (ReadText(key.Get(), "MDITab.Style", text)) TabStyleOf(text, style);
    if (coolBar_ && ReadText(key.Get(), "CoolBar.Bands", text)) {
      // "id,width,break" per band, separated by ";".
      unsigned id = 0;
      int width = 0, brk = 0;
      // Only the first entry is parsed. It must carry the tab bar's band id and a width from 1 to
      // 99999: "1,640,0" makes the band 640 wide without a line break.
      if (sscanf(text.c_str(), "%u,%d,%d", &id, &width, &brk) == 3 && id == kCoolBarBandId && width > 0 &&
          width < 100000) {
        REBARBANDINFOA band{};
        band.cbSize = REBARBANDINFOA_V3_SIZE;
        band.fMask = RBBIM_SIZE | RBBIM_STYLE;
        // The current style is read first so that only the break flag changes.
        SendMessageA(coolBar_, RB_GETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band));
        band.cx = static_cast<UINT>(width);
        band.fStyle = brk ? (band.fStyle | RBBS_BREAK) : (band.fStyle & ~RBBS_BREAK);
        SendMessageA(coolBar_, RB_SETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band));
      }
    }
  }
  // A minimizing start command overrides any stored state.
  if (showCommand == SW_SHOWMINIMIZED || showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_MINIMIZE)
    wp.showCmd = static_cast<UINT>(showCommand);
  // The style is set before the window is shown, so the first paint already uses it.
  mdiTab_->SetStyle(style);
  SetWindowPlacement(hwnd_, &wp);
  ShowWindow(hwnd_, static_cast<int>(wp.showCmd));
  // Lays out the band bar and the MDI client for the final size.
  FormResize();
}

// Writes the normal rectangle (the restored position, even while maximized or minimized), the
// state, the tab style and the band's "id,width,break" text. Nothing is saved when the key cannot
// be opened or created.
void Twnd_rv_Main::SavePlacement() {
  RegKey key = OpenSettingsKey(kStorageKey, true);
  if (!key) return;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  if (GetWindowPlacement(hwnd_, &wp)) {
    WriteInteger(key.Get(), "Left", wp.rcNormalPosition.left);
    WriteInteger(key.Get(), "Top", wp.rcNormalPosition.top);
    WriteInteger(key.Get(), "Right", wp.rcNormalPosition.right);
    WriteInteger(key.Get(), "Bottom", wp.rcNormalPosition.bottom);
    int state = IsZoomed(hwnd_) ? 2 : IsIconic(hwnd_) ? 1 : 0;
    WriteInteger(key.Get(), "WindowState", state);
  }
  WriteText(key.Get(), "MDITab.Style", TabStyleName(mdiTab_->Style()));
  if (coolBar_) {
    REBARBANDINFOA band{};
    band.cbSize = REBARBANDINFOA_V3_SIZE;
    band.fMask = RBBIM_SIZE | RBBIM_STYLE | RBBIM_ID;
    if (SendMessageA(coolBar_, RB_GETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band))) {
      char text[64];
      // Same format RestorePlacement parses, e.g. "1,800,0".
      snprintf(text, sizeof(text), "%u,%u,%d", band.wID, band.cx, (band.fStyle & RBBS_BREAK) ? 1 : 0);
      WriteText(key.Get(), "CoolBar.Bands", text);
    }
  }
}

// Lays out the frame's client area: the band bar across the top at its own height, and the MDI
// client filling the rest.
void Twnd_rv_Main::FormResize() {
  if (!hwnd_) return;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  int top = 0;
  if (coolBar_) {
    // The tab bar's band spans the frame.
    REBARBANDINFOA band{};
    band.cbSize = REBARBANDINFOA_V3_SIZE;
    band.fMask = RBBIM_SIZE;
    // Stretches the band to the client width so the tab bar spans the frame.
    band.cx = static_cast<UINT>(rc.right);
    SendMessageA(coolBar_, RB_SETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band));
    MoveWindow(coolBar_, 0, 0, rc.right, 0, TRUE);  // the band bar keeps its own height
    RECT bar;
    GetWindowRect(coolBar_, &bar);
    // The band bar's real height after autosizing becomes the top of the MDI client.
    top = bar.bottom - bar.top;
  }
  // The height is clamped to 0 when the frame is shorter than the band bar.
  if (client_) MoveWindow(client_, 0, top, rc.right, std::max<LONG>(0, rc.bottom - top), TRUE);
  HideClientScrollBars();
}

void Twnd_rv_Main::HideClientScrollBars() {
  // A maximized report window fills the client: no scroll bars then (some systems leave the
  // ones computed while the window was growing).
  HWND active = ActiveMDIChild();
  if (client_ && active && IsZoomed(active)) ShowScrollBar(client_, SB_BOTH, FALSE);
}

// ---------------------------------------------------------------------------------------------
// Opening reports

void Twnd_rv_Main::OpenReport(const std::string& path) {
  // A missing file is reported and skipped, and it does not enter the recent list.
  if (!FileExists(path)) {
    MessageBoxA(hwnd_, "File does not exists.", "Warning", MB_ICONWARNING | MB_OK);
    return;
  }
  // The full path is stored, so recent entries and reloads keep working whatever the current
  // directory becomes.
  std::string fullPath = FullPath(path);
  // With reuse false, every open creates a new window, even for a file already shown. The caption
  // is the file name alone.
  Tmdi_rv_Viewer* window = OpenChildWindow(ExtractFileName(fullPath), kReportImage, false);
  if (!window) {
    MessageBoxA(hwnd_, "The report window cannot be created.", kApplicationTitle, MB_ICONERROR | MB_OK);
    return;
  }
  std::string error;
  if (!window->LoadReport(fullPath, error)) {
    if (error.empty()) error = "The report cannot be loaded.";
    MessageBoxA(hwnd_, error.c_str(), kApplicationTitle, MB_ICONERROR | MB_OK);
    return;
  }
  // Only a successful load enters the recent list, which is saved and rebuilt in the menu at once.
  recent_.Add(fullPath);
  SaveRecentFiles();
  UpdateRecentMenu();
}

Tmdi_rv_Viewer* Twnd_rv_Main::OpenChildWindow(const std::string& caption, int imageIndex, bool reuse) {
  // With reuse, the first child that is a report window is activated and returned, whatever file
  // it shows.
  if (reuse) {
    // Bring an existing report window forward instead of creating another.
    for (HWND h : MDIChildren())
      if (Tmdi_rv_Viewer* existing = Tmdi_rv_Viewer::FromHandle(h)) {
        SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(h), 0);
        return existing;
      }
  }
  Tmdi_rv_Viewer* window = Tmdi_rv_Viewer::Create(client_, caption, reportIcon_);
  if (!window) return nullptr;
  window->SetCaption(caption);
  // AddTab hooks the new window's activation and destruction, so its tab follows it with no
  // further calls from here.
  mdiTab_->AddTab(window, imageIndex);
  HideClientScrollBars();
  return window;
}

void Twnd_rv_Main::mmOpenClick() {
  // Zero-filled so the dialog opens with an empty name field.
  char fileName[MAX_PATH * 4] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // the size every system of the family knows
  ofn.hwndOwner = hwnd_;
  // Pairs of display text and pattern, ended by an extra NUL that marks the end of the list.
  ofn.lpstrFilter = "XML files\0*.xml\0All files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = fileName;
  // nMaxFile counts characters; for the ANSI call that is the byte size.
  ofn.nMaxFile = sizeof(fileName);
  ofn.lpstrDefExt = "xml";
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER;
  if (GetOpenFileNameA(&ofn)) OpenReport(fileName);
}

void Twnd_rv_Main::MRUManItemClick(int index) {
  const auto& items = recent_.Items();
  // index is the command's offset from cmdRecentFirst; an index outside the list is ignored.
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  // Copied, because Remove below changes the list this reference points into.
  std::string path = items[static_cast<size_t>(index)];
  if (!FileExists(path)) {
    // The warning, and the entry goes: it would only warn again.
    OpenReport(path);
    // IndexOf matches with the list's case-insensitive equality.
    recent_.Remove(recent_.IndexOf(path));
    SaveRecentFiles();
    UpdateRecentMenu();
    return;
  }
  OpenReport(path);
}

void Twnd_rv_Main::OneInstance1InstanceStarted(const std::string& senderFolder,
                                               const std::vector<std::string>& params) {
  // Names sent by the other copy are checked against its current folder, not this process's.
  // Relative paths therefore resolve the way the second start saw them.
  auto existsThere = [&senderFolder](const std::string& name) {
    return FileExists(ResolveAgainst(senderFolder, name));
  };
  for (const std::string& name : RebuildFileNames(params, existsThere)) OpenReport(ResolveAgainst(senderFolder, name));
}

// ---------------------------------------------------------------------------------------------
// Recent files

void Twnd_rv_Main::LoadRecentFiles() {
  // Reset with the case-insensitive equality before each load.
  recent_ = TRecentList(SameTextWindows);
  RegKey key = OpenSettingsKey(kRecentFilesKey, false);
  if (!key) return;
  long long max = 0, count = 0;
  // MaxFiles is applied before the entries are loaded.
  if (ReadInteger(key.Get(), "MaxFiles", max)) recent_.SetMax(max);
  if (!ReadInteger(key.Get(), "Count", count)) return;
  HKEY k = key.Get();
  // The reader receives value names and fills the text through ReadText on the open key, which
  // stays open until this function returns.
  recent_.LoadFrom(count, [k](const std::string& name, std::string& value) { return ReadText(k, name, value); });
}

// Rewrites the whole key. Old values are deleted, then Count, MaxFiles and one "H<i>" text per
// entry are written, with H0 holding the first item.
void Twnd_rv_Main::SaveRecentFiles() {
  RegKey key = OpenSettingsKey(kRecentFilesKey, true);
  if (!key) return;
  // Every value but "DEFAULT" goes first.
  std::vector<std::string> names;
  // Names are collected first and deleted afterwards, because deleting during RegEnumValueA would
  // shift the indexes.
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD size = sizeof(name);
    LONG rc = RegEnumValueA(key.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;
    // On success, size holds the name's length without its NUL.
    names.emplace_back(name, size);
  }
  for (const std::string& name : names)
    if (!SameTextAscii(name, "DEFAULT")) RegDeleteValueA(key.Get(), name.c_str());
  const auto& items = recent_.Items();
  // LoadRecentFiles reads this count to know how many H values to fetch.
  WriteInteger(key.Get(), "Count", static_cast<long long>(items.size()));
  WriteInteger(key.Get(), "MaxFiles", recent_.Max());
  for (size_t i = 0; i < items.size(); ++i) WriteText(key.Get(), "H" + std::to_string(i), items[i]);
}

void Twnd_rv_Main::UpdateRecentMenu() {
  // The File menu: its own commands, then the entries after a separator.
  while (GetMenuItemCount(fileMenu_) > fileMenuFixedItems_) DeleteMenu(fileMenu_, fileMenuFixedItems_, MF_BYPOSITION);
  const auto& items = recent_.Items();
  if (items.empty()) return;
  AppendMenuA(fileMenu_, MF_SEPARATOR, 0, nullptr);
  // Commands are cmdRecentFirst + i. Entries past cmdRecentLast get no menu item, which keeps
  // OnCommand's range test matching the items.
  for (size_t i = 0; i < items.size() && cmdRecentFirst + i <= cmdRecentLast; ++i)
    AppendMenuA(fileMenu_, MF_STRING, cmdRecentFirst + i, RecentCaption(static_cast<int>(i), items[i]).c_str());
}

// ---------------------------------------------------------------------------------------------
// Window commands

HWND Twnd_rv_Main::HitWindow() const {
  // Null when the tab bar is gone or when FormOfTab gives no form for the last pressed tab
  // (HitTabIndex is -1 off a tab).
  hxl::gui::TForm* form = mdiTab_ ? mdiTab_->FormOfTab(HitTabIndex) : nullptr;
  return form ? form->Handle() : nullptr;
}

void Twnd_rv_Main::MDITabMouseDown(TMDITab*, int, WPARAM, int, int) {
  hxl::gui::TForm* form = mdiTab_->FormOfTab(HitTabIndex);
  std::string caption = form ? EscapeAmpersands(form->Caption()) : "<none>";
  ModifyMenuA(winBarMenu_, cmdTitle, MF_BYCOMMAND | MF_STRING, cmdTitle, caption.c_str());
  // ModifyMenuA rewrote the item, so its picture is set again.
  if (!menuBitmaps_.empty()) SetMenuItemBitmaps(winBarMenu_, cmdTitle, MF_BYCOMMAND, menuBitmaps_[0], menuBitmaps_[0]);
}

void Twnd_rv_Main::WinBarMenuPopup() {
  // Flat is checked only for tsFlatButtons.
  CheckMenuItem(winBarMenu_, cmdFlat, MF_BYCOMMAND | (mdiTab_->Style() == tsFlatButtons ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(winBarMenu_, cmdMultiline, MF_BYCOMMAND | (mdiTab_->MultiLine() ? MF_CHECKED : MF_UNCHECKED));
}

// Posted, so closing runs through WM_CLOSE and FormClose just like the window's close box.
void Twnd_rv_Main::cmExit() { PostMessageA(hwnd_, WM_CLOSE, 0, 0); }
void Twnd_rv_Main::cmCascade() { Cascade(); }
void Twnd_rv_Main::cmTileHor() { Tile(true); }
void Twnd_rv_Main::cmTileVer() { Tile(false); }
void Twnd_rv_Main::cmAbout() { ShowAboutDialog(hwnd_, appIcon_); }

void Twnd_rv_Main::cmTitle() {
  // Activates the window of the last pressed tab and brings it to the top.
  if (HWND w = HitWindow()) {
    SetFocus(w);
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
    BringWindowToTop(w);
  }
}

void Twnd_rv_Main::cmRestore() {
  if (HWND w = HitWindow()) SendMessageA(client_, WM_MDIRESTORE, reinterpret_cast<WPARAM>(w), 0);
}

void Twnd_rv_Main::cmMinimize() {
  if (HWND w = HitWindow()) ShowWindow(w, SW_MINIMIZE);
}

void Twnd_rv_Main::cmMaximize() {
  if (HWND w = HitWindow()) SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(w), 0);
}

void Twnd_rv_Main::cmMinimizeAll() { mdiTab_->MinimizeAll(); }
void Twnd_rv_Main::cmCloseAllMDIs() { mdiTab_->CloseAll(); }

void Twnd_rv_Main::cmClose() {
  // Posted, so the window gets its normal close handling after the popup has returned.
  if (HWND w = HitWindow()) PostMessageA(w, WM_CLOSE, 0, 0);
}

// Null when no child is active or the active child is not a report window.
Tmdi_rv_Viewer* Twnd_rv_Main::ActiveReport() const { return Tmdi_rv_Viewer::FromHandle(ActiveMDIChild()); }

void Twnd_rv_Main::cmCloseReport() {
  if (HWND w = ActiveMDIChild()) PostMessageA(w, WM_CLOSE, 0, 0);
}

void Twnd_rv_Main::cmReload() {
  Tmdi_rv_Viewer* report = ActiveReport();
  if (!report) return;
  std::string path = report->FileName();
  // Only a report that has a file name is reloaded. The error text comes from the report, or a
  // generic text when it gives none.
  if (path.empty()) return;
  std::string error;
  if (!report->Reload(error)) {
    if (error.empty()) error = "The report cannot be loaded.";
    MessageBoxA(hwnd_, error.c_str(), kApplicationTitle, MB_ICONERROR | MB_OK);
  }
}

// Find: the system's find dialog, modeless, over the frame; each "Find Next" searches the
// active report's XML Source page.
void Twnd_rv_Main::cmFind() {
  // Without an active report, Find does nothing.
  if (!ActiveReport()) return;
  // Only one dialog at a time: a second Find just focuses the open one.
  if (findDialog_) {
    SetFocus(findDialog_);
    return;
  }
  // The structure and findWhat_ are members because the modeless dialog keeps using them after
  // this call returns. The previous text and flags carry over.
  findReplace_ = FINDREPLACEA{};
  findReplace_.lStructSize = sizeof(findReplace_);
  findReplace_.hwndOwner = hwnd_;
  findReplace_.Flags = findFlags_;
  findReplace_.lpstrFindWhat = findWhat_;
  // Buffer size in bytes, which is the character count for the ANSI dialog.
  findReplace_.wFindWhatLen = sizeof(findWhat_);
  findDialog_ = FindTextA(&findReplace_);
}

void Twnd_rv_Main::cmFindNext() {
  if (!ActiveReport()) return;
  // Before any text has been entered, Find Next opens the dialog instead.
  if (!findWhat_[0]) {
    cmFind();
    return;
  }
  // While the dialog is open it owns the "not found" message box, so the box appears over it.
  FindInActiveReport(findDialog_ ? findDialog_ : hwnd_);
}

void Twnd_rv_Main::FindInActiveReport(HWND messageOwner) {
  Tmdi_rv_Viewer* report = ActiveReport();
  if (!report || !findWhat_[0]) return;
  // A cleared FR_DOWN searches upward.
  if (!report->FindNext(findWhat_, (findFlags_ & FR_MATCHCASE) != 0, (findFlags_ & FR_WHOLEWORD) != 0,
                        (findFlags_ & FR_DOWN) != 0)) {
    std::string text = std::string("Cannot find \"") + findWhat_ + "\".";
    MessageBoxA(messageOwner, text.c_str(), kApplicationTitle, MB_ICONINFORMATION | MB_OK);
  }
}

void Twnd_rv_Main::OnFindMessage(const FINDREPLACEA* fr) {
  if (!fr) return;
  // Clearing the handle lets cmFind create a new dialog and stops the message loop from routing
  // messages to the closed one.
  if (fr->Flags & FR_DIALOGTERM) {
    findDialog_ = nullptr;
  } else if (fr->Flags & FR_FINDNEXT) {
    // Only direction, case and whole-word are kept, for later Find Next presses.
    findFlags_ = fr->Flags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD);
    FindInActiveReport(findDialog_ ? findDialog_ : hwnd_);
  }
}

// Toggles between tsButtons and tsFlatButtons; from tsTabs it goes to tsButtons.
void Twnd_rv_Main::cmFlat() { mdiTab_->SetStyle(mdiTab_->Style() == tsButtons ? tsFlatButtons : tsButtons); }

void Twnd_rv_Main::pmMultilineClick() {
  mdiTab_->SetMultiLine(!mdiTab_->MultiLine());
  // Multiple rows change the tab bar's height, so the layout is redone.
  FormResize();
}

// True when id is a frame command, and WndProc stops there. Other ids go on to the MDI frame's
// default handling, which includes the Windows menu's child list.
bool Twnd_rv_Main::OnCommand(unsigned id) {
  switch (id) {
    case cmdOpen: mmOpenClick(); return true;
    case cmdExit: cmExit(); return true;
    case cmdCloseReport: cmCloseReport(); return true;
    case cmdReload: cmReload(); return true;
    case cmdFind: cmFind(); return true;
    case cmdFindNext: cmFindNext(); return true;
    case cmdCascade: cmCascade(); return true;
    case cmdTileHor: cmTileHor(); return true;
    case cmdTileVer: cmTileVer(); return true;
    case cmdAbout: cmAbout(); return true;
    case cmdTitle: cmTitle(); return true;
    case cmdRestore: cmRestore(); return true;
    case cmdMinimize: cmMinimize(); return true;
    case cmdMaximize: cmMaximize(); return true;
    case cmdMinimizeAll: cmMinimizeAll(); return true;
    case cmdCloseAll: cmCloseAllMDIs(); return true;
    case cmdClose: cmClose(); return true;
    case cmdFlat: cmFlat(); return true;
    case cmdMultiline: pmMultilineClick(); return true;
  }
  // Maps id to a list index: cmdRecentFirst + 2 opens the third entry.
  if (id >= cmdRecentFirst && id <= cmdRecentLast) {
    MRUManItemClick(static_cast<int>(id - cmdRecentFirst));
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Closing

void Twnd_rv_Main::FormClose() {
  // closing_ makes OnCopyData refuse hand-overs and stops queued ones from opening.
  closing_ = true;
  // Saved first, while the window, the band and the tab style can still be read.
  SavePlacement();
  mdiTab_->CloseAll();
  // Destroying the frame brings WM_DESTROY, which posts the quit message.
  DestroyWindow(hwnd_);
}

// ---------------------------------------------------------------------------------------------
// Second start

bool Twnd_rv_Main::OnCopyData(const COPYDATASTRUCT* data) {
  // The hand-over is refused (FALSE to the sender) when the tag differs, the frame is closing or
  // the payload does not decode. The sending start then goes on with a window of its own.
  if (!data || data->dwData != kHandOverTag || closing_) return false;
  THandOver handOver;
  if (!DecodeHandOver(data->lpData, data->cbData, handOver.folder, handOver.params)) return false;
  // Queued instead of opened here. The sender waits in SendMessageTimeoutA, and loading reports or
  // showing message boxes could outlast its 15-second limit.
  handOvers_.push_back(std::move(handOver));
  // Come to the front now; open the files once the sender has its answer.
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  SetForegroundWindow(hwnd_);
  BringWindowToTop(hwnd_);
  // WM_APP_HANDOVER drains the queue once this message has been answered.
  PostMessageA(hwnd_, WM_APP_HANDOVER, 0, 0);
  return true;
}

// ---------------------------------------------------------------------------------------------

LRESULT Twnd_rv_Main::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The find dialog reports through a registered message, which is registered once for the
  // process.
  static const UINT findMessage = RegisterWindowMessageA(FINDMSGSTRINGA);
  if (findMessage && msg == findMessage) {
    OnFindMessage(reinterpret_cast<const FINDREPLACEA*>(lp));
    return 0;
  }
  switch (msg) {
    case WM_SIZE:
      FormResize();
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      // A height change of the band bar moves the MDI client.
      if (hdr->hwndFrom == coolBar_ && hdr->code == RBN_HEIGHTCHANGE) FormResize();
      break;
    }
    case WM_COMMAND:
      // A notify code of 0 means a menu and 1 an accelerator; control notifications, with higher
      // codes, pass on.
      if (HIWORD(wp) <= 1 && OnCommand(LOWORD(wp))) return 0;
      break;
    case WM_COPYDATA:
      return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp)) ? TRUE : FALSE;
    case WM_APP_HANDOVER:
      // Drains every queued hand-over in arrival order; closing_ stops it partway.
      while (!handOvers_.empty() && !closing_) {
        THandOver next = std::move(handOvers_.front());
        handOvers_.pop_front();
        OneInstance1InstanceStarted(next.folder, next.params);
      }
      return 0;
    case WM_CLOSE:
      // FormClose destroys the window itself, so the default handling is skipped.
      FormClose();
      return 0;
    case WM_DESTROY:
      // Falls through to the base procedure, so the frame's own destroy handling also runs.
      PostQuitMessage(0);
      break;
  }
  return TMDIFrameForm::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------------------------------------
// Program start

namespace {

using AllowSetForegroundWindowFn = BOOL(WINAPI*)(DWORD);

// Hands the parameters to the running copy. False when no running copy answers.
bool HandOverToRunningCopy(const std::vector<std::string>& params) {
  HWND first = nullptr;
  // The running copy may still be starting: look for its frame for a few seconds.
  for (int attempt = 0; attempt < 50 && !first; ++attempt) {
    first = FindWindowA(kFrameClassName, nullptr);
    if (!first) Sleep(100);
  }
  if (!first) return false;
  DWORD pid = 0;
  // Process id of the running copy, used below to let it take the foreground.
  GetWindowThreadProcessId(first, &pid);
  // Let the running copy take the foreground (systems that restrict it).
  if (HMODULE user = GetModuleHandleA("user32.dll"))
    if (auto allow = reinterpret_cast<AllowSetForegroundWindowFn>(
            reinterpret_cast<void*>(GetProcAddress(user, "AllowSetForegroundWindow"))))
      allow(pid);
  std::string payload = EncodeHandOver(CurrentFolder(), params);
  COPYDATASTRUCT data{};
  data.dwData = kHandOverTag;
  data.cbData = static_cast<DWORD>(payload.size());
  // payload outlives the send; WM_COPYDATA hands the receiver its own copy of the bytes.
  data.lpData = &payload[0];
  DWORD_PTR result = 0;
  // SMTO_ABORTIFHUNG and the 15-second limit keep a hung copy from blocking this start. A timeout
  // counts as no running copy.
  if (!SendMessageTimeoutA(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 15000,
                           &result))
    return false;
  // The receiver answers TRUE only once it has queued the hand-over.
  return result != 0;
}

void InitControls() {
  // InitCommonControls runs first; InitCommonControlsEx then registers the band bar, bar and tab
  // classes where it exists.
  InitCommonControls();
  using InitExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  if (HMODULE comctl = GetModuleHandleA("comctl32.dll"))
    if (auto initEx =
            reinterpret_cast<InitExFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))) {
      INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
      initEx(&icc);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  std::vector<std::string> params = SplitCommandLine(GetCommandLineA());
  // The first token is the program path and is dropped.
  if (!params.empty()) params.erase(params.begin());

  // One running copy: a second start hands its parameters over and ends.
  hxl::KernelHandle instanceMutex(CreateMutexA(nullptr, FALSE, kInstanceMutexName));
  // This start ends only when the mutex already existed and the running copy accepted the
  // hand-over. Otherwise it opens a window of its own.
  if (instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS && HandOverToRunningCopy(params)) return 0;

  InitControls();
  // Report window classes are registered before the frame, which creates report windows.
  if (!Tmdi_rv_Viewer::RegisterClasses(instance)) return 1;
  std::unique_ptr<Twnd_rv_Main> frame(Twnd_rv_Main::Create(instance));
  if (!frame) {
    MessageBoxA(nullptr, "The main window cannot be created.", kApplicationTitle, MB_ICONERROR | MB_OK);
    return 1;
  }
  frame->FormShow(showCommand, params);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    HWND frameHandle = frame->Handle();
    // The modeless find dialog gets its keyboard messages first, so Tab and Enter work inside it.
    if (HWND find = frame->FindDialog())
      if (IsDialogMessageA(find, &msg)) continue;
    // The MDI client's system keys are tried before the frame's own accelerators.
    if (frameHandle && frame->ClientHandle() && TranslateMDISysAccel(frame->ClientHandle(), &msg)) continue;
    if (frameHandle && TranslateAcceleratorA(frameHandle, frame->Accelerators(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The loop ends on WM_QUIT, whose wParam is the code given to PostQuitMessage (0 here), or on a
  // -1 error.
  return static_cast<int>(msg.wParam);
}
