// GUI tests of the report viewer: start the real HXLXMLRV.exe, find its windows, drive it through
// window messages, read the tab bar, report windows, tree and grid back, and check what it keeps
// in the current user's registry.
//
// Environment: HXL_VIEWER_EXE (the program, a Unix or Windows path) and HXL_SHOT_DIR (where the
// screenshots go; a watcher outside Wine answers "<name>.req" files with "<name>.png").
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HXL_Version.h"
#include "MainCommands.h"
#include "Scintilla.h"

using namespace hxl::viewer;

namespace {

// ---------------------------------------------------------------------------------------------
// Small helpers

std::string WindowsPath(const std::string& path) {
  // Turns a Unix path into the form the program sees through drive Z: by prefixing "Z:" and
  // flipping every slash, so "/tmp/shots" becomes "Z:\tmp\shots". Any path that does not start
  // with '/' is returned unchanged, including an empty one.
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string EnvOr(const char* name, const char* fallback) {
  // An environment variable that is set but empty counts as unset, so the fallback is returned in
  // both cases.
  const char* v = getenv(name);
  return v && *v ? v : fallback;
}

// Polls the condition every 50 ms until it holds or the deadline passes, and returns true as soon
// as it holds.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last check after the deadline, so a condition that became true during the final sleep
  // still counts as met.
  return condition();
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string ClassOf(HWND h) {
  char name[128] = {};
  // The class name is cut to 127 characters; callers compare it with lstrcmpiA, so case does not
  // matter.
  GetClassNameA(h, name, sizeof(name));
  return name;
}

std::string TextOf(HWND h) {
  char text[2048] = {};
  DWORD_PTR got = 0;
  // SMTO_ABORTIFHUNG with a 5 s limit keeps a hung or busy viewer from blocking the test; on
  // failure the text is empty, as it is for a window that has none.
  if (!SendMessageTimeoutA(h, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got))
    return {};
  return text;
}

// Shared state of one enumeration. cls is the wanted class, pid limits top-level windows to one
// process (0 means any), and found collects matches in the order they are visited.
struct TWindowSearch {
  DWORD pid;
  const char* cls;
  std::vector<HWND> found;
};

// Callback for EnumChildWindows. That call visits all descendants, not only direct children, and
// TRUE keeps it going to the end.
BOOL CALLBACK CollectChild(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<TWindowSearch*>(lp);
  if (lstrcmpiA(ClassOf(h).c_str(), c->cls) == 0) c->found.push_back(h);
  return TRUE;
}

// Callback for EnumWindows. It keeps visible top-level windows of the wanted class, and only those
// of c->pid unless pid is 0. Hidden windows are skipped, so a frame that is not yet shown is not
// found.
BOOL CALLBACK CollectTopLevel(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<TWindowSearch*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  if ((c->pid == 0 || owner == c->pid) && IsWindowVisible(h) && lstrcmpiA(ClassOf(h).c_str(), c->cls) == 0)
    c->found.push_back(h);
  return TRUE;
}

// Descendants of `parent` of one window class, in window order.
std::vector<HWND> FindDescendants(HWND parent, const char* className) {
  // pid stays 0 because CollectChild ignores it; the parent alone limits the search.
  TWindowSearch ctx{0, className, {}};
  EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

HWND FindDescendant(HWND parent, const char* className) {
  // First match in enumeration order, or null when there is none.
  auto all = FindDescendants(parent, className);
  return all.empty() ? nullptr : all.front();
}

// Visible top-level windows of a process with a given class.
std::vector<HWND> TopLevelWindows(DWORD pid, const char* className) {
  // A pid of 0 finds windows of every process; SetUp and the single-copy test rely on that.
  TWindowSearch ctx{pid, className, {}};
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

// Memory inside the viewer's process, for the control messages that pass pointers.
class RemoteBuffer {
 public:
  // Common-control messages such as TCM_GETITEMA carry pointers that the system does not copy
  // between processes, so the struct and its text buffer must live inside the viewer. The block is
  // committed read/write at construction and released in the destructor. Callers lay out a struct
  // at offset 0 and its text right after it.
  RemoteBuffer(HANDLE process, size_t size) : process_(process), size_(size) {
    ptr_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    if (ptr_) VirtualFreeEx(process_, ptr_, 0, MEM_RELEASE);
  }
  // Returns an address in the viewer's address space. It is valid only as a message parameter or
  // for Read and Write, never to dereference here.
  char* Address(size_t offset = 0) const { return static_cast<char*>(ptr_) + offset; }
  bool Write(const void* data, size_t size, size_t offset = 0) {
    SIZE_T done = 0;
    // Succeeds only when every requested byte was copied.
    return WriteProcessMemory(process_, Address(offset), data, size, &done) && done == size;
  }
  bool Read(void* data, size_t size, size_t offset = 0) const {
    SIZE_T done = 0;
    return ReadProcessMemory(process_, Address(offset), data, size, &done) && done == size;
  }
  bool Valid() const { return ptr_ != nullptr; }

 private:
  HANDLE process_;
  size_t size_;
  // Stays null if VirtualAllocEx fails; the destructor then frees nothing.
  void* ptr_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Registry of the viewer (current user of the test prefix)

void ClearViewerSettings() { SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Qorvex\\HXLXMLRV"); }

bool ReadRegText(const char* key, const char* name, std::string& value) {
  char data[2048] = {};
  DWORD size = sizeof(data), type = 0;
  // Only REG_SZ values count. data holds at most 2048 bytes, and value is left untouched on any
  // failure.
  if (SHGetValueA(HKEY_CURRENT_USER, key, name, &type, data, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
  value = data;
  return true;
}

// The -1 default lets callers tell a missing or non-DWORD value apart from a stored 0.
long ReadRegInt(const char* key, const char* name, long fallback = -1) {
  DWORD data = 0, size = sizeof(data), type = 0;
  if (SHGetValueA(HKEY_CURRENT_USER, key, name, &type, &data, &size) != ERROR_SUCCESS || type != REG_DWORD)
    return fallback;
  return static_cast<long>(data);
}

std::vector<std::string> RecentEntries() {
  std::vector<std::string> entries;
  // The list is a "Count" DWORD plus string values H0 to H<Count-1>, newest first as the tests
  // read it. Missing or non-string entries are skipped, so the result can be shorter than Count.
  long count = ReadRegInt(kRecentFilesKey, "Count", 0);
  for (long i = 0; i < count; ++i) {
    std::string value;
    if (ReadRegText(kRecentFilesKey, ("H" + std::to_string(i)).c_str(), value)) entries.push_back(value);
  }
  return entries;
}

void SeedRecentEntries(const std::vector<std::string>& entries) {
  HKEY key = nullptr;
  // ASSERT_EQ in a void helper only leaves this function on failure; the calling test goes on.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRecentFilesKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD count = static_cast<DWORD>(entries.size());
  // Writes the same layout RecentEntries reads. Each string's size includes its terminating NUL.
  RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof(count));
  for (size_t i = 0; i < entries.size(); ++i)
    RegSetValueExA(key, ("H" + std::to_string(i)).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(entries[i].c_str()), static_cast<DWORD>(entries[i].size() + 1));
  RegCloseKey(key);
}

// ---------------------------------------------------------------------------------------------
// Report files

std::string ReportText(const std::string& machine, const std::string& cpuName) {
  // Builds a minimal report. The root carries the machine attribute, then come a CPU element with
  // three data items and a Memory element with one data item and a section. Tests expect the tree
  // root to show the machine name, with CPU and Memory below it, and three grid rows for CPU.
  return "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n"
         "<classes componentname=\"Hexlume\" version=\"8.6.2\" copyright=\"Copyright &#169; Qorvex\" "
         "os=\"Windows XP Service Pack 3 (5.1.2600)\" machine=\"" +
         machine +
         "\">\r\n"
         "<CPU classname=\"TCPU\">\r\n"
         "<data name=\"Count\" type=\"integer\">2</data>\r\n"
         "<data name=\"NameString\" type=\"string\">" +
         cpuName +
         "</data>\r\n"
         "<data name=\"Frequency\" type=\"integer\" unit=\"MHz\">3000</data>\r\n"
         "</CPU>\r\n"
         "<Memory classname=\"TMemory\">\r\n"
         "<data name=\"PhysicalTotal\" type=\"integer\" unit=\"B\">536870912</data>\r\n"
         "<section name=\"Resources\">\r\n"
         "<data name=\"Handles\" type=\"integer\">1234</data>\r\n"
         "</section>\r\n"
         "</Memory>\r\n"
         "</classes>\r\n";
}

class TempFolder {
 public:
  // GetTempPathA returns a path ending in a separator, so the name is appended directly. Process
  // id plus counter keeps folders of successive fixtures in one run apart.
  TempFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(sizeof(base), base);
    path_ = std::string(base) + "hxl-gui-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter_++);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    // SHFileOperation needs a double-NUL-terminated list. The explicit '\0' plus the terminator
    // from c_str provide it.
    std::string from = path_ + '\0';
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // Deletes the folder and its contents recursively with no prompts, error boxes or progress
    // window.
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
  }
  const std::string& Path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text) const {
    std::string full = path_ + "\\" + name;
    // Binary mode keeps "\r\n" and the NUL bytes of the UTF-16 test as written. The temporary
    // stream is flushed and closed at the end of the statement, and an existing file is
    // overwritten, which the Reload test relies on.
    std::ofstream(full, std::ios::binary) << text;
    return full;
  }
  std::string Folder(const std::string& name) const {
    std::string full = path_ + "\\" + name;
    // Returns the path even when the folder already exists.
    CreateDirectoryA(full.c_str(), nullptr);
    return full;
  }

 private:
  std::string path_;
  static int counter_;
};
int TempFolder::counter_ = 0;

// ---------------------------------------------------------------------------------------------
// Screenshots: asked of the watcher outside Wine.

void Screenshot(const std::string& name) {
  // Without HXL_SHOT_DIR screenshots are skipped entirely.
  std::string dir = EnvOr("HXL_SHOT_DIR", "");
  if (dir.empty()) return;
  dir = WindowsPath(dir);
  std::string png = dir + "\\" + name + ".png", req = dir + "\\" + name + ".req";
  // Removing the old picture first keeps a stale file from a previous run from standing in for
  // this one.
  DeleteFileA(png.c_str());
  Pause(400);  // let the windows paint
  // The request file holds the shot's name. The watcher signals completion by deleting it, which
  // is what the wait below checks, for up to 20 s.
  std::ofstream(req) << name;
  bool done = WaitUntil([&] { return GetFileAttributesA(req.c_str()) == INVALID_FILE_ATTRIBUTES; }, 20000);
  // EXPECT rather than ASSERT: a missing shot marks the test failed but lets it go on and close
  // the viewer.
  EXPECT_TRUE(done) << "no screenshot taken for " << name;
}

// ---------------------------------------------------------------------------------------------
// The viewer process

class Viewer {
 public:
  // Owns one viewer process and the handles of its frame, MDI client and tab bar. Start must
  // succeed before any other call uses the windows. Close or Kill, called again by the destructor,
  // ends the process and resets every handle.
  Viewer() = default;
  Viewer(const Viewer&) = delete;
  ~Viewer() { Kill(); }

  // Starts the program with `args` in `folder`; true once its frame is shown.
  bool Start(const std::string& args, const std::string& folder) {
    // CreateProcessA may modify the command line, hence the writable &cmd[0]. The program path is
    // quoted so spaces in it are harmless, but args is appended as is, so an unquoted name with
    // spaces reaches the viewer as several parameters.
    std::string exe = WindowsPath(EnvOr("HXL_VIEWER_EXE", "HXLXMLRV.exe"));
    std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    // folder becomes the working directory, so relative file names in args resolve there.
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_))
      return false;
    WaitForInputIdle(pi_.hProcess, 15000);
    // WaitForInputIdle alone does not prove the frame exists, so the visible frame is polled for
    // up to 30 s.
    bool shown = WaitUntil([&] { return (frame_ = FindFrame()) != nullptr; }, 30000);
    if (shown) {
      // The MDI client is a direct child of the frame. The tab bar may sit deeper, and the tab
      // control lies inside it; tabs_ stays null when no bar is found.
      client_ = FindWindowExA(frame_, nullptr, "MDICLIENT", nullptr);
      tabBar_ = FindDescendant(frame_, kTabBarClassName);
      tabs_ = tabBar_ ? FindDescendant(tabBar_, "SysTabControl32") : nullptr;
    }
    return shown;
  }

  // Only visible frames of this process count, and the first one found is used.
  HWND FindFrame() const {
    auto frames = TopLevelWindows(pi_.dwProcessId, kFrameClassName);
    return frames.empty() ? nullptr : frames.front();
  }

  // Closes the frame; false when the program does not end in time.
  bool Close() {
    // Nothing was started, or it was already released: reported as a clean end.
    if (!pi_.hProcess) return true;
    if (frame_) PostMessageA(frame_, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(pi_.hProcess, 15000) == WAIT_OBJECT_0;
    // A viewer that ignores WM_CLOSE for 15 s is terminated so no copy outlives the test, but
    // Close still returns false.
    if (!ended) Kill();
    Release();
    return ended;
  }

  void Kill() {
    if (!pi_.hProcess) return;
    // Terminates only a process that is still running, then waits up to 5 s for it to end.
    if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(pi_.hProcess, 1);
      WaitForSingleObject(pi_.hProcess, 5000);
    }
    Release();
  }

  HANDLE Process() const { return pi_.hProcess; }
  DWORD Pid() const { return pi_.dwProcessId; }
  HWND Frame() const { return frame_; }
  HWND Client() const { return client_; }
  HWND Tabs() const { return tabs_; }

  // SendMessageTimeout waits until the command handler has run, so the test can check its effect
  // right away. The result is 0 when the 20 s limit passes. Commands that open a modal box go
  // through PostCommand instead, since the send would not return until the box closes.
  LRESULT Command(unsigned id) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(frame_, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_ABORTIFHUNG, 20000, &result);
    return static_cast<LRESULT>(result);
  }
  void PostCommand(unsigned id) { PostMessageA(frame_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  // Report windows in z-order (the active one first).
  std::vector<HWND> Children() const {
    std::vector<HWND> out;
    // Walks the client's children in z-order and keeps unowned windows with WS_EX_MDICHILD, which
    // are the report windows.
    for (HWND h = GetWindow(client_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
      if (!GetWindow(h, GW_OWNER) && (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_MDICHILD)) out.push_back(h);
    return out;
  }
  HWND ActiveChild() const {
    DWORD_PTR r = 0;
    // Returns null when no report is active or the viewer does not answer in 5 s.
    SendMessageTimeoutA(client_, WM_MDIGETACTIVE, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
    return reinterpret_cast<HWND>(r);
  }

  // The tab bar
  int TabCount() const { return static_cast<int>(SendMessageA(tabs_, TCM_GETITEMCOUNT, 0, 0)); }
  // These tab messages carry no pointers, so a plain send works across processes. TCM_GETCURSEL
  // gives -1 when no tab is selected.
  int TabIndex() const { return static_cast<int>(SendMessageA(tabs_, TCM_GETCURSEL, 0, 0)); }
  struct TabInfo {
    std::string caption;
    // Defaults are left in place when the item cannot be read: empty caption, image -1, null
    // window.
    int image = -1;
    HWND window = nullptr;
  };
  TabInfo Tab(int index) const { return TabOf(tabs_, index); }
  TabInfo TabOf(HWND tabs, int index) const {
    TabInfo info;
    RemoteBuffer buf(pi_.hProcess, 4096);
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    // The text slot starts right after the struct in the same remote block. 1024 characters fit,
    // since the block is 4096 bytes.
    item.pszText = buf.Address(sizeof(TCITEMA));
    item.cchTextMax = 1024;
    buf.Write(&item, sizeof(item));
    // Index out of range or failed read: the defaults come back.
    if (!SendMessageA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(buf.Address()))) return info;
    char text[1024] = {};
    buf.Read(&item, sizeof(item));
    // One byte short of the local buffer, so the copy always stays NUL-terminated.
    buf.Read(text, sizeof(text) - 1, sizeof(TCITEMA));
    info.caption = text;
    info.image = item.iImage;
    // The tab's item data is taken as the report window it stands for; tests compare it with
    // Children and ActiveChild.
    info.window = reinterpret_cast<HWND>(item.lParam);
    return info;
  }
  POINT TabCenter(HWND tabs, int index) const {
    RemoteBuffer buf(pi_.hProcess, sizeof(RECT));
    RECT rc{};
    // The rectangle is in the tab control's client coordinates, which Click expects.
    // VirtualAllocEx memory starts zeroed, so an unread rectangle yields (0,0).
    SendMessageA(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(buf.Address()));
    buf.Read(&rc, sizeof(rc));
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  // A mouse press (and release) on a tab control at a client point.
  void Click(HWND control, POINT pt, bool right = false) {
    // Sent, not posted, so the control has handled the press before Click returns.
    LPARAM lp = MAKELPARAM(pt.x, pt.y);
    if (right) {
      // Only the press is sent. HitTabIndexOnTab uses this to record the hit tab, while the popup
      // tests post the release as well and wait for a menu.
      SendMessageA(control, WM_RBUTTONDOWN, MK_RBUTTON, lp);
    } else {
      SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, lp);
      SendMessageA(control, WM_LBUTTONUP, 0, lp);
    }
  }

  // The message box the viewer shows, if any: caption and text.
  bool MessageBoxShown(std::string& caption, std::string& text, int timeoutMs = 10000) {
    HWND box = nullptr;
    if (!WaitUntil([&] {
          // "#32770" is the dialog class; the first visible dialog of the viewer is taken.
          auto found = TopLevelWindows(pi_.dwProcessId, "#32770");
          box = found.empty() ? nullptr : found.front();
          return box != nullptr;
        }, timeoutMs))
      return false;
    caption = TextOf(box);
    text.clear();
    // Statics with no text are skipped, so the last one with text becomes the message.
    for (HWND s : FindDescendants(box, "Static")) {
      std::string t = TextOf(s);
      if (!t.empty()) text = t;
    }
    // Pressing OK lets the viewer continue past its modal box before the next step.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitUntil([&] { return !IsWindow(box); }, 5000);
    return true;
  }

  // Tree and grid of a report window.
  struct TreeItem {
    std::string text;
    HTREEITEM item = nullptr;
  };
  std::vector<TreeItem> TreeItems(HWND tree, HTREEITEM parent) const {
    std::vector<TreeItem> items;
    // A null parent lists the root level, otherwise the direct children of parent. Only one level
    // is read.
    HTREEITEM h = parent ? reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                       reinterpret_cast<LPARAM>(parent)))
                         : reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (; h; h = reinterpret_cast<HTREEITEM>(
                  SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
      items.push_back(TreeItem{TreeText(tree, h), h});
    return items;
  }
  std::string TreeText(HWND tree, HTREEITEM h) const {
    RemoteBuffer buf(pi_.hProcess, 4096);
    TVITEMA item{};
    // TVIF_HANDLE makes the control read hItem to know which item to fill.
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = h;
    item.pszText = buf.Address(sizeof(TVITEMA));
    item.cchTextMax = 1024;
    buf.Write(&item, sizeof(item));
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(buf.Address()));
    char text[1024] = {};
    buf.Read(text, sizeof(text) - 1, sizeof(TVITEMA));
    return text;
  }
  std::vector<std::vector<std::string>> GridRows(HWND grid) const {
    std::vector<std::vector<std::string>> rows;
    // Exactly four columns are read for every row: Name, Type, Value and Unit in the grid the
    // tests check.
    int count = static_cast<int>(SendMessageA(grid, LVM_GETITEMCOUNT, 0, 0));
    RemoteBuffer buf(pi_.hProcess, 4096);
    for (int r = 0; r < count; ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < 4; ++c) {
        LVITEMA item{};
        item.iSubItem = c;
        item.pszText = buf.Address(sizeof(LVITEMA));
        item.cchTextMax = 1024;
        buf.Write(&item, sizeof(item));
        char zero = 0;
        // A NUL is written at the text slot first, so a subitem the control leaves unfilled reads
        // as empty instead of the previous column's text.
        buf.Write(&zero, 1, sizeof(LVITEMA));
        // The row goes in wParam; iSubItem, pszText and cchTextMax in the remote struct pick the
        // column and the buffer.
        SendMessageA(grid, LVM_GETITEMTEXTA, r, reinterpret_cast<LPARAM>(buf.Address()));
        char text[1024] = {};
        buf.Read(text, sizeof(text) - 1, sizeof(LVITEMA));
        row.push_back(text);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Text of a status bar panel of a report window.
  std::string StatusText(HWND report, int panel) const {
    // The first status bar inside the report window is used.
    HWND sb = FindDescendant(report, "msctls_statusbar32");
    RemoteBuffer buf(pi_.hProcess, 4096);
    char zero = 0;
    // Clearing the first byte makes an unset panel read as an empty string.
    buf.Write(&zero, 1);
    // wParam is the zero-based panel index, and the text lands at the start of the remote block.
    SendMessageA(sb, SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(buf.Address()));
    char text[4096] = {};
    buf.Read(text, sizeof(text) - 1);
    return text;
  }
  // The source editor of a report window: its text length and the line of its caret (from 0).
  struct Source {
    HWND editor = nullptr;
    LRESULT length = -1, caretLine = -1;
  };
  Source SourceOf(HWND report) const {
    Source s;
    // Scintilla messages pass and return plain integers, so no remote buffer is needed. Without an
    // editor, length and caretLine stay -1.
    s.editor = FindDescendant(report, "Scintilla");
    if (!s.editor) return s;
    s.length = SendMessageA(s.editor, SCI_GETLENGTH, 0, 0);
    // The line of the caret's position, from 0: the third line of a file is 2.
    s.caretLine = SendMessageA(s.editor, SCI_LINEFROMPOSITION, SendMessageA(s.editor, SCI_GETCURRENTPOS, 0, 0), 0);
    return s;
  }
  // Shows page `index` of a report window by clicking its page tab.
  void ShowPage(HWND report, int index) {
    // The page tabs are the report window's own tab control.
    for (HWND t : FindDescendants(report, "SysTabControl32")) {
      // The report's own page tab control is told apart by its three items. When none has three,
      // nothing is clicked.
      if (SendMessageA(t, TCM_GETITEMCOUNT, 0, 0) == 3) {
        Click(t, TabCenter(t, index));
        return;
      }
    }
  }

 private:
  void Release() {
    // Both handles from CreateProcessA are closed before the struct is cleared.
    if (pi_.hProcess) CloseHandle(pi_.hProcess);
    if (pi_.hThread) CloseHandle(pi_.hThread);
    pi_ = PROCESS_INFORMATION{};
    // The window handles are reset too, so no call reaches windows of a process that has ended.
    frame_ = client_ = tabBar_ = tabs_ = nullptr;
  }
  PROCESS_INFORMATION pi_{};
  HWND frame_ = nullptr, client_ = nullptr, tabBar_ = nullptr, tabs_ = nullptr;
};

std::string Lower(std::string s) {
  // Lowercases a copy in place. Tests compare paths this way because the stored path may differ in
  // case from the one written.
  CharLowerA(&s[0]);
  return s;
}

// Sets HitTabIndex through a right mouse press on tab `index` of the bar.
void HitTabIndexOnTab(Viewer& v, int index) { v.Click(v.Tabs(), v.TabCenter(v.Tabs(), index), true); }

// Each test gets a fresh temporary folder (temp_) and a viewer registry key that is empty both
// before and after it runs.
class ViewerGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearViewerSettings();
    // No copy of the viewer may be left from an earlier test.
    for (HWND h : TopLevelWindows(0, kFrameClassName)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(p, 1);
        WaitForSingleObject(p, 5000);
        CloseHandle(p);
      }
    }
  }
  // Removes whatever the test's viewer stored, so the next test starts clean.
  void TearDown() override { ClearViewerSettings(); }
  TempFolder temp_;
};

// ---------------------------------------------------------------------------------------------

TEST_F(ViewerGui, OpensASplitPathFromTheCommandLineAndShowsTreeAndGrid) {
  std::string path = temp_.Write("My Report.xml", ReportText("GUIBOX", "Intel(R) Pentium(R) 4 CPU 3.00GHz"));
  Viewer v;
  // Unquoted: the path arrives as the two parameters "My" and "Report.xml".
  ASSERT_TRUE(v.Start("My Report.xml", temp_.Path()));
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 1; }));
  ASSERT_EQ(v.Children().size(), 1u);
  EXPECT_EQ(v.Tab(0).caption, "My Report.xml");
  EXPECT_EQ(v.Tab(0).image, 5);
  HWND report = v.Children().front();
  EXPECT_EQ(TextOf(report), "My Report.xml");
  // The tab's item data points at the same window that the MDI client holds.
  EXPECT_EQ(v.Tab(0).window, report);

  HWND tree = FindDescendant(report, "SysTreeView32");
  HWND grid = FindDescendant(report, "SysListView32");
  ASSERT_TRUE(tree && grid);
  auto roots = v.TreeItems(tree, nullptr);
  ASSERT_EQ(roots.size(), 1u);
  // The root item carries the machine attribute of the report.
  EXPECT_EQ(roots[0].text, "GUIBOX");
  auto collectors = v.TreeItems(tree, roots[0].item);
  ASSERT_EQ(collectors.size(), 2u);
  EXPECT_EQ(collectors[0].text, "CPU");
  EXPECT_EQ(collectors[1].text, "Memory");

  // Choosing the CPU element lists its data in the grid: Name, Type, Value, Unit.
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(collectors[0].item));
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(WaitUntil([&] { return (rows = v.GridRows(grid)).size() == 3; }));
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Count", "integer", "2", ""}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"NameString", "string", "Intel(R) Pentium(R) 4 CPU 3.00GHz", ""}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Frequency", "integer", "3000", "MHz"}));

  Screenshot("viewer-overview");
  // Page 1 and then page 2 of the report window, each captured after the click.
  v.ShowPage(report, 1);
  Screenshot("viewer-detail-view");
  v.ShowPage(report, 2);
  Screenshot("viewer-xml-source");

  // The opened file is the newest recent file; the report file itself is left as it was.
  auto recent = RecentEntries();
  ASSERT_EQ(recent.size(), 1u);
  // The registry holds the full path, while the viewer got a relative name, so the name was
  // resolved against the working folder.
  EXPECT_EQ(Lower(recent[0]), Lower(path));
  EXPECT_EQ(ReadRegInt(kRecentFilesKey, "MaxFiles"), 10);
  EXPECT_TRUE(v.Close());
}

TEST_F(ViewerGui, SameFileTwiceGivesTwoWindowsAndOneRecentEntryAtTheTop) {
  std::string a = temp_.Write("a.xml", ReportText("ALPHA", "Alpha CPU"));
  std::string b = temp_.Write("b.xml", ReportText("BETA", "Beta CPU"));
  Viewer v;
  // a.xml is given twice and opens two separate windows, as the differing tab windows below show.
  ASSERT_TRUE(v.Start("a.xml b.xml a.xml", temp_.Path()));
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 3; }));
  EXPECT_EQ(v.Children().size(), 3u);
  EXPECT_EQ(v.Tab(0).caption, "a.xml");
  EXPECT_EQ(v.Tab(1).caption, "b.xml");
  EXPECT_EQ(v.Tab(2).caption, "a.xml");
  EXPECT_NE(v.Tab(0).window, v.Tab(2).window);
  auto recent = RecentEntries();
  ASSERT_EQ(recent.size(), 2u);
  // The recent list holds a.xml once and at the top, since it was opened last.
  EXPECT_EQ(Lower(recent[0]), Lower(a));
  EXPECT_EQ(Lower(recent[1]), Lower(b));

  // Two reports side by side for the record.
  v.Command(cmdClose);  // no tab was hit: nothing happens
  EXPECT_EQ(v.Children().size(), 3u);
  // A right press on tab 2 makes it the hit tab, so the next close acts on it.
  HitTabIndexOnTab(v, 2);
  v.Command(cmdClose);
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 2; }));
  // Tiles the two remaining reports side by side before the screenshot.
  v.Command(cmdTileVer);
  Screenshot("viewer-frame-two-reports");
  EXPECT_TRUE(v.Close());
}


TEST_F(ViewerGui, SecondStartHandsItsFilesToTheRunningCopy) {
  temp_.Write("first.xml", ReportText("FIRST", "First CPU"));
  std::string other = temp_.Folder("other");
  std::string handed = temp_.Write("other\\Handed Over.xml", ReportText("HANDED", "Handed CPU"));
  Viewer first;
  ASSERT_TRUE(first.Start("first.xml", temp_.Path()));
  ASSERT_TRUE(WaitUntil([&] { return first.TabCount() == 1; }));

  // Started in another folder with a relative, unquoted name: the running copy opens that
  // folder's file, and the second copy ends without a frame of its own.
  Viewer second;
  std::string exe = WindowsPath(EnvOr("HXL_VIEWER_EXE", "HXLXMLRV.exe"));
  // The second copy gets a relative, unquoted name containing a space.
  std::string cmd = "\"" + exe + "\" Handed Over.xml";
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // Its working folder is "other", so the running copy must resolve the name against the second
  // copy's folder, not its own.
  ASSERT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, other.c_str(), &si, &pi));
  DWORD wait = WaitForSingleObject(pi.hProcess, 20000);
  DWORD exitCode = 99;
  GetExitCodeProcess(pi.hProcess, &exitCode);
  // A copy still running after 20 s is terminated so it cannot outlive the test; the expectations
  // below then fail.
  if (wait != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(wait, WAIT_OBJECT_0);
  EXPECT_EQ(exitCode, 0u);
  // Only the first copy's frame exists anywhere on the desktop.
  EXPECT_EQ(TopLevelWindows(0, kFrameClassName).size(), 1u);

  ASSERT_TRUE(WaitUntil([&] { return first.TabCount() == 2; }));
  EXPECT_EQ(first.Tab(1).caption, "Handed Over.xml");
  EXPECT_EQ(first.TabIndex(), 1);
  EXPECT_EQ(first.ActiveChild(), first.Tab(1).window);
  // The running copy also comes to the foreground after taking the file.
  EXPECT_EQ(GetForegroundWindow(), first.Frame());
  auto recent = RecentEntries();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(Lower(recent[0]), Lower(handed));
  EXPECT_TRUE(first.Close());
}

TEST_F(ViewerGui, EleventhFileDropsTheOldestRecentEntry) {
  std::string args;
  std::vector<std::string> paths;
  // Writes f01.xml through f11.xml and passes all eleven names in order on one command line.
  for (int i = 1; i <= 11; ++i) {
    char name[32];
    snprintf(name, sizeof(name), "f%02d.xml", i);
    paths.push_back(temp_.Write(name, ReportText("BOX" + std::to_string(i), "CPU")));
    args += std::string(args.empty() ? "" : " ") + name;
  }
  Viewer v;
  ASSERT_TRUE(v.Start(args, temp_.Path()));
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 11; }, 60000));
  auto recent = RecentEntries();
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(ReadRegInt(kRecentFilesKey, "Count"), 10);
  // Newest first: i = 0 expects paths[10] (f11.xml) and i = 9 expects paths[1] (f02.xml). f01.xml,
  // the oldest, has been dropped.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Lower(recent[i]), Lower(paths[10 - i])) << i;

  // Closing all windows removes every tab; the list stays.
  v.Command(cmdCloseAll);
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 0 && v.Children().empty(); }));
  EXPECT_EQ(RecentEntries().size(), 10u);
  EXPECT_TRUE(v.Close());
}

TEST_F(ViewerGui, RecentEntriesOpenAndAGoneOneWarnsAndLeavesTheList) {
  std::string kept = temp_.Write("kept.xml", ReportText("KEPT", "CPU"));
  std::string gone = temp_.Path() + "\\gone.xml";
  // gone.xml does not exist and is seeded as entry H0, with kept.xml as H1.
  SeedRecentEntries({gone, kept});
  Viewer v;
  ASSERT_TRUE(v.Start("", temp_.Path()));

  // Posted because the warning box is modal; a send would not return until it was dismissed.
  v.PostCommand(cmdRecentFirst);  // gone.xml
  std::string caption, text;
  ASSERT_TRUE(v.MessageBoxShown(caption, text));
  EXPECT_EQ(caption, "Warning");
  EXPECT_EQ(text, "File does not exists.");
  EXPECT_EQ(v.TabCount(), 0);

  // The entry that only warns is gone from the list; kept.xml is its first entry now.
  ASSERT_TRUE(WaitUntil([&] { return RecentEntries().size() == 1; }));
  // Same command as before, now opening kept.xml, which moved up to the first entry.
  v.PostCommand(cmdRecentFirst);  // kept.xml
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 1; }));
  EXPECT_EQ(v.Tab(0).caption, "kept.xml");
  auto recent = RecentEntries();
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(Lower(recent[0]), Lower(kept));
  EXPECT_TRUE(v.Close());
}

// A report that is not well-formed: the message names the file and the place; the window shows
// the file's text with the caret there, and the status bar counts as the message does.
TEST_F(ViewerGui, MalformedReportShowsTheErrorAndItsTextAtTheFault) {
  const std::string content = "<?xml version=\"1.0\"?>\r\n<classes machine=\"X\">\r\n<CPU>&nbsp;</CPU>\r\n</classes>\r\n";
  std::string bad = temp_.Write("bad.xml", content);
  Viewer v;
  ASSERT_TRUE(v.Start("bad.xml", temp_.Path()));
  std::string caption, text;
  ASSERT_TRUE(v.MessageBoxShown(caption, text, 20000));
  EXPECT_EQ(caption, kApplicationTitle);
  EXPECT_NE(Lower(text).find(Lower(bad)), std::string::npos) << text;
  EXPECT_NE(text.find("undefined entity (&nbsp;) (line 3, column 6)"), std::string::npos) << text;
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 1; }));
  EXPECT_EQ(v.Tab(0).caption, "bad.xml");
  ASSERT_EQ(v.Children().size(), 1u);
  HWND report = v.Children().front();
  Viewer::Source source = v.SourceOf(report);
  ASSERT_NE(source.editor, nullptr);
  EXPECT_TRUE(IsWindowVisible(source.editor));
  EXPECT_EQ(source.length, static_cast<LRESULT>(content.size()));
  EXPECT_EQ(source.caretLine, 2);
  EXPECT_EQ(v.StatusText(report, 0).rfind("Line: 3:  Col: 6  Char: 38", 0), 0u) << v.StatusText(report, 0);
  Screenshot("viewer-load-error-source");
  // A report that fails to load is not added to the recent list.
  EXPECT_TRUE(RecentEntries().empty());
  // The file is read, never written.
  std::ifstream in(bad, std::ios::binary);
  std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compared byte for byte with what was written.
  EXPECT_EQ(now, content);
  EXPECT_TRUE(v.Close());
}

// Well-formed XML that is not a report: said so, and its text is shown.
TEST_F(ViewerGui, NonReportShowsItsText) {
  const std::string content = "<?xml version=\"1.0\"?>\r\n<html>\r\n<body>Hello</body>\r\n</html>\r\n";
  std::string page = temp_.Write("page.xml", content);
  Viewer v;
  ASSERT_TRUE(v.Start("page.xml", temp_.Path()));
  std::string caption, text;
  ASSERT_TRUE(v.MessageBoxShown(caption, text, 20000));
  EXPECT_NE(Lower(text).find(Lower(page)), std::string::npos) << text;
  // The file parses but its root element is not the report root.
  EXPECT_NE(text.find("not a report: its root element is <html>"), std::string::npos) << text;
  ASSERT_TRUE(WaitUntil([&] { return v.Children().size() == 1; }));
  HWND report = v.Children().front();
  Viewer::Source source = v.SourceOf(report);
  ASSERT_NE(source.editor, nullptr);
  EXPECT_TRUE(IsWindowVisible(source.editor));
  EXPECT_EQ(source.length, static_cast<LRESULT>(content.size()));
  HWND tree = FindDescendant(report, "SysTreeView32");
  // No tree items are shown for a file that is not a report.
  EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 0);
  Screenshot("viewer-not-a-report");
  EXPECT_TRUE(v.Close());
}

// A report saved as UTF-16 without a byte-order mark opens like any other.
TEST_F(ViewerGui, Utf16ReportWithoutByteOrderMarkOpens) {
  std::string ascii = ReportText("WIDEBOX", "Wide CPU"), bytes;
  // Putting a zero byte after each character turns the ASCII report into little-endian UTF-16 with
  // no byte-order mark, so the file is twice the text's size.
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  temp_.Write("wide.xml", bytes);
  Viewer v;
  ASSERT_TRUE(v.Start("wide.xml", temp_.Path()));
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 1; }));
  std::string caption, text;
  // A 2 s wait with no message box counts as a clean load.
  EXPECT_FALSE(v.MessageBoxShown(caption, text, 2000)) << text;
  HWND report = v.Children().front();
  HWND tree = FindDescendant(report, "SysTreeView32");
  auto roots = v.TreeItems(tree, nullptr);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].text, "WIDEBOX");
  EXPECT_EQ(v.TreeItems(tree, roots[0].item).size(), 2u);
  // The editor holds one byte per character: for a file of 2N bytes it reports N.
  EXPECT_EQ(v.SourceOf(report).length, static_cast<LRESULT>(ascii.size()));
  EXPECT_TRUE(v.Close());
}

TEST_F(ViewerGui, FlatStyleAndPlacementSurviveARestart) {
  // The tab styles are plain window style bits, read without a remote buffer.
  auto flat = [](const Viewer& v) { return (GetWindowLongA(v.Tabs(), GWL_STYLE) & TCS_FLATBUTTONS) != 0; };
  auto buttons = [](const Viewer& v) { return (GetWindowLongA(v.Tabs(), GWL_STYLE) & TCS_BUTTONS) != 0; };
  {
    Viewer v;
    ASSERT_TRUE(v.Start("", temp_.Path()));
    EXPECT_TRUE(buttons(v));
    EXPECT_FALSE(flat(v));
    v.Command(cmdFlat);
    EXPECT_TRUE(flat(v));
    // Moves and sizes the frame so the next start can check that the placement was stored on
    // close.
    SetWindowPos(v.Frame(), nullptr, 40, 50, 700, 520, SWP_NOZORDER);
    ASSERT_TRUE(v.Close());
  }
  std::string style;
  EXPECT_TRUE(ReadRegText(kStorageKey, "MDITab.Style", style));
  // Stored as a style name string in the viewer's storage key, written when the viewer closes.
  EXPECT_EQ(style, "tsFlatButtons");
  {
    Viewer v;
    ASSERT_TRUE(v.Start("", temp_.Path()));
    EXPECT_TRUE(flat(v));
    RECT rc{};
    GetWindowRect(v.Frame(), &rc);
    EXPECT_EQ(rc.left, 40);
    EXPECT_EQ(rc.top, 50);
    EXPECT_EQ(rc.right - rc.left, 700);
    EXPECT_EQ(rc.bottom - rc.top, 520);
    // Toggles the flat style back off; the third start checks that this was stored too.
    v.Command(cmdFlat);  // back to buttons
    EXPECT_FALSE(flat(v));
    EXPECT_TRUE(buttons(v));
    ASSERT_TRUE(v.Close());
  }
  {
    Viewer v;
    ASSERT_TRUE(v.Start("", temp_.Path()));
    EXPECT_FALSE(flat(v));
    EXPECT_TRUE(buttons(v));
    ASSERT_TRUE(v.Close());
  }
}

TEST_F(ViewerGui, TabBarFollowsTheWindowsAndItsPopupCommandsActOnTheHitTab) {
  temp_.Write("one.xml", ReportText("ONE", "CPU"));
  temp_.Write("two.xml", ReportText("TWO", "CPU"));
  temp_.Write("three.xml", ReportText("THREE", "CPU"));
  Viewer v;
  ASSERT_TRUE(v.Start("one.xml two.xml three.xml", temp_.Path()));
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 3; }));
  // The last file opened is selected and active.
  EXPECT_EQ(v.TabIndex(), 2);
  HWND one = v.Tab(0).window, two = v.Tab(1).window, three = v.Tab(2).window;
  EXPECT_EQ(v.ActiveChild(), three);

  // Tab -> window
  v.Click(v.Tabs(), v.TabCenter(v.Tabs(), 0));
  ASSERT_TRUE(WaitUntil([&] { return v.ActiveChild() == one; }));
  // Window -> tab (as the Windows menu does)
  SendMessageA(v.Client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(two), 0);
  ASSERT_TRUE(WaitUntil([&] { return v.TabIndex() == 1; }));

  // A press on the empty part of the bar hits no tab: the window commands do nothing.
  RECT bar{};
  GetClientRect(v.Tabs(), &bar);
  // 5 px from the right edge, where three short tabs do not reach, so the press hits no tab.
  v.Click(v.Tabs(), POINT{bar.right - 5, (bar.top + bar.bottom) / 2}, true);
  v.Command(cmdMinimize);
  v.Command(cmdClose);
  Pause(300);
  EXPECT_EQ(v.Children().size(), 3u);
  EXPECT_FALSE(IsIconic(one) || IsIconic(two) || IsIconic(three));

  // A right click on a tab opens the bar's popup menu.
  {
    POINT pt = v.TabCenter(v.Tabs(), 2);
    // Posted, unlike Click, because the popup menu runs its own loop and a send would block until
    // it closes.
    PostMessageA(v.Tabs(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    PostMessageA(v.Tabs(), WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // "#32768" is the popup menu window class.
    ASSERT_TRUE(WaitUntil([&] { return !TopLevelWindows(v.Pid(), "#32768").empty(); }));
    Screenshot("viewer-tab-popup");
    // Cancelling may close the menu at once; the escape key is for a menu that stays.
    std::vector<HWND> menus = TopLevelWindows(v.Pid(), "#32768");
    // WM_CANCELMODE ends menu tracking; the escape keys are for a menu that is still open
    // afterwards.
    PostMessageA(v.Frame(), WM_CANCELMODE, 0, 0);
    for (HWND menu : menus) PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitUntil([&] { return TopLevelWindows(v.Pid(), "#32768").empty(); }));
  }

  // Minimize the hit tab's window, then restore it by choosing its tab.
  HitTabIndexOnTab(v, 0);
  v.Command(cmdMinimize);
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(one) != 0; }));
  v.Click(v.Tabs(), v.TabCenter(v.Tabs(), 0));
  ASSERT_TRUE(WaitUntil([&] { return !IsIconic(one) && v.ActiveChild() == one; }));

  // Close the middle one: exactly its tab goes, the others keep their windows and images.
  HitTabIndexOnTab(v, 1);
  v.Command(cmdClose);
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 2; }));
  EXPECT_FALSE(IsWindow(two));
  EXPECT_EQ(v.Tab(0).window, one);
  EXPECT_EQ(v.Tab(1).window, three);
  EXPECT_EQ(v.Tab(0).caption, "one.xml");
  EXPECT_EQ(v.Tab(1).caption, "three.xml");
  // Image 5 was the value of every report tab when it opened; removing a tab must not shift it.
  EXPECT_EQ(v.Tab(0).image, 5);
  EXPECT_EQ(v.Tab(1).image, 5);

  v.Command(cmdMinimizeAll);
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(one) && IsIconic(three); }));
  // Minimized windows are closed along with the others.
  v.Command(cmdCloseAll);
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 0 && v.Children().empty(); }));
  EXPECT_TRUE(v.Close());
}

// The popup of the tab bar opens on its empty part too (with "<none>", whose commands do
// nothing), and choosing the selected tab of a minimized window restores it.
TEST_F(ViewerGui, EmptyBarGivesThePopupAndTheSelectedTabRestoresItsWindow) {
  temp_.Write("one.xml", ReportText("ONE", "CPU"));
  temp_.Write("two.xml", ReportText("TWO", "CPU"));
  Viewer v;
  ASSERT_TRUE(v.Start("one.xml two.xml", temp_.Path()));
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 2; }));
  HWND one = v.Tab(0).window, two = v.Tab(1).window;

  RECT bar{};
  GetClientRect(v.Tabs(), &bar);
  POINT empty{bar.right - 5, (bar.top + bar.bottom) / 2};
  PostMessageA(v.Tabs(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(empty.x, empty.y));
  PostMessageA(v.Tabs(), WM_RBUTTONUP, 0, MAKELPARAM(empty.x, empty.y));
  ASSERT_TRUE(WaitUntil([&] { return !TopLevelWindows(v.Pid(), "#32768").empty(); }));
  std::vector<HWND> menus = TopLevelWindows(v.Pid(), "#32768");
  // MN_GETHMENU returns the menu behind a popup menu window, and GetMenuStringA reads its first
  // item by position.
  HMENU shown = reinterpret_cast<HMENU>(SendMessageA(menus.front(), MN_GETHMENU, 0, 0));
  char first[64] = {};
  if (shown) GetMenuStringA(shown, 0, first, sizeof first, MF_BYPOSITION);
  // (Menus of another process can be read on Windows; under Wine the text comes back empty.)
  if (first[0]) {
    EXPECT_STREQ(first, "<none>");
  }
  Screenshot("viewer-tab-popup-empty-bar");
  PostMessageA(v.Frame(), WM_CANCELMODE, 0, 0);
  for (HWND menu : menus) PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitUntil([&] { return TopLevelWindows(v.Pid(), "#32768").empty(); }));
  // The empty-bar popup left no hit tab, so minimize changes nothing.
  v.Command(cmdMinimize);  // no tab was hit
  Pause(300);
  EXPECT_FALSE(IsIconic(one) || IsIconic(two));

  // Minimize All leaves one tab selected, its window minimized: choosing that tab restores it.
  v.Command(cmdMinimizeAll);
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(one) && IsIconic(two); }));
  // After Minimize All one tab stays selected; its window is the one that gets restored.
  int selected = v.TabIndex();
  ASSERT_GE(selected, 0);
  HWND chosen = v.Tab(selected).window;
  v.Click(v.Tabs(), v.TabCenter(v.Tabs(), selected));
  EXPECT_TRUE(WaitUntil([&] { return !IsIconic(chosen) && v.ActiveChild() == chosen; }));
  EXPECT_TRUE(v.Close());
}

// File > Close and Reload act on the active report; Find (Ctrl+F) searches its XML Source page
// and Find Next (F3) goes on from the match.
TEST_F(ViewerGui, CloseReloadAndFindActOnTheActiveReport) {
  std::string path = temp_.Write("find.xml", ReportText("FINDBOX", "Pentium Pentium"));
  temp_.Write("other.xml", ReportText("OTHER", "CPU"));
  Viewer v;
  ASSERT_TRUE(v.Start("other.xml find.xml", temp_.Path()));
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 2; }));
  HWND report = v.Tab(1).window;
  ASSERT_EQ(v.ActiveChild(), report);
  // The same text as the file, so offsets found here match the editor's positions.
  std::string text = ReportText("FINDBOX", "Pentium Pentium");
  // "Pentium" appears twice in the report, both times in the CPU name, and first and second hold
  // their offsets.
  size_t first = text.find("Pentium"), second = text.find("Pentium", first + 1);

  v.PostCommand(cmdFind);
  HWND find = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    // The Find dialog is picked out by its caption among the viewer's dialogs.
    for (HWND h : TopLevelWindows(v.Pid(), "#32770"))
      if (TextOf(h) == "Find") find = h;
    return find != nullptr;
  }));
  HWND what = GetDlgItem(find, 0x480);  // the dialog's "Find what" box
  ASSERT_NE(what, nullptr);
  SendMessageA(what, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Pentium"));
  // Sets the text and presses Find Next directly, as a user would.
  SendMessageA(find, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(find, IDOK)));
  HWND editor = FindDescendant(report, "Scintilla");
  auto selectionStart = [&] { return static_cast<size_t>(SendMessageA(editor, SCI_GETSELECTIONSTART, 0, 0)); };
  EXPECT_TRUE(WaitUntil([&] { return selectionStart() == first; })) << selectionStart();
  EXPECT_TRUE(IsWindowVisible(editor));
  Screenshot("viewer-find");
  // Posted, so the dialog can close in its own time while the wait below checks.
  PostMessageA(find, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(find, IDCANCEL)));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(find); }));
  // Sent: a match exists, so no box opens and the send returns.
  v.Command(cmdFindNext);
  EXPECT_TRUE(WaitUntil([&] { return selectionStart() == second; })) << selectionStart();
  // Posted because no match remains and a modal "Cannot find" box appears.
  v.PostCommand(cmdFindNext);  // no third one
  std::string caption, message;
  ASSERT_TRUE(v.MessageBoxShown(caption, message));
  EXPECT_EQ(message, "Cannot find \"Pentium\".");
  // A failed search leaves the selection on the last match.
  EXPECT_EQ(selectionStart(), second);

  // Reload reads the file as it is now.
  temp_.Write("find.xml", ReportText("RELOADED", "CPU"));
  v.Command(cmdReload);
  HWND tree = FindDescendant(report, "SysTreeView32");
  EXPECT_TRUE(WaitUntil([&] {
    auto roots = v.TreeItems(tree, nullptr);
    return roots.size() == 1 && roots[0].text == "RELOADED";
  }));
  EXPECT_EQ(v.TabCount(), 2);

  // Close: the active report goes, with its tab.
  v.Command(cmdCloseReport);
  ASSERT_TRUE(WaitUntil([&] { return v.TabCount() == 1; }));
  EXPECT_FALSE(IsWindow(report));
  EXPECT_EQ(v.Tab(0).caption, "other.xml");
  // find.xml was opened last, so it stays at the top of the recent list after its window closes.
  EXPECT_EQ(Lower(RecentEntries().front()), Lower(path));
  EXPECT_TRUE(v.Close());
}

TEST_F(ViewerGui, AboutDialogShowsVersionProcessorSystemAndMemory) {
  Viewer v;
  ASSERT_TRUE(v.Start("", temp_.Path()));
  // Posted because the About box is modal.
  v.PostCommand(cmdAbout);
  HWND about = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    auto found = TopLevelWindows(v.Pid(), kAboutClassName);
    about = found.empty() ? nullptr : found.front();
    return about != nullptr;
  }));
  EXPECT_EQ(TextOf(about), "About...");
  std::vector<std::string> lines;
  for (HWND s : FindDescendants(about, "Static")) lines.push_back(TextOf(s));
  // Each expected line is matched only by its start, so values after the prefix may vary.
  auto has = [&](const std::string& prefix) {
    for (const auto& l : lines)
      if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("HXL XML Report Viewer"));
  EXPECT_TRUE(has(HXL_COMPANY_NAME " XML report viewer"));
  char version[80];
  // Built from the version macros. 80 characters hold the full line.
  snprintf(version, sizeof version, "Version %d.%d [Build: %d] - Hexlume reports", HXL_VERSION_MAJOR, HXL_VERSION_MINOR,
           HXL_VERSION_BUILD);
  EXPECT_TRUE(has(version));
  EXPECT_TRUE(has("Copyright \xA9 Qorvex"));
  EXPECT_TRUE(has("CPU: "));
  EXPECT_TRUE(has("OS: "));
  EXPECT_TRUE(has("Memory: "));
  for (const auto& l : lines) {
    // The memory figure must end in kilobytes.
    if (l.compare(0, 8, "Memory: ") == 0) {
      EXPECT_EQ(l.substr(l.size() - 3), " KB");
    }
  }
  Screenshot("viewer-about");
  // The frame waits while the dialog is open; OK closes it.
  EXPECT_FALSE(IsWindowEnabled(v.Frame()));
  PostMessageA(about, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); }));
  EXPECT_TRUE(IsWindowEnabled(v.Frame()));
  EXPECT_TRUE(v.Close());
}

}  // namespace
