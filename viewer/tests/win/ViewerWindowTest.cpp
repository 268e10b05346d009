// The report window under Wine, driven through window messages as a user's clicks would drive it:
// reports in every encoding the report writer declares, the tree, grid, sorting, source page,
// status bar, overview, and files that are not reports.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "Scintilla.h"
#include "TestHost.h"
#include "Viewer.h"
#include "WindowText.h"

namespace {

using Id = Tmdi_rv_Viewer::TControlId;
constexpr int idTabs = Id::idTabs, idOverview = Id::idOverview, idTree = Id::idTree, idGrid = Id::idGrid,
              idMemo = Id::idMemo, idStatus = Id::idStatus, idMachine = Id::idMachine, idPC = Id::idPC,
              idVersion = Id::idVersion, idDate = Id::idDate;

std::string TempDir() {
  static std::string dir;
  if (dir.empty()) {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    dir = std::string(base) + "hxl_viewer_tests_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
  }
  return dir;
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  std::string path = TempDir() + "\\" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Report(unsigned language, const std::string& machine, const std::vector<std::string>& body) {
  hxl::TStringList r;
  hxl::WriteXMLHeaderWith(r, language, "Windows XP Service Pack 2", 5, 1, 2600, machine);
  for (const std::string& line : body) r.Add(line);
  hxl::WriteXMLFooter(r);
  return r.Text();
}

std::wstring WindowText(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(h, &text[0], n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

// Text as the controls show it: as it is in wide-character windows, in the system's code page
// (what it lacks replaced) in 8-bit ones.
std::wstring Shown(const std::wstring& text) {
  if (hxl::viewer::ui::WideWindows()) return text;
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string a(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &a[0], n, nullptr, nullptr);
  int m = MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(m > 0 ? m : 0), L'\0');
  if (m > 0) MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), &w[0], m);
  return w;
}

std::wstring Utf8(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  if (n) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

class ViewerWindow : public ::testing::Test {
 protected:
  static TTestHost* host;
  static void SetUpTestSuite() {
    host = new TTestHost;
    ASSERT_TRUE(host->Create(true));
  }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
  }

  Tmdi_rv_Viewer* window = nullptr;
  bool loaded = false;
  std::string error;

  void TearDown() override {
    if (window) SendMessageW(host->Client(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window->Handle()), 0);
    host->Pump();
  }

  void Open(const std::string& path) {
    window = host->Open(path, error, loaded);
    ASSERT_NE(window, nullptr);
    host->Pump();
  }

  HWND Item(int id) const { return GetDlgItem(window->Handle(), id); }
  HWND Tree() const { return Item(idTree); }
  HWND Grid() const { return Item(idGrid); }
  HWND Memo() const { return Item(idMemo); }

  void ShowPage(int page) {
    SendMessageW(Item(idTabs), TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    NMHDR nm{Item(idTabs), idTabs, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(window->Handle(), WM_NOTIFY, idTabs, reinterpret_cast<LPARAM>(&nm));
    host->Pump();
  }

  std::wstring Status(int panel) const {
    HWND sb = Item(idStatus);
    LRESULT r = SendMessageW(sb, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0);
    std::wstring text(static_cast<size_t>(LOWORD(r)) + 1, L'\0');
    SendMessageW(sb, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(LOWORD(r));
    return text;
  }

  std::wstring ItemText(HTREEITEM item) const {
    wchar_t buffer[512] = {};
    TVITEMW tvi{};
    tvi.mask = TVIF_TEXT | TVIF_HANDLE;
    tvi.hItem = item;
    tvi.pszText = buffer;
    tvi.cchTextMax = 512;
    SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi));
    return buffer;
  }

  std::vector<std::wstring> ChildTexts(HTREEITEM parent) {
    std::vector<std::wstring> out;
    TreeView_Expand(Tree(), parent, TVE_EXPAND);
    for (HTREEITEM c = TreeView_GetChild(Tree(), parent); c; c = TreeView_GetNextSibling(Tree(), c))
      out.push_back(ItemText(c));
    return out;
  }

  HTREEITEM Child(HTREEITEM parent, const std::wstring& text) {
    TreeView_Expand(Tree(), parent, TVE_EXPAND);
    for (HTREEITEM c = TreeView_GetChild(Tree(), parent); c; c = TreeView_GetNextSibling(Tree(), c))
      if (ItemText(c) == text) return c;
    return nullptr;
  }

  void Select(HTREEITEM item) {
    TreeView_SelectItem(Tree(), item);
    host->Pump();
  }

  int RowCount() const { return static_cast<int>(SendMessageW(Grid(), LVM_GETITEMCOUNT, 0, 0)); }

  std::wstring Cell(int row, int column) const {
    wchar_t buffer[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    SendMessageW(Grid(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
  }

  std::vector<std::wstring> Column(int column) const {
    std::vector<std::wstring> out;
    for (int i = 0; i < RowCount(); ++i) out.push_back(Cell(i, column));
    return out;
  }

  void ClickHeader(int column) {
    NMLISTVIEW nm{};
    nm.hdr = {Grid(), idGrid, static_cast<UINT>(LVN_COLUMNCLICK)};
    nm.iItem = -1;
    nm.iSubItem = column;
    SendMessageW(window->Handle(), WM_NOTIFY, idGrid, reinterpret_cast<LPARAM>(&nm));
    host->Pump();
  }

  // The source page is the source editor on the NT family, the system's rich edit control where
  // the windows are of the 8-bit kind (run with HXL_VIEWER_ANSI_WINDOWS=1).
  bool RichSource() const {
    char name[64] = {};
    GetClassNameA(Memo(), name, sizeof name);
    return lstrcmpA(name, "Scintilla") != 0;
  }

  std::string MemoText() const {
    if (RichSource()) {
      int n = GetWindowTextLengthA(Memo());
      std::string ansi(static_cast<size_t>(n) + 1, '\0');
      GetWindowTextA(Memo(), &ansi[0], n + 1);
      ansi.resize(strlen(ansi.c_str()));
      return FromAnsi(ansi);
    }
    auto length = SendMessageW(Memo(), SCI_GETLENGTH, 0, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageW(Memo(), SCI_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return text;
  }

  // UTF-8 text as the source page shows it: on the rich edit page in the system's code page (what
  // it lacks replaced), every line ending one CR LF.
  std::string AsShown(const std::string& utf8) const {
    if (!RichSource()) return utf8;
    std::string text = FromAnsi(ToAnsi(utf8)), out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += "\r\n";
      } else {
        out += text[i];
      }
    }
    return out;
  }
  // A byte offset of UTF-8 text as a position on the source page (the rich edit control counts
  // characters, a line ending as one).
  size_t Position(const std::string& utf8, size_t offset) const {
    if (!RichSource()) return offset;
    size_t n = 0;
    for (size_t i = 0; i < offset && i < utf8.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(utf8[i]);
      if ((c & 0xC0) == 0x80 || (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) continue;
      ++n;
    }
    return n;
  }
  std::pair<size_t, size_t> Selection() const {
    if (RichSource()) {
      CHARRANGE r{};
      SendMessageA(Memo(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
      return {static_cast<size_t>(r.cpMin), static_cast<size_t>(r.cpMax)};
    }
    return {static_cast<size_t>(SendMessageW(Memo(), SCI_GETSELECTIONSTART, 0, 0)),
            static_cast<size_t>(SendMessageW(Memo(), SCI_GETSELECTIONEND, 0, 0))};
  }
  void SetSelection(size_t from, size_t to) const {
    if (RichSource()) {
      CHARRANGE r{static_cast<LONG>(from), static_cast<LONG>(to)};
      SendMessageA(Memo(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    } else {
      SendMessageW(Memo(), SCI_SETSEL, from, static_cast<LPARAM>(to));
    }
  }
  static std::string ToAnsi(const std::string& utf8) {
    std::wstring w = Utf8(utf8);
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string a(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), &a[0], n, nullptr, nullptr);
    return a;
  }
  static std::string FromAnsi(const std::string& ansi) {
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &w[0], n);
    int m = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m > 0 ? m : 0), '\0');
    if (m > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &out[0], m, nullptr, nullptr);
    return out;
  }
};

TTestHost* ViewerWindow::host = nullptr;

std::string Data(const char* name, const char* type, const std::string& value, const char* unit = nullptr) {
  if (unit)
    return hxl::Format("<data name=\"%s\" type=\"%s\" unit=\"%s\">%s</data>", name, type, unit, hxl::XMLEncode(value));
  return hxl::Format("<data name=\"%s\" type=\"%s\">%s</data>", name, type, hxl::XMLEncode(value));
}

}  // namespace

// Every encoding name the report writer declares: the bytes are the ANSI code page of the language.
TEST_F(ViewerWindow, ReportTextShowsRightInEveryDeclaredEncoding) {
  struct Case {
    unsigned language;
    const char* bytes;
    const wchar_t* text;
  } cases[] = {
      {0x0409, "Caf\xE9 \x80", L"Caf\u00E9 \u20AC"},
      {0x0405, "\x8A\xE8", L"\u0160\u010D"},
      {0x040D, "\xF9\xEC\xE5\xED", L"\u05E9\u05DC\u05D5\u05DD"},
      {0x0411, "\x93\xFA\x96\x7B", L"\u65E5\u672C"},
      {0x0412, "\xC7\xD1\xB1\xB9", L"\uD55C\uAD6D"},
      {0x0419, "\xCF\xF0\xE8\xE2\xE5\xF2", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {0x0804, "\xD6\xD0\xCE\xC4", L"\u4E2D\u6587"},
      {0x0404, "\xA4\xA4\xA4\xE5", L"\u4E2D\u6587"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hxl::EncodingNameForLanguage(c.language));
    std::string path = WriteTemp("lang.xml", Report(c.language, std::string("PC-") + c.bytes,
                                                     {"<Machine classname=\"TMachine\">",
                                                      Data("Computer", "string", c.bytes), "</Machine>"}));
    Open(path);
    ASSERT_TRUE(loaded) << error;
    HTREEITEM root = TreeView_GetRoot(Tree());
    EXPECT_EQ(ItemText(root), Shown(std::wstring(L"PC-") + c.text));
    EXPECT_EQ(WindowText(Item(idPC)), Shown(c.text));
    Select(Child(root, L"Machine"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 2), Shown(c.text));
    Select(root);
    EXPECT_NE(Utf8(MemoText()).find(Shown(std::wstring(L"\"PC-") + c.text + L"\"")), std::wstring::npos);
    TearDown();
    window = nullptr;
  }
}

TEST_F(ViewerWindow, TreeGridAndSourceOfAWriterReport) {
  std::string src = std::getenv("HXL_SOURCE_DIR") ? std::getenv("HXL_SOURCE_DIR") : ".";
  std::string bytes = ReadAll(src + "/tests/fixtures/viewer/sample-report.xml");
  ASSERT_FALSE(bytes.empty());
  std::string path = WriteTemp("sample-report.xml", bytes);
  Open(path);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(Status(1), std::wstring(path.begin(), path.end()));

  HTREEITEM root = TreeView_GetRoot(Tree());
  EXPECT_EQ(ItemText(root), L"BUERO-PC");
  EXPECT_EQ(ChildTexts(root), (std::vector<std::wstring>{L"CPU", L"CPUCache", L"Memory", L"OperatingSystem",
                                                          L"TimeZone", L"Display", L"TCPIP"}));
  HTREEITEM os = Child(root, L"OperatingSystem");
  EXPECT_EQ(ChildTexts(os), std::vector<std::wstring>{L"Environment"});  // data elements stay in the grid

  Select(os);
  EXPECT_EQ(Status(0), L"Topic has 1 sections");
  EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"RegisteredUser", L"RegisteredOrganization"}));
  EXPECT_EQ(Cell(0, 2), L"J\u00FCrgen M\u00FCller");
  EXPECT_EQ(Cell(1, 2), L"M\u00FCller & S\u00F6hne <GmbH>");
  EXPECT_EQ(Cell(1, 1), L"string");
  EXPECT_EQ(MemoText().rfind("<OperatingSystem", 0), 0u);

  Select(Child(Child(root, L"CPUCache"), L"Level1"));
  EXPECT_EQ(Status(0), L"Topic has 0 sections");
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Cell(0, 0), L"Size");
  EXPECT_EQ(Cell(0, 1), L"integer");
  EXPECT_EQ(Cell(0, 2), L"64");
  EXPECT_EQ(Cell(0, 3), L"KB");

  // The root restores the report rows and the whole text.
  Select(root);
  EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"ReportVersion", L"ReportOS", L"ReportTimestamp", L"ReportSize"}));
  EXPECT_EQ(Cell(0, 2), L"8.6.2");
  EXPECT_EQ(Cell(1, 2), L"Windows XP Service Pack 2 (5.1.2600)");
  EXPECT_EQ(Cell(2, 1), L"datetime");
  EXPECT_FALSE(Cell(2, 2).empty());
  EXPECT_EQ(Cell(3, 2), std::to_wstring(bytes.size()));
  EXPECT_EQ(Cell(3, 3), L"B");
  EXPECT_EQ(Status(0), L"Topic has 7 sections");
  std::string whole = MemoText();
  if (!RichSource()) {
    EXPECT_EQ(whole.size(), bytes.size() + 6);  // six umlauts, two bytes each in UTF-8
  }
  EXPECT_EQ(whole.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"", 0), 0u);

  // Overview header and summary.
  EXPECT_EQ(WindowText(Item(idMachine)), L"BUERO-PC - J\u00FCrgen M\u00FCller");
  EXPECT_EQ(WindowText(Item(idPC)), L"System Overview");
  EXPECT_EQ(WindowText(Item(idVersion)), L"Report Version: 8.6.2 - Windows XP Service Pack 2 (5.1.2600)");
  EXPECT_EQ(WindowText(Item(idDate)).rfind(L"Report Timestamp: ", 0), 0u);
  std::wstring overview = WindowText(Item(idOverview));
  EXPECT_NE(overview.find(L"              Memory: 1023 MB"), std::wstring::npos) << overview;
  EXPECT_NE(overview.find(L"                 CPU: 1 x AMD Athlon(tm) 64 Processor 3200+ - 2010 MHz"),
            std::wstring::npos);
  EXPECT_NE(overview.find(L"      Network card 1: Realtek RTL8169/8110 (192.168.0.10)"), std::wstring::npos);

  // The file is read, never written.
  EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(ViewerWindow, StatusBarFollowsThePages) {
  std::string path = WriteTemp("status.xml", Report(0x0409, "M", {"<CPU classname=\"TCPU\">",
                                                                   Data("Count", "integer", "1"), "</CPU>"}));
  Open(path);
  ASSERT_TRUE(loaded) << error;
  ShowPage(2);
  EXPECT_EQ(Status(0), L"Line: 1:  Col: 1  Char: 60  Lines: 7  Selected: 0");
  // The gutter numbers lines as the status bar does, from 1 (Scintilla's own line numbers), and is
  // wide enough for the last one.
  if (!RichSource()) {
    EXPECT_EQ(SendMessageW(Memo(), SCI_GETMARGINTYPEN, 0, 0), SC_MARGIN_NUMBER);
    EXPECT_GE(SendMessageW(Memo(), SCI_GETMARGINWIDTHN, 0, 0),
              SendMessageW(Memo(), SCI_TEXTWIDTH, STYLE_LINENUMBER, reinterpret_cast<LPARAM>("7")));
  }
  SetSelection(2, 7);  // "xml v" on the first line; the caret before "e"
  host->Pump();
  EXPECT_EQ(Status(0), L"Line: 1:  Col: 8  Char: 101  Lines: 7  Selected: 5");
  // The empty last line: no character at the caret.
  if (RichSource()) {
    auto last = static_cast<size_t>(SendMessageA(Memo(), EM_LINEINDEX, 6, 0));
    SetSelection(last, last);
  } else {
    SendMessageW(Memo(), SCI_GOTOLINE, 6, 0);
  }
  host->Pump();
  EXPECT_EQ(Status(0), L"Line: 7:  Col: 1  Char: 0  Lines: 7  Selected: 0");
  // The overview page leaves the text as it was.
  ShowPage(0);
  EXPECT_EQ(Status(0), L"Line: 7:  Col: 1  Char: 0  Lines: 7  Selected: 0");
  ShowPage(1);
  std::wstring topic = Status(0);
  EXPECT_TRUE(topic == L"No selected topic" || topic.rfind(L"Topic has ", 0) == 0) << topic;
  Select(Child(TreeView_GetRoot(Tree()), L"CPU"));
  EXPECT_EQ(Status(0), L"Topic has 0 sections");
}

TEST_F(ViewerWindow, GridSortsByHeaderClicksAsTexts) {
  std::string path = WriteTemp("sort.xml", Report(0x0409, "M", {"<Memory classname=\"TMemory\">",
                                                                 Data("b", "integer", "10"), Data("a", "integer", "2"),
                                                                 Data("C", "string", "9", "MB"), "</Memory>"}));
  Open(path);
  ASSERT_TRUE(loaded) << error;
  Select(Child(TreeView_GetRoot(Tree()), L"Memory"));
  EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"10", L"2", L"9"}));  // document order
  ClickHeader(2);
  EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"10", L"2", L"9"}));
  ClickHeader(2);
  EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"9", L"2", L"10"}));
  ClickHeader(0);
  EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"a", L"b", L"C"}));  // the locale's order, not byte order
  ClickHeader(3);
  EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"", L"", L"MB"}));
  // Another node starts unsorted again.
  Select(TreeView_GetRoot(Tree()));
  EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"ReportVersion", L"ReportOS", L"ReportTimestamp", L"ReportSize"}));
}

TEST_F(ViewerWindow, SectionsThatShareANameShowTheirOwnRows) {
  std::string path = WriteTemp("shared.xml",
                               Report(0x0409, "M", {"<USB classname=\"TUSB\">", "<section name=\"Hub\">",
                                                    "<section name=\"Port_1\">", Data("Device", "string", "first"),
                                                    "</section>", "</section>", "<section name=\"Hub2\">",
                                                    "<section name=\"Port_1\">", Data("Device", "string", "second"),
                                                    "</section>", "</section>", "</USB>"}));
  Open(path);
  ASSERT_TRUE(loaded) << error;
  HTREEITEM usb = Child(TreeView_GetRoot(Tree()), L"USB");
  Select(Child(Child(usb, L"Hub"), L"Port_1"));
  EXPECT_EQ(Column(2), std::vector<std::wstring>{L"first"});
  Select(Child(Child(usb, L"Hub2"), L"Port_1"));
  EXPECT_EQ(Column(2), std::vector<std::wstring>{L"second"});
  EXPECT_NE(MemoText().find("second"), std::string::npos);
}

// Files that are not reports: a message naming the file; where there is text (not well-formed,
// or well-formed but no report) the XML Source page shows it, with the caret on the fault.
TEST_F(ViewerWindow, FilesThatAreNotReportsGiveAMessageAndShowTheirText) {
  std::string deep = "<classes>";
  for (int i = 0; i < 5000; ++i) deep += "<section name=\"s\">";
  for (int i = 0; i < 5000; ++i) deep += "</section>";
  deep += "</classes>";
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    bool shown;          // the text is on the XML Source page
    const wchar_t* at;   // the start of the status text there
  } cases[] = {
      {"empty.xml", "", "empty", false, nullptr},
      {"binary.xml", std::string("MZ\x90\0\3\0\0\0\4\0\0\0\xFF\xFF", 14), "not a well-formed XML report", true,
       L"Line: 1:  Col: 1  Char: 77 "},
      {"text.xml", "Just some notes.\r\n", "not a well-formed XML report", true, L"Line: 1:  Col: 1  Char: 74 "},
      {"html.xml", "<html><body>x</body></html>", "root element is <html>", true, L"Line: 1:  Col: 1  Char: 60 "},
      {"cut.xml", Report(0x0409, "M", {"<CPU classname=\"TCPU\">"}).substr(0, 200), "line 2", true, L"Line: 2:  "},
      {"junk.xml", "<classes/>\r\n\r\njunk\r\n", "text after the root element (line 3, column 1)", true,
       L"Line: 3:  Col: 1  Char: 106 "},
      {"deep.xml", deep, "deeper than", true, L"Line: 1:  Col: 1  "},
      {"utf16-odd.xml", std::string("\xFF\xFE<\0c", 5), "UTF-16", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = WriteTemp(c.name, c.bytes);
    Open(path);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(error.rfind(path, 0), 0u) << error;  // the message names its file first
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    std::wstring shown = WindowText(Item(idOverview));
    EXPECT_NE(shown.find(std::wstring(error.begin(), error.end())), std::wstring::npos);
    EXPECT_EQ(TreeView_GetCount(Tree()), 0u);
    EXPECT_EQ(WindowText(Item(idMachine)), L"Machine name");
    EXPECT_EQ(WindowText(Item(idPC)), L"Computer type");
    if (c.shown) {
      // (The rich edit page ends its text at a zero byte.)
      if (!RichSource() || c.bytes.find('\0') == std::string::npos) {
        EXPECT_EQ(MemoText(), AsShown(c.bytes));
      }
      EXPECT_TRUE(IsWindowVisible(Memo()));
      EXPECT_EQ(SendMessageW(Item(idTabs), TCM_GETCURSEL, 0, 0), 2);
      EXPECT_EQ(Status(0).rfind(c.at, 0), 0u) << Status(0);
    } else {
      EXPECT_EQ(MemoText(), "");
    }
    EXPECT_EQ(ReadAll(path), c.bytes);
    TearDown();
    window = nullptr;
  }
  Open(TempDir() + "\\no-such-file.xml");
  EXPECT_FALSE(loaded);
  EXPECT_NE(error.find("Cannot open"), std::string::npos) << error;
  EXPECT_NE(error.find("no-such-file.xml"), std::string::npos) << error;
}

// One numbering for lines and columns, from 1: the load message, the caret the status bar shows
// and the gutter agree.
TEST_F(ViewerWindow, FaultPositionAgreesInMessageStatusBarAndGutter) {
  struct Case {
    std::string bytes;
    const char* where;
    const wchar_t* status;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\r\n<classes>\r\n  <CPU>&nbsp;</CPU>\r\n</classes>\r\n", "(line 3, column 8)",
       L"Line: 3:  Col: 8  Char: 38  Lines: 5  Selected: 0"},
      {"<classes machine=\"\xC3\xA9t\xC3\xA9\"\n\tos=\"&#0;\"/>", "(line 2, column 6)",
       L"Line: 2:  Col: 6  Char: 38  Lines: 2  Selected: 0"},
      {"<classes>\r\n<CPU>\r\n<data name=\"\xE6\x97\xA5\" name=\"x\"/>", "(line 3, column 16)",
       L"Line: 3:  Col: 16  Char: 110  Lines: 3  Selected: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Open(WriteTemp("fault.xml", c.bytes));
    EXPECT_FALSE(loaded);
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    EXPECT_EQ(Status(0), c.status);
    if (!RichSource()) {
      EXPECT_EQ(SendMessageW(Memo(), SCI_GETMARGINTYPEN, 0, 0), SC_MARGIN_NUMBER);  // Scintilla counts from 1
      EXPECT_GT(SendMessageW(Memo(), SCI_GETMARGINWIDTHN, 0, 0), 0);
    }
    TearDown();
    window = nullptr;
  }
}

// Encoding names Windows has a code page for are decoded; any other name loads with a note.
TEST_F(ViewerWindow, DeclaredEncodingsBeyondTheWritersNames) {
  struct Case {
    const char* name;
    const char* bytes;
    const wchar_t* text;
    bool note;
  } cases[] = {
      {"EUC-JP", "\xC6\xFC\xCB\xDC", L"\u65E5\u672C", false},
      {"ISO-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2", L"\u041F\u0440\u0438\u0432\u0435\u0442", false},
      {"IBM866", "\x8F\xE0\xA8\xA2\xA5\xE2", L"\u041F\u0440\u0438\u0432\u0435\u0442", false},
      {"ISO-8859-2", "\xB9\xE8", L"\u0161\u010D", false},
      {"x-nonsense", "Caf\xE9", nullptr, true},  // shown in the system's code page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Report(0x0409, "M", {"<Machine classname=\"TMachine\">", Data("Computer", "string", c.bytes),
                                            "</Machine>"});
    text.replace(text.find("iso-8859-1"), 10, c.name);
    Open(WriteTemp("declared.xml", text));
    ASSERT_TRUE(loaded) << error;
    std::wstring expected = c.text ? c.text : L"";
    if (c.note) {  // the system's code page, whichever it is
      wchar_t buffer[64] = {};
      MultiByteToWideChar(CP_ACP, 0, c.bytes, -1, buffer, 64);
      expected = buffer;
    }
    EXPECT_EQ(WindowText(Item(idPC)), Shown(expected));
    std::wstring overview = WindowText(Item(idOverview));
    std::wstring name(c.name, c.name + std::strlen(c.name));
    EXPECT_EQ(overview.find(name) != std::wstring::npos, c.note) << overview;
    EXPECT_EQ(Status(0).find(name) != std::wstring::npos, c.note) << Status(0);
    TearDown();
    window = nullptr;
  }
  // EBCDIC: recognised from its first bytes, decoded with the code page its declaration names.
  std::wstring wide = Utf8("<?xml version=\"1.0\" encoding=\"IBM037\"?>\r\n<classes machine=\"EBCDIC\">\r\n"
                           "<Machine><data name=\"Computer\">Caf\xC3\xA9</data></Machine>\r\n</classes>\r\n");
  std::string ebcdic(wide.size() * 2, '\0');
  int n = WideCharToMultiByte(37, 0, wide.data(), static_cast<int>(wide.size()), &ebcdic[0],
                              static_cast<int>(ebcdic.size()), nullptr, nullptr);
  ASSERT_GT(n, 0);
  ebcdic.resize(static_cast<size_t>(n));
  Open(WriteTemp("ebcdic.xml", ebcdic));
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(ItemText(TreeView_GetRoot(Tree())), L"EBCDIC");
  EXPECT_EQ(WindowText(Item(idPC)), Shown(L"Caf\u00E9"));
}

TEST_F(ViewerWindow, UnicodeFilesAndByteOrderMarks) {
  std::string utf8 = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><classes machine=\"\xC3\xA9t\xC3\xA9\"/>";
  Open(WriteTemp("utf8.xml", utf8));
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(ItemText(TreeView_GetRoot(Tree())), Shown(L"\u00E9t\u00E9"));
  TearDown();
  std::wstring w = L"\uFEFF<classes machine=\"\u65E5\"/>";
  Open(WriteTemp("utf16.xml", std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2)));
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(ItemText(TreeView_GetRoot(Tree())), Shown(L"\u65E5"));
  TearDown();

  // A writer's report saved as UTF-16 without a byte-order mark, in both byte orders.
  std::string report = Report(0x0409, "NOMARK", {"<Machine classname=\"TMachine\">",
                                                 Data("Computer", "string", "Caf\xE9 \x80"), "</Machine>"});
  std::wstring wide(report.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(1252, 0, report.data(), static_cast<int>(report.size()), &wide[0],
                                                      static_cast<int>(wide.size()))));
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    std::string bytes;
    for (wchar_t c : wide) {
      char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      bytes += bigEndian ? hi : lo;
      bytes += bigEndian ? lo : hi;
    }
    Open(WriteTemp("utf16-no-mark.xml", bytes));
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(ItemText(TreeView_GetRoot(Tree())), L"NOMARK");
    EXPECT_EQ(WindowText(Item(idPC)), Shown(L"Caf\u00E9 \u20AC"));
    EXPECT_EQ(Utf8(MemoText()), Utf8(AsShown(hxl::viewer::ui::Utf16ToUtf8(wide))));
    TearDown();
    window = nullptr;
  }
}

// The source editor fills in the background: browsing before it is done, and closing the window
// while it fills, both work.
TEST_F(ViewerWindow, SourceFillsInTheBackground) {
  std::string text = GenerateReport(0x0409, 2 << 20);
  std::string path = WriteTemp("big.xml", text);
  window = host->Open(path, error, loaded, false);
  ASSERT_TRUE(loaded) << error;
  if (RichSource()) GTEST_SKIP() << "the rich edit page is filled during the load, not in the background";
  HTREEITEM root = TreeView_GetRoot(Tree());
  Select(Child(root, L"CPU"));
  EXPECT_EQ(MemoText().rfind("<CPU", 0), 0u);
  window->WaitForSource();
  host->Pump();
  EXPECT_EQ(MemoText().rfind("<CPU", 0), 0u);  // the selected element's markup stays
  Select(root);
  EXPECT_EQ(MemoText(), AsShown(text));
  EXPECT_EQ(SendMessageW(Memo(), SCI_GETLEXER, 0, 0), 5);  // SCLEX_XML: coloured
  EXPECT_EQ(SendMessageW(Memo(), SCI_GETREADONLY, 0, 0), 1);
  TearDown();

  for (int i = 0; i < 3; ++i) {
    window = host->Open(path, error, loaded, false);
    ASSERT_TRUE(loaded) << error;
    SendMessageW(host->Client(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window->Handle()), 0);
    host->Pump();
  }
  window = nullptr;
  EXPECT_EQ(ReadAll(path), text);
}

namespace {

// A report with a collector, a section inside it, and rows to sort, copy and find.
std::string BrowsingReport() {
  return Report(0x0409, "BROWSE", {"<Display classname=\"TDisplay\">", Data("Adapter", "string", "Radeon\tX300"),
                                   Data("Memory", "integer", "128", "MB"), Data("Driver", "string", "ati2dvag"),
                                   "<section name=\"Modes\">", Data("Mode", "string", "1024x768"), "</section>",
                                   "</Display>", "<!-- adapter notes: Radeon radeon -->"});
}

// Presses Ctrl+C in a list or tree of the window, as its control reports the key.
void PressCopy(HWND window, HWND control, int id, bool tree) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  BYTE saved = keys[VK_CONTROL];
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  if (tree) {
    NMTVKEYDOWN nm{};
    nm.hdr = {control, static_cast<UINT_PTR>(id), static_cast<UINT>(TVN_KEYDOWN)};
    nm.wVKey = 'C';
    SendMessageW(window, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
  } else {
    NMLVKEYDOWN nm{};
    nm.hdr = {control, static_cast<UINT_PTR>(id), static_cast<UINT>(LVN_KEYDOWN)};
    nm.wVKey = 'C';
    SendMessageW(window, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
  }
  keys[VK_CONTROL] = saved;
  SetKeyboardState(keys);
}

// The clipboard's text in one of its forms (CF_TEXT: char, CF_UNICODETEXT: wchar_t).
template <typename Char>
std::basic_string<Char> ClipboardText(UINT format) {
  std::basic_string<Char> text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(format))
    if (auto* p = static_cast<const Char*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  CloseClipboard();
  return text;
}
std::wstring ClipboardWide() { return ClipboardText<wchar_t>(CF_UNICODETEXT); }
std::string ClipboardAnsi() { return ClipboardText<char>(CF_TEXT); }

}  // namespace

// Collapsing the node that holds the selected one moves the selection up: grid, status bar and
// source follow it, whether the user clicks the node's button or the node is collapsed for them.
TEST_F(ViewerWindow, CollapsingASelectedNodesParentShowsTheParent) {
  Open(WriteTemp("collapse.xml", BrowsingReport()));
  ASSERT_TRUE(loaded) << error;
  HTREEITEM root = TreeView_GetRoot(Tree());
  HTREEITEM display = Child(root, L"Display");
  ShowPage(1);
  struct Case {
    const char* how;
    bool click;
  } const cases[] = {{"button click", true}, {"collapse message", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Select(Child(display, L"Modes"));
    ASSERT_EQ(Column(0), std::vector<std::wstring>{L"Mode"});
    if (c.click) {
      // The node's button: the leftmost point of its row that hits the button.
      RECT text{};
      memcpy(&text, &display, sizeof display);  // the item goes in, its rectangle comes out
      SendMessageW(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text));
      int y = (text.top + text.bottom) / 2, x = -1;
      for (int at = 0; at < text.left && x < 0; ++at) {
        TVHITTESTINFO hit{};
        hit.pt = POINT{at, y};
        SendMessageW(Tree(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.flags & TVHT_ONITEMBUTTON) x = at;
      }
      ASSERT_GE(x, 0) << "no button found";
      SendMessageW(Tree(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 2, y));
      SendMessageW(Tree(), WM_LBUTTONUP, 0, MAKELPARAM(x + 2, y));
    } else {
      SendMessageW(Tree(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(display));
    }
    host->Pump();
    ASSERT_EQ(TreeView_GetSelection(Tree()), display);
    EXPECT_EQ(Status(0), L"Topic has 1 sections");
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"Adapter", L"Memory", L"Driver"}));
    EXPECT_EQ(MemoText().rfind("<Display", 0), 0u);
    TreeView_Expand(Tree(), display, TVE_EXPAND);
  }
}

// The source page's right margin stands at column 130 of its text: the editor measures it in
// blanks, so the face must be one whose blanks are as wide as its letters.
TEST_F(ViewerWindow, SourceMarginStandsAtColumn130) {
  Open(WriteTemp("margin.xml", BrowsingReport()));
  ASSERT_TRUE(loaded) << error;
  if (RichSource()) GTEST_SKIP() << "the rich edit page draws no right margin";
  EXPECT_EQ(SendMessageW(Memo(), SCI_GETEDGEMODE, 0, 0), EDGE_LINE);
  EXPECT_EQ(SendMessageW(Memo(), SCI_GETEDGECOLUMN, 0, 0), 130);
  std::string blanks(130, ' '), letters(130, 'W'), dots(130, '.');
  auto width = [&](const std::string& text) {
    return SendMessageW(Memo(), SCI_TEXTWIDTH, STYLE_DEFAULT, reinterpret_cast<LPARAM>(text.c_str()));
  };
  EXPECT_GT(width(blanks), 0);
  EXPECT_EQ(width(letters), width(blanks));
  EXPECT_EQ(width(dots), width(blanks));
}

// Ctrl+C copies the selected grid rows as tab-separated lines (columns as the header shows them,
// tabs inside a value made blanks), or the selected tree node's caption.
TEST_F(ViewerWindow, CopyPutsSelectedRowsOnTheClipboardAsTabSeparatedText) {
  Open(WriteTemp("copy.xml", BrowsingReport()));
  ASSERT_TRUE(loaded) << error;
  HTREEITEM display = Child(TreeView_GetRoot(Tree()), L"Display");
  Select(display);
  ASSERT_EQ(RowCount(), 3);
  auto selectRows = [&](std::initializer_list<int> which) {
    ListView_SetItemState(Grid(), -1, 0, LVIS_SELECTED);
    for (int r : which) ListView_SetItemState(Grid(), r, LVIS_SELECTED, LVIS_SELECTED);
  };
  selectRows({0, 2});
  PressCopy(window->Handle(), Grid(), idGrid, false);
  EXPECT_EQ(ClipboardWide(), L"Adapter\tstring\tRadeon X300\t\r\nDriver\tstring\tati2dvag\t");
  EXPECT_EQ(ClipboardAnsi(), "Adapter\tstring\tRadeon X300\t\r\nDriver\tstring\tati2dvag\t");
  // Sorted rows are copied in the order shown.
  ClickHeader(2);
  selectRows({0, 1, 2});
  PressCopy(window->Handle(), Grid(), idGrid, false);
  EXPECT_EQ(ClipboardWide(), L"Memory\tinteger\t128\tMB\r\nDriver\tstring\tati2dvag\t\r\nAdapter\tstring\tRadeon X300\t");
  PressCopy(window->Handle(), Tree(), idTree, true);
  EXPECT_EQ(ClipboardWide(), L"Display");
}

// Find on the XML Source page: down from the selection, up from it, whole words, letter case;
// no wrapping, and a miss leaves the selection where it was.
TEST_F(ViewerWindow, FindSelectsMatchesOnTheSourcePage) {
  Open(WriteTemp("find.xml", BrowsingReport()));
  ASSERT_TRUE(loaded) << error;
  std::string text = MemoText();
  size_t first = text.find("Radeon"), second = text.find("Radeon", first + 1), lower = text.find("radeon");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(lower, std::string::npos);
  auto selection = [&] { return Selection(); };
  struct Step {
    const char* what;
    bool matchCase, wholeWord, down, found;
    size_t start;
  } const steps[] = {
      {"Radeon", true, false, true, true, first},  {"Radeon", true, false, true, true, second},
      {"Radeon", true, false, true, false, second}, {"Radeon", true, false, false, true, first},
      {"radeon", false, false, true, true, second}, {"radeon", true, false, true, true, lower},
      {"X30", false, true, false, false, lower},    {"X300", false, true, false, true, text.find("X300")},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.what) + (s.down ? " down" : " up"));
    EXPECT_EQ(window->FindNext(s.what, s.matchCase, s.wholeWord, s.down), s.found);
    EXPECT_EQ(selection().first, Position(text, s.start));
    if (s.found) {
      EXPECT_EQ(selection().second, Position(text, s.start + strlen(s.what)));
    }
  }
  EXPECT_EQ(SendMessageW(Item(idTabs), TCM_GETCURSEL, 0, 0), 2);  // the page is shown
  EXPECT_EQ(Status(0).rfind(L"Line: ", 0), 0u);
}

// Reload reads the file as it is now and keeps the page the user is on.
TEST_F(ViewerWindow, ReloadReadsTheFileAgainOnTheSamePage) {
  std::string path = WriteTemp("reload.xml", BrowsingReport());
  Open(path);
  ASSERT_TRUE(loaded) << error;
  ShowPage(1);
  Select(Child(Child(TreeView_GetRoot(Tree()), L"Display"), L"Modes"));
  WriteTemp("reload.xml", Report(0x0409, "CHANGED", {"<CPU classname=\"TCPU\">", Data("Count", "integer", "4"), "</CPU>"}));
  ASSERT_TRUE(window->Reload(error)) << error;
  window->WaitForSource();  // the editor's text, and the file let go
  host->Pump();
  EXPECT_EQ(SendMessageW(Item(idTabs), TCM_GETCURSEL, 0, 0), 1);
  HTREEITEM root = TreeView_GetRoot(Tree());
  EXPECT_EQ(ItemText(root), L"CHANGED");
  EXPECT_EQ(ChildTexts(root), std::vector<std::wstring>{L"CPU"});
  EXPECT_EQ(RowCount(), 0);  // the old rows are gone with their node
  EXPECT_EQ(WindowText(Item(idMachine)).rfind(L"CHANGED", 0), 0u);
  EXPECT_NE(MemoText().find("CHANGED"), std::string::npos);
  // A file that went away: the message, and the window stays.
  DeleteFileA(path.c_str());
  EXPECT_FALSE(window->Reload(error));
  EXPECT_NE(error.find("Cannot open the file"), std::string::npos) << error;
}

// Where the program answers as the 95 family (the per-program version the 98 pass sets), or the
// 8-bit kind is forced, the report window's controls are 8-bit ones and the XML Source page is
// the rich edit control, read-only, coloured for a small text.
TEST_F(ViewerWindow, WindowKindFollowsTheSystem) {
  Open(WriteTemp("kind.xml", BrowsingReport()));
  ASSERT_TRUE(loaded) << error;
  const char* expected = std::getenv("HXL_EXPECT_WINDOW_KIND");
  if (expected && std::string(expected) == "ansi") {
    EXPECT_FALSE(hxl::viewer::ui::WideWindows());
  }
  // (Wine's common controls are wide-character windows whichever function created them: their
  // notifications are what tells the kinds apart.)
  LRESULT format = SendMessageA(Tree(), WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(window->Handle()), NF_REQUERY);
  EXPECT_EQ(format, hxl::viewer::ui::WideWindows() ? NFR_UNICODE : NFR_ANSI);
  EXPECT_EQ(RichSource(), !hxl::viewer::ui::WideWindows());
  if (!RichSource()) return;
  EXPECT_NE(GetWindowLongA(Memo(), GWL_STYLE) & ES_READONLY, 0);
  // Colours: an element name in the markup colour, a comment grey.
  std::string text = MemoText();
  auto colourAt = [&](size_t offset) {
    SetSelection(Position(text, offset), Position(text, offset) + 1);
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    SendMessageA(Memo(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format.crTextColor;
  };
  EXPECT_EQ(colourAt(text.find("Display")), RGB(0, 0, 128));
  EXPECT_EQ(colourAt(text.find("adapter notes")), RGB(128, 128, 128));
  EXPECT_EQ(colourAt(text.find("TDisplay")), RGB(0, 0, 255));
}
