// hxlreport: a command-line host of HXLC.DLL. It binds the library by name, as any host does,
// and writes a report of the areas chosen by name or by flags number.
//
// It also writes the processor area from a recorded CPUID dump (--cpu-dump), the machine area
// (Machine, SMBIOS and BIOS elements) from tables recorded with "dmidecode --dump-bin"
// (--smbios-dump), and the Monitor element of an EDID block from a file (--edid). Such reports
// describe
// another machine, so they do not go through the library's export: the host links the pure
// decoding and report code of those units statically for them.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HXLC_Intf.h"
#include "HXL_Areas.h"
#include "HXL_CPU.h"
#include "HXL_MachineData.h"
#include "HXL_MonitorData.h"

namespace {

// Writes the fixed option text, then lists the areas by flag bit rather than by row: the outer
// loop walks bits 0 to 31 and prints each row whose flagBit equals that bit. For example, cpu (bit
// 0, 0x00001) comes before machine (bit 1, 0x00002), although the rows put Memory and OS between
// them.
void Usage(FILE* out) {
  std::fprintf(out,
               "Usage: hxlreport [--areas LIST | --flags N] [--time] [--repeat N] OUTPUT.xml\n"
               "       hxlreport [--areas LIST | --flags N] [--time] --to FOLDER\n"
               "       hxlreport --cpu-dump FILE --frequency MHZ [--time] OUTPUT.xml\n"
               "       hxlreport --smbios-dump FILE [--time] OUTPUT.xml\n"
               "       hxlreport --edid FILE [--time] OUTPUT.xml\n"
               "\n"
               "Writes a report of this machine through HXLC.DLL.\n"
               "\n"
               "  --areas LIST      comma-separated area names, or \"all\" (default: all)\n"
               "  --flags N         the flags number itself (decimal, or hexadecimal with 0x)\n"
               "  --time            print the time spent writing the report and, from the library, each area's\n"
               "                    gathering, writing and saving times (on standard error), and the\n"
               "                    process's peak private memory\n"
               "  --repeat N        write the report N times in this process (1 to 1000; with --time, each\n"
               "                    call's time and their median)\n"
               "  --cpu-dump FILE   instead, write the processor area (CPU, CPUFeatures, CPUCache) of\n"
               "                    a recorded CPUID dump: lines \"CPUID <leaf>: EAX-EBX-ECX-EDX\" in\n"
               "                    hexadecimal; other lines are ignored, the first line for a leaf\n"
               "                    counts, a leaf missing from the dump reads as zeros. Processor\n"
               "                    count, registry values and the FDIV test are left empty.\n"
               "  --frequency MHZ   with --cpu-dump: the processor clock in MHz as measured (a dump\n"
               "                    cannot measure it); rounded and snapped to a typical clock as a\n"
               "                    measurement is\n"
               "  --smbios-dump FILE  instead, write the machine area of tables recorded with\n"
               "                    \"dmidecode --dump-bin\" (entry point at the start of the file, the\n"
               "                    structure table at the address it names): the SMBIOS element and\n"
               "                    the BIOS texts the tables state; the addresses reported are those\n"
               "                    of the file, the running system's values (name, user, boot time,\n"
               "                    uptime, computer device) are left empty\n"
               "  --edid FILE       instead, write the Monitor element of a monitor's EDID block:\n"
               "                    the binary block (128 bytes, extensions ignored), or the\n"
               "                    hexadecimal text that tools print of it\n"
               "  --to FOLDER       write the report into FOLDER (a local folder or a share) as\n"
               "                    <machine>_<yyyymmdd-hhmmss>.xml, the time the gathering began in\n"
               "                    UTC; the file appears complete or not at all, and a name that\n"
               "                    exists is never overwritten (-2, -3, ... is added instead).\n"
               "                    Prints the name written.\n"
               "  --help            this text\n"
               "\n"
               "Areas and their flag bits:\n");
  // Flag bits are distinct and below 32, as the table's static_asserts check, so each row is
  // printed exactly once.
  for (unsigned bit = 0; bit < 32; ++bit)
    for (const hxl::TAreaRow& a : hxl::kAreas)
      if (a.flagBit == bit)
        std::fprintf(out, "  %-10s bit %2u  0x%05X  %s\n", a.hostName, bit, 1u << bit, a.description);
}

// Every usage error ends here and returns exit code 2, which main passes straight back; failures
// after parsing return 1. A caller whose message is fixed passes "%s" as fmt, so a '%' in the text
// is never read as a format.
int Fail(const char* fmt, const char* arg) {
  std::fprintf(stderr, "hxlreport: ");
  std::fprintf(stderr, fmt, arg);
  std::fprintf(stderr, "\nTry 'hxlreport --help'.\n");
  return 2;
}

// strtoull with base 0 takes decimal, hexadecimal after 0x, and also octal after a leading 0. For
// example, "0x3FFFF" gives 262143 and "010" gives 8.
bool ParseFlags(const char* text, unsigned& flags) {
  if (!*text) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  // strtoull accepts a minus sign and negates the value, so a leading '-' is refused outright.
  // Trailing text leaves *end pointing at it and fails. Overflow yields ULLONG_MAX, which is above
  // the 32-bit limit and is refused too.
  if (*end || v > 0xFFFFFFFFull || *text == '-') return false;
  flags = static_cast<unsigned>(v);
  return true;
}

// Splits the list at commas, lowercases each name and ORs in its flag bit; "all" adds every flag,
// and a repeated name does no harm. For example, "CPU,Disk" gives bit 0 and bit 11, which is
// 0x801. The loop runs while start <= size, so an empty list or a trailing comma yields an empty
// name; that name matches nothing and is returned in bad.
bool ParseAreas(const std::string& list, unsigned& flags, std::string& bad) {
  // Resetting flags makes --areas replace the default of all flags instead of adding to it, and a
  // second --areas replaces the first.
  flags = 0;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(start, comma - start);
    // The cast to unsigned char keeps bytes above 127 within what tolower accepts.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool found = false;
    if (name == "all") {
      flags |= hxl::AllFlags();
      found = true;
    }
    for (const hxl::TAreaRow& a : hxl::kAreas)
      if (name == a.hostName) {
        flags |= 1u << a.flagBit;
        found = true;
      }
    if (!found) {
      bad = name;
      return false;
    }
    // After the last name comma equals size, so start becomes size + 1 and the loop ends.
    start = comma + 1;
  }
  return true;
}

// A clock in MHz: a plain decimal number from 0 to 100000.
bool ParseFrequency(const char* text, double& mhz) {
  // strtod accepts a sign, so signs are refused before it runs. isfinite then rejects "inf" and
  // "nan", which strtod also parses.
  if (!*text || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (*end || !std::isfinite(v) || v < 0 || v > 100000) return false;
  mhz = v;
  return true;
}

// Reads a whole dump file (at most 64 MB); prints the failure and returns false.
bool ReadDumpFile(const std::string& dumpFile, std::string& bytes) {
  // 64u << 20 is 67108864 bytes.
  constexpr size_t kMaxDumpBytes = 64u << 20;
  // The deleter closes the file on every return path, including the failures below.
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(dumpFile.c_str(), "rb"), &std::fclose);
  if (!in) {
    std::fprintf(stderr, "hxlreport: cannot read the dump %s\n", dumpFile.c_str());
    return false;
  }
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in.get())) > 0) {
    bytes.append(buf, got);
    // The size is checked after each append, so at most one 64 KB buffer past the limit is ever
    // held.
    if (bytes.size() > kMaxDumpBytes) {
      std::fprintf(stderr, "hxlreport: the dump %s is larger than 64 MB\n", dumpFile.c_str());
      return false;
    }
  }
  // fread returns 0 both at end of file and on a read error; ferror tells the two apart.
  if (std::ferror(in.get())) {
    std::fprintf(stderr, "hxlreport: cannot read the dump %s\n", dumpFile.c_str());
    return false;
  }
  return true;
}

// Writes a standalone report of a dump file: `write` decodes the bytes into report lines or says
// why it cannot.
using DumpWriter = bool (*)(const std::string& bytes, double mhz, hxl::TStringList& report, std::string& error);

// Reads the dump, passes it to the decoder and saves the lines to output, printing the cause of
// any failure and returning 1, or 0 on success. The timed span covers decoding and saving, not
// reading the file. mhz is used only by the CPU writer; the other adapters ignore it.
int WriteDumpReport(const char* what, DumpWriter write, const std::string& dumpFile, double mhz,
                    const std::string& output, bool timeIt) {
  std::string bytes;
  if (!ReadDumpFile(dumpFile, bytes)) return 1;
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  hxl::TStringList report;
  std::string error;
  if (!write(bytes, mhz, report, error)) {
    std::fprintf(stderr, "hxlreport: %s: %s\n", dumpFile.c_str(), error.c_str());
    return 1;
  }
  if (!hxl::SaveToFile(report, output)) {
    std::fprintf(stderr, "hxlreport: cannot write the report to %s (error %lu)\n", output.c_str(), GetLastError());
    return 1;
  }
  QueryPerformanceCounter(&t1);
  if (timeIt)
    std::printf("%s dump report: %.3f ms\n", what, 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) /
                                                     static_cast<double>(freq.QuadPart));
  return 0;
}

// Adapts the CPU dump decoder to the DumpWriter signature.
bool WriteCPU(const std::string& bytes, double mhz, hxl::TStringList& report, std::string& error) {
  return hxl::WriteCPUDumpReport(bytes, mhz, report, error);
}

// The unnamed double drops the frequency. The bytes are copied into the byte vector the machine
// decoder takes.
bool WriteSMBIOS(const std::string& bytes, double, hxl::TStringList& report, std::string& error) {
  return hxl::WriteMachineDumpReport(std::vector<uint8_t>(bytes.begin(), bytes.end()), report, error);
}

// values is taken by value, so sorting does not reorder the caller's times. An even count averages
// the two middle values: {3,1,4,2} sorts to 1,2,3,4 and gives (2+3)/2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The process's peak private (committed) memory, from the process-status library where the
// system has it (NT 4 with its redistributable and later; not the 95 family).
void PrintPeakMemory() {
  // A local struct with the layout of the counters GetProcessMemoryInfo fills. cb, its first
  // field, carries the struct's size into the call.
  struct Counters {
    DWORD cb, pageFaultCount;
    SIZE_T peakWorkingSetSize, workingSetSize, quotaPeakPagedPoolUsage, quotaPagedPoolUsage,
        quotaPeakNonPagedPoolUsage, quotaNonPagedPoolUsage, pagefileUsage, peakPagefileUsage;
  };
  using GetProcessMemoryInfoFn = BOOL(WINAPI*)(HANDLE, Counters*, DWORD);
  // psapi is loaded at run time, so a system without it just prints no memory line.
  HMODULE psapi = LoadLibraryA("psapi.dll");
  if (!psapi) return;
  // The cast through a plain function pointer turns GetProcAddress's result into the typed
  // pointer.
  auto get = reinterpret_cast<GetProcessMemoryInfoFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(psapi, "GetProcessMemoryInfo")));
  Counters c = {};
  c.cb = sizeof c;
  // peakPagefileUsage is the peak committed private memory printed as "private memory"; dividing
  // by 1048576 turns bytes into MB.
  if (get && get(GetCurrentProcess(), &c, sizeof c))
    std::printf("peak private memory: %.1f MB (peak working set %.1f MB)\n",
                static_cast<double>(c.peakPagefileUsage) / 1048576.0,
                static_cast<double>(c.peakWorkingSetSize) / 1048576.0);
  FreeLibrary(psapi);
}

bool WriteEDID(const std::string& bytes, double, hxl::TStringList& report, std::string& error) {
  return hxl::WriteEDIDFileReport(bytes, report, error);
}

// Returns the last-write time of one named file, or false when it cannot be found.
bool LastWrite(const std::string& file, FILETIME& t) {
  // FindFirstFile rather than GetFileAttributesEx, which the 95 family lacks; a name with
  // wildcards would find some other file.
  if (file.find_first_of("*?") != std::string::npos) return false;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(file.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  t = data.ftLastWriteTime;
  return true;
}


// --to FOLDER: a report per run under a name of its own, for a folder many machines write into.

// The machine's name as a file name part: characters file systems refuse become '-'.
std::string FileNamePart(const std::string& name) {
  std::string out;
  // Control characters, path separators, wildcards, quotes, '|', space and '.' all become '-'. For
  // example, "PC 01.lab" becomes "PC-01-lab". An empty name becomes "unknown".
  for (unsigned char c : name) out += (c < 0x20 || std::strchr("\\/:*?\"<>| .", c)) ? '-' : static_cast<char>(c);
  return out.empty() ? std::string("unknown") : out;
}

std::string ThisMachineName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof name;
  // When the call fails the name stays empty, so the file name part becomes "unknown".
  if (!GetComputerNameA(name, &size)) name[0] = 0;
  return name;
}

// "yyyymmdd-hhmmss" of a UTC time.
std::string CollectionStamp(const SYSTEMTIME& t) {
  // Each field is zero-padded, so the stamp is always 15 characters and names sort by time.
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // A folder that already ends in a separator, or a bare drive such as "C:", gets no extra
  // backslash.
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':')) return folder + name;
  return folder + "\\" + name;
}

// Size of a file, or -1 when it cannot be found.
long long FileSize(const std::string& file) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(file.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  FindClose(find);
  // Joins the high and low 32-bit halves of the size.
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Writes the report into `folder`: the library saves it under a temporary name of the kind it
// uses itself (so a host killed meanwhile leaves a file the next save there removes), and the
// complete file is then renamed to its final name. MoveFile never replaces a file, so two writers
// that pick the same name cannot overwrite each other; the later one takes the next suffix.
int WriteToFolder(unsigned flags, const std::string& folder, bool timeIt) {
  // Checks that the path exists and is a directory before anything is created in it.
  DWORD attrs = GetFileAttributesA(folder.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    std::fprintf(stderr, "hxlreport: %s is not a folder\n", folder.c_str());
    return 1;
  }
  SYSTEMTIME began;
  // The time is taken before gathering, so the name states when gathering began, in UTC.
  GetSystemTime(&began);
  const std::string base = FileNamePart(ThisMachineName()) + "_" + CollectionStamp(began);
  char temp[MAX_PATH + 16];
  // With 0 as the unique number, GetTempFileNameA creates an empty file of a unique name inside
  // the folder itself. The final MoveFileA is therefore a rename within that one folder.
  if (!GetTempFileNameA(folder.c_str(), "hxl", 0, temp)) {
    std::fprintf(stderr, "hxlreport: cannot write into %s (error %lu)\n", folder.c_str(), GetLastError());
    return 1;
  }
  // Only set when timing; the library reads this variable.
  if (timeIt) SetEnvironmentVariableA("HXLC_TIMES", "1");
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  // The export returns nothing, so success is judged from the temporary file's size afterwards.
  GenerateXMLReport(static_cast<int>(flags), temp);
  QueryPerformanceCounter(&t1);
  if (timeIt)
    std::printf("GenerateXMLReport: %.3f ms\n",
                1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart));
  // GetTempFileName left the file empty: a report that did not replace it is the failure.
  if (FileSize(temp) <= 0) {
    DeleteFileA(temp);
    std::fprintf(stderr, "hxlreport: no report was written into %s\n", folder.c_str());
    return 1;
  }
  // Tries base.xml, then base-2.xml, base-3.xml and so on up to base-1000.xml; the first try has
  // no suffix.
  for (int n = 1; n <= 1000; ++n) {
    const std::string name = JoinPath(folder, base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".xml");
    if (MoveFileA(temp, name.c_str())) {
      std::printf("%s\n", name.c_str());
      return 0;
    }
    const DWORD error = GetLastError();
    // Only a name clash moves on to the next suffix. Any other error removes the temporary file
    // and stops.
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
      DeleteFileA(temp);
      std::fprintf(stderr, "hxlreport: cannot name the report %s (error %lu)\n", name.c_str(), error);
      return 1;
    }
  }
  // All 1000 names exist, so the temporary file is removed rather than left behind.
  DeleteFileA(temp);
  std::fprintf(stderr, "hxlreport: every name for %s is taken in %s\n", base.c_str(), folder.c_str());
  return 1;
}

}  // namespace

// Parses the options and checks that they fit together. It then writes a dump report without the
// library, or binds HXLC.DLL and writes into a folder or into an output file repeat times. Exit
// codes are 0 for success, 1 for a failure while writing and 2 for a usage error.
int main(int argc, char** argv) {
  // Without --areas or --flags every area's flag is set.
  unsigned flags = hxl::AllFlags();
  bool haveAreas = false, haveFlags = false, timeIt = false, haveFrequency = false;
  int repeat = 1;
  std::string output, dumpFile, smbiosFile, edidFile, toFolder;
  double mhz = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help goes to standard output with exit 0; usage errors go to standard error.
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      Usage(stdout);
      return 0;
    } else if (arg == "--time") {
      timeIt = true;
    } else if (arg == "--repeat") {
      if (i + 1 >= argc) return Fail("%s needs a value", arg.c_str());
      const char* value = argv[++i];
      char* end = nullptr;
      const long n = std::strtol(value, &end, 10);
      // Rejects an empty value (!*value), trailing text (*end) and counts outside 1 to 1000.
      if (!*value || *end || n < 1 || n > 1000) return Fail("--repeat wants a count from 1 to 1000, not '%s'", value);
      repeat = static_cast<int>(n);
    } else if (arg == "--areas" || arg == "--flags") {
      if (i + 1 >= argc) return Fail("%s needs a value", arg.c_str());
      const char* value = argv[++i];
      if (arg == "--areas") {
        std::string bad;
        if (!ParseAreas(value, flags, bad)) return Fail("unknown area '%s'", bad.c_str());
        haveAreas = true;
      } else {
        if (!ParseFlags(value, flags)) return Fail("--flags wants a number such as 0x3FFFF, not '%s'", value);
        haveFlags = true;
      }
    } else if (arg == "--cpu-dump" || arg == "--frequency") {
      if (i + 1 >= argc) return Fail("%s needs a value", arg.c_str());
      const char* value = argv[++i];
      if (arg == "--cpu-dump") {
        if (!*value) return Fail("%s", "--cpu-dump needs a file name");
        dumpFile = value;
      } else {
        if (!ParseFrequency(value, mhz)) return Fail("--frequency wants a clock in MHz from 0 to 100000, not '%s'", value);
        haveFrequency = true;
      }
    } else if (arg == "--smbios-dump") {
      if (i + 1 >= argc) return Fail("%s needs a value", arg.c_str());
      smbiosFile = argv[++i];
      if (smbiosFile.empty()) return Fail("%s", "--smbios-dump needs a file name");
    } else if (arg == "--to") {
      if (i + 1 >= argc) return Fail("%s needs a value", arg.c_str());
      toFolder = argv[++i];
      if (toFolder.empty()) return Fail("%s", "--to needs a folder");
    } else if (arg == "--edid") {
      if (i + 1 >= argc) return Fail("%s needs a value", arg.c_str());
      edidFile = argv[++i];
      if (edidFile.empty()) return Fail("%s", "--edid needs a file name");
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail("unknown option '%s'", arg.c_str());
    } else if (output.empty()) {
      output = arg;
    } else {
      return Fail("more than one output file given ('%s')", arg.c_str());
    }
  }
  // These checks make the three dump modes exclusive of each other and of area choice. --frequency
  // is accepted only together with --cpu-dump.
  if (haveAreas && haveFlags) return Fail("%s", "give either --areas or --flags, not both");
  if (!dumpFile.empty() && (haveAreas || haveFlags))
    return Fail("%s", "--cpu-dump writes the processor area only; --areas and --flags do not apply");
  if (!dumpFile.empty() && !haveFrequency)
    return Fail("%s", "--cpu-dump needs --frequency MHZ (a dump cannot measure the clock)");
  if (dumpFile.empty() && haveFrequency) return Fail("%s", "--frequency goes with --cpu-dump");
  if (!smbiosFile.empty() && (haveAreas || haveFlags || !dumpFile.empty() || haveFrequency))
    return Fail("%s", "--smbios-dump writes the machine area only; other areas and dumps do not apply");
  if (!edidFile.empty() && (haveAreas || haveFlags || !dumpFile.empty() || haveFrequency || !smbiosFile.empty()))
    return Fail("%s", "--edid writes the Monitor element only; other areas and dumps do not apply");
  // --to excludes an output file, the dumps and --repeat; without --to an output file is required.
  if (!toFolder.empty()) {
    if (!output.empty()) return Fail("give either --to FOLDER or an output file, not both ('%s')", output.c_str());
    if (!dumpFile.empty() || !smbiosFile.empty() || !edidFile.empty() || repeat != 1)
      return Fail("%s", "--to writes a report of this machine; dumps and --repeat do not apply");
  } else if (output.empty()) {
    return Fail("%s", "no output file given");
  }
  // The dump modes return before binding, so they run without HXLC.DLL.
  if (!dumpFile.empty()) return WriteDumpReport("CPU", WriteCPU, dumpFile, mhz, output, timeIt);
  if (!smbiosFile.empty()) return WriteDumpReport("SMBIOS", WriteSMBIOS, smbiosFile, 0, output, timeIt);
  if (!edidFile.empty()) return WriteDumpReport("EDID", WriteEDID, edidFile, 0, output, timeIt);

  if (!HXLC_Bind()) {
    std::fprintf(stderr, "hxlreport: cannot load HXLC.DLL (error %lu)\n", GetLastError());
    return 1;
  }
  // Binding can succeed with the export absent, which leaves the function pointer null; the
  // library is unbound before returning.
  if (!GenerateXMLReport) {
    std::fprintf(stderr, "hxlreport: HXLC.DLL has no GenerateXMLReport\n");
    HXLC_Unbind();
    return 1;
  }
  // Folder mode does its own success check and skips the repeat loop below.
  if (!toFolder.empty()) {
    const int rc = WriteToFolder(flags, toFolder, timeIt);
    HXLC_Unbind();
    return rc;
  }
  // The library prints each area's time to standard error when this is set.
  if (timeIt) SetEnvironmentVariableA("HXLC_TIMES", "1");
  FILETIME before = {0, 0}, after = {0, 0};
  // Records the output's prior write time; existed is false when there is no file yet.
  const bool existed = LastWrite(output, before);
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  std::vector<double> times;
  DWORD error = ERROR_SUCCESS;
  for (int call = 0; call < repeat; ++call) {
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    GenerateXMLReport(static_cast<int>(flags), output.c_str());
    // The error is read right after the call, before QueryPerformanceCounter or printf can change
    // it. Only the last call's error survives the loop.
    error = GetLastError();
    QueryPerformanceCounter(&t1);
    times.push_back(1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart));
    if (timeIt) std::printf("GenerateXMLReport: %.3f ms\n", times.back());
    // Flushing after each call makes each timing line appear before the next call starts.
    std::fflush(stdout);
  }
  // Unbinding before the memory line still reports the process's peak, since a peak does not fall.
  HXLC_Unbind();
  if (timeIt) {
    if (repeat > 1) std::printf("median of %d calls: %.3f ms\n", repeat, Median(times));
    PrintPeakMemory();
  }
  // The export has no result: a report that did not appear (or did not change) is the failure.
  if (error != ERROR_SUCCESS || !LastWrite(output, after) || (existed && CompareFileTime(&before, &after) == 0)) {
    // Fails when the last call left an error, when the file is absent, or when a file that existed
    // keeps the same last-write time.
    std::fprintf(stderr, "hxlreport: no report was written to %s (error %lu)\n", output.c_str(), error);
    return 1;
  }
  return 0;
}
