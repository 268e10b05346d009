// The process list's pure part: SID text, window style names, service configuration texts, the
// kernel's process, module and handle tables in both pointer sizes, and the ProcessList element.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HXL_ProcessesData.h"
#include "Qorvex_Datetime.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::ExpectWellFormed;
using hxltest::Lines;

namespace {

std::vector<std::string> Names(const TStringList& list) { return list.Lines(); }

// A little-endian buffer the tests fill at given offsets.
struct Buffer {
  std::vector<unsigned char> bytes;
  uint64_t base = 0;  // where the kernel's pointers say the buffer lies
  explicit Buffer(size_t size) : bytes(size, 0) {}
  void Put(size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes.at(at + i) = static_cast<unsigned char>(value >> (8 * i));
  }
  void Put16(size_t at, uint64_t v) { Put(at, v, 2); }
  void Put32(size_t at, uint64_t v) { Put(at, v, 4); }
  void Put64(size_t at, uint64_t v) { Put(at, v, 8); }
  void PutPtr(size_t at, uint64_t v, bool wide) { Put(at, v, wide ? 8 : 4); }
  void PutText16(size_t at, const std::u16string& s) {
    for (size_t i = 0; i < s.size(); ++i) Put16(at + 2 * i, s[i]);
  }
  uint64_t Address() const { return reinterpret_cast<uintptr_t>(bytes.data()); }
};

std::vector<unsigned char> Sid(const std::vector<unsigned char>& authority, const std::vector<uint32_t>& subs) {
  std::vector<unsigned char> sid = {1, static_cast<unsigned char>(subs.size())};
  sid.insert(sid.end(), authority.begin(), authority.end());
  for (uint32_t s : subs)
    for (int i = 0; i < 4; ++i) sid.push_back(static_cast<unsigned char>(s >> (8 * i)));
  return sid;
}

}  // namespace

TEST(ProcessSid, TextOfKnownSids) {
  struct Case {
    std::vector<unsigned char> authority;
    std::vector<uint32_t> subs;
    const char* text;
  } cases[] = {
      {{0, 0, 0, 0, 0, 5}, {21, 100, 500}, "S-1-5-21-100-500"},
      {{0, 0, 0, 0, 0, 5}, {18}, "S-1-5-18"},                      // local system
      {{0, 0, 0, 0, 0, 1}, {0}, "S-1-1-0"},                        // everyone
      {{0, 0, 0, 0, 0, 0}, {0}, "S-1-0-0"},                        // null SID: the authority is 0, not left out
      {{0, 0, 0, 0, 0, 16}, {12288}, "S-1-16-12288"},              // high mandatory level
      {{0, 0, 0, 0, 1, 0}, {7}, "S-1-256-7"},                      // authorities are numbers, not byte lists
      {{0, 0, 0, 0, 0, 5}, {21, 4294967295u}, "S-1-5-21-4294967295"},
      {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {1}, "S-1-0x123456789ABC-1"},
      {{0, 0, 0, 0, 0, 5}, {}, "S-1-5"},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> sid = Sid(c.authority, c.subs);
    EXPECT_EQ(GetSidText(sid.data(), sid.size()), c.text);
  }
}

TEST(ProcessSid, ShortOrMissingBytesGiveNoText) {
  std::vector<unsigned char> sid = Sid({0, 0, 0, 0, 0, 5}, {21, 100, 500});
  EXPECT_EQ(GetSidText(sid.data(), sid.size() - 1), "");  // the count promises more than there is
  EXPECT_EQ(GetSidText(sid.data(), 7), "");
  EXPECT_EQ(GetSidText(nullptr, 0), "");
}

TEST(WindowStyleNames, StyleFlagsInListOrder) {
  struct Case {
    uint32_t style;
    std::vector<std::string> names;
  } cases[] = {
      {0, {}},
      // WS_OVERLAPPEDWINDOW | WS_VISIBLE: the group and tab-stop bits are the minimize and maximize boxes
      {0x10CF0000u,
       {"WS_BORDER", "WS_DLGFRAME", "WS_GROUP", "WS_MAXIMIZEBOX", "WS_MINIMIZEBOX", "WS_SYSMENU", "WS_TABSTOP",
        "WS_THICKFRAME", "WS_VISIBLE"}},
      {0x56000000u, {"WS_CHILD", "WS_CLIPCHILDREN", "WS_CLIPSIBLINGS", "WS_VISIBLE"}},
      {0x80000000u, {"WS_POPUP"}},
      {0x29300000u, {"WS_DISABLED", "WS_HSCROLL", "WS_MAXIMIZE", "WS_MINIMIZE", "WS_VSCROLL"}},
      {0x0000FFFFu, {}},  // control-specific bits have no names here
  };
  for (const Case& c : cases) {
    TStringList names;
    StyleNamesOf(c.style, names);
    EXPECT_EQ(Names(names), c.names) << std::hex << c.style;
  }
}

TEST(WindowStyleNames, ExtendedStyleNamesOnlyForPositiveValues) {
  struct Case {
    uint32_t exStyle;
    std::vector<std::string> names;
  } cases[] = {
      {0, {}},            // not even the names of cleared choice flags
      {0x80000000u, {}},  // negative as a signed number
      {0x100u, {"WS_EX_WINDOWEDGE", "WS_EX_LEFT", "WS_EX_LTRREADING", "WS_EX_RIGHTSCROLLBAR"}},
      {0x00040388u,
       {"WS_EX_TOPMOST", "WS_EX_TOOLWINDOW", "WS_EX_WINDOWEDGE", "WS_EX_CLIENTEDGE", "WS_EX_LEFT", "WS_EX_LTRREADING",
        "WS_EX_RIGHTSCROLLBAR", "WS_EX_APPWINDOW"}},
      {0x00037000u,
       {"WS_EX_RIGHT", "WS_EX_RTLREADING", "WS_EX_LEFTSCROLLBAR", "WS_EX_CONTROLPARENT", "WS_EX_STATICEDGE"}},
      {0x0000067Fu,
       {"WS_EX_ACCEPTFILES", "WS_EX_DLGMODALFRAME", "WS_EX_NOPARENTNOTIFY", "WS_EX_TOPMOST", "WS_EX_TRANSPARENT",
        "WS_EX_MDICHILD", "WS_EX_CLIENTEDGE", "WS_EX_CONTEXTHELP", "WS_EX_LEFT", "WS_EX_LTRREADING",
        "WS_EX_RIGHTSCROLLBAR"}},
  };
  for (const Case& c : cases) {
    TStringList names;
    ExStyleNamesOf(c.exStyle, names);
    EXPECT_EQ(Names(names), c.names) << std::hex << c.exStyle;
  }
}

TEST(WindowStyleNames, ClassStyleNames) {
  struct Case {
    uint32_t style;
    std::vector<std::string> names;
  } cases[] = {
      {0, {}},
      {0x000Bu, {"CS_VREDRAW", "CS_HREDRAW", "CS_DBLCLKS"}},
      {0x7FEFu,
       {"CS_BYTEALIGNCLIENT", "CS_VREDRAW", "CS_HREDRAW", "CS_KEYCVTWINDOW", "CS_DBLCLKS", "CS_OWNDC", "CS_CLASSDC",
        "CS_PARENTDC", "CS_NOKEYCVT", "CS_NOCLOSE", "CS_SAVEBITS", "CS_BYTEALIGNWINDOW", "CS_GLOBALCLASS"}},
      {0x00020000u, {}},  // CS_DROPSHADOW is not listed
  };
  for (const Case& c : cases) {
    TStringList names;
    ClassStyleNamesOf(c.style, names);
    EXPECT_EQ(Names(names), c.names) << std::hex << c.style;
  }
}

TEST(ServiceConfig, TypeCodes) {
  const struct {
    uint32_t platform, code;
  } cases[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {256, 6}, {0, 0}, {0x110, 0}, {3, 0}, {64, 0}};
  for (const auto& c : cases) EXPECT_EQ(ServiceTypeCode(c.platform), c.code) << c.platform;
}

TEST(ServiceConfig, DependenciesAndPaths) {
  const struct {
    std::string list;
    const char* text;
  } cases[] = {
      {std::string("\0\0", 2), ""},
      {std::string("RpcSs\0\0", 7), "RpcSs"},
      {std::string("RpcSs\0+TDI\0Tcpip\0\0", 18), "RpcSs +TDI Tcpip"},
      {std::string("Lanman Server\0\0", 15), "Lanman Server"},  // a blank splits like a NUL
      {std::string("A\0\0B\0\0", 6), "A"},                      // nothing after the double NUL
      {std::string("Unterminated"), "Unterminated"},             // ends with the bytes given
  };
  for (const auto& c : cases) EXPECT_EQ(DependenciesText(c.list.data(), c.list.size()), c.text);
  EXPECT_EQ(DependenciesText(nullptr, 10), "");
  EXPECT_EQ(WithoutQuotes("\"C:\\Program Files\\svc.exe\" -k \"x\""), "C:\\Program Files\\svc.exe -k x");
}

// ---------------------------------------------------------------------------------------------
// The handle table as the kernel fills it.
namespace {

struct HandleRow {
  uint32_t pid;
  uint8_t type, flags;
  uint16_t handle;
  uint64_t object;
  uint32_t access;
};

Buffer HandleTable(const std::vector<HandleRow>& rows, bool wide, uint32_t declared) {
  const size_t first = wide ? 8 : 4, size = wide ? 24 : 16;
  Buffer b(first + rows.size() * size);
  b.Put32(0, declared);
  for (size_t i = 0; i < rows.size(); ++i) {
    const size_t at = first + i * size;
    b.Put32(at, rows[i].pid);
    b.bytes[at + 4] = rows[i].type;
    b.bytes[at + 5] = rows[i].flags;
    b.Put16(at + 6, rows[i].handle);
    b.PutPtr(at + 8, rows[i].object, wide);
    b.Put32(at + (wide ? 16 : 12), rows[i].access);
  }
  return b;
}

const std::vector<HandleRow> kHandleRows = {
    {4, 5, 0, 0x10, 0x81234560, 0x1F0FFF},    // a process
    {4, 26, 0, 0x14, 0x81234570, 0x120089},   // a file
    {4, 8, 0, 0, 0x81234580, 0x1F0003},       // handle 0: skipped
    {2, 16, 0, 0x18, 0x81234590, 0xF01FF},    // process 2, type word 16: skipped on NT 4 only
    {0x1234, 6, 2, 0x1C, 0x812345A0, 0x1F03FF},  // inherit flag set: the type word leaves the table
    {0x1234, 27, 0, 0x20, 0x812345B0, 0x1},   // type number past the table
};

}  // namespace

TEST(HandleTable, EntriesSkippedAndTypeNamesInBothPointerSizes) {
  for (bool wide : {false, true}) {
    for (bool nt4 : {false, true}) {
      SCOPED_TRACE(std::string(wide ? "64-bit" : "32-bit") + (nt4 ? " NT 4" : ""));
      Buffer b = HandleTable(kHandleRows, wide, static_cast<uint32_t>(kHandleRows.size()));
      TNativeLayout layout;
      layout.pointerBits = wide ? 64 : 32;
      layout.nt4 = nt4;
      const THandleWalk w = ReadHandles(b.bytes.data(), b.bytes.size(), layout, 1000);
      EXPECT_EQ(w.Declared, 6u);
      EXPECT_EQ(w.Walked, 6u);
      EXPECT_EQ(w.Skipped, nt4 ? 2u : 1u);
      EXPECT_FALSE(w.Truncated);
      std::vector<std::string> types;
      for (const THandleInfo& h : w.Handles) types.push_back(h.TypeName);
      std::vector<std::string> expected = {"Process", "File"};
      if (!nt4) expected.push_back("Desktop");
      expected.push_back("Unknown type 518");
      expected.push_back("Unknown type 27");
      EXPECT_EQ(types, expected);
      ASSERT_FALSE(w.Handles.empty());
      EXPECT_EQ(w.Handles[0].ProcessID, 4u);
      EXPECT_EQ(w.Handles[0].Handle, 0x10);
      EXPECT_EQ(w.Handles[0].Object, 0x81234560u);
      EXPECT_EQ(w.Handles[0].GrantedAccess, 0x1F0FFFu);
      EXPECT_EQ(w.Handles.back().ProcessID, 0x1234u);
      EXPECT_EQ(w.Handles.back().ObjectType, 27);
    }
  }
}

TEST(HandleTable, CountBeyondTheBufferOrTheLimitStopsTheWalk) {
  for (bool wide : {false, true}) {
    TNativeLayout layout;
    layout.pointerBits = wide ? 64 : 32;
    // The table claims a million entries but the buffer holds six.
    Buffer b = HandleTable(kHandleRows, wide, 1000000);
    THandleWalk w = ReadHandles(b.bytes.data(), b.bytes.size(), layout, 1000);
    EXPECT_EQ(w.Walked, 6u);
    EXPECT_TRUE(w.Truncated);
    // A partial last entry is not read.
    w = ReadHandles(b.bytes.data(), b.bytes.size() - 1, layout, 1000);
    EXPECT_EQ(w.Walked, 5u);
    // The limit keeps memory bounded.
    w = ReadHandles(b.bytes.data(), b.bytes.size(), layout, 2);
    EXPECT_EQ(w.Handles.size(), 2u);
    EXPECT_TRUE(w.Truncated);
    // Fewer declared than present: exactly the declared number.
    b.Put32(0, 2);
    w = ReadHandles(b.bytes.data(), b.bytes.size(), layout, 1000);
    EXPECT_EQ(w.Walked, 2u);
    EXPECT_FALSE(w.Truncated);
    EXPECT_EQ(ReadHandles(b.bytes.data(), 3, layout, 1000).Walked, 0u);
  }
}

TEST(HandleTable, TypeTableBoundsAndQueriedNames) {
  EXPECT_EQ(HandleTypeName(0), "Unknown");
  EXPECT_EQ(HandleTypeName(26), "File");
  EXPECT_EQ(HandleTypeName(27), "Unknown type 27");
  EXPECT_EQ(HandleTypeName(0xFFFF), "Unknown type 65535");
  EXPECT_EQ(ObjectTypeIndex("file"), 26);
  EXPECT_EQ(ObjectTypeIndex("Event"), 8);
  EXPECT_EQ(ObjectTypeIndex("WindowStation"), -1);  // spelled "Window Station" in the table
  EXPECT_EQ(ObjectTypeIndex("ALPC Port"), -1);
}

// ---------------------------------------------------------------------------------------------
// The process table as the kernel fills it.
namespace {

struct ProcessRow {
  uint32_t pid, parent, handles;
  int32_t priority;
  std::u16string name;
  std::vector<uint32_t> threadIds;
};

// Entries laid out as the kernel of the given pointer size and version writes them, each with its
// threads and then its name.
Buffer ProcessTable(const std::vector<ProcessRow>& rows, const TNativeLayout& l) {
  const bool wide = l.pointerBits == 64;
  const size_t threadsAt = wide ? 256 : l.nt4 ? 136 : 184, threadSize = wide ? 80 : 64;
  std::vector<size_t> at;
  size_t total = 0;
  for (const ProcessRow& r : rows) {
    at.push_back(total);
    total += (threadsAt + r.threadIds.size() * threadSize + r.name.size() * 2 + 7) / 8 * 8;
  }
  Buffer b(total);
  // A 32-bit kernel's pointers into the buffer: an address of that system, not of this one.
  b.base = wide ? b.Address() : 0x00A30000u;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ProcessRow& r = rows[i];
    const size_t e = at[i];
    b.Put32(e, i + 1 < rows.size() ? at[i + 1] - e : 0);
    b.Put32(e + 4, r.threadIds.size());
    b.Put64(e + 32, 116444736000000000ull + r.pid);  // create time
    b.Put64(e + 40, 25000000);                         // user: 2.5 s
    b.Put64(e + 48, 14000000);                         // kernel: 1.4 s
    const size_t nameAt = e + threadsAt + r.threadIds.size() * threadSize;
    b.Put16(e + 56, r.name.size() * 2);
    b.Put16(e + 58, r.name.size() * 2);
    b.PutPtr(e + (wide ? 64 : 60), r.name.empty() ? 0 : b.base + nameAt, wide);
    b.PutText16(nameAt, r.name);
    b.Put32(e + (wide ? 72 : 64), static_cast<uint32_t>(r.priority));
    b.PutPtr(e + (wide ? 80 : 68), r.pid, wide);
    b.PutPtr(e + (wide ? 88 : 72), r.parent, wide);
    b.Put32(e + (wide ? 96 : 76), r.handles);
    const size_t vm = e + (wide ? 112 : 88), s = wide ? 8 : 4;
    b.PutPtr(vm, 0x2000000, wide);      // peak virtual size
    b.PutPtr(vm + s, 0x1800000, wide);  // virtual size
    b.Put32(vm + 2 * s, 777);           // page faults
    b.PutPtr(vm + 3 * s + 1 * s, 0x300000, wide);  // working set
    b.PutPtr(vm + 3 * s + 7 * s, 0x500000, wide);  // peak page file usage
    if (!l.nt4) b.Put64(e + (wide ? 208 : 136), 42);  // read operations
    for (size_t t = 0; t < r.threadIds.size(); ++t) {
      const size_t th = e + threadsAt + t * threadSize;
      b.Put64(th + 16, 99);  // create time
      b.PutPtr(th + (wide ? 32 : 28), 0x7C810000, wide);
      b.PutPtr(th + (wide ? 40 : 32), r.pid, wide);
      b.PutPtr(th + (wide ? 48 : 36), r.threadIds[t], wide);
      b.Put32(th + (wide ? 56 : 40), 9);
      b.Put32(th + (wide ? 60 : 44), 8);
      b.Put32(th + (wide ? 72 : 56), 6);  // wait reason
    }
  }
  return b;
}

const std::vector<ProcessRow> kProcessRows = {
    {0, 0, 0, 0, u"", {0}},
    {4, 0, 300, 8, u"System", {8, 12}},
    {1234, 4, 17, 8, u"probe.exe ", {1240, 1244, 1248}},
};

}  // namespace

TEST(NativeProcessTable, EntriesOfEveryLayout) {
  for (unsigned bits : {32u, 64u}) {
    for (bool nt4 : {false, true}) {
      if (bits == 64 && nt4) continue;
      SCOPED_TRACE(std::to_string(bits) + (nt4 ? " NT 4" : ""));
      TNativeLayout l;
      l.pointerBits = bits;
      l.nt4 = nt4;
      Buffer b = ProcessTable(kProcessRows, l);
      const std::vector<TNativeProcess> p = ReadNativeProcesses(b.bytes.data(), b.bytes.size(), b.base, l);
      ASSERT_EQ(p.size(), 3u);
      EXPECT_EQ(p[0].PID, 0u);
      EXPECT_EQ(p[0].ImageName, u"");
      EXPECT_EQ(p[1].ImageName, u"System");
      EXPECT_EQ(p[2].ImageName, u"probe.exe ");
      EXPECT_EQ(p[2].PID, 1234u);
      EXPECT_EQ(p[2].ParentPID, 4u);
      EXPECT_EQ(p[2].HandleCount, 17u);
      EXPECT_EQ(p[2].Priority, 8);
      EXPECT_EQ(p[2].ThreadCount, 3u);
      EXPECT_EQ(p[2].UserTime, 25000000);
      EXPECT_EQ(p[2].VMCounters.VirtualSize, 0x1800000u);
      EXPECT_EQ(p[2].VMCounters.PageFaultCount, 777u);
      EXPECT_EQ(p[2].VMCounters.WorkingSetSize, 0x300000u);
      EXPECT_EQ(p[2].VMCounters.PeakPagefileUsage, 0x500000u);
      // NT 4 has no I/O counters: what follows its VM counters is the first thread.
      EXPECT_EQ(p[2].HasIOCounters, !nt4);
      EXPECT_EQ(p[2].IOCounters.ReadOperationCount, nt4 ? 0u : 42u);
      ASSERT_EQ(p[2].Threads.size(), 3u);
      EXPECT_EQ(p[2].Threads[2].ClientThread, 1248u);
      EXPECT_EQ(p[2].Threads[2].ClientProcess, 1234u);
      EXPECT_EQ(p[2].Threads[2].StartAddress, 0x7C810000u);
      EXPECT_EQ(p[2].Threads[2].CreateTime, 99);
      EXPECT_EQ(p[2].Threads[2].Priority, 9);
      EXPECT_EQ(p[2].Threads[2].BasePriority, 8);
      EXPECT_EQ(p[2].Threads[2].WaitReason, 6u);

      TProcessInfo idle, probe;
      ApplyNativeProcess(p[0], "", idle);
      EXPECT_EQ(idle.Name, "[System Idle Process]");
      ApplyNativeProcess(p[2], "probe.exe ", probe);
      EXPECT_EQ(probe.Name, "probe.exe");
      EXPECT_EQ(probe.Threads.size(), 3u);
    }
  }
}

TEST(NativeProcessTable, BrokenTablesEndTheWalk) {
  TNativeLayout l;
  l.pointerBits = 32;
  Buffer b = ProcessTable(kProcessRows, l);
  // An offset that would wrap around the address space ends the walk.
  const size_t last = b.bytes.size() - ((184 + 3 * 64 + 20 + 7) / 8 * 8);
  b.Put32(last, static_cast<uint32_t>(0x100000000ull - last));
  EXPECT_EQ(ReadNativeProcesses(b.bytes.data(), b.bytes.size(), b.base, l).size(), 3u);
  // A name that points outside the buffer is not read; an offset past the end stops the walk.
  b = ProcessTable(kProcessRows, l);
  b.Put32(0, 0x7FFFFFF0);
  b.Put32(60, 0x10);
  std::vector<TNativeProcess> p = ReadNativeProcesses(b.bytes.data(), b.bytes.size(), b.base, l);
  ASSERT_EQ(p.size(), 1u);
  // A thread count larger than the entry holds reads only the threads that are there.
  b = ProcessTable(kProcessRows, l);
  b.Put32(b.bytes.size() - ((184 + 3 * 64 + 20 + 7) / 8 * 8) + 4, 1000);
  p = ReadNativeProcesses(b.bytes.data(), b.bytes.size(), b.base, l);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_LE(p[2].Threads.size(), 3u);
  EXPECT_TRUE(ReadNativeProcesses(b.bytes.data(), 100, b.base, l).empty());
}

TEST(DriverTable, EveryEntryWithinTheLengthInBothPointerSizes) {
  for (bool wide : {false, true}) {
    const size_t first = wide ? 8 : 4, size = wide ? 296 : 284, p = wide ? 8 : 4;
    const char* names[] = {"\\SystemRoot\\system32\\ntoskrnl.exe", "\\SystemRoot\\system32\\hal.dll"};
    Buffer b(first + 2 * size);  // exactly two entries: the last one ends at the length
    b.Put32(0, 2);
    for (size_t i = 0; i < 2; ++i) {
      const size_t at = first + i * size;
      b.PutPtr(at + p, 0x1000 * (i + 1), wide);
      b.PutPtr(at + 2 * p, 0x80400000 + 0x100000 * i, wide);
      b.Put32(at + 3 * p, 0x1A0000 + i);
      b.Put16(at + 3 * p + 8, i);
      b.Put16(at + 3 * p + 10, 7);
      std::memcpy(&b.bytes[at + 3 * p + 16], names[i], std::strlen(names[i]));
    }
    std::vector<TDriverInfo> d = ReadDrivers(b.bytes.data(), b.bytes.size(), wide ? 64 : 32);
    ASSERT_EQ(d.size(), 2u) << wide;
    EXPECT_EQ(d[1].ImageName, names[1]);
    EXPECT_EQ(d[1].ImageBase, 0x80500000u);
    EXPECT_EQ(d[1].MappedBase, 0x2000u);
    EXPECT_EQ(d[1].ImageSize, 0x1A0001u);
    EXPECT_EQ(d[1].Index, 0x70001u);
    EXPECT_EQ(ReadDrivers(b.bytes.data(), b.bytes.size() - 1, wide ? 64 : 32).size(), 1u);
    b.Put32(0, 50);  // a count past the buffer
    EXPECT_EQ(ReadDrivers(b.bytes.data(), b.bytes.size(), wide ? 64 : 32).size(), 2u);
  }
}

// ---------------------------------------------------------------------------------------------
TEST(ProcessReport, NTProcessWithHexadecimalIdentifiers) {
  TProcessInfo p;
  p.PID = 1234;
  p.ParentPID = 0xABCDEF;
  p.Name = "a&b.exe";
  p.ImageName = "C:\\x\\a&b.exe";
  p.Priority = 8;
  p.ThreadCount = 3;
  p.CreateTime = 3600ll * 10000000 + 6000000;  // rounds up to the next second
  p.KernelTime = 14000000;
  p.UserTime = 25000000;
  p.VMCounters.PageFaultCount = 777;
  p.VMCounters.VirtualSize = 0x180000000ull;  // beyond 32 bits on 64-bit Windows
  p.IOCounters.OtherTransferCount = 5;
  TStringList lines;
  WriteProcessLines({p}, true, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc);
  const pugi::xml_node list = doc.child("classes").child("ProcessList");
  ASSERT_TRUE(list) << Lines(lines);
  EXPECT_STREQ(list.attribute("classname").value(), "TProcessList");
  const pugi::xml_node s = list.child("section");
  EXPECT_STREQ(s.attribute("name").value(), "a&b.exe");
  EXPECT_STREQ(s.find_child_by_attribute("data", "name", "PID").text().get(), "4D2");
  EXPECT_STREQ(s.find_child_by_attribute("data", "name", "ParentPID").text().get(), "ABCDEF");
  EXPECT_STREQ(s.find_child_by_attribute("data", "name", "ImageName").text().get(), "C:\\x\\a&b.exe");
  EXPECT_STREQ(s.find_child_by_attribute("data", "name", "ThreadCount").text().get(), "3");
  EXPECT_EQ(std::string(s.find_child_by_attribute("data", "name", "UserTime").text().get()),
            FormatSeconds(3, true, false, true));
  EXPECT_EQ(std::string(s.find_child_by_attribute("data", "name", "CreateTime").text().get()),
            FormatSeconds(3601, true, false, true));
  const pugi::xml_node vm = s.find_child_by_attribute("section", "name", "VMCounters");
  ASSERT_EQ(std::distance(vm.children("data").begin(), vm.children("data").end()), 11);
  EXPECT_STREQ(vm.find_child_by_attribute("data", "name", "PageFaultCount").attribute("unit").value(), "");
  EXPECT_STREQ(vm.find_child_by_attribute("data", "name", "VirtualSize").attribute("unit").value(), "B");
  EXPECT_STREQ(vm.find_child_by_attribute("data", "name", "VirtualSize").text().get(), "6442450944");
  const pugi::xml_node io = s.find_child_by_attribute("section", "name", "IOCounters");
  ASSERT_EQ(std::distance(io.children("data").begin(), io.children("data").end()), 6);
  EXPECT_STREQ(io.find_child_by_attribute("data", "name", "OtherTransferCount").text().get(), "5");
  EXPECT_FALSE(s.find_child_by_attribute("data", "name", "Usage"));
}

TEST(ProcessReport, TimesAtTheEndsOfTheRange) {
  // Counters a kernel table can hold, however unlikely: no overflow while rounding.
  const struct {
    int64_t time;
    int64_t seconds;
  } cases[] = {{0, 0}, {4999999, 0}, {5000000, 1}, {INT64_MAX, INT64_MAX / 10000000},  // .4775807 s: rounds down
               {INT64_MIN, INT64_MIN / 10000000}, {-5000000, -1}, {15000000, 2}};
  for (const auto& c : cases) {
    TProcessInfo p;
    p.UserTime = c.time;
    TStringList lines;
    WriteProcessLines({p}, true, lines);
    pugi::xml_document doc;
    ExpectWellFormed(lines, doc);
    EXPECT_EQ(std::string(doc.child("classes").child("ProcessList").child("section")
                              .find_child_by_attribute("data", "name", "UserTime").text().get()),
              FormatSeconds(c.seconds, true, false, true))
        << c.time;
  }
}

TEST(ProcessReport, NinetyFiveFamilyWritesTheUsageInstead) {
  TProcessInfo p;
  p.PID = 0xFFF1A2B3u;  // 95-family identifiers are obfuscated pointers
  p.Name = "KERNEL32.DLL";
  p.Usage = 1;
  TStringList lines;
  WriteProcessLines({p, TProcessInfo()}, false, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc, "Windows 98");
  const pugi::xml_node s = doc.child("classes").child("ProcessList").child("section");
  EXPECT_STREQ(s.find_child_by_attribute("data", "name", "PID").text().get(), "FFF1A2B3");
  EXPECT_STREQ(s.find_child_by_attribute("data", "name", "Usage").text().get(), "1");
  EXPECT_FALSE(s.find_child_by_attribute("data", "name", "CreateTime"));
  EXPECT_FALSE(s.find_child_by_attribute("section", "name", "VMCounters"));
  EXPECT_EQ(std::distance(doc.child("classes").child("ProcessList").children("section").begin(),
                          doc.child("classes").child("ProcessList").children("section").end()),
            2);
}

// Loader list entries as 32-bit and 64-bit processes lay them out: the load-order link, base,
// entry point, size, then the full and base names (length, room, text address).
TEST(LoaderEntry, FieldsInBothPointerSizes) {
  struct Case {
    unsigned bits;
    size_t base, fullName, baseName, size;
  } cases[] = {{32, 0x18, 0x24, 0x2C, 0x34}, {64, 0x30, 0x48, 0x58, 0x68}};
  for (const Case& c : cases) {
    const bool wide = c.bits == 64;
    const TLoaderOffsets at = LoaderOffsets(c.bits);
    EXPECT_EQ(at.EntryBytes, c.size) << c.bits;
    EXPECT_EQ(at.PebLoaderData, wide ? 0x18u : 0x0Cu);
    EXPECT_EQ(at.LoadOrderHead, wide ? 0x10u : 0x0Cu);
    Buffer b(c.size);
    b.PutPtr(0, 0x7FF00100, wide);                       // next entry
    b.PutPtr(wide ? 8 : 4, 0x7FF00000, wide);            // the link's back pointer, not read
    b.PutPtr(c.base, 0x77E60000, wide);                  // DllBase
    b.PutPtr(c.base + (wide ? 8 : 4), 0x77E6B3C5, wide);  // EntryPoint
    b.Put32(c.base + (wide ? 16 : 8), 0x000F4000);       // SizeOfImage
    b.Put16(c.fullName, 66);
    b.Put16(c.fullName + 2, 68);
    b.PutPtr(c.fullName + (wide ? 8 : 4), 0x00142A10, wide);
    b.Put16(c.baseName, 24);
    b.Put16(c.baseName + 2, 26);
    b.PutPtr(c.baseName + (wide ? 8 : 4), 0x00142A10 + 42, wide);
    TLoaderEntry e;
    ASSERT_TRUE(ReadLoaderEntry(b.bytes.data(), b.bytes.size(), c.bits, e)) << c.bits;
    EXPECT_EQ(e.Next, 0x7FF00100u);
    EXPECT_EQ(e.DllBase, 0x77E60000u);
    EXPECT_EQ(e.EntryPoint, 0x77E6B3C5u);
    EXPECT_EQ(e.SizeOfImage, 0x000F4000u);
    EXPECT_EQ(e.FullNameBytes, 66);
    EXPECT_EQ(e.FullNameAddress, 0x00142A10u);
    EXPECT_EQ(e.BaseNameBytes, 24);
    EXPECT_EQ(BaseNameIndexInFullName(e), 21);  // C:\WINDOWS\system32\|kernel32.dll

    TLoaderEntry untouched;
    untouched.DllBase = 5;
    EXPECT_FALSE(ReadLoaderEntry(b.bytes.data(), c.size - 1, c.bits, untouched));
    EXPECT_FALSE(ReadLoaderEntry(nullptr, c.size, c.bits, untouched));
    EXPECT_EQ(untouched.DllBase, 5u);
  }
}

// The base name is taken from the full name only where it lies wholly inside its text, on a
// character boundary; anywhere else it is read on its own.
TEST(LoaderEntry, BaseNameInsideTheFullNameOnly) {
  struct Case {
    uint64_t full;
    uint16_t fullBytes;
    uint64_t base;
    uint16_t baseBytes;
    long index;
  } cases[] = {
      {0x1000, 40, 0x1000, 40, 0},    // a name without folder
      {0x1000, 40, 0x1028, 0, 20},    // empty, at the very end
      {0x1000, 40, 0x1010, 24, 8},    // ends with the full name
      {0x1000, 40, 0x1010, 26, -1},   // runs past it
      {0x1000, 40, 0x1011, 4, -1},    // between two characters
      {0x1000, 40, 0x0FFE, 4, -1},    // before it
      {0x1000, 40, 0x2000, 8, -1},    // a text of its own
      {0, 0, 0, 0, -1},               // no full name at all
  };
  for (const Case& c : cases) {
    TLoaderEntry e;
    e.FullNameAddress = c.full;
    e.FullNameBytes = c.fullBytes;
    e.BaseNameAddress = c.base;
    e.BaseNameBytes = c.baseBytes;
    EXPECT_EQ(BaseNameIndexInFullName(e), c.index) << std::hex << c.full << " " << c.base;
  }
}
