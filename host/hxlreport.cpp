// hxlreport: a command-line host of HXLC.DLL. It binds the library by name, as any host does,
// and writes a report of the areas chosen by name or by flags number.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HXLC_Intf.h"

namespace {

struct Area {
  const char* name;
  unsigned flag;
  const char* description;
};

const Area kAreas[] = {
    {"cpu", HXLC_CPU, "processor (always reported)"},
    {"machine", HXLC_MACHINE, "machine, BIOS and SMBIOS tables"},
    {"devices", HXLC_DEVICES, "device registry"},
    {"display", HXLC_DISPLAY, "display adapter"},
    {"network", HXLC_NETWORK, "network adapters and protocols"},
    {"media", HXLC_MEDIA, "multimedia devices"},
    {"memory", HXLC_MEMORY, "memory and system resources (always reported)"},
    {"storage", HXLC_STORAGE, "storage devices"},
    {"usb", HXLC_USB, "USB tree"},
    {"engines", HXLC_ENGINES, "database engines and libraries"},
    {"apm", HXLC_APM, "power"},
    {"disk", HXLC_DISK, "logical disks"},
    {"os", HXLC_OS, "operating system (always reported)"},
    {"printers", HXLC_PRINTERS, "printers"},
    {"software", HXLC_SOFTWARE, "installed software"},
    {"startup", HXLC_STARTUP, "startup programs"},
    {"processes", HXLC_PROCESSES, "processes, services, drivers and windows"},
    {"monitor", HXLC_MONITOR, "monitors"},
};

void Usage(FILE* out) {
  std::fprintf(out,
               "Usage: hxlreport [--areas LIST | --flags N] [--time] OUTPUT.xml\n"
               "\n"
               "Writes a report of this machine through HXLC.DLL.\n"
               "\n"
               "  --areas LIST   comma-separated area names, or \"all\" (default: all)\n"
               "  --flags N      the flags number itself (decimal, or hexadecimal with 0x)\n"
               "  --time         print the time spent inside GenerateXMLReport\n"
               "  --help         this text\n"
               "\n"
               "Areas and their flag bits:\n");
  for (const Area& a : kAreas) {
    int bit = 0;
    while ((1u << bit) != a.flag) ++bit;
    std::fprintf(out, "  %-10s bit %2d  0x%05X  %s\n", a.name, bit, a.flag, a.description);
  }
}

int Fail(const char* fmt, const char* arg) {
  std::fprintf(stderr, "hxlreport: ");
  std::fprintf(stderr, fmt, arg);
  std::fprintf(stderr, "\nTry 'hxlreport --help'.\n");
  return 2;
}

bool ParseFlags(const char* text, unsigned& flags) {
  if (!*text) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (*end || v > 0xFFFFFFFFull || *text == '-') return false;
  flags = static_cast<unsigned>(v);
  return true;
}

bool ParseAreas(const std::string& list, unsigned& flags, std::string& bad) {
  flags = 0;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(start, comma - start);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool found = false;
    if (name == "all") {
      flags |= HXLC_ALL;
      found = true;
    }
    for (const Area& a : kAreas)
      if (name == a.name) {
        flags |= a.flag;
        found = true;
      }
    if (!found) {
      bad = name;
      return false;
    }
    start = comma + 1;
  }
  return true;
}

bool LastWrite(const std::string& file, FILETIME& t) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data)) return false;
  t = data.ftLastWriteTime;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned flags = HXLC_ALL;
  bool haveAreas = false, haveFlags = false, timeIt = false;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      Usage(stdout);
      return 0;
    } else if (arg == "--time") {
      timeIt = true;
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
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail("unknown option '%s'", arg.c_str());
    } else if (output.empty()) {
      output = arg;
    } else {
      return Fail("more than one output file given ('%s')", arg.c_str());
    }
  }
  if (haveAreas && haveFlags) return Fail("%s", "give either --areas or --flags, not both");
  if (output.empty()) return Fail("%s", "no output file given");

  if (!HXLC_Bind()) {
    std::fprintf(stderr, "hxlreport: cannot load HXLC.DLL (error %lu)\n", GetLastError());
    return 1;
  }
  if (!GenerateXMLReport) {
    std::fprintf(stderr, "hxlreport: HXLC.DLL has no GenerateXMLReport\n");
    HXLC_Unbind();
    return 1;
  }
  FILETIME before = {0, 0}, after = {0, 0};
  const bool existed = LastWrite(output, before);
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  GenerateXMLReport(static_cast<int>(flags), output.c_str());
  QueryPerformanceCounter(&t1);
  HXLC_Unbind();
  if (timeIt)
    std::printf("GenerateXMLReport: %.3f ms\n", 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) /
                                                    static_cast<double>(freq.QuadPart));
  // The export has no result: a report that did not appear (or did not change) is the failure.
  if (!LastWrite(output, after) || (existed && CompareFileTime(&before, &after) == 0)) {
    std::fprintf(stderr, "hxlreport: no report was written to %s\n", output.c_str());
    return 1;
  }
  return 0;
}
