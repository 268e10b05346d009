// The processor collector on this machine: the real instructions, the clock measurement and its
// priorities, the registry values, the report inside THXL's, the command-line host's dump
// reports, and (under Wine) the comparison with what the Linux kernel says in /proc/cpuinfo.
#include <windows.h>

#include <cpuid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HXLC_Intf.h"
#include "HXL_CPU.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"
#include "gtest/gtest.h"

using namespace hxl;

namespace {

std::string ReadWholeFile(const std::string& path, bool& ok) {
  std::string bytes;
  ok = false;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char buf[65536];
  DWORD got = 0;
  // Files of /proc report no size: read until the end.
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  CloseHandle(h);
  ok = true;
  return bytes;
}

// The folder of this test program (HXLC.DLL and hxlreport.exe are built beside it).
std::string ProgramFolder() {
  char path[MAX_PATH + 1] = {0};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p = path;
  return p.substr(0, p.find_last_of("\\/"));
}

// A file of the source tree; HXL_SOURCE_DIR is a Linux path under Wine (drive Z: is the root).
std::string SourceFile(const std::string& relative) {
  const char* root = std::getenv("HXL_SOURCE_DIR");
  if (!root) return std::string();
  std::string path = std::string(root) + "/" + relative;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Runs a command line, its standard output and error going to one file; returns the exit code.
DWORD RunProgram(const std::string& commandLine, const std::string& outputFile, std::string& output) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return static_cast<DWORD>(-1);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi = {};
  std::vector<char> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back('\0');
  DWORD code = static_cast<DWORD>(-1);
  if (CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out);
  bool ok = false;
  output = ReadWholeFile(outputFile, ok);
  return code;
}

std::string DataValue(const pugi::xml_node& element, const char* name) {
  return element.find_child_by_attribute("data", "name", name).child_value();
}

size_t DataCount(const pugi::xml_node& element) {
  size_t n = 0;
  for (pugi::xml_node d : element.children("data")) n += d ? 1 : 0;
  return n;
}

// Reads and parses a report file.
testing::AssertionResult LoadReport(const std::string& file, pugi::xml_document& doc) {
  bool ok = false;
  const std::string bytes = ReadWholeFile(file, ok);
  if (!ok) return testing::AssertionFailure() << "cannot read " << file;
  std::string error;
  if (!hxltest::ParseReport(bytes, doc, error)) return testing::AssertionFailure() << file << ": " << error;
  return testing::AssertionSuccess();
}

std::vector<std::string> ElementNames(const pugi::xml_document& doc) {
  std::vector<std::string> names;
  for (pugi::xml_node n : doc.child("classes").children()) names.push_back(n.name());
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TEST(CPUWin, GathersThisProcessor) {
  TCPU cpu;
  cpu.GetInfo(true, true);
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  EXPECT_EQ(cpu.Count(), static_cast<int32_t>(si.dwNumberOfProcessors));
  EXPECT_EQ(cpu.VendorIDString(), GetVendorIDString());
  EXPECT_EQ(cpu.VendorIDString().size(), 12u);
  EXPECT_EQ(cpu.NameString(), GetNameString());
  EXPECT_GT(cpu.Frequency(), 0);
  EXPECT_FALSE(cpu.FDIVBug());
  EXPECT_FALSE(TestFDIVBug());
  EXPECT_EQ(cpu.SerialNumber(), GetCPUSerialNumber());
  EXPECT_EQ(cpu.SerialNumber().size(), 29u);
  EXPECT_TRUE(cpu.Features().FPU());
  EXPECT_TRUE(cpu.Features().TSC());
  EXPECT_TRUE(cpu.Features().SSE2());  // every x86-64 processor has it
  EXPECT_TRUE(CPUIDAvailable());
  EXPECT_EQ(ExecuteCPUID(0).EAX, cpu.MaximumFunctionLevel());
  EXPECT_GE(cpu.MaximumExtendedFunctionLevel(), 0x80000004u);

  // Processor 0 as the registry holds it.
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    char text[256] = {0};
    DWORD size = sizeof text - 1, type = 0;
    if (RegQueryValueExA(key, "VendorIdentifier", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
        ERROR_SUCCESS) {
      EXPECT_EQ(cpu.REG_Vendor(), std::string(text));
    }
    DWORD mhz = 0;
    size = sizeof mhz;
    if (RegQueryValueExA(key, "~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&mhz), &size) == ERROR_SUCCESS &&
        type == REG_DWORD) {
      EXPECT_EQ(cpu.REG_Frequency(), static_cast<int32_t>(mhz));
    }
    RegCloseKey(key);
  }

  TStringList report;
  cpu.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  EXPECT_EQ(DataCount(doc.child("classes").child("CPU")), 22u);
}

TEST(CPUWin, ClockMeasurementRestoresPriorities) {
  HANDLE process = GetCurrentProcess(), thread = GetCurrentThread();
  const DWORD oldClass = GetPriorityClass(process);
  const int oldPriority = GetThreadPriority(thread);
  ASSERT_TRUE(SetPriorityClass(process, BELOW_NORMAL_PRIORITY_CLASS));
  ASSERT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL));
  const DWORD start = GetTickCount();
  const double mhz = MeasureTSCFrequency();
  const DWORD took = GetTickCount() - start;
  EXPECT_EQ(GetPriorityClass(process), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ABOVE_NORMAL);
  SetThreadPriority(thread, oldPriority);
  SetPriorityClass(process, oldClass);
  EXPECT_GT(mhz, 100.0);
  EXPECT_GE(took, 100u);
}

TEST(CPUWin, InsideTheAggregateReport) {
  ASSERT_TRUE(HXLC_Bind());
  ASSERT_NE(GenerateXMLReport, nullptr);
  hxltest::TempFolder folder;
  const std::string file = folder.File("report.xml");
  GenerateXMLReport(0, file.c_str());
  HXLC_Unbind();
  pugi::xml_document doc;
  ASSERT_TRUE(LoadReport(file, doc));
  const std::vector<std::string> names = ElementNames(doc);
  auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  const auto cpu = at("CPU");
  ASSERT_LT(static_cast<size_t>(cpu), names.size());
  EXPECT_EQ(std::count(names.begin(), names.end(), "CPU"), 1);
  // The processor's three elements together, after the operating system's and before memory.
  ASSERT_LT(static_cast<size_t>(cpu + 2), names.size());
  EXPECT_EQ(names[cpu + 1], "CPUFeatures");
  EXPECT_EQ(names[cpu + 2], "CPUCache");
  if (at("OperatingSystem") < static_cast<long>(names.size())) {
    EXPECT_LT(at("OperatingSystem"), cpu);
  }
  if (at("Memory") < static_cast<long>(names.size())) {
    EXPECT_EQ(at("Memory"), cpu + 3);
  }
}

// ---------------------------------------------------------------------------------------------
TEST(CPUWin, HostWritesReportsOfDumps) {
  const std::string dump = SourceFile("tests/fixtures/cpuid/intel/ia-32/netburst/intel-pentium-4-cpu-1700mhz.test");
  if (dump.empty()) GTEST_SKIP() << "HXL_SOURCE_DIR is not set";
  const std::string host = "\"" + ProgramFolder() + "\\hxlreport.exe\"";
  hxltest::TempFolder folder;
  const std::string report = folder.File("dump.xml");
  const std::string log = folder.File("log.txt");
  std::string output;

  ASSERT_EQ(RunProgram(host + " --cpu-dump \"" + dump + "\" --frequency 1694.6 \"" + report + "\"", log, output), 0u)
      << output;
  pugi::xml_document doc;
  ASSERT_TRUE(LoadReport(report, doc));
  EXPECT_EQ(ElementNames(doc), (std::vector<std::string>{"CPU", "CPUFeatures", "CPUCache"}));
  const pugi::xml_node cpu = doc.child("classes").child("CPU");
  EXPECT_EQ(DataValue(cpu, "Vendor"), "GenuineIntel");
  EXPECT_EQ(DataValue(cpu, "NameString"), "Intel(R) Pentium(R) 4 CPU 1700MHz");
  EXPECT_EQ(DataValue(cpu, "FriendlyName"), "Pentium 4");
  EXPECT_EQ(DataValue(cpu, "CodeName"), "Willamette (0.18 \xC2\xB5m)");
  EXPECT_EQ(DataValue(cpu, "Frequency"), "1700");  // 1695, snapped to the typical clock
  EXPECT_EQ(DataValue(doc.child("classes").child("CPUCache"), "Level2"), "256");

  // A malformed dump: the error names the line, no report is written.
  const std::string bad = folder.File("bad.txt");
  ASSERT_TRUE(hxltest::WriteBytes(bad, "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\r\n"
                                       "CPUID 00000001: 00000F12-0001080A\r\n"));
  const std::string none = folder.File("none.xml");
  EXPECT_EQ(RunProgram(host + " --cpu-dump \"" + bad + "\" --frequency 1700 \"" + none + "\"", log, output), 1u);
  EXPECT_NE(output.find("bad.txt: line 2: the registers '00000F12-0001080A'"), std::string::npos) << output;
  EXPECT_FALSE(hxltest::FileExists(none));

  const struct {
    const char* args;
    const char* message;
  } usage[] = {
      {" --cpu-dump x.txt out.xml", "--cpu-dump needs --frequency MHZ"},
      {" --frequency 100 out.xml", "--frequency goes with --cpu-dump"},
      {" --cpu-dump x.txt --frequency 100 --areas cpu out.xml", "--areas and --flags do not apply"},
      {" --cpu-dump x.txt --frequency fast out.xml", "--frequency wants a clock in MHz"},
      {" --cpu-dump x.txt --frequency -5 out.xml", "--frequency wants a clock in MHz"},
      {" --cpu-dump", "--cpu-dump needs a value"},
  };
  for (const auto& u : usage) {
    EXPECT_EQ(RunProgram(host + u.args, log, output), 2u) << u.args;
    EXPECT_NE(output.find(u.message), std::string::npos) << u.args << ": " << output;
  }
  EXPECT_EQ(RunProgram(host + " --cpu-dump \"" + folder.File("missing.txt") + "\" --frequency 1 \"" + none + "\"",
                       log, output),
            1u);
  EXPECT_NE(output.find("cannot read the dump"), std::string::npos) << output;
  EXPECT_EQ(RunProgram(host + " --help", log, output), 0u);
  EXPECT_NE(output.find("--cpu-dump FILE"), std::string::npos);
  EXPECT_NE(output.find("--frequency MHZ"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Under Wine: the report against the Linux kernel's view of processor 0.
namespace {

struct KernelCPU {
  std::string vendor, modelName;
  std::set<std::string> flags;
  double mhz = 0;       // "cpu MHz": the current clock where frequency scaling is active
  double bogomips = 0;  // on x86 twice the time-stamp counter's clock as the kernel calibrated it
};

bool ReadKernelCPU(KernelCPU& k) {
  bool ok = false;
  const std::string text = ReadWholeFile("Z:\\proc\\cpuinfo", ok);
  if (!ok || text.empty()) return false;
  std::istringstream in(text);
  std::string line;
  int processors = 0;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
    if (key == "processor" && ++processors > 1) break;  // processor 0 only
    if (key == "vendor_id") k.vendor = value;
    if (key == "model name") k.modelName = value;
    if (key == "cpu MHz") k.mhz = std::atof(value.c_str());
    if (key == "bogomips") k.bogomips = std::atof(value.c_str());
    if (key == "flags") {
      std::istringstream words(value);
      for (std::string w; words >> w;) k.flags.insert(w);
    }
  }
  return !k.vendor.empty();
}

// What the instruction itself answers in user mode, read here without the library's code.
struct OwnCPUID {
  unsigned regs[4];
  explicit OwnCPUID(unsigned leaf) { __cpuid_count(leaf, 0, regs[0], regs[1], regs[2], regs[3]); }
};

std::string OwnVendor() {
  OwnCPUID l(0);
  char text[13] = {0};
  std::memcpy(text, &l.regs[1], 4);
  std::memcpy(text + 4, &l.regs[3], 4);
  std::memcpy(text + 8, &l.regs[2], 4);
  return text;
}

std::string OwnName() {
  char text[49] = {0};
  for (unsigned i = 0; i < 3; ++i) {
    OwnCPUID l(0x80000002 + i);
    std::memcpy(text + 16 * i, l.regs, 16);
  }
  return Trim(text);
}

// The kernel's names of the report's flags, with the register bit each comes from.
struct FlagSource {
  const char* report;  // report data name
  const char* kernel;  // /proc/cpuinfo name
  unsigned leaf;
  int bit;
};
const FlagSource kFlagSources[] = {
    {"BuiltInFPU", "fpu", 1, 0},
    {"VirtualModeExtension", "vme", 1, 1},
    {"DebuggingExtension", "de", 1, 2},
    {"PageSizeExtension", "pse", 1, 3},
    {"TimeStampCounter", "tsc", 1, 4},
    {"ModelSpecificRegisters", "msr", 1, 5},
    {"PhysicalAddressExtension", "pae", 1, 6},
    {"MachineCheckException", "mce", 1, 7},
    {"CMPXCHG8BInstruction", "cx8", 1, 8},
    {"OnChipAPICHardware", "apic", 1, 9},
    {"FastSystemCall", "sep", 1, 11},
    {"MemoryTypeRangeRegisters", "mtrr", 1, 12},
    {"PageGlobalExtension", "pge", 1, 13},
    {"MachineCheckArchitecture", "mca", 1, 14},
    {"ConditionalMoveInstruction", "cmov", 1, 15},
    {"PageAttributeTable", "pat", 1, 16},
    {"PageSizeExtension36bit", "pse36", 1, 17},
    {"SerialNumber", "pn", 1, 18},
    {"CLFLUSHInstruction", "clflush", 1, 19},
    {"DebugStore", "dts", 1, 21},
    {"ACPI", "acpi", 1, 22},
    {"MMX", "mmx", 1, 23},
    {"FastFloatingPointSaveRestore", "fxsr", 1, 24},
    {"StreamingSIMDExtensions", "sse", 1, 25},
    {"StreamingSIMDExtensions2", "sse2", 1, 26},
    {"SelfSnoop", "ss", 1, 27},
    {"HyperThreadingTechnology", "ht", 1, 28},
    {"ThermalMonitor", "tm", 1, 29},
    {"3DNow", "3dnow", 0x80000001, 31},
    {"Enhanced3DNow", "3dnowext", 0x80000001, 30},
    {"EnhancedMMX", "mmxext", 0x80000001, 22},
};

}  // namespace

TEST(CPUWin, AgreesWithTheLinuxKernel) {
  KernelCPU kernel;
  if (!ReadKernelCPU(kernel)) GTEST_SKIP() << "no /proc/cpuinfo on drive Z: (not under Wine on Linux)";

  // The report as a host gets it.
  TCPU collector;
  collector.GetInfo(true, true);
  TStringList lines;
  collector.Report(lines, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(lines.Text(), doc, error)) << error;
  const pugi::xml_node cpu = doc.child("classes").child("CPU");
  const pugi::xml_node features = doc.child("classes").child("CPUFeatures");

  // A virtual machine may show the kernel other CPUID answers than user mode gets, and the kernel
  // clears flags it does not use. Where report and kernel differ, the report must then equal what
  // the instruction answers here, and the difference is printed.
  auto differs = [](const char* what, const std::string& report, const std::string& kernelValue,
                    const std::string& instruction) {
    std::printf("[ note     ] %s: report \"%s\", kernel \"%s\", the instruction in user mode \"%s\"\n", what,
                report.c_str(), kernelValue.c_str(), instruction.c_str());
    return report == instruction;
  };

  const std::string vendor = DataValue(cpu, "Vendor");
  if (vendor != kernel.vendor) {
    EXPECT_TRUE(differs("Vendor", vendor, kernel.vendor, OwnVendor()));
  }
  const std::string name = DataValue(cpu, "NameString");
  if (name != kernel.modelName) {
    EXPECT_TRUE(differs("NameString", name, kernel.modelName, OwnName()));
  }
  EXPECT_EQ(name, Trim(collector.NameString()));

  int compared = 0;
  for (const FlagSource& f : kFlagSources) {
    const pugi::xml_node node = features.find_child_by_attribute("data", "name", f.report);
    ASSERT_TRUE(node) << f.report;
    const std::string reported = node.child_value();
    const std::string inKernel = kernel.flags.count(f.kernel) ? "1" : "0";
    ++compared;
    if (reported == inKernel) continue;
    const std::string bit = ((OwnCPUID(f.leaf).regs[3] >> f.bit) & 1u) ? "1" : "0";
    EXPECT_TRUE(differs(f.kernel, reported, inKernel, bit)) << f.report;
  }
  EXPECT_EQ(compared, 31);

  // The clock: the kernel's "cpu MHz", or (where frequency scaling lowers that) the time-stamp
  // counter's clock the kernel calibrated, within 5 %.
  const double reportedMHz = std::atof(DataValue(cpu, "Frequency").c_str());
  ASSERT_GT(kernel.mhz, 0);
  const double tscMHz = kernel.bogomips / 2;
  std::printf("[ note     ] clock: report %.0f MHz, kernel %.3f MHz (time-stamp counter %.3f MHz)\n", reportedMHz,
              kernel.mhz, tscMHz);
  const bool nearCurrent = std::fabs(reportedMHz - kernel.mhz) <= kernel.mhz * 0.05;
  const bool nearCounter = tscMHz > 0 && std::fabs(reportedMHz - tscMHz) <= tscMHz * 0.05;
  EXPECT_TRUE(nearCurrent || nearCounter) << "report " << reportedMHz << " MHz, kernel " << kernel.mhz
                                          << " MHz, counter " << tscMHz << " MHz";
}

// Run by tests/wine/versions.sh under every Windows version: the aggregate report written under
// that version carries the processor area.
TEST(UnderVersion, ProcessorArea) {
  const char* file = std::getenv("HXL_VERSION_REPORT");
  if (!file) GTEST_SKIP() << "HXL_VERSION_REPORT is not set";
  pugi::xml_document doc;
  ASSERT_TRUE(LoadReport(file, doc));
  const pugi::xml_node cpu = doc.child("classes").child("CPU");
  ASSERT_TRUE(cpu);
  EXPECT_EQ(DataCount(cpu), 22u);
  EXPECT_EQ(std::string(cpu.next_sibling().name()), "CPUFeatures");
  EXPECT_EQ(std::string(cpu.next_sibling().next_sibling().name()), "CPUCache");
  EXPECT_EQ(DataValue(cpu, "Vendor"), GetVendorIDString());
  EXPECT_GT(std::atoi(DataValue(cpu, "Frequency").c_str()), 0);
}

// Run by tests/wine/cpu_registry.sh with wrongly typed values of processor 0 in its own prefix.
TEST(CPURegistry, WronglyTypedValues) {
  const char* which = std::getenv("HXL_CPU_REGISTRY_CASE");
  if (!which) GTEST_SKIP() << "HXL_CPU_REGISTRY_CASE is not set (tests/wine/cpu_registry.sh sets it)";
  const std::string kind = which;
  TCPU cpu;
  if (kind == "optional") {
    // ProcessorNameString is a number and ~MHz a text: both reads fail quietly.
    cpu.GetInfo(true, true);
    EXPECT_EQ(cpu.REG_NameString(), "");
    EXPECT_EQ(cpu.REG_Frequency(), 0);
    EXPECT_FALSE(cpu.REG_Vendor().empty());
    EXPECT_GT(cpu.Frequency(), 0);
  } else if (kind == "vendor") {
    // VendorIdentifier is a number: the registry's read error leaves GetInfo.
    EXPECT_THROW(cpu.GetInfo(true, true), ERegistryError);
    EXPECT_EQ(cpu.REG_Vendor(), "");
    EXPECT_EQ(cpu.REG_VendorID(), "");
    // The export contains the failure: the processor's element is marked, the other areas written.
    ASSERT_TRUE(HXLC_Bind());
    hxltest::TempFolder folder;
    const std::string file = folder.File("report.xml");
    GenerateXMLReport(0, file.c_str());
    HXLC_Unbind();
    pugi::xml_document doc;
    std::string error;
    ASSERT_TRUE(hxltest::ParseReport(hxltest::ReadFileBytes(file), doc, error)) << error;
    EXPECT_STRNE(doc.child("classes").child("CPU").attribute("error").value(), "");
    EXPECT_FALSE(doc.child("classes").child("CPU").first_child());
    EXPECT_TRUE(doc.child("classes").child("Memory").child("data"));
  } else {
    FAIL() << "unknown case " << kind;
  }
}
