#include "HXL_ProcessesData.h"

#include <cctype>
#include <cstring>
#include <set>

#include "HXL_ReportWriter.h"
#include "Qorvex_Datetime.h"
#include "Qorvex_Native.h"

namespace hxl {

namespace {

struct TFlagName {
  uint32_t flag;
  const char* name;
};

const TFlagName kStyleNames[] = {
    {0x00800000u, "WS_BORDER"},     {0x40000000u, "WS_CHILD"},       {0x02000000u, "WS_CLIPCHILDREN"},
    {0x04000000u, "WS_CLIPSIBLINGS"}, {0x08000000u, "WS_DISABLED"},  {0x00400000u, "WS_DLGFRAME"},
    {0x00020000u, "WS_GROUP"},      {0x00100000u, "WS_HSCROLL"},     {0x01000000u, "WS_MAXIMIZE"},
    {0x00010000u, "WS_MAXIMIZEBOX"}, {0x20000000u, "WS_MINIMIZE"},   {0x00020000u, "WS_MINIMIZEBOX"},
    {0x80000000u, "WS_POPUP"},      {0x00080000u, "WS_SYSMENU"},     {0x00010000u, "WS_TABSTOP"},
    {0x00040000u, "WS_THICKFRAME"}, {0x10000000u, "WS_VISIBLE"},     {0x00200000u, "WS_VSCROLL"},
};

const TFlagName kExStyleNamesBefore[] = {
    {0x10u, "WS_EX_ACCEPTFILES"},  {0x1u, "WS_EX_DLGMODALFRAME"}, {0x4u, "WS_EX_NOPARENTNOTIFY"},
    {0x8u, "WS_EX_TOPMOST"},       {0x20u, "WS_EX_TRANSPARENT"},  {0x40u, "WS_EX_MDICHILD"},
    {0x80u, "WS_EX_TOOLWINDOW"},   {0x100u, "WS_EX_WINDOWEDGE"},  {0x200u, "WS_EX_CLIENTEDGE"},
    {0x400u, "WS_EX_CONTEXTHELP"},
};

// Flags whose absence has a name of its own.
struct TFlagChoice {
  uint32_t flag;
  const char* set;
  const char* clear;
};
const TFlagChoice kExStyleChoices[] = {
    {0x1000u, "WS_EX_RIGHT", "WS_EX_LEFT"},
    {0x2000u, "WS_EX_RTLREADING", "WS_EX_LTRREADING"},
    {0x4000u, "WS_EX_LEFTSCROLLBAR", "WS_EX_RIGHTSCROLLBAR"},
};

const TFlagName kExStyleNamesAfter[] = {
    {0x10000u, "WS_EX_CONTROLPARENT"}, {0x20000u, "WS_EX_STATICEDGE"}, {0x40000u, "WS_EX_APPWINDOW"},
};

const TFlagName kClassStyleNames[] = {
    {0x1000u, "CS_BYTEALIGNCLIENT"}, {0x1u, "CS_VREDRAW"},     {0x2u, "CS_HREDRAW"},   {0x4u, "CS_KEYCVTWINDOW"},
    {0x8u, "CS_DBLCLKS"},            {0x20u, "CS_OWNDC"},      {0x40u, "CS_CLASSDC"},  {0x80u, "CS_PARENTDC"},
    {0x100u, "CS_NOKEYCVT"},         {0x200u, "CS_NOCLOSE"},   {0x800u, "CS_SAVEBITS"},
    {0x2000u, "CS_BYTEALIGNWINDOW"}, {0x4000u, "CS_GLOBALCLASS"},
};

template <size_t N>
void AddSetFlags(uint32_t value, const TFlagName (&table)[N], TStringList& names) {
  for (const TFlagName& f : table)
    if (value & f.flag) names.Add(f.name);
}

// Little-endian reads from a buffer whose bounds the caller has checked.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) { return static_cast<uint32_t>(U16(p)) | static_cast<uint32_t>(U16(p + 2)) << 16; }
uint64_t U64(const unsigned char* p) { return static_cast<uint64_t>(U32(p)) | static_cast<uint64_t>(U32(p + 4)) << 32; }
int64_t I64(const unsigned char* p) { return static_cast<int64_t>(U64(p)); }
// A pointer-sized field.
uint64_t Ptr(const unsigned char* p, bool wide) { return wide ? U64(p) : U32(p); }

// Offsets of one system process entry.
struct TProcessOffsets {
  size_t nameLength, nameBuffer, basePriority, pid, parent, handles, vm, io, threads;
  size_t threadSize;
};

TProcessOffsets ProcessOffsets(const TNativeLayout& layout) {
  if (layout.pointerBits == 64) return {56, 64, 72, 80, 88, 96, 112, 208, 256, 80};
  return {56, 60, 64, 68, 72, 76, 88, 136, layout.nt4 ? size_t(136) : size_t(184), 64};
}

TThreadInfo ReadThread(const unsigned char* p, bool wide) {
  TThreadInfo t;
  t.KernelTime = I64(p);
  t.UserTime = I64(p + 8);
  t.CreateTime = I64(p + 16);
  t.WaitTime = U32(p + 24);
  const size_t base = wide ? 32 : 28;  // the start address is aligned to its size
  const size_t ptr = wide ? 8 : 4;
  t.StartAddress = Ptr(p + base, wide);
  t.ClientProcess = Ptr(p + base + ptr, wide);
  t.ClientThread = Ptr(p + base + 2 * ptr, wide);
  const size_t rest = base + 3 * ptr;
  t.Priority = static_cast<int32_t>(U32(p + rest));
  t.BasePriority = static_cast<int32_t>(U32(p + rest + 4));
  t.ContextSwitchCount = U32(p + rest + 8);
  t.ThreadState = U32(p + rest + 12);
  t.WaitReason = U32(p + rest + 16);
  return t;
}

TVMCounters ReadVMCounters(const unsigned char* p, bool wide) {
  // Sizes are pointer-sized; the page fault count is 32 bits, padded to the next size.
  const size_t s = wide ? 8 : 4;
  TVMCounters v;
  v.PeakVirtualSize = Ptr(p, wide);
  v.VirtualSize = Ptr(p + s, wide);
  v.PageFaultCount = U32(p + 2 * s);
  uint64_t* rest[] = {&v.PeakWorkingSetSize,         &v.WorkingSetSize,         &v.QuotaPeakPagedPoolUsage,
                      &v.QuotaPagedPoolUsage,        &v.QuotaPeakNonPagedPoolUsage, &v.QuotaNonPagedPoolUsage,
                      &v.PagefileUsage,              &v.PeakPagefileUsage};
  for (size_t i = 0; i < 8; ++i) *rest[i] = Ptr(p + 3 * s + i * s, wide);
  return v;
}

TIOCounters ReadIOCounters(const unsigned char* p) {
  TIOCounters c;
  c.ReadOperationCount = U64(p);
  c.WriteOperationCount = U64(p + 8);
  c.OtherOperationCount = U64(p + 16);
  c.ReadTransferCount = U64(p + 24);
  c.WriteTransferCount = U64(p + 32);
  c.OtherTransferCount = U64(p + 40);
  return c;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string GetSidText(const unsigned char* sid, size_t size) {
  if (!sid || size < 8) return std::string();
  const size_t count = sid[1];
  if (size < 8 + 4 * count) return std::string();
  // The identifier authority is a 48-bit big-endian number: decimal as usual, hexadecimal when it
  // does not fit 32 bits.
  uint64_t authority = 0;
  for (size_t i = 2; i < 8; ++i) authority = authority << 8 | sid[i];
  std::string text = authority >> 32 ? Format("S-1-0x%12.12x", authority) : "S-1-" + std::to_string(authority);
  for (size_t i = 0; i < count; ++i) text += "-" + std::to_string(U32(sid + 8 + 4 * i));
  return text;
}

void StyleNamesOf(uint32_t style, TStringList& names) { AddSetFlags(style, kStyleNames, names); }

void ExStyleNamesOf(uint32_t exStyle, TStringList& names) {
  if (static_cast<int32_t>(exStyle) <= 0) return;
  AddSetFlags(exStyle, kExStyleNamesBefore, names);
  for (const TFlagChoice& c : kExStyleChoices) names.Add(exStyle & c.flag ? c.set : c.clear);
  AddSetFlags(exStyle, kExStyleNamesAfter, names);
}

void ClassStyleNamesOf(uint32_t classStyle, TStringList& names) { AddSetFlags(classStyle, kClassStyleNames, names); }

uint32_t ServiceTypeCode(uint32_t platformType) {
  static const uint32_t kPlatformTypes[] = {1, 2, 4, 8, 16, 32, 256};
  for (uint32_t i = 0; i < sizeof kPlatformTypes / sizeof kPlatformTypes[0]; ++i)
    if (kPlatformTypes[i] == platformType) return i;
  return 0;
}

std::string WithoutQuotes(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '"') out += c;
  return out;
}

std::string DependenciesText(const char* list, size_t size) {
  std::string text, name;
  if (!list) return text;
  for (size_t i = 0; i < size; ++i) {
    const char c = list[i];
    if (c == '\0' || c == ' ') {
      if (!name.empty()) text += name + " ";
      name.clear();
      if (c == '\0' && (i + 1 >= size || list[i + 1] == '\0')) break;
    } else {
      name += c;
    }
  }
  if (!name.empty()) text += name;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<TNativeProcess> ReadNativeProcesses(const unsigned char* buffer, size_t size, uint64_t bufferAddress,
                                                const TNativeLayout& layout) {
  std::vector<TNativeProcess> out;
  if (!buffer) return out;
  const bool wide = layout.pointerBits == 64;
  const TProcessOffsets o = ProcessOffsets(layout);
  std::set<size_t> seen;
  size_t at = 0;
  while (at <= size && size - at >= o.threads && seen.insert(at).second) {
    const unsigned char* e = buffer + at;
    TNativeProcess p;
    p.ThreadCount = U32(e + 4);
    p.CreateTime = I64(e + 32);
    p.UserTime = I64(e + 40);
    p.KernelTime = I64(e + 48);
    p.Priority = static_cast<int32_t>(U32(e + o.basePriority));
    p.PID = static_cast<uint32_t>(Ptr(e + o.pid, wide));
    p.ParentPID = static_cast<uint32_t>(Ptr(e + o.parent, wide));
    p.HandleCount = U32(e + o.handles);
    p.VMCounters = ReadVMCounters(e + o.vm, wide);
    if (!layout.nt4) {
      p.IOCounters = ReadIOCounters(e + o.io);
      p.HasIOCounters = true;
    }
    // The name lies in the buffer (usually after the threads); one that points elsewhere is not read.
    const size_t nameBytes = U16(e + o.nameLength) & ~size_t(1);
    const uint64_t namePtr = Ptr(e + o.nameBuffer, wide);
    if (nameBytes && namePtr >= bufferAddress && namePtr - bufferAddress <= size &&
        size - static_cast<size_t>(namePtr - bufferAddress) >= nameBytes) {
      const unsigned char* n = buffer + static_cast<size_t>(namePtr - bufferAddress);
      for (size_t i = 0; i < nameBytes; i += 2) p.ImageName += static_cast<char16_t>(U16(n + i));
    }
    const size_t next = U32(e);
    // Threads up to the next entry (or the buffer's end).
    const size_t entryEnd = next ? (next <= size - at ? at + next : size) : size;
    for (uint32_t t = 0; t < p.ThreadCount; ++t) {
      const size_t off = at + o.threads + t * o.threadSize;
      if (off > entryEnd || entryEnd - off < o.threadSize) break;
      p.Threads.push_back(ReadThread(buffer + off, wide));
    }
    out.push_back(std::move(p));
    if (next == 0 || next > size - at) break;
    at += next;
  }
  return out;
}

void ApplyNativeProcess(const TNativeProcess& entry, const std::string& name, TProcessInfo& process) {
  process.PID = entry.PID;
  std::string trimmed = name;
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.pop_back();
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= ' ') trimmed.erase(0, 1);
  process.Name = trimmed.empty() && entry.PID == 0 ? "[System Idle Process]" : trimmed;
  process.Priority = entry.Priority;
  process.ParentPID = entry.ParentPID;
  process.ThreadCount = entry.ThreadCount;
  process.HandleCount = entry.HandleCount;
  process.CreateTime = entry.CreateTime;
  process.UserTime = entry.UserTime;
  process.KernelTime = entry.KernelTime;
  process.VMCounters = entry.VMCounters;
  if (entry.HasIOCounters) process.IOCounters = entry.IOCounters;
  if (process.Threads.empty()) process.Threads = entry.Threads;
}

std::vector<TDriverInfo> ReadDrivers(const unsigned char* buffer, size_t size, unsigned pointerBits) {
  std::vector<TDriverInfo> out;
  const bool wide = pointerBits == 64;
  const size_t first = wide ? 8 : 4;
  const size_t entrySize = wide ? 296 : 284;
  if (!buffer || size < 4) return out;
  const uint32_t count = U32(buffer);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = first + static_cast<size_t>(i) * entrySize;
    if (at > size || size - at < entrySize) break;
    const unsigned char* e = buffer + at;
    const size_t p = wide ? 8 : 4;
    TDriverInfo d;
    d.MappedBase = Ptr(e + p, wide);
    d.ImageBase = Ptr(e + 2 * p, wide);
    d.ImageSize = U32(e + 3 * p);
    d.Index = U32(e + 3 * p + 8);  // load-order and init-order index
    const char* name = reinterpret_cast<const char*>(e + 3 * p + 16);
    d.ImageName.assign(name, strnlen(name, 256));
    out.push_back(std::move(d));
  }
  return out;
}

TLoaderOffsets LoaderOffsets(unsigned pointerBits) {
  TLoaderOffsets o;
  if (pointerBits == 64) {
    o.PebLoaderData = 0x18;
    o.LoadOrderHead = 0x10;
    o.EntryBytes = 0x68;
  } else {
    o.PebLoaderData = 0x0C;
    o.LoadOrderHead = 0x0C;
    o.EntryBytes = 0x34;
  }
  return o;
}

bool ReadLoaderEntry(const unsigned char* bytes, size_t size, unsigned pointerBits, TLoaderEntry& entry) {
  const bool wide = pointerBits == 64;
  if (!bytes || size < LoaderOffsets(pointerBits).EntryBytes) return false;
  const size_t p = wide ? 8 : 4;
  // Three list links (two pointers each), base, entry point, size, then the two counted texts
  // (lengths, then the text's address at the next pointer boundary).
  const size_t base = 6 * p;
  const size_t fullName = base + 3 * p;  // the 32-bit size takes a whole pointer slot
  const size_t baseName = fullName + 2 * p;
  TLoaderEntry e;
  e.Next = Ptr(bytes, wide);
  e.DllBase = Ptr(bytes + base, wide);
  e.EntryPoint = Ptr(bytes + base + p, wide);
  e.SizeOfImage = U32(bytes + base + 2 * p);
  e.FullNameBytes = U16(bytes + fullName);
  e.FullNameAddress = Ptr(bytes + fullName + p, wide);
  e.BaseNameBytes = U16(bytes + baseName);
  e.BaseNameAddress = Ptr(bytes + baseName + p, wide);
  entry = e;
  return true;
}

long BaseNameIndexInFullName(const TLoaderEntry& entry) {
  if (!entry.FullNameAddress || entry.BaseNameAddress < entry.FullNameAddress) return -1;
  const uint64_t offset = entry.BaseNameAddress - entry.FullNameAddress;
  if (offset > entry.FullNameBytes || offset % 2 || entry.FullNameBytes - offset < entry.BaseNameBytes) return -1;
  return static_cast<long>(offset / 2);
}

std::string HandleTypeName(uint16_t typeWord) {
  if (typeWord < ObjectTypeNameCount) return ObjectTypeNames[typeWord];
  return Format("Unknown type %d", typeWord);
}

int ObjectTypeIndex(const std::string& typeName) {
  const std::string l = Lower(typeName);
  for (int i = 0; i < ObjectTypeNameCount; ++i)
    if (Lower(ObjectTypeNames[i]) == l) return i;
  return -1;
}

THandleWalk ReadHandles(const unsigned char* buffer, size_t size, const TNativeLayout& layout, size_t limit) {
  THandleWalk walk;
  const bool wide = layout.pointerBits == 64;
  const size_t first = wide ? 8 : 4;
  const size_t entrySize = wide ? 24 : 16;
  if (!buffer || size < 4) return walk;
  walk.Declared = U32(buffer);
  const size_t fit = size < first ? 0 : (size - first) / entrySize;
  const uint32_t n = static_cast<uint32_t>(walk.Declared < fit ? walk.Declared : fit);
  walk.Truncated = n < walk.Declared;
  for (uint32_t i = 0; i < n; ++i) {
    const unsigned char* e = buffer + first + static_cast<size_t>(i) * entrySize;
    ++walk.Walked;
    THandleInfo h;
    h.ProcessID = U32(e);
    h.ObjectType = static_cast<uint16_t>(e[4] | e[5] << 8);
    h.Handle = U16(e + 6);
    h.Object = Ptr(e + 8, wide);
    h.GrantedAccess = U32(e + (wide ? 16 : 12));
    if (h.Handle == 0 || (layout.nt4 && h.ProcessID == 2 && h.ObjectType == 16)) {
      ++walk.Skipped;
      continue;
    }
    if (walk.Handles.size() >= limit) {
      walk.Truncated = true;
      break;
    }
    h.TypeName = HandleTypeName(h.ObjectType);
    walk.Handles.push_back(std::move(h));
  }
  return walk;
}

// ---------------------------------------------------------------------------------------------
namespace {

std::string Seconds(int64_t time100ns) {
  // Rounded to whole seconds, half away from zero, without overflow at the ends of the range.
  int64_t s = time100ns / 10000000;
  const int64_t rest = time100ns % 10000000;
  if (rest >= 5000000) ++s;
  if (rest <= -5000000) --s;
  return FormatSeconds(s, true, false, true);
}

// The counters of a process as they are reported, in report order; `bytes` gives the unit "B".
template <typename Counters>
struct TCounterLine {
  const char* name;
  uint64_t Counters::*field;
  bool bytes;
};
const TCounterLine<TVMCounters> kVMCounterLines[] = {
    {"PeakVirtualSize", &TVMCounters::PeakVirtualSize, true},
    {"VirtualSize", &TVMCounters::VirtualSize, true},
    {"PageFaultCount", &TVMCounters::PageFaultCount, false},
    {"PeakWorkingSetSize", &TVMCounters::PeakWorkingSetSize, true},
    {"WorkingSetSize", &TVMCounters::WorkingSetSize, true},
    {"QuotaPeakPagedPoolUsage", &TVMCounters::QuotaPeakPagedPoolUsage, true},
    {"QuotaPagedPoolUsage", &TVMCounters::QuotaPagedPoolUsage, true},
    {"QuotaPeakNonPagedPoolUsage", &TVMCounters::QuotaPeakNonPagedPoolUsage, true},
    {"QuotaNonPagedPoolUsage", &TVMCounters::QuotaNonPagedPoolUsage, true},
    {"PagefileUsage", &TVMCounters::PagefileUsage, true},
    {"PeakPagefileUsage", &TVMCounters::PeakPagefileUsage, true},
};
const TCounterLine<TIOCounters> kIOCounterLines[] = {
    {"ReadOperationCount", &TIOCounters::ReadOperationCount, false},
    {"WriteOperationCount", &TIOCounters::WriteOperationCount, false},
    {"OtherOperationCount", &TIOCounters::OtherOperationCount, false},
    {"ReadTransferCount", &TIOCounters::ReadTransferCount, false},
    {"WriteTransferCount", &TIOCounters::WriteTransferCount, false},
    {"OtherTransferCount", &TIOCounters::OtherTransferCount, false},
};

// A section of counters, each as a signed 64-bit number (a larger value is written as the
// largest one).
template <typename Counters, size_t N>
void WriteCounters(TReportWriter& w, const char* title, const Counters& counters,
                   const TCounterLine<Counters> (&lines)[N]) {
  auto section = w.Section(title);
  for (const auto& line : lines) {
    const uint64_t value = counters.*line.field;
    const int64_t v = value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
    w.Integer(line.name, v, line.bytes ? Unit("B") : TValueAttrs{});
  }
}

}  // namespace

void WriteProcessLines(const std::vector<TProcessInfo>& processes, bool nt, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("ProcessList", "TProcessList");
  for (const TProcessInfo& p : processes) {
    auto process = w.Section(p.Name);
    w.HexInteger("PID", p.PID);
    w.HexInteger("ParentPID", p.ParentPID);
    w.Text("Name", p.Name);
    w.Text("ImageName", p.ImageName);
    w.Integer("Priority", p.Priority);
    w.Integer("ThreadCount", p.ThreadCount);
    if (!nt) {
      w.Integer("Usage", p.Usage);
      continue;
    }
    w.Text("CreateTime", Seconds(p.CreateTime));
    w.Text("KernelTime", Seconds(p.KernelTime));
    w.Text("UserTime", Seconds(p.UserTime));
    WriteCounters(w, "VMCounters", p.VMCounters, kVMCounterLines);
    WriteCounters(w, "IOCounters", p.IOCounters, kIOCounterLines);
  }
}

}  // namespace hxl
