// The process list against the running system: a probe program with a known window, module and
// named event is started and then looked for; the counts are compared with what the system's own
// enumeration calls return. What a Windows version lacks (tool help on NT 4; handles, services and
// tokens on the 95 family) is checked to stay empty.
//
// They start a program with windows (which needs a display) and run only when HXL_PROCESS_TESTS is
// set: tests/wine/processes.sh runs them under several Windows versions in a prefix of their own.
// scripts/bench-processes.sh times the collector through ProcessBench.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "HXL_Processes.h"
#include "Qorvex_AdvAPI.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Native.h"
#include "Qorvex_Routines.h"
#include "Qorvex_Threads.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

// Converts byte by byte through unsigned char so that bytes above 127 never reach tolower as
// negative values. Names and paths are compared case-insensitively through it.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The probe is looked for beside this executable: everything up to and including the last
// backslash, then the probe's file name. With no backslash, find_last_of gives npos, npos + 1
// wraps to 0, and only the file name is returned.
std::string ProbePath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p = path;
  return p.substr(0, p.find_last_of('\\') + 1) + "hxl_process_probe.exe";
}

// The probe, started with two events of the test's own; ended when the test ends.
class Probe {
 public:
  // The event names carry this process's id so that separate runs never share them. Both events
  // are manual-reset and start unsignalled, and the probe receives their names on its command
  // line. Started() is true only when the ready event wins the wait within 30 seconds. If the
  // probe exits first, the result is index 1, and a timeout also leaves it false. If
  // CreateProcessA fails, the constructor returns with no process and pid 0.
  Probe() {
    const std::string tag = std::to_string(GetCurrentProcessId());
    readyName_ = "HexlumeProbeReady_" + tag;
    quitName_ = "HexlumeProbeQuit_" + tag;
    ready_.Reset(CreateEventA(nullptr, TRUE, FALSE, readyName_.c_str()));
    quit_.Reset(CreateEventA(nullptr, TRUE, FALSE, quitName_.c_str()));
    // The command line is passed as &cmd[0] because CreateProcessA needs a writable buffer there.
    std::string cmd = "\"" + ProbePath() + "\" " + readyName_ + " " + quitName_;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(ProbePath().c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    process_.Reset(pi.hProcess);
    // The thread handle is not needed and is closed at once. The process handle is kept so the
    // destructor can wait on it.
    CloseHandle(pi.hThread);
    pid_ = pi.dwProcessId;
    HANDLE both[2] = {ready_.Get(), process_.Get()};
    started_ = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
  }
  // Signals quit, then gives the probe up to 10 seconds to exit before ending it with exit code 1.
  // Nothing is waited on when the probe never started.
  ~Probe() {
    if (quit_) SetEvent(quit_.Get());
    if (process_ && WaitForSingleObject(process_.Get(), 10000) != WAIT_OBJECT_0) TerminateProcess(process_.Get(), 1);
  }
  bool Started() const { return started_; }
  DWORD PID() const { return pid_; }
  const std::string& ReadyName() const { return readyName_; }

 private:
  std::string readyName_, quitName_;
  KernelHandle ready_, quit_, process_;
  DWORD pid_ = 0;
  bool started_ = false;
};

// Turns a list into a vector so the style comparisons below check both the names and their order.
std::vector<std::string> Lines(const TStringList& l) { return l.Lines(); }

// The system's own process count: tool help where it exists, else the process-status library.
int SystemProcessCount() {
  // The tool help entries are resolved at run time, and NT 4 is sent to the process-status path
  // even when they resolve. The function returns -1 when EnumProcesses cannot be found or fails.
  auto snapshot = LoadedProc<decltype(&CreateToolhelp32Snapshot)>("kernel32.dll", "CreateToolhelp32Snapshot");
  auto first = LoadedProc<decltype(&Process32First)>("kernel32.dll", "Process32First");
  auto next = LoadedProc<decltype(&Process32Next)>("kernel32.dll", "Process32Next");
  if (snapshot && first && next && OSVersionKind != wvWinNT4) {
    FileHandle snap(snapshot(TH32CS_SNAPPROCESS, 0));
    int n = 0;
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL ok = first(snap.Get(), &pe); ok; ok = next(snap.Get(), &pe)) ++n;
    return n;
  }
  ModuleHandle psapi(LoadLibraryA("psapi.dll"));
  auto enumProcesses = reinterpret_cast<BOOL(WINAPI*)(DWORD*, DWORD, DWORD*)>(
      reinterpret_cast<void*>(GetProcAddress(psapi.Get(), "EnumProcesses")));
  if (!enumProcesses) return -1;
  // got is the number of bytes written, so 4096 ids is the most this can count; for example, got =
  // 480 gives 120 processes.
  std::vector<DWORD> pids(4096);
  DWORD got = 0;
  if (!enumProcesses(pids.data(), static_cast<DWORD>(pids.size() * sizeof(DWORD)), &got)) return -1;
  return static_cast<int>(got / sizeof(DWORD));
}

// The first call passes no buffer, only to learn the size needed, and 1024 spare bytes are added.
// Pages are summed while the call reports ERROR_MORE_DATA and still returns entries. The function
// returns -1 only when the manager cannot be opened.
int SystemServiceCount() {
  SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE);
  if (!m) return -1;
  DWORD needed = 0, count = 0, resume = 0;
  EnumServicesStatusA(m, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &count, &resume);
  std::vector<unsigned char> buf(needed + 1024);
  // Reset so the counted pass starts at the first service, whatever the sizing call left in the
  // resume handle.
  resume = 0;
  int total = 0;
  BOOL ok;
  do {
    count = 0;
    ok = EnumServicesStatusA(m, SERVICE_WIN32, SERVICE_STATE_ALL, reinterpret_cast<ENUM_SERVICE_STATUSA*>(buf.data()),
                             static_cast<DWORD>(buf.size()), &needed, &count, &resume);
    total += static_cast<int>(count);
  } while (!ok && GetLastError() == ERROR_MORE_DATA && count > 0);
  CloseServiceHandle(m);
  return total;
}

// Callback for EnumChildWindows: the LPARAM points at an int counter, and returning TRUE keeps the
// enumeration going.
BOOL CALLBACK CountWindow(HWND, LPARAM n) {
  ++*reinterpret_cast<int*>(n);
  return TRUE;
}

class ProcessCollector : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("HXL_PROCESS_TESTS")) GTEST_SKIP() << "starts a windowed program: run by tests/wine/processes.sh";
  }
};

}  // namespace

TEST_F(ProcessCollector, FindsTheProbeWithItsParentPathModulesAndWindows) {
  Probe probe;
  ASSERT_TRUE(probe.Started()) << ProbePath();
  TProcessList list;
  list.GetInfo();  // the first pass also loads the libraries it binds
  // Only the second pass is timed.
  const DWORD start = GetTickCount();
  list.GetInfo();
  std::printf("processes area: %lu ms for %d processes, %d handles, %d services, %d windows, %d drivers\n",
              static_cast<unsigned long>(GetTickCount() - start), list.ProcessCount(), list.HandleCount(),
              list.ServiceCount(), list.WindowCount(), list.DriverCount());

  const int i = list.IndexOfPID(probe.PID());
  ASSERT_GE(i, 0) << "probe " << probe.PID();
  TProcessInfo p;
  // Copies the entry at index i into p.
  list.GetProcess(i, p);
  EXPECT_EQ(p.ParentPID, GetCurrentProcessId());
  EXPECT_EQ(Lower(p.Name), "hxl_process_probe.exe");
  EXPECT_EQ(Lower(p.ImageName), Lower(ProbePath()));
  EXPECT_GE(p.ThreadCount, 1u);
  std::vector<std::string> modules;
  for (const TModuleInfo& m : p.Modules) modules.push_back(Lower(m.Name));
  EXPECT_NE(std::find(modules.begin(), modules.end(), "mpr.dll"), modules.end()) << ::testing::PrintToString(modules);
  // Creation time, user and groups are expected only on NT. On the 95 family the user stays empty
  // but the per-thread list is filled.
  if (IsNT) {
    EXPECT_GT(p.CreateTime, 0);
    EXPECT_FALSE(p.UserName.empty());
    EXPECT_FALSE(p.Groups.empty());
  } else {
    EXPECT_TRUE(p.UserName.empty());
    EXPECT_FALSE(p.Threads.empty());
  }
  // ProcessCount() is one past the last index. Reading it must reset the record, so the preset PID
  // 77 comes back as 0.
  TProcessInfo none;
  none.PID = 77;
  list.GetProcess(list.ProcessCount(), none);
  EXPECT_EQ(none.PID, 0u);

  // The probe's window, with its child right after it.
  const std::vector<TWindowInfo>& w = list.Windows();
  // The desktop window must come first. The probe's main window is then found by its class name
  // together with the pid that owns it.
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w[0].Handle, reinterpret_cast<uintptr_t>(GetDesktopWindow()));
  auto it = std::find_if(w.begin(), w.end(), [&](const TWindowInfo& r) {
    return r.ClassName == "HexlumeProbeClass" && r.ProcessID == probe.PID();
  });
  ASSERT_NE(it, w.end());
  EXPECT_EQ(it->Text, "Hexlume probe window");
  EXPECT_EQ(Lines(it->StyleNames),
            (std::vector<std::string>{"WS_BORDER", "WS_CLIPSIBLINGS", "WS_DLGFRAME", "WS_GROUP", "WS_MAXIMIZEBOX",
                                      "WS_MINIMIZEBOX", "WS_SYSMENU", "WS_TABSTOP", "WS_THICKFRAME", "WS_VSCROLL"}));
  EXPECT_EQ(Lines(it->ExStyleNames),
            (std::vector<std::string>{"WS_EX_TOOLWINDOW", "WS_EX_WINDOWEDGE", "WS_EX_CLIENTEDGE", "WS_EX_LEFT",
                                      "WS_EX_LTRREADING", "WS_EX_RIGHTSCROLLBAR"}));
  EXPECT_EQ(Lines(it->ClassStyleNames), (std::vector<std::string>{"CS_VREDRAW", "CS_HREDRAW", "CS_DBLCLKS"}));
  EXPECT_EQ(it->WindowExtraBytes, 16u);
  EXPECT_FALSE(it->Visible);
  // The probe's button must be the very next entry, so a window's children are expected directly
  // after it.
  ASSERT_NE(it + 1, w.end());
  EXPECT_EQ(Lower((it + 1)->ClassName), "button");
  EXPECT_EQ((it + 1)->Text, "Probe button");
  EXPECT_EQ((it + 1)->ID, 101u);
  EXPECT_EQ((it + 1)->ParentWindow, it->Handle);

  // The report names it with its identifiers in hexadecimal.
  TStringList report;
  list.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  bool found = false;
  char pid[16], parent[16];
  // Ids are written in uppercase hexadecimal with no prefix; for example, pid 42 becomes "2A". The
  // VMCounters section must be present exactly when the system is NT.
  std::snprintf(pid, sizeof pid, "%lX", static_cast<unsigned long>(probe.PID()));
  std::snprintf(parent, sizeof parent, "%lX", static_cast<unsigned long>(GetCurrentProcessId()));
  for (pugi::xml_node s : doc.child("classes").child("ProcessList").children("section"))
    if (std::string(s.find_child_by_attribute("data", "name", "PID").text().get()) == pid) {
      found = true;
      EXPECT_STREQ(s.find_child_by_attribute("data", "name", "ParentPID").text().get(), parent);
      EXPECT_EQ(!!s.find_child_by_attribute("section", "name", "VMCounters"), IsNT);
    }
  EXPECT_TRUE(found) << pid;
}

TEST_F(ProcessCollector, CountsAgreeWithTheSystemsOwnEnumeration) {
  Probe probe;
  ASSERT_TRUE(probe.Started());
  TProcessList list;
  // Wine's own processes may come and go between the two counts: a few tries.
  int ours = 0, theirs = -2;
  // theirs starts at -2 so the first pass always runs, since 0 differs from it and -2 is not a
  // value SystemProcessCount returns. The loop stops at the first agreement or after three tries,
  // and the last pair is what is checked.
  for (int attempt = 0; attempt < 3 && ours != theirs; ++attempt) {
    list.GetInfo();
    ours = list.ProcessCount();
    theirs = SystemProcessCount();
  }
  EXPECT_EQ(ours, theirs);
  int threads = 0;
  // The list's thread total must equal the sum of the per-process thread counts.
  for (const TProcessInfo& p : list.Processes()) threads += static_cast<int>(p.ThreadCount);
  EXPECT_EQ(list.ThreadCount(), threads);

  int windows = 0;
  // EnumChildWindows on the desktop visits every descendant window, not only the top-level ones.
  EnumChildWindows(GetDesktopWindow(), CountWindow, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(list.WindowCount(), windows + 1);  // the desktop itself comes first

  // On the 95 family, services, handles and drivers must all be zero, and the rest of the test
  // does not apply.
  if (!IsNT) {
    EXPECT_EQ(list.ServiceCount(), 0);
    EXPECT_EQ(list.HandleCount(), 0);
    EXPECT_EQ(list.DriverCount(), 0);
    return;
  }
  EXPECT_EQ(list.ServiceCount(), SystemServiceCount());
  // Wine's own services, with their configuration.
  const std::vector<TServiceInfo>& s = list.Services();
  // rpcss is found by a case-insensitive key name. Its image path must name rpcss.exe and contain
  // no double quote, and its type, start type and status must fall in the ranges checked below.
  auto rpcss = std::find_if(s.begin(), s.end(), [](const TServiceInfo& x) { return Lower(x.KeyName) == "rpcss"; });
  ASSERT_NE(rpcss, s.end());
  EXPECT_FALSE(rpcss->DisplayName.empty());
  EXPECT_NE(Lower(rpcss->ImagePath).find("rpcss.exe"), std::string::npos) << rpcss->ImagePath;
  EXPECT_EQ(rpcss->ImagePath.find('"'), std::string::npos);
  EXPECT_TRUE(rpcss->ServiceType == 4 || rpcss->ServiceType == 5) << rpcss->ServiceType;
  EXPECT_LE(rpcss->StartType, 4u);
  EXPECT_GE(rpcss->Status, 1);
  EXPECT_LE(rpcss->Status, 7);
  int configured = 0;
  // Every service in the list must carry a non-empty image path.
  for (const TServiceInfo& x : s) configured += !x.ImagePath.empty();
  EXPECT_EQ(configured, static_cast<int>(s.size()));

  // The single-service queries agree with the list; an unknown service gives the empty answers.
  EXPECT_EQ(ServiceGetKeyName("", rpcss->DisplayName), rpcss->KeyName);
  EXPECT_EQ(ServiceGetStatus("", rpcss->KeyName), rpcss->Status);
  TServiceInfo config;
  ASSERT_TRUE(ServiceGetConfig("", rpcss->KeyName, config));
  EXPECT_EQ(config.ImagePath, rpcss->ImagePath);
  EXPECT_EQ(config.Dependencies, rpcss->Dependencies);
  EXPECT_EQ(ServiceGetKeyName("", "No such service display name"), "");
  EXPECT_EQ(ServiceGetStatus("", "HexlumeNoSuchService"), -1);
  TServiceInfo untouched;
  untouched.ImagePath = "kept";
  EXPECT_FALSE(ServiceGetConfig("", "HexlumeNoSuchService", untouched));
  EXPECT_EQ(untouched.ImagePath, "kept");
}

TEST_F(ProcessCollector, HandlesOfThisAndOtherProcessesWithTypesAndNames) {
  if (!IsNT) GTEST_SKIP() << "no handle table on the 95 family";
  Probe probe;
  ASSERT_TRUE(probe.Started());
  const std::string name = "HexlumeHandleEvent_" + std::to_string(GetCurrentProcessId());
  // An auto-reset event whose name carries this pid, so it can be picked out among the handles.
  KernelHandle event(CreateEventA(nullptr, FALSE, FALSE, name.c_str()));
  ASSERT_TRUE(event);
  TProcessList list;
  list.GetInfo();
  ASSERT_GT(list.HandleCount(), 0);
  const std::vector<THandleInfo>& h = list.Handles();
  auto own = std::find_if(h.begin(), h.end(), [&](const THandleInfo& x) {
    // The handle value is cut to its low 16 bits for the comparison; for example, 0x10044 becomes
    // 0x44.
    return x.ProcessID == GetCurrentProcessId() && x.Handle == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(event.Get()));
  });
  ASSERT_NE(own, h.end());
  EXPECT_EQ(own->TypeName, "Event");
  EXPECT_EQ(own->ObjectType, 8);
  EXPECT_NE(own->Name.find(name), std::string::npos) << own->Name;
  // The probe's handle to the ready event, named through a duplicate.
  auto other = std::find_if(h.begin(), h.end(), [&](const THandleInfo& x) {
    // The probe's copy of the ready event is found by name inside another process's handle list.
    return x.ProcessID == probe.PID() && x.Name.find(probe.ReadyName()) != std::string::npos;
  });
  EXPECT_NE(other, h.end());
  // Every process handle is named after the process it opens.
  for (const THandleInfo& x : h) {
    if (x.TypeName == "Process" && !x.Name.empty()) {
      EXPECT_EQ(x.Name.rfind("PID: ", 0), 0u) << x.Name;
    }
  }
}

// The loader list read from each process's memory against the process-status library's view of
// the same process (paths, bases, sizes, entry points) and tool help's module names.
TEST(ProcessModules, LoaderListAgreesWithTheProcessStatusLibraryAndToolHelp) {
  if (!IsNT) GTEST_SKIP() << "no loader list to read on the 95 family";
  // The native API is initialised before ReadLoaderModules is called.
  InitNativeAPI();
  ModuleHandle psapi(LoadLibraryA("psapi.dll"));
  auto enumModules = reinterpret_cast<BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*)>(
      reinterpret_cast<void*>(GetProcAddress(psapi.Get(), "EnumProcessModules")));
  auto fileName = reinterpret_cast<DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD)>(
      reinterpret_cast<void*>(GetProcAddress(psapi.Get(), "GetModuleFileNameExA")));
  // Laid out as base, size and entry point to receive what GetModuleInformation writes.
  struct Info {
    LPVOID base;
    DWORD size;
    LPVOID entry;
  };
  auto information = reinterpret_cast<BOOL(WINAPI*)(HANDLE, HMODULE, Info*, DWORD)>(
      reinterpret_cast<void*>(GetProcAddress(psapi.Get(), "GetModuleInformation")));
  auto snapshot = LoadedProc<decltype(&CreateToolhelp32Snapshot)>("kernel32.dll", "CreateToolhelp32Snapshot");
  auto first = LoadedProc<decltype(&Module32First)>("kernel32.dll", "Module32First");
  auto next = LoadedProc<decltype(&Module32Next)>("kernel32.dll", "Module32Next");
  ASSERT_TRUE(enumModules && fileName && information) << "psapi.dll";
  // This process comes first, followed by every other nonzero pid from a tool help snapshot, which
  // is not taken on NT 4.
  std::vector<DWORD> pids = {GetCurrentProcessId()};
  if (snapshot && OSVersionKind != wvWinNT4) {
    FileHandle snap(snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap.Get(), &pe); ok; ok = Process32Next(snap.Get(), &pe))
      if (pe.th32ProcessID && pe.th32ProcessID != GetCurrentProcessId()) pids.push_back(pe.th32ProcessID);
  }
  int compared = 0;
  for (DWORD pid : pids) {
    // A process that cannot be opened, or whose loader list cannot be read, is skipped, not
    // failed.
    KernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process) continue;
    std::vector<TModuleInfo> modules;
    if (!ReadLoaderModules(process.Get(), modules)) continue;
    std::vector<HMODULE> handles(1024);
    DWORD needed = 0;
    ASSERT_TRUE(enumModules(process.Get(), handles.data(), static_cast<DWORD>(handles.size() * sizeof(HMODULE)), &needed));
    // needed can exceed the buffer, so the list is cut to whichever is smaller; for example, 320
    // bytes with 8-byte handles gives 40 entries.
    handles.resize(std::min<size_t>(needed / sizeof(HMODULE), handles.size()));
    // Both views must hold the same modules in the same order, because they are compared index by
    // index.
    ASSERT_EQ(modules.size(), handles.size()) << "process " << pid;
    for (size_t i = 0; i < handles.size(); ++i) {
      char path[MAX_PATH + 1] = {};
      fileName(process.Get(), handles[i], path, MAX_PATH);
      Info mi = {};
      ASSERT_TRUE(information(process.Get(), handles[i], &mi, sizeof mi));
      EXPECT_EQ(modules[i].Path, path) << "process " << pid << " module " << i;
      EXPECT_EQ(modules[i].BaseAddress, reinterpret_cast<uintptr_t>(mi.base)) << modules[i].Path;
      EXPECT_EQ(modules[i].ImageSize, mi.size) << modules[i].Path;
      EXPECT_EQ(modules[i].EntryPoint, reinterpret_cast<uintptr_t>(mi.entry)) << modules[i].Path;
    }
    if (snapshot && first && next) {
      FileHandle snap(snapshot(TH32CS_SNAPMODULE, pid));
      MODULEENTRY32 me = {};
      me.dwSize = sizeof me;
      size_t i = 0;
      // Tool help's modules are compared in order, and i must reach the loader list's size, so
      // tool help has to list at least as many modules.
      for (BOOL ok = first(snap.Get(), &me); ok && i < modules.size(); ok = next(snap.Get(), &me), ++i) {
        EXPECT_EQ(modules[i].Name, me.szModule) << "process " << pid;
        EXPECT_EQ(modules[i].Path, me.szExePath) << "process " << pid;
      }
      EXPECT_EQ(i, modules.size()) << "process " << pid;
    }
    ++compared;
  }
  EXPECT_GE(compared, 1);  // this process at least
  // A handle that cannot read leaves the list untouched.
  std::vector<TModuleInfo> untouched(1);
  KernelHandle limited(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId()));
  EXPECT_FALSE(ReadLoaderModules(limited.Get(), untouched));
  EXPECT_EQ(untouched.size(), 1u);
}

// A gathering that ran while this process held a raised priority (the processor's clock window
// beside it) reads its own priority again afterwards and then agrees with one that ran without.
TEST(ProcessPriority, OwnPriorityReadAgainAfterARaise) {
  // If this process is not found, the index is -1. The plain pass's ASSERT on PID catches that
  // case.
  auto own = [](const TProcessList& list) {
    TProcessInfo p;
    list.GetProcess(list.IndexOfPID(GetCurrentProcessId()), p);
    return p;
  };
  TProcessList plain, raised;
  plain.GetInfo();
  ASSERT_EQ(own(plain).PID, GetCurrentProcessId());
  {
    // The raised priority lasts only for this scope, and the second list is gathered inside it.
    TRealTimePriority hold;
    raised.GetInfo();
  }
  const TProcessInfo during = own(raised);
  // Only this process's priority is read again, so the image name must match what was seen during
  // the raise. On an empty list, ReadOwnPriority must add no entry.
  raised.ReadOwnPriority();
  EXPECT_EQ(own(raised).Priority, own(plain).Priority) << "seen during the raise: " << during.Priority;
  EXPECT_EQ(own(raised).ImageName, during.ImageName);  // nothing else is read again
  TProcessList empty;
  empty.ReadOwnPriority();
  EXPECT_EQ(empty.ProcessCount(), 0);
}

// A window of this process whose thread takes no messages (a host's hung window thread, or the
// thread that called the library while it measures the processor): the window list is still
// gathered, with the window's title.
struct TStalledWindow {
  HWND window = nullptr;
  // Both events are unnamed and manual-reset. They are created in the member initialisers, before
  // the constructor starts the thread.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr), release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;
  // The thread creates its window and then blocks without a message loop, so a message sent to the
  // window from another thread stays unanswered until release is signalled.
  static DWORD WINAPI Run(void* p) {
    auto* self = static_cast<TStalledWindow*>(p);
    self->window = CreateWindowExA(0, "STATIC", "HXL stalled window", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    SetEvent(self->ready);
    WaitForSingleObject(self->release, INFINITE);  // no message loop meanwhile
    DestroyWindow(self->window);
    return 0;
  }
  // Waits up to 10 seconds for the window. If the wait times out, the window can still be null,
  // which the test's ASSERT rejects.
  TStalledWindow() {
    thread = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
    WaitForSingleObject(ready, 10000);
  }
  // Release is signalled first so the thread destroys its own window and ends before the handles
  // are closed.
  ~TStalledWindow() {
    SetEvent(release);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(ready);
    CloseHandle(release);
  }
};

TEST(ProcessWindows, TitleOfAWindowWhoseThreadTakesNoMessages) {
  TStalledWindow stalled;
  ASSERT_NE(stalled.window, nullptr);
  TProcessList list;
  list.GetInfo();  // waited for the stalled thread before: this did not return
  const auto& windows = list.Windows();
  // The stalled window is matched by its handle.
  const auto found = std::find_if(windows.begin(), windows.end(), [&](const TWindowInfo& w) {
    return w.Handle == reinterpret_cast<uintptr_t>(stalled.window);
  });
  ASSERT_NE(found, windows.end());
  EXPECT_EQ(found->Text, "HXL stalled window");
  EXPECT_EQ(found->ProcessID, GetCurrentProcessId());
}

// Timings of the whole gathering, printed (not checked): HXL_PROCESS_BENCH runs.
TEST(ProcessBench, GetInfo) {
  // The run count comes from the variable. A value atoi reads as zero or less still gives one run,
  // because of std::max.
  const char* runs = std::getenv("HXL_PROCESS_BENCH");
  if (!runs) GTEST_SKIP() << "run by scripts/bench-processes.sh";
  TProcessList list;
  list.GetInfo();  // the first pass also loads the libraries it binds
  std::vector<DWORD> times;
  for (int i = 0; i < std::max(1, std::atoi(runs)); ++i) {
    const DWORD start = GetTickCount();
    list.GetInfo();
    times.push_back(GetTickCount() - start);
    std::printf("run %d: %lu ms\n", i + 1, static_cast<unsigned long>(times.back()));
  }
  // The median is the element at size / 2 after sorting; for example, with 4 runs it is the third
  // smallest time.
  std::sort(times.begin(), times.end());
  std::printf("processes area: median %lu ms for %d processes, %d threads, %d handles, %d services, %d windows, %d drivers\n",
              static_cast<unsigned long>(times[times.size() / 2]), list.ProcessCount(), list.ThreadCount(),
              list.HandleCount(), list.ServiceCount(), list.WindowCount(), list.DriverCount());
}

TEST_F(ProcessCollector, GatheringAgainLeavesNoHandleOpen) {
  // GetProcessHandleCount is resolved at run time, and the test is skipped where it is absent.
  auto handleCount = LoadedProc<BOOL(WINAPI*)(HANDLE, PDWORD)>("kernel32.dll", "GetProcessHandleCount");
  if (!handleCount) GTEST_SKIP() << "no handle count on this system";
  Probe probe;
  ASSERT_TRUE(probe.Started());
  TProcessList list;
  list.GetInfo();  // binds the libraries
  // The first gathering is excluded because it binds libraries. The two passes after it must leave
  // this process's handle count exactly where it was.
  DWORD before = 0, after = 0;
  ASSERT_TRUE(handleCount(GetCurrentProcess(), &before));
  list.GetInfo();
  list.GetInfo();
  ASSERT_TRUE(handleCount(GetCurrentProcess(), &after));
  EXPECT_EQ(after, before);
}
