// Test support: the recorded CPUID dumps of tests/fixtures/cpuid with their reference decodings.
#pragma once

#include <string>
#include <vector>

namespace hxltest {

struct CpuidFixture {
  std::string path;      // relative to tests/fixtures/cpuid, e.g. "amd/k7/amd-athlon-xp.test"
  std::string dumpText;  // the register lines of the input part, all as "CPUID <leaf>: A-B-C-D"
  // The first reference block: one value per line (34 lines), see the folder's README.
  std::vector<std::string> reference;
};

// The fixture folder (from HXL_SOURCE_DIR, else relative to this source file).
std::string CpuidFixtureDir();
// Every .test file below the folder, sorted by path.
std::vector<std::string> ListCpuidFixtures();
// Reads one file; the raw-dump form "basic_cpuid[i]=a b c d" / "ext_cpuid[i]=..." is rewritten
// into register lines, the other forms are kept as they are. False when the file cannot be read
// or has no reference block.
bool LoadCpuidFixture(const std::string& relativePath, CpuidFixture& fixture, std::string& error);

}  // namespace hxltest
