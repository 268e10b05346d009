#include "About.h"

#include <cstdio>
#include <memory>

#include <shellapi.h>

#include "Forms.h"
#if __has_include("HXL_CPU.h")
#include "HXL_CPU.h"
#define HXL_ABOUT_HAS_CPU 1
#endif
#include "MainCommands.h"
#include "Qorvex_Routines.h"
#include "Resources.h"

namespace {

// The maker's addresses are still to be given: until then they name the reserved .example domain,
// so that nobody else's mailbox or site is reached from the dialog.
const char* const kMakerMail = "mailto:support@qorvex.example?subject=HXL%20XML%20Report%20Viewer";
const char* const kMakerWeb = "http://www.qorvex.example/";

constexpr int kWidth = 380;
constexpr int kHeight = 272;
constexpr int kHeaderHeight = 64;
constexpr COLORREF kHeaderColor = RGB(38, 44, 56);

enum : int {
  idIcon = 1001,
  idProduct,
  idDescription,
  idVersion,
  idCopyright,
  idLogo,
  idProcessor,
  idSystem,
  idMemory,
  idComment,
};

std::string LoadText(UINT id) {
  char buffer[512] = {};
  int n = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof(buffer));
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string ProgramFileName() {
  char buffer[MAX_PATH * 2] = {};
  DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
  return n > 0 && n < sizeof(buffer) ? std::string(buffer, n) : std::string();
}

// Digits grouped by thousands with the user's separator.
std::string GroupThousands(unsigned long long value) {
  char separator[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, sizeof(separator)) <= 0)
    separator[0] = ',';
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

unsigned long long TotalPhysicalKB() {
  // The extended status knows more than 4 GB; the oldest systems only have the basic one.
  using ExFn = BOOL(WINAPI*)(LPMEMORYSTATUSEX);
  if (HMODULE kernel = GetModuleHandleA("kernel32.dll"))
    if (auto ex = reinterpret_cast<ExFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GlobalMemoryStatusEx")))) {
      MEMORYSTATUSEX status{};
      status.dwLength = sizeof(status);
      if (ex(&status)) return status.ullTotalPhys / 1024;
    }
  MEMORYSTATUS status{};
  status.dwLength = sizeof(status);
  GlobalMemoryStatus(&status);
  return status.dwTotalPhys / 1024;
}

// The processor line, from the viewer's own copy of the processor collector.
std::string ProcessorLine() {
#ifndef HXL_ABOUT_HAS_CPU
  return "CPU:";
#else
  std::unique_ptr<hxl::TCPU> cpu(new hxl::TCPU);
  cpu->GetInfo();
  std::string name = hxl::Trim(cpu->NameString());
  char line[512];
  if (!name.empty()) {
    snprintf(line, sizeof(line), "CPU: %s - %d Mhz", name.c_str(), static_cast<int>(cpu->Frequency()));
  } else {
    const char* vendor = hxl::CPUVendorShortName(cpu->VendorIndex());
    snprintf(line, sizeof(line), "CPU: %s %s - %d Mhz", vendor ? vendor : "", cpu->FriendlyName().c_str(),
             static_cast<int>(cpu->Frequency()));
  }
  return line;
#endif
}

}  // namespace

TAboutTexts CollectAboutTexts() {
  TAboutTexts t;
  t.Caption = LoadText(IDS_ABOUT);
  t.Comment = LoadText(IDS_COMMENT);
  hxl::TVersionInfo info;
  hxl::ReadFileVersionInfo(ProgramFileName(), info);
  t.Product = info.ProductName;
  if (lstrcmpiA(info.ProductName.c_str(), info.Description.c_str()) != 0)
    t.Description = info.CompanyName + " " + info.Description;
  char line[1024];
  snprintf(line, sizeof(line), "%s %d.%d [%s: %d]", LoadText(IDS_VERSION).c_str(), static_cast<int>(info.Major),
           static_cast<int>(info.Minor), LoadText(IDS_BUILD).c_str(), static_cast<int>(info.Build));
  t.Version = line;
  if (!info.Comments.empty()) t.Version += " - " + info.Comments;
  t.Copyright = info.Copyright;
  try {
    t.Processor = ProcessorLine();
  } catch (...) {
    t.Processor = "CPU:";
  }
  hxl::InitRoutines();
  t.System = "OS: " + hxl::OSName;
  t.Memory = LoadText(IDS_MEMORY) + ": " + GroupThousands(TotalPhysicalKB()) + " KB";
  return t;
}

namespace {

class TdlgAbout : public hxl::gui::TWindow {
 public:
  static bool Register(HINSTANCE instance) {
    return RegisterWindowClass(instance, hxl::viewer::kAboutClassName, nullptr, nullptr, CS_DBLCLKS);
  }

  ~TdlgAbout() override {
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(headerBrush_), static_cast<HGDIOBJ>(bodyBrush_),
                      static_cast<HGDIOBJ>(titleFont_), static_cast<HGDIOBJ>(linkFont_)})
      if (o) DeleteObject(o);
  }

  bool Create(HWND owner, HICON icon) {
    owner_ = owner;
    icon_ = icon;
    texts_ = CollectAboutTexts();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!Register(instance)) return false;
    RECT ownerRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &ownerRect);
    int x = ownerRect.left + (ownerRect.right - ownerRect.left - kWidth) / 2;
    int y = ownerRect.top + (ownerRect.bottom - ownerRect.top - kHeight) / 2;
    headerBrush_ = CreateSolidBrush(kHeaderColor);
    bodyBrush_ = CreateSolidBrush(RGB(255, 255, 255));
    titleFont_ = CreateFontA(-18, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    linkFont_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    HWND hwnd = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, hxl::viewer::kAboutClassName,
                                texts_.Caption.c_str(), WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, x, y, kWidth, kHeight,
                                owner, nullptr, instance, this);
    return hwnd != nullptr;
  }

  void RunModal() {
    if (owner_) EnableWindow(owner_, FALSE);
    ShowWindow(hwnd_, SW_SHOW);
    SetFocus(GetDlgItem(hwnd_, IDOK));
    MSG msg;
    while (hwnd_ && !done_) {
      int got = GetMessageA(&msg, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (hwnd_ && IsDialogMessageA(hwnd_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (owner_) {
      EnableWindow(owner_, TRUE);
      SetActiveWindow(owner_);
    }
    if (hwnd_) DestroyWindow(hwnd_);
  }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE:
        CreateControls();
        return 0;
      case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wp);
        RECT rc;
        GetClientRect(hwnd_, &rc);
        RECT header = rc;
        header.bottom = kHeaderHeight;
        FillRect(dc, &header, headerBrush_);
        rc.top = kHeaderHeight;
        FillRect(dc, &rc, bodyBrush_);
        return TRUE;
      }
      case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
        SetBkMode(dc, TRANSPARENT);
        if (id == idIcon || id == idProduct) {
          SetTextColor(dc, RGB(255, 255, 255));
          SetBkColor(dc, kHeaderColor);
          return reinterpret_cast<LRESULT>(headerBrush_);
        }
        SetTextColor(dc, id == idCopyright ? RGB(0, 0, 192) : RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(bodyBrush_);
      }
      case WM_NCHITTEST: {
        // The header, its icon and name, and the version line drag the dialog.
        LRESULT hit = DefWindowProcA(hwnd_, msg, wp, lp);
        if (hit != HTCLIENT) return hit;
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        ScreenToClient(hwnd_, &pt);
        RECT version{};
        if (HWND v = GetDlgItem(hwnd_, idVersion)) {
          GetWindowRect(v, &version);
          MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&version), 2);
        }
        if (pt.y < kHeaderHeight || PtInRect(&version, pt)) return HTCAPTION;
        return hit;
      }
      case WM_COMMAND:
        switch (LOWORD(wp)) {
          case IDOK:
          case IDCANCEL:
            done_ = true;
            return 0;
          case idCopyright:
            if (HIWORD(wp) == STN_CLICKED) ShellExecuteA(hwnd_, "open", kMakerMail, nullptr, nullptr, SW_SHOWNORMAL);
            return 0;
          case idLogo:
            if (HIWORD(wp) == STN_CLICKED) ShellExecuteA(hwnd_, "open", kMakerWeb, nullptr, nullptr, SW_SHOWNORMAL);
            return 0;
        }
        break;
      case WM_SETCURSOR: {
        int id = GetDlgCtrlID(reinterpret_cast<HWND>(wp));
        if ((id == idCopyright || id == idLogo) && LOWORD(lp) == HTCLIENT) {
          HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
          SetCursor(hand ? hand : LoadCursor(nullptr, IDC_ARROW));
          return TRUE;
        }
        break;
      }
      case WM_CLOSE:
        done_ = true;
        return 0;
    }
    return DefaultProc(msg, wp, lp);
  }

 private:
  HWND Label(int id, const std::string& text, int x, int y, int w, int h, DWORD extraStyle = 0) {
    HWND label = CreateWindowExA(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX | extraStyle, x, y, w,
                                 h, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return label;
  }

  void CreateControls() {
    HWND icon = Label(idIcon, "", 14, 16, 32, 32, SS_ICON);
    if (icon_) SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
    HWND product = Label(idProduct, texts_.Product, 58, 21, kWidth - 70, 24);
    SendMessageA(product, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_), FALSE);

    int y = kHeaderHeight + 12;
    const int textWidth = kWidth - 80;
    if (!texts_.Description.empty()) {
      Label(idDescription, texts_.Description, 14, y, textWidth, 16);
      y += 20;
    }
    Label(idVersion, texts_.Version, 14, y, textWidth, 16);
    y += 20;
    HWND copyright = Label(idCopyright, texts_.Copyright, 14, y, textWidth, 16, SS_NOTIFY);
    SendMessageA(copyright, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_), FALSE);
    HWND logo = Label(idLogo, "", kWidth - 56, kHeaderHeight + 12, 32, 32, SS_ICON | SS_NOTIFY);
    if (icon_) SendMessageA(logo, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
    y += 30;
    Label(idProcessor, texts_.Processor, 14, y, kWidth - 28, 16);
    y += 20;
    Label(idSystem, texts_.System, 14, y, kWidth - 28, 16);
    y += 20;
    Label(idMemory, texts_.Memory, 14, y, kWidth - 28, 16);
    Label(idComment, texts_.Comment, 14, kHeight - 40, kWidth - 130, 16);
    HWND ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kWidth - 100,
                              kHeight - 44, 84, 26, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)),
                              GetModuleHandleA(nullptr), nullptr);
    SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  }

  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
  bool done_ = false;
  TAboutTexts texts_;
  HBRUSH headerBrush_ = nullptr, bodyBrush_ = nullptr;
  HFONT titleFont_ = nullptr, linkFont_ = nullptr;
};

}  // namespace

void ShowAboutDialog(HWND owner, HICON icon) {
  TdlgAbout dialog;
  if (!dialog.Create(owner, icon)) return;
  dialog.RunModal();
}
