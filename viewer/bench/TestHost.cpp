#include "TestHost.h"

#include "HXL_Common.h"
#include "Viewer.h"

namespace {
HWND g_client = nullptr;
}

LRESULT CALLBACK TTestHost::FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    CLIENTCREATESTRUCT ccs{};
    ccs.idFirstChild = 50000;
    g_client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                               WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                               nullptr, reinterpret_cast<CREATESTRUCTA*>(lp)->hInstance, &ccs);
    return g_client ? 0 : -1;
  }
  return DefFrameProcA(hwnd, g_client, msg, wp, lp);
}

TTestHost::~TTestHost() {
  if (frame_) DestroyWindow(frame_);
}

bool TTestHost::Create(bool visible) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!Tmdi_rv_Viewer::RegisterClasses(instance)) return false;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &TTestHost::FrameProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = "HxlViewerTestFrame";
  RegisterClassA(&wc);
  frame_ = CreateWindowExA(0, wc.lpszClassName, "HXL XML Report Viewer", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                           1000, 740, nullptr, nullptr, instance, nullptr);
  client_ = g_client;
  if (!frame_ || !client_) return false;
  if (visible) ShowWindow(frame_, SW_SHOW);
  Pump();
  return true;
}

Tmdi_rv_Viewer* TTestHost::Open(const std::string& path, std::string& error, bool& loaded, bool waitForSource) {
  std::string caption = path.substr(path.find_last_of("\\/") + 1);
  Tmdi_rv_Viewer* w = Tmdi_rv_Viewer::Create(client_, caption, nullptr);
  loaded = w && w->LoadReport(path, error);
  if (w && waitForSource) w->WaitForSource();
  return w;
}

void TTestHost::Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (frame_) RedrawWindow(frame_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

std::string GenerateReport(unsigned languageId, size_t bytes) {
  using hxl::Format;
  using hxl::XMLEncode;
  hxl::TStringList r;
  hxl::WriteXMLHeaderWith(r, languageId, "Windows XP Service Pack 2", 5, 1, 2600, "BENCH-PC");
  r.Add("<CPU classname=\"TCPU\">");
  r.Add(Format("<data name=\"Count\" type=\"integer\">%d</data>", 2));
  r.Add(Format("<data name=\"NameString\" type=\"string\">%s</data>", XMLEncode("Intel(R) Pentium(R) 4 CPU 3.00GHz")));
  r.Add(Format("<data name=\"Frequency\" type=\"integer\" unit=\"MHz\">%d</data>", 2993));
  r.Add("</CPU>");
  size_t size = 0;
  for (int i = 0; i < r.Count(); ++i) size += r[i].size() + 2;
  // Processes with their modules, as the running-system collector lists them, until the size is reached.
  r.Add("<ProcessList classname=\"TProcessList\">");
  for (int p = 0; size < bytes; ++p) {
    size_t before = static_cast<size_t>(r.Count());
    r.Add(Format("<section name=\"Process_%d\">", p));
    r.Add(Format("<data name=\"Name\" type=\"string\">%s</data>", XMLEncode("C:\\WINDOWS\\system32\\svchost.exe")));
    r.Add(Format("<data name=\"PID\" type=\"integer\">%d</data>", 1000 + p));
    r.Add(Format("<data name=\"Priority\" type=\"integer\">%d</data>", 8));
    r.Add(Format("<data name=\"Threads\" type=\"integer\">%d</data>", p % 40 + 1));
    r.Add(Format("<data name=\"Memory\" type=\"integer\" unit=\"KB\">%d</data>", 1024 + p % 5000));
    for (int m = 0; m < 6; ++m) {
      r.Add(Format("<section name=\"Module_%d\">", m));
      r.Add(Format("<data name=\"FileName\" type=\"string\">%s</data>", XMLEncode("C:\\WINDOWS\\system32\\ntdll.dll")));
      r.Add(Format("<data name=\"Version\" type=\"string\">%s</data>", "5.1.2600.2180"));
      r.Add(Format("<data name=\"Base\" type=\"integer\">%8.8x</data>", 0x7C900000u + static_cast<unsigned>(m)));
      r.Add("</section>");
    }
    r.Add("</section>");
    for (size_t k = before; k < static_cast<size_t>(r.Count()); ++k) size += r[static_cast<int>(k)].size() + 2;
  }
  r.Add("</ProcessList>");
  hxl::WriteXMLFooter(r);
  return r.Text();
}
