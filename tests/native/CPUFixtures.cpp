#include "CPUFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hxltest {

namespace fs = std::filesystem;

std::string CpuidFixtureDir() {
  if (const char* root = std::getenv("HXL_SOURCE_DIR")) return std::string(root) + "/tests/fixtures/cpuid";
  return (fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "cpuid").string();
}

std::vector<std::string> ListCpuidFixtures() {
  std::vector<std::string> files;
  const fs::path dir = CpuidFixtureDir();
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".test")
      files.push_back(fs::relative(it->path(), dir).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// "basic_cpuid[3]=a b c d" -> "CPUID 00000003: a-b-c-d"; ext_cpuid counts from 80000000h.
// Sub-leaf tables (intel_fn4, ...) are left out.
bool RewriteRawLine(const std::string& line, std::string& out) {
  unsigned base = 0;
  std::string rest;
  if (line.rfind("basic_cpuid[", 0) == 0) {
    rest = line.substr(12);
  } else if (line.rfind("ext_cpuid[", 0) == 0) {
    base = 0x80000000u;
    rest = line.substr(10);
  } else {
    return false;
  }
  unsigned index = 0, a = 0, b = 0, c = 0, d = 0;
  if (std::sscanf(rest.c_str(), "%u]=%x %x %x %x", &index, &a, &b, &c, &d) != 5) return false;
  char buf[80];
  std::snprintf(buf, sizeof buf, "CPUID %08X: %08X-%08X-%08X-%08X", base + index, a, b, c, d);
  out = buf;
  return true;
}

}  // namespace

bool LoadCpuidFixture(const std::string& relativePath, CpuidFixture& fixture, std::string& error) {
  std::ifstream in(CpuidFixtureDir() + "/" + relativePath, std::ios::binary);
  if (!in) {
    error = "cannot open " + relativePath;
    return false;
  }
  fixture = CpuidFixture();
  fixture.path = relativePath;
  const std::string separator(80, '-');
  std::string line;
  int block = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == separator) {
      ++block;
      continue;
    }
    if (block == 0) {
      std::string rewritten;
      fixture.dumpText += (RewriteRawLine(line, rewritten) ? rewritten : line) + "\n";
    } else if (block == 1) {
      fixture.reference.push_back(line);
    }
  }
  if (fixture.reference.size() < 34) {
    error = relativePath + ": no complete reference block";
    return false;
  }
  return true;
}

}  // namespace hxltest
