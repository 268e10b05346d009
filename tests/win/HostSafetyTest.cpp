// The real HXLC.DLL inside a host: several threads at once, the host's floating-point settings,
// control characters in values, temporary files left by killed hosts, and the process's handles
// and memory over loops of calls. Figures are printed for the record.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "HXLC_Intf.h"
#include "HXL_Common.h"
#include "ReportXml.h"
#include "WinTestMain.h"

using namespace hxltest;

namespace {

// ---------------------------------------------------------------------------------------------
// Figures of the process: handle count and private memory, bound at run time (XP SP1 and psapi).
struct ProcessFigures {
  DWORD handles = 0;
  SIZE_T privateBytes = 0;
};

// The process's handles as the system's handle list counts them (Wine answers the handle count
// query with 0).
DWORD CountHandlesInSystemList() {
  struct Entry {
    ULONG process;
    UCHAR type, flags;
    USHORT value;
    void* object;
    ULONG access;
  };
  using TQuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<TQuerySystemInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return 0;
  std::vector<unsigned char> buffer(1 << 16);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const LONG status = query(16 /* SystemHandleInformation */, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<LONG>(0xC0000004)) {  // STATUS_INFO_LENGTH_MISMATCH
      buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status != 0) return 0;
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(void*));
    DWORD mine = 0;
    for (ULONG i = 0; i < count; ++i)
      if (entries[i].process == GetCurrentProcessId()) ++mine;
    return mine;
  }
  return 0;
}

ProcessFigures MeasureProcess() {
  ProcessFigures f;
  using THandleCount = BOOL(WINAPI*)(HANDLE, PDWORD);
  using TMemoryInfo = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  static HMODULE psapi = LoadLibraryA("psapi.dll");
  const auto handleCount =
      reinterpret_cast<THandleCount>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetProcessHandleCount")));
  auto memoryInfo = reinterpret_cast<TMemoryInfo>(reinterpret_cast<void*>(GetProcAddress(kernel, "K32GetProcessMemoryInfo")));
  if (!memoryInfo && psapi)
    memoryInfo = reinterpret_cast<TMemoryInfo>(reinterpret_cast<void*>(GetProcAddress(psapi, "GetProcessMemoryInfo")));
  if (!handleCount || !handleCount(GetCurrentProcess(), &f.handles) || f.handles == 0) f.handles = CountHandlesInSystemList();
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (memoryInfo && memoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
    f.privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  return f;
}

double Milliseconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void PrintFigures(const char* loop, int calls, double elapsedMs, const ProcessFigures& before, const ProcessFigures& after) {
  std::printf("[ figures  ] %s: %d calls, %.1f ms per call; handles %lu -> %lu; private memory %lu KB -> %lu KB (%+ld KB)\n",
              loop, calls, calls ? elapsedMs / calls : 0.0, static_cast<unsigned long>(before.handles),
              static_cast<unsigned long>(after.handles), static_cast<unsigned long>(before.privateBytes / 1024),
              static_cast<unsigned long>(after.privateBytes / 1024),
              static_cast<long>((static_cast<long long>(after.privateBytes) - static_cast<long long>(before.privateBytes)) / 1024));
  std::fflush(stdout);
}

bool ParsesAsReport(const std::string& path, std::string& error) {
  const std::string bytes = ReadFileBytes(path);
  if (bytes.empty()) {
    error = "no report written";
    return false;
  }
  pugi::xml_document doc;
  return ParseReport(bytes, doc, error) && doc.child("classes").child("CPU");
}

// A thread of the host; ends within `ms` or the test fails (a hang must not stall the run).
class HostThread {
 public:
  HostThread(LPTHREAD_START_ROUTINE body, void* context) : handle_(CreateThread(nullptr, 0, body, context, 0, nullptr)) {}
  ~HostThread() {
    if (handle_) CloseHandle(handle_);
  }
  HANDLE Get() const { return handle_; }
  bool Join(DWORD ms) const { return handle_ && WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0; }

 private:
  HANDLE handle_;
};

class HostSafety : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(HXLC_Bind(), nullptr) << "HXLC.DLL beside the test program"; }
  static void TearDownTestSuite() { HXLC_Unbind(); }
  void SetUp() override { ASSERT_NE(GenerateXMLReport, nullptr); }
  void TearDown() override { SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS); }
  TempFolder dir_;
};

// ---------------------------------------------------------------------------------------------
// Several threads at once.
struct Caller {
  HANDLE start;
  std::string file;
  int priority;     // the host's priority for this thread
  int after = 0;    // the thread's priority after its call
};

DWORD WINAPI CallOnce(void* context) {
  auto* c = static_cast<Caller*>(context);
  SetThreadPriority(GetCurrentThread(), c->priority);
  WaitForSingleObject(c->start, INFINITE);
  GenerateXMLReport(0, c->file.c_str());
  c->after = GetThreadPriority(GetCurrentThread());
  return 0;
}

TEST_F(HostSafety, ConcurrentCallsLeaveEveryPriorityAsTheHostHadIt) {
  const int kThreadPriorities[] = {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                                   THREAD_PRIORITY_ABOVE_NORMAL};
  const int kThreads = sizeof kThreadPriorities / sizeof kThreadPriorities[0];
  const struct {
    const char* what;
    DWORD hostClass;
    bool sameFile;
  } rounds[] = {{"normal, own files", NORMAL_PRIORITY_CLASS, false},
                {"normal, one file", NORMAL_PRIORITY_CLASS, true},
                {"below normal, own files", BELOW_NORMAL_PRIORITY_CLASS, false},
                {"high, one file", HIGH_PRIORITY_CLASS, true},
                {"idle, own files", IDLE_PRIORITY_CLASS, false},
                {"normal, one file", NORMAL_PRIORITY_CLASS, true}};
  GenerateXMLReport(0, dir_.File("warm.xml").c_str());
  const ProcessFigures before = MeasureProcess();
  const double started = Milliseconds();
  int calls = 0;
  bool sawRealTime = false;
  for (const auto& r : rounds) {
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), r.hostClass)) << r.what;
    HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<Caller> callers(kThreads);
    std::vector<std::unique_ptr<HostThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
      callers[i].start = start;
      callers[i].file = dir_.File(r.sameFile ? "same.xml" : "own" + std::to_string(i) + ".xml");
      callers[i].priority = kThreadPriorities[i];
      threads.push_back(std::make_unique<HostThread>(CallOnce, &callers[i]));
    }
    Sleep(20);  // every thread waits at the gate with its priority set
    SetEvent(start);
    // The clock measurement does raise the class while the calls run.
    for (int polls = 0; polls < 2000 && WaitForSingleObject(threads.back()->Get(), 0) == WAIT_TIMEOUT; ++polls) {
      if (GetPriorityClass(GetCurrentProcess()) == REALTIME_PRIORITY_CLASS) sawRealTime = true;
      Sleep(1);
    }
    for (int i = 0; i < kThreads; ++i) {
      ASSERT_TRUE(threads[i]->Join(120000)) << r.what << ": thread " << i << " did not end";
      EXPECT_EQ(callers[i].after, kThreadPriorities[i]) << r.what << ": thread " << i;
      std::string error;
      EXPECT_TRUE(ParsesAsReport(callers[i].file, error)) << r.what << ": " << callers[i].file << ": " << error;
    }
    calls += kThreads;
    CloseHandle(start);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), r.hostClass) << r.what;
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
  }
  const ProcessFigures after = MeasureProcess();
  PrintFigures("4 threads at once", calls, Milliseconds() - started, before, after);
  EXPECT_TRUE(sawRealTime) << "the clock measurement no longer raises the priority";
  EXPECT_EQ(dir_.CountFiles(), kThreads + 2);  // own0..3, same, warm: no temporary file left
}

DWORD WINAPI CallAndSignal(void* context) {
  GenerateXMLReport(0, static_cast<const std::string*>(context)->c_str());
  return 0;
}

TEST_F(HostSafety, AThreadKilledDuringTheClockMeasurementDoesNotLeaveTheProcessRaised) {
  ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS));
  const std::string killedFile = dir_.File("killed.xml");
  HostThread victim(CallAndSignal, const_cast<std::string*>(&killedFile));
  bool raised = false;
  for (int polls = 0; polls < 30000 && !raised; ++polls) {
    raised = GetPriorityClass(GetCurrentProcess()) == REALTIME_PRIORITY_CLASS;
    if (!raised) Sleep(1);
  }
  ASSERT_TRUE(raised) << "the call never raised the priority";
  Sleep(30);  // well inside the measurement's sleep
  ASSERT_TRUE(TerminateThread(victim.Get(), 1));
  ASSERT_TRUE(victim.Join(10000));
  ASSERT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(REALTIME_PRIORITY_CLASS));  // what the killed thread left

  // The next call, from another thread, ends the left-over raise with the class the host had.
  const std::string nextFile = dir_.File("next.xml");
  const double started = Milliseconds();
  HostThread next(CallAndSignal, const_cast<std::string*>(&nextFile));
  ASSERT_TRUE(next.Join(60000)) << "the next call waited without end";
  std::printf("[ figures  ] call after a killed raise: %.0f ms\n", Milliseconds() - started);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
  std::string error;
  EXPECT_TRUE(ParsesAsReport(nextFile, error)) << error;
}

// ---------------------------------------------------------------------------------------------
// The host's floating-point settings.
uint16_t X87Control() {
  uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}
uint16_t X87Status() {
  uint16_t sw;
  __asm__ __volatile__("fnstsw %0" : "=m"(sw));
  return sw;
}
void SetX87Control(uint16_t cw) { __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(cw)); }
uint32_t MXCSR() {
  uint32_t v;
  __asm__ __volatile__("stmxcsr %0" : "=m"(v));
  return v;
}
void SetMXCSR(uint32_t v) { __asm__ __volatile__("ldmxcsr %0" : : "m"(v)); }

// Floating-point exceptions that reach the host's own code after a call (counted, then masked so
// that the test goes on).
volatile LONG g_hostFaults = 0;
LONG CALLBACK CountHostFault(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  const bool floatingPoint = (code >= EXCEPTION_FLT_DENORMAL_OPERAND && code <= EXCEPTION_FLT_UNDERFLOW) ||
                             code == 0xC00002B4 || code == 0xC00002B5;  // multiple faults, multiple traps
  if (!floatingPoint) return EXCEPTION_CONTINUE_SEARCH;
  InterlockedIncrement(&g_hostFaults);
  CONTEXT* c = info->ContextRecord;
#if defined(__x86_64__)
  c->FltSave.ControlWord |= 0x3F;
  c->FltSave.StatusWord &= 0x7F00;
  c->FltSave.MxCsr |= 0x1F80;
  c->MxCsr |= 0x1F80;
#else
  c->FloatSave.ControlWord |= 0x3F;
  c->FloatSave.StatusWord &= 0x7F00;
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

// The host's next floating-point work: exact operations in both units, which raise nothing of
// their own under any setting; a pending exception left in the x87 unit would fire here.
__attribute__((noinline)) bool HostWorkSurvives() {
  g_hostFaults = 0;
  void* handler = AddVectoredExceptionHandler(1, CountHostFault);
  volatile long double x87a = 1.5L, x87b = 2.0L;
  volatile long double x87 = x87a * x87b;
  volatile double ssea = 1.5, sseb = 2.0;
  volatile double sse = ssea * sseb;
  RemoveVectoredExceptionHandler(handler);
  return g_hostFaults == 0 && x87 == 3.0L && sse == 3.0;
}

TEST_F(HostSafety, EveryFloatingPointSettingOfTheHostSurvivesACall) {
  constexpr uint16_t kX87 = 0x037F;   // all masked, 64-bit precision, round to nearest
  constexpr uint32_t kSSE = 0x1F80;   // all masked, round to nearest
  const struct {
    const char* what;
    uint16_t x87;
    uint32_t sse;
  } cases[] = {
      {"defaults", kX87, kSSE},
      {"x87 invalid unmasked", kX87 & ~0x01, kSSE},
      {"x87 denormal unmasked", kX87 & ~0x02, kSSE},
      {"x87 zero divide unmasked", kX87 & ~0x04, kSSE},
      {"x87 overflow unmasked", kX87 & ~0x08, kSSE},
      {"x87 underflow unmasked", kX87 & ~0x10, kSSE},
      {"x87 precision unmasked", kX87 & ~0x20, kSSE},
      {"x87 everything unmasked", 0x0340, kSSE},
      {"x87 round down", kX87 | 0x0400, kSSE},
      {"x87 round up", kX87 | 0x0800, kSSE},
      {"x87 chop", kX87 | 0x0C00, kSSE},
      {"x87 24-bit precision", 0x007F, kSSE},
      {"x87 53-bit precision", 0x027F, kSSE},
      {"SSE invalid unmasked", kX87, kSSE & ~0x0080},
      {"SSE denormal unmasked", kX87, kSSE & ~0x0100},
      {"SSE zero divide unmasked", kX87, kSSE & ~0x0200},
      {"SSE overflow unmasked", kX87, kSSE & ~0x0400},
      {"SSE underflow unmasked", kX87, kSSE & ~0x0800},
      {"SSE precision unmasked", kX87, kSSE & ~0x1000},
      {"SSE everything unmasked", kX87, 0x0000},
      {"SSE round down", kX87, kSSE | 0x2000},
      {"SSE round up", kX87, kSSE | 0x4000},
      {"SSE chop", kX87, kSSE | 0x6000},
      {"SSE flush to zero, denormals are zero", kX87, kSSE | 0x8040},
      {"both everything unmasked, chop", 0x0340 | 0x0C00, 0x6000},
  };
  const uint16_t savedX87 = X87Control();
  const uint32_t savedSSE = MXCSR();
  for (const auto& c : cases) {
    const std::string file = dir_.File("fp.xml");
    DeleteFileA(file.c_str());
    SetX87Control(c.x87);
    SetMXCSR(c.sse);
    GenerateXMLReport(0, file.c_str());
    const uint16_t x87After = X87Control(), statusAfter = X87Status();
    const uint32_t sseAfter = MXCSR();
    const bool survives = HostWorkSurvives();
    SetX87Control(savedX87);
    SetMXCSR(savedSSE);

    EXPECT_EQ(x87After, c.x87) << c.what;
    EXPECT_EQ(sseAfter, c.sse) << c.what;
    EXPECT_EQ(statusAfter & 0x3F & ~c.x87, 0) << c.what << ": x87 exception pending, status " << statusAfter;
    EXPECT_TRUE(survives) << c.what << ": the host's next floating-point operation faulted";
    std::string error;
    EXPECT_TRUE(ParsesAsReport(file, error)) << c.what << ": " << error;
  }
}

TEST_F(HostSafety, TheHostsOwnFloatingPointFlagsStay) {
  // A masked inexact result of the host's leaves the precision flag set in both units; the call
  // neither clears it nor adds flags of its own.
  volatile double third = 1.0;
  volatile long double x87Third = 1.0L;
  __asm__ __volatile__("fnclex");
  SetMXCSR(0x1F80);
  x87Third = x87Third / 3.0L;
  third = third / 3.0;
  const uint16_t statusBefore = X87Status() & 0x3F;
  const uint32_t sseBefore = MXCSR();
  ASSERT_EQ(statusBefore, 0x20);
  ASSERT_EQ(sseBefore, 0x1FA0u);
  GenerateXMLReport(0, dir_.File("flags.xml").c_str());
  EXPECT_EQ(X87Status() & 0x3F, statusBefore);
  EXPECT_EQ(MXCSR(), sseBefore);
  __asm__ __volatile__("fnclex");
  SetMXCSR(0x1F80);
}

// ---------------------------------------------------------------------------------------------
// Control characters in values: an environment variable holding a terminal escape sequence.
TEST_F(HostSafety, ControlCharactersInValuesKeepTheReportReadable) {
  const std::string value = "\x1B[31mred\x1B[0m\x01\x07\x08\x0B\x0C\x1F tab\there";
  ASSERT_TRUE(SetEnvironmentVariableA("HXL_CONTROL_PROBE", value.c_str()));
  const std::string file = dir_.File("controls.xml");
  GenerateXMLReport(0, file.c_str());
  SetEnvironmentVariableA("HXL_CONTROL_PROBE", nullptr);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(ParseReport(ReadFileBytes(file), doc, error)) << error;
  const pugi::xml_node environment =
      doc.child("classes").child("OperatingSystem").find_child_by_attribute("section", "name", "Environment");
  const pugi::xml_node probe = environment.find_child_by_attribute("data", "name", "HXL_CONTROL_PROBE");
  ASSERT_TRUE(probe);
  EXPECT_STREQ(probe.text().get(), " [31mred [0m       tab\there");
}

// ---------------------------------------------------------------------------------------------
// Temporary files that killed hosts left beside the target.
void SetAge(const std::string& path, unsigned minutes, bool folder = false) {
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10000000;
  FILETIME then = {t.LowPart, t.HighPart};
  EXPECT_TRUE(SetFileTime(h, &then, &then, &then)) << path;
  CloseHandle(h);
}

TEST_F(HostSafety, StaleTemporaryFilesOfOursGoWhenTheFolderIsWrittenAgain) {
  const struct {
    const char* name;
    unsigned ageMinutes;
    bool removed;
  } files[] = {
      {"hxl1A2B.tmp", 60, true},       // a killed writer's, an hour old
      {"HXLF.TMP", 24 * 60, true},     // names are compared without case
      {"hxl9c.tmp", 10, true},
      {"hxl5E6F.tmp", 0, false},       // fresh: may belong to a writer about to rename it
      {"hxl12345.tmp", 60, false},     // not a name we give
      {"hxlnotes.tmp", 60, false},
      {"hxl.tmp", 60, false},
      {"hxl1A2B.tmp.xml", 60, false},
      {"other.tmp", 60, false},
      {"hxlBEEF.xml", 60, false},
  };
  for (const auto& f : files) {
    ASSERT_TRUE(WriteBytes(dir_.File(f.name), "left over\r\n")) << f.name;
    SetAge(dir_.File(f.name), f.ageMinutes);
  }
  const std::string folder = dir_.File("hxlABC.tmp");  // a folder of that name is not ours
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  SetAge(folder, 60, true);
  // One a live writer holds open while it writes (old as it may look).
  const std::string held = dir_.File("hxl3C4D.tmp");
  ASSERT_TRUE(WriteBytes(held, "being written"));
  SetAge(held, 60);
  HANDLE writer = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);

  GenerateXMLReport(0, dir_.File("report.xml").c_str());
  EXPECT_TRUE(FileExists(dir_.File("report.xml")));
  for (const auto& f : files) EXPECT_EQ(FileExists(dir_.File(f.name)), !f.removed) << f.name;
  EXPECT_TRUE(FileExists(folder));
  EXPECT_TRUE(FileExists(held));
  CloseHandle(writer);

  // Once its writer is gone, the next call into the folder removes it too.
  GenerateXMLReport(0, dir_.File("report.xml").c_str());
  EXPECT_FALSE(FileExists(held));
  EXPECT_TRUE(FileExists(dir_.File("hxl5E6F.tmp")));
}

// ---------------------------------------------------------------------------------------------
// Many threads with every area, while another thread loads and frees the library by name.

// A report's text with the values that change between two calls by nature blanked (free amounts,
// loads, clocks, times) and the process list left out.
std::string MaskedReport(const std::string& text) {
  static const std::regex varying(
      "(<data name=\"[A-Za-z0-9]*(Free|Load|Frequency|Clusters|UpTime|Uptime|LastBoot)[A-Za-z0-9]*\"[^>]*>)[^<]*");
  std::string out;
  bool inProcesses = false;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find("\r\n", from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    from = end + 2;
    if (line.compare(0, 12, "<ProcessList") == 0) inProcesses = true;
    if (!inProcesses) out += std::regex_replace(line, varying, "$1#") + "\n";
    if (line.compare(0, 14, "</ProcessList>") == 0) inProcesses = false;
  }
  return out;
}

// The first line where two texts differ, after the lines before it, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  size_t line = a.rfind('\n', i) == std::string::npos ? 0 : a.rfind('\n', i) + 1;
  size_t context = line;
  for (int n = 0; n < 6 && context > 0; ++n) context = a.rfind('\n', context - 2) == std::string::npos ? 0 : a.rfind('\n', context - 2) + 1;
  return a.substr(context, line - context) + "alone: " + a.substr(line, a.find('\n', i) - line) + "\n   got: " +
         b.substr(line, b.find('\n', i) - line);
}

struct Loader {
  volatile LONG stop = 0;
  int cycles = 0;
};

DWORD WINAPI LoadAndFreeByName(void* context) {
  auto* loader = static_cast<Loader*>(context);
  while (!InterlockedExchange(const_cast<LONG*>(&loader->stop), loader->stop)) {
    HMODULE module = LoadLibraryA("HXLC.DLL");
    if (module) FreeLibrary(module);
    ++loader->cycles;
    Sleep(1);
  }
  return 0;
}

struct ReportCall {
  HANDLE start;
  int32_t flags;
  std::string file;
};

DWORD WINAPI CallWithFlags(void* context) {
  auto* c = static_cast<ReportCall*>(context);
  WaitForSingleObject(c->start, INFINITE);
  GenerateXMLReport(c->flags, c->file.c_str());
  return 0;
}

TEST_F(HostSafety, ManyThreadsAtOnceWriteWhatOneCallAloneWrites) {
  const int kThreads = 8, kRounds = 10;
  const struct {
    const char* what;
    int32_t flags;
  } cases[] = {{"every area", 0x3FFFF}, {"the network alone", 0x10}};
  for (const auto& c : cases) {
    const std::string aloneFile = dir_.File("alone.xml");
    GenerateXMLReport(c.flags, aloneFile.c_str());
    const std::string alone = MaskedReport(ReadFileBytes(aloneFile));
    ASSERT_GT(alone.size(), 100u) << c.what;
    Loader loader;
    HostThread loading(LoadAndFreeByName, &loader);
    const double started = Milliseconds();
    for (int round = 0; round < kRounds; ++round) {
      const bool sameFile = round % 2 == 1;
      HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
      std::vector<ReportCall> calls(kThreads);
      std::vector<std::unique_ptr<HostThread>> threads;
      for (int i = 0; i < kThreads; ++i) {
        calls[i] = {start, c.flags, dir_.File(sameFile ? "same.xml" : "own" + std::to_string(i) + ".xml")};
        threads.push_back(std::make_unique<HostThread>(CallWithFlags, &calls[i]));
      }
      SetEvent(start);
      for (int i = 0; i < kThreads; ++i)
        ASSERT_TRUE(threads[i]->Join(180000)) << c.what << ", round " << round << ": thread " << i << " did not end";
      CloseHandle(start);
      for (int i = 0; i < (sameFile ? 1 : kThreads); ++i) {
        const std::string got = MaskedReport(ReadFileBytes(calls[i].file));
        EXPECT_TRUE(got == alone) << c.what << ", round " << round << ", " << calls[i].file << "\n"
                                  << FirstDifference(alone, got);
      }
    }
    InterlockedExchange(const_cast<LONG*>(&loader.stop), 1);
    ASSERT_TRUE(loading.Join(10000));
    std::printf("[ figures  ] %s: %d rounds of %d threads in %.0f ms, %d loads and frees beside them\n", c.what,
                kRounds, kThreads, Milliseconds() - started, loader.cycles);
    EXPECT_GT(loader.cycles, 0);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  }
  EXPECT_EQ(dir_.CountFiles(), kThreads + 2);  // own0..7, same, alone: no temporary file left
}

// ---------------------------------------------------------------------------------------------
// Where the report goes: folders of every length up to the longest, and the error of a failed save.

// A folder below `base` whose whole path is `length` characters long (a chain of subfolders).
std::string MakeFolderOfLength(const std::string& base, size_t length, std::vector<std::string>& made) {
  std::string path = base;
  while (path.size() < length) {
    const size_t room = length - path.size() - 1;  // after the separator
    if (room == 0) return std::string();
    const size_t name = room > 200 ? 100 : room;
    path += "\\" + std::string(name, static_cast<char>('a' + made.size() % 26));
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    made.push_back(path);
  }
  return path;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

TEST_F(HostSafety, SavesIntoFoldersOfEveryLengthLeaveTheReportAndNothingElse) {
  // Windows creates folders of up to 247 characters (CreateDirectoryA); a temporary name of ours
  // fits beside the report up to 250. Wine creates longer ones: there the save fails with the
  // real reason and leaves nothing.
  const size_t kLongestSaved = 250;
  hxl::TStringList report;
  report.Add("<?xml version=\"1.0\"?>");
  report.Add("<classes></classes>");
  const size_t shortest = dir_.Path().size() + 2;
  size_t longest = 0;
  for (size_t length = shortest; length < MAX_PATH - 6; ++length) {
    std::vector<std::string> made;
    const std::string folder = MakeFolderOfLength(dir_.Path(), length, made);
    if (folder.empty()) break;  // the system takes no longer folder
    longest = length;
    // A report in the folder (the existing one is set aside and replaced on the second save).
    const std::string target = folder + "\\r.xml";
    for (int save = 0; save < 2; ++save) {
      SetLastError(12345);
      const bool saved = hxl::SaveToFile(report, target);
      const DWORD error = GetLastError();
      EXPECT_EQ(saved, length <= kLongestSaved) << length;
      EXPECT_EQ(error, length <= kLongestSaved ? ERROR_SUCCESS : ERROR_FILENAME_EXCED_RANGE) << length;
    }
    if (length <= kLongestSaved) {
      EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"r.xml"}) << length;
      EXPECT_EQ(ReadFileBytes(target), report.Text());
    } else {
      EXPECT_EQ(FilesIn(folder), std::vector<std::string>{}) << length;
    }
    DeleteFileA(target.c_str());
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryA(it->c_str());
  }
  std::printf("[ figures  ] folders of %u to %u characters\n", static_cast<unsigned>(shortest),
              static_cast<unsigned>(longest));
  EXPECT_GE(longest, 247u) << "folders as long as the system allows were not reached";

  // Through the library at the longest length saved.
  std::vector<std::string> made;
  const std::string folder = MakeFolderOfLength(dir_.Path(), std::min(longest, kLongestSaved), made);
  ASSERT_FALSE(folder.empty());
  const std::string target = folder + "\\r.xml";
  GenerateXMLReport(0, target.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"r.xml"});
  std::string error;
  EXPECT_TRUE(ParsesAsReport(target, error)) << error;
  DeleteFileA(target.c_str());
  for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryA(it->c_str());
}

TEST_F(HostSafety, AFailedSaveTellsItsRealErrorAndKeepsThePreviousFile) {
  const std::string readOnly = dir_.File("readonly.xml");
  ASSERT_TRUE(WriteBytes(readOnly, "previous\r\n"));
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string folder = dir_.File("folder.xml");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const struct {
    std::string target;
    DWORD error;
  } cases[] = {
      {readOnly, ERROR_ACCESS_DENIED},
      {folder, ERROR_ACCESS_DENIED},
      {dir_.File("missing\\r.xml"), ERROR_PATH_NOT_FOUND},
      {"", ERROR_INVALID_NAME},
      {dir_.File(std::string(MAX_PATH, 'x') + ".xml"), ERROR_FILENAME_EXCED_RANGE},
  };
  for (const auto& c : cases) {
    SetLastError(ERROR_SUCCESS);
    GenerateXMLReport(0, c.target.c_str());
    EXPECT_EQ(GetLastError(), c.error) << c.target;
  }
  EXPECT_EQ(ReadFileBytes(readOnly), "previous\r\n");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(FilesIn(dir_.Path()), std::vector<std::string>{"readonly.xml"});  // no temporary file left
}

// ---------------------------------------------------------------------------------------------
// Many calls in a row: the process ends with the handles and memory it had.
TEST_F(HostSafety, CallsInARowKeepHandlesAndMemoryFlat) {
  const std::string file = dir_.File("loop.xml");
  for (int i = 0; i < 3; ++i) GenerateXMLReport(0, file.c_str());  // first-use bindings and caches
  const int kCalls = 40;
  const ProcessFigures before = MeasureProcess();
  const double started = Milliseconds();
  for (int i = 0; i < kCalls; ++i) GenerateXMLReport(0, file.c_str());
  const double elapsed = Milliseconds() - started;
  const ProcessFigures after = MeasureProcess();
  PrintFigures("calls in a row", kCalls, elapsed, before, after);
  EXPECT_LE(after.handles, before.handles);
  EXPECT_LE(after.privateBytes, before.privateBytes + 256 * 1024);
  std::string error;
  EXPECT_TRUE(ParsesAsReport(file, error)) << error;
}

// Loading the library, calling it and unloading it, again and again.
TEST(HostLoadLoop, LoadCallUnloadEndsWhereItStarted) {
  ASSERT_EQ(GetModuleHandleA("HXLC.DLL"), nullptr) << "the library is still bound by another test";
  TempFolder dir;
  const std::string file = dir.File("cycle.xml");
  auto cycle = [&] {
    HMODULE module = LoadLibraryA("HXLC.DLL");
    if (!module) return false;
    const auto generate = reinterpret_cast<THXLC_GenerateXMLReport>(
        reinterpret_cast<void*>(GetProcAddress(module, "GenerateXMLReport")));
    if (generate) generate(0, file.c_str());
    return FreeLibrary(module) && generate && GetModuleHandleA("HXLC.DLL") == nullptr;
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cycle());  // the system's own first-use allocations
  const int kCycles = 50;
  const ProcessFigures before = MeasureProcess();
  const double started = Milliseconds();
  for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(cycle());
  const double elapsed = Milliseconds() - started;
  const ProcessFigures after = MeasureProcess();
  PrintFigures("load, call, unload", kCycles, elapsed, before, after);
  EXPECT_LE(after.handles, before.handles);
  EXPECT_LE(after.privateBytes, before.privateBytes + 64 * 1024);
}

// The thread-local storage indexes a process still has free (the 95 family has 64 to 80 in all).
int FreeTlsIndexes() {
  std::vector<DWORD> taken;
  for (DWORD index; taken.size() < 4096 && (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(index);
  for (DWORD index : taken) TlsFree(index);
  return static_cast<int>(taken.size());
}

TEST(HostLoadLoop, LoadCallUnloadGivesBackEveryThreadLocalIndex) {
  ASSERT_EQ(GetModuleHandleA("HXLC.DLL"), nullptr) << "the library is still bound by another test";
  TempFolder dir;
  const std::string file = dir.File("cycle.xml");
  const int before = FreeTlsIndexes();
  const int kCycles = 100;
  for (int i = 0; i < kCycles; ++i) {
    HMODULE module = LoadLibraryA("HXLC.DLL");
    ASSERT_NE(module, nullptr);
    const auto generate = reinterpret_cast<THXLC_GenerateXMLReport>(
        reinterpret_cast<void*>(GetProcAddress(module, "GenerateXMLReport")));
    ASSERT_NE(generate, nullptr);
    // Every tenth call writes its report; the others gather and have no name to save under.
    generate(0, i % 10 == 0 ? file.c_str() : "");
    ASSERT_TRUE(FreeLibrary(module));
    ASSERT_EQ(GetModuleHandleA("HXLC.DLL"), nullptr);
  }
  const int after = FreeTlsIndexes();
  std::printf("[ figures  ] %d load, call, unload cycles: %d free thread-local indexes before, %d after\n", kCycles,
              before, after);
  EXPECT_EQ(after, before);
}

}  // namespace
