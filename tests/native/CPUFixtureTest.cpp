// The decoder against recorded dumps of real processors (tests/fixtures/cpuid, see its README).
// For each dump the table gives the cache sizes and names that processor really has, and where
// each size comes from: the processor's own cache leaves or Intel's published descriptor table
// for its leaf-2 bytes. Vendor, family, model, stepping and the feature flags are compared with
// the independent reference decoding of each file; where the reference's cache sizes differ from
// the processor's own statement, the table says why.
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CPUFixtures.h"
#include "HXL_CPU.h"
#include "ReportXml.h"
#include "gtest/gtest.h"

using namespace hxl;

namespace {

// Where the expected sizes come from.
const char* const kNoCacheLeaves = "no leaf 2 and no extended leaves: nothing stated";
const char* const kLevel1Leaf = "leaf 80000005h (ECX/EDX bits 24-31); no leaf 80000006h, no level 2 on the chip";
const char* const kExtendedLeaves = "leaf 80000005h (ECX/EDX bits 24-31) and 80000006h (ECX bits 16-31)";
const char* const kDuronA0 = "leaf 80000005h; leaf 80000006h states 1 KB, which AMD's erratum T13 corrects to the 64 KB "
                             "a Duron A0 has";
const char* const kC3Shifted = "leaf 80000005h; leaf 80000006h of the C3 Samuel 2/Ezra gives the size in bits 24-31";
const char* const kAMDLevel3 = "leaves 80000005h/80000006h; level 3 (80000006h EDX) is not read for AMD processors";
const char* const kDescriptors = "leaf 2 bytes, sizes from Intel's published descriptor table";
const char* const kTraceCache = "leaf 2 bytes, sizes from Intel's published descriptor table; the trace cache "
                                "(70h, 12 K micro-operations) counts in no size";
const char* const kDescriptor49 = "leaf 2 bytes (descriptor table); 49h, level 2 or 3 by model, is not in the table";
const char* const kLeaf4 = "leaf 2 bytes (descriptor table); FFh and the caches named only in leaf 4 are not read";
// Why the reference's sizes differ.
const char* const kReferenceUnknown = "the reference leaves every cache of this dump unknown";
const char* const kReferenceTraceCache = "the reference counts the 12 K-micro-operation trace cache as 12 KB of "
                                         "level-1 code";
const char* const kReferenceDuronA0 = "the reference takes the 1 KB the Duron A0 states";
const char* const kReferenceLevel3 = "the reference reads level 3 from 80000006h EDX";
const char* const kReferenceLeaf4 = "the reference reads leaf 4";
// Why a feature flag differs from the reference.
const char* const kHyperThreadingBit = "the reference lists ht only with more than one logical processor per "
                                       "package; the report gives the leaf 1 bit itself";
const char* const kCentaurFlags = "the reference decodes acpi, ss and tm only for Intel and 3dnow only for AMD";

struct FixtureExpectation {
  const char* path;
  const char* friendlyName;
  const char* codeName;
  int level1Data, level1Code, level2, level3;  // KB
  const char* source;                          // where the sizes come from
  const char* referenceWhy;                    // nullptr: the reference gives the same sizes
  const char* flagDifferences;  // "+name": set here, absent from the reference; "-name": the reverse
  const char* flagWhy;
};

const FixtureExpectation kExpectations[] = {
    {"amd/k5/amd-k5-pr100.test",
     "K5", "SSA5 (0.50-0.35 \xB5m)", 0, 0, 0, 0, kNoCacheLeaves, nullptr, "", nullptr},
    {"amd/k5/amd-k5-pr133.test",
     "K5-5k86 (PR120, PR133)", "5k86 (0.35 \xB5m)", 8, 16, 0, 0, kLevel1Leaf, nullptr, "", nullptr},
    {"amd/k5/amd-k5-pr166.test",
     "K5-5k86 (PR120, PR133)", "5k86 (0.35 \xB5m)", 8, 16, 0, 0, kLevel1Leaf, nullptr, "", nullptr},
    {"amd/k5/amd-k5-pr200.test",
     "K5-5k86 (PR120, PR133)", "5k86 (0.35 \xB5m)", 8, 16, 0, 0, kLevel1Leaf, nullptr, "", nullptr},
    {"amd/k5/amd-k5-pr75.test",
     "K5", "SSA5 (0.50-0.35 \xB5m)", 0, 0, 0, 0, kNoCacheLeaves, nullptr, "", nullptr},
    {"amd/k6/amd-k6-2-chomper-extended.test",
     "K6-II", "Chomper (0.25 \xB5m)", 32, 32, 0, 0, kLevel1Leaf, nullptr, "", nullptr},
    {"amd/k6/amd-k6-2-chomper.test",
     "K6-II", "Chomper (0.25 \xB5m)", 32, 32, 0, 0, kLevel1Leaf, nullptr, "", nullptr},
    {"amd/k6/amd-k6-iii+.test",
     "K6-II+/K6-III+", "", 32, 32, 256, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k6/amd-k6-iii-sharptooth.test",
     "K6-III", "Sharptooth (0.25 \xB5m)", 32, 32, 256, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k6/amd-k6-little-foot.test",
     "K6", "Little Foot (0.25 \xB5m)", 32, 32, 0, 0, kLevel1Leaf, nullptr, "", nullptr},
    {"amd/k6/amd-k6.test",
     "K6", "K6 (0.30 \xB5m)", 32, 32, 0, 0, kLevel1Leaf, nullptr, "", nullptr},
    {"amd/k7/amd-athlon-processor.test",
     "Athlon", "K75 (0.18 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k7/amd-athlon-xp-2200+.test",
     "Athlon", "Thoroughbred (0.13 \xB5m)", 64, 64, 256, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k7/amd-athlon-xp-3200+.test",
     "Athlon", "Barton (0.13 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k7/amd-athlon-xp-palomino.test",
     "Athlon XP", "Palomino (0.18 \xB5m)", 64, 64, 256, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k7/amd-athlon-xp.test",
     "Athlon", "Thoroughbred (0.13 \xB5m)", 64, 64, 256, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k7/amd-duron-processor-applebred.test",
     "Duron", "Applebred (0.13 \xB5m)", 64, 64, 64, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k7/amd-duron-spitfire.test",
     "Duron", "Spitfire (0.18 \xB5m)", 64, 64, 64, 0, kDuronA0, kReferenceDuronA0, "", nullptr},
    {"amd/k7/amd-k7-processor.test",
     "Athlon", "K7 (0.25 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k7/amd-sempron-3000+.test",
     "Athlon", "Barton (0.13 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-athlon-64-processor-2800+.test",
     "Athlon 64", "Clawhammer (0.13 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-athlon-64-processor-3000+.test",
     "Athlon 64", "Venice (0.09 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-athlon-64-processor-3200+.test",
     "Athlon 64", "Venice (0.09 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-athlon-64-x2-dual-core-processor-3800+.test",
     "Athlon 64 X2", "Manchester (0.09 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-athlon-64-x2-dual-core-processor-4000+.test",
     "Athlon 64 X2", "Brisbane (0.065 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-athlon-64-x2-dual-core-processor-5200+.test",
     "Athlon 64 X2", "Brisbane (0.065 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-athlon-64-x2-dual-core-processor-6400+.test",
     "Athlon 64 X2", "Windsor (0.09 \xB5m)", 64, 64, 1024, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-athlon-processor-tf-20.test",
     "Athlon", "Huron (0.065 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-opteron-processor-240-he-dual.test",
     "Opteron DP240", "Sledgehammer (0.13 \xB5m)", 64, 64, 1024, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-opteron-processor-248.test",
     "Opteron", "Sledgehammer (0.13 \xB5m)", 64, 64, 1024, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-sempron-processor-2600+.test",
     "Sempron", "Palermo (0.09 \xB5m)", 64, 64, 128, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-sempron-processor-le-1100.test",
     "Sempron", "Sparta (0.065 \xB5m)", 64, 64, 256, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-turion-64-mobile-technology-ml-34.test",
     "Turion 64", "Lancaster (0.09 \xB5m)", 64, 64, 1024, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-turion-dual-core-rm-70.test",
     "", "", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/amd-turion-x2-ultra-dual-core-mobile-zm-82.test",
     "", "", 64, 64, 1024, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/dual-core-amd-opteron-processor-165.test",
     "Dual-Core Opteron", "Denmark (0.09 \xB5m)", 64, 64, 1024, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/dual-core-amd-opteron-processor-2210-he-quad.test",
     "Dual-Core Opteron", "Santa Rosa (0.09 \xB5m)", 64, 64, 1024, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/dual-core-amd-opteron-processor-8220-se-octo.test",
     "Dual-Core Opteron", "Santa Rosa (0.09 \xB5m)", 64, 64, 1024, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/mobile-amd-sempron-processor-3300+.test",
     "", "", 64, 64, 128, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/k8/mobile-amd-sempron-processor-3500+.test",
     "Mobile Sempron", "Keene (0.09 \xB5m)", 64, 64, 512, 0, kExtendedLeaves, nullptr, "", nullptr},
    {"amd/zen/amd-ryzen-7-1800x-eight-core-processor.test",
     "", "", 32, 64, 512, 0, kAMDLevel3, kReferenceLevel3, "", nullptr},
    {"amd/zen2/amd-ryzen-5-3600-6-core-processor.test",
     "", "", 32, 32, 512, 0, kAMDLevel3, kReferenceLevel3, "", nullptr},
    {"amd/zen3/amd-ryzen-9-5900x-12-core-processor.test",
     "", "", 32, 32, 512, 0, kAMDLevel3, kReferenceLevel3, "", nullptr},
    {"amd/zen4/amd-ryzen-5-7600x-6-core-processor.test",
     "", "", 32, 32, 1024, 0, kAMDLevel3, kReferenceLevel3, "", nullptr},
    {"amd/zen5/amd-ryzen-7-9700x-8-core-processor.test",
     "", "", 48, 32, 1024, 0, kAMDLevel3, kReferenceLevel3, "", nullptr},
    {"intel/ia-32/netburst/intel-celeron-cpu-1.70ghz.test",
     "Celeron 4", "Willamette (0.18 \xB5m)", 8, 0, 128, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-celeron-cpu-1.80ghz.test",
     "Celeron 4", "Willamette (0.18 \xB5m)", 8, 0, 128, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-celeron-cpu-2.00ghz.test",
     "Celeron 4", "Northwood (0.13 \xB5m)", 8, 0, 128, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-celeron-cpu-2.40ghz.test",
     "Celeron D", "Prescott (0.09 \xB5m)", 16, 0, 256, 0, kTraceCache, nullptr, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-celeron-cpu-2.50ghz.test",
     "Celeron 4", "Northwood (0.13 \xB5m)", 8, 0, 128, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-celeron-cpu-215.test",
     "", "", 32, 32, 512, 0, kDescriptors, kReferenceUnknown, "", nullptr},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-1.60ghz.test",
     "Pentium 4", "Northwood (0.13 \xB5m)", 8, 0, 512, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-1700mhz.test",
     "Pentium 4", "Willamette (0.18 \xB5m)", 8, 0, 256, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-2.40ghz.test",
     "Pentium 4", "Northwood (0.13 \xB5m)", 8, 0, 512, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-2.66ghz.test",
     "Pentium 4", "Northwood (0.13 \xB5m)", 8, 0, 512, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-2.80ghz.test",
     "Pentium 4", "Northwood (0.13 \xB5m)", 8, 0, 512, 0, kTraceCache, kReferenceTraceCache, "", nullptr},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-3.00ghz.test",
     "Pentium 4", "Prescott (0.09 \xB5m)", 16, 0, 1024, 0, kTraceCache, kReferenceUnknown, "", nullptr},
    {"intel/ia-32/netburst/intel-pentium-4-cpu-3.20ghz.test",
     "Pentium 4", "Prescott (0.09 \xB5m)", 16, 0, 1024, 0, kTraceCache, nullptr, "", nullptr},
    {"intel/ia-32/netburst/intel-pentium-m-processor-1.60ghz.test",
     "Pentium M", "Dothan (0.09 \xB5m Pentium M)", 32, 32, 2048, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/netburst/intel-xeon-cpu-2.40ghz.test",
     "Pentium 4 Xeon", "Prestonia (0.13 \xB5m)", 8, 0, 512, 0, kTraceCache, kReferenceTraceCache, "", nullptr},
    {"intel/ia-32/netburst/mobile-intel-pentium-4-m-cpu.test",
     "Pentium 4 mobile (production)", "Northwood (0.13 \xB5m)", 8, 0, 512, 0, kTraceCache, kReferenceTraceCache, "+ht", kHyperThreadingBit},
    {"intel/ia-32/p6/intel-celeron-coppermine.test",
     "Celeron", "Coppermine (0.18 \xB5m)", 16, 16, 128, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-celeron-m-processor-1300mhz.test",
     "Celeron M", "Banias (0.13 \xB5m Celeron M)", 32, 32, 512, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-celeron-processor-600mhz.test",
     "Celeron M", "Shelton (0.13 \xB5m Celeron M)", 32, 32, 0, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-core-duo-cpu-t2600.test",
     "", "", 32, 32, 2048, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-cpu-1300.test",
     "", "", 32, 32, 2048, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-cpu-t2400.test",
     "", "", 32, 32, 2048, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-pentium-ii-dixon.test",
     "Pentium II PE", "Dixon (0,25\xB5m)", 16, 16, 256, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-pentium-iii-coppermine.test",
     "Pentium III", "Coppermine (0.18 \xB5m)", 16, 16, 256, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-pentium-iii-cpu-family-1266mhz.test",
     "Pentium III", "Tualatin (0.13 \xB5m)", 16, 16, 512, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-pentium-iii-katmai-dual.test",
     "Pentium III", "Katmai (0.25 \xB5m)", 16, 16, 512, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-pentium-iii-katmai.test",
     "Pentium III", "Katmai (0.25 \xB5m)", 16, 16, 512, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/ia-32/p6/intel-pentium-m-processor-1.60ghz.test",
     "Pentium M", "Dothan (0.09 \xB5m Pentium M)", 32, 32, 2048, 0, kDescriptors, nullptr, "", nullptr},
    {"intel/x86-64/core/intel-core2-quad-cpu-q6600.test",
     "", "", 32, 32, 0, 0, kDescriptor49, kReferenceLeaf4, "", nullptr},
    {"intel/x86-64/golden-cove/12th-gen-intel-core-i7-12700h.test",
     "", "", 0, 0, 0, 0, kLeaf4, kReferenceLeaf4, "", nullptr},
    {"intel/x86-64/haswell/intel-core-i3-4130-cpu.test",
     "", "", 0, 0, 0, 0, kLeaf4, kReferenceLeaf4, "", nullptr},
    {"intel/x86-64/nehalem/intel-core-i7-cpu-920.test",
     "", "", 32, 0, 0, 0, kLeaf4, kReferenceLeaf4, "", nullptr},
    {"intel/x86-64/raptor-cove/13th-gen-intel-core-i5-13600k.test",
     "", "", 0, 0, 0, 0, kLeaf4, kReferenceLeaf4, "", nullptr},
    {"intel/x86-64/sandy-bridge/intel-core-i5-2400-cpu.test",
     "", "", 0, 0, 0, 0, kLeaf4, nullptr, "", nullptr},
    {"intel/x86-64/skylake/intel-core-i7-6700k-cpu.test",
     "", "", 0, 0, 0, 0, kLeaf4, kReferenceLeaf4, "", nullptr},
    {"via/esther/via-c7-m-processor-1200mhz.test",
     "VIA C7", "C5J Esther (0.09\xB5m)", 64, 64, 128, 0, kExtendedLeaves, kReferenceUnknown, "+acpi +tm", kCentaurFlags},
    {"via/esther/via-esther-processor-1500mhz.test",
     "VIA C7", "C5J Esther (0.09\xB5m)", 64, 64, 128, 0, kExtendedLeaves, kReferenceUnknown, "+acpi +tm", kCentaurFlags},
    {"via/ezra/via-c3-ezra.test",
     "VIA C3", "C5N Ezra-T (0.13\xB5m)", 64, 64, 64, 0, kC3Shifted, kReferenceUnknown, "+3dnow", kCentaurFlags},
    {"via/ezra/via-ezra.test",
     "VIA C3", "C5C Ezra (0.13\xB5m)", 64, 64, 64, 0, kC3Shifted, kReferenceUnknown, "+3dnow", kCentaurFlags},
    {"via/isaiah/via-eden-x4-c4250.test",
     "", "", 32, 32, 2048, 0, kExtendedLeaves, nullptr, "+acpi +ss +tm", kCentaurFlags},
    {"via/isaiah/via-nano-l3050.test",
     "", "", 64, 64, 1024, 0, kExtendedLeaves, kReferenceUnknown, "+acpi +ss +tm", kCentaurFlags},
    {"via/isaiah/via-nano-processor-l2200.test",
     "", "", 64, 64, 1024, 0, kExtendedLeaves, kReferenceUnknown, "+acpi +ss +tm", kCentaurFlags},
    {"via/isaiah/via-nano-processor.test",
     "", "", 64, 64, 1024, 0, kExtendedLeaves, kReferenceUnknown, "+acpi +ss +tm", kCentaurFlags},
    {"via/isaiah/via-quadcore-l4700.test",
     "", "", 64, 64, 1024, 0, kExtendedLeaves, kReferenceUnknown, "+acpi +ss +tm", kCentaurFlags},
    {"via/nehemiah/via-nehemiah.test",
     "VIA C3", "C5XL Nehemiah (0.13\xB5m)", 64, 64, 64, 0, kExtendedLeaves, kReferenceUnknown, "", nullptr},
    {"via/samuel/via-samuel.test",
     "VIA C3", "C5A Samuel 1 (0.18\xB5m)", 64, 64, 0, 0, kLevel1Leaf, kReferenceUnknown, "+3dnow", kCentaurFlags},
    {"via/samuel2/via-samuel-2.test",
     "VIA C3", "C5B Samuel 2 (0.13\xB5m)", 64, 64, 64, 0, kC3Shifted, kReferenceUnknown, "+3dnow", kCentaurFlags},
};

// The reference's flag names for the 31 flags, in report order.
const char* const kFlagNames[TCPUFeatures::FeatureCount] = {
    "fpu",  "vme",   "de",   "pse",  "tsc", "msr", "pae",   "mce", "cx8",   "apic",     "sep",
    "mtrr", "pge",   "mca",  "cmov", "pat", "pse36", "pn",  "clflush", "dts", "acpi", "mmx",
    "fxsr", "sse",   "sse2", "ss",   "ht",  "tm",  "3dnow", "3dnowext", "mmxext",
};

int VendorIndexOfFolder(const std::string& path) {
  if (path.rfind("intel/", 0) == 0) return 1;
  if (path.rfind("amd/", 0) == 0) return 2;
  if (path.rfind("via/", 0) == 0) return 4;
  return 0;
}

int ReferenceSize(const hxltest::CpuidFixture& f, int line) {
  const int v = std::atoi(f.reference[static_cast<size_t>(line - 1)].c_str());
  return v < 0 ? 0 : v;
}

class CPUFixture : public testing::TestWithParam<FixtureExpectation> {};

}  // namespace

TEST(CPUFixtures, TableCoversEveryFile) {
  std::vector<std::string> listed;
  for (const auto& e : kExpectations) listed.push_back(e.path);
  EXPECT_EQ(hxltest::ListCpuidFixtures(), listed);
}

TEST_P(CPUFixture, MatchesTheReference) {
  const FixtureExpectation& e = GetParam();
  hxltest::CpuidFixture f;
  std::string error;
  ASSERT_TRUE(hxltest::LoadCpuidFixture(e.path, f, error)) << error;
  TCPUIDDump dump;
  ASSERT_TRUE(ParseCPUIDDump(f.dumpText, dump, error)) << error;
  TCPU cpu;
  cpu.Decode(dump, true, true, 0);

  EXPECT_EQ(cpu.VendorIndex(), VendorIndexOfFolder(e.path));
  EXPECT_EQ(cpu.Vendor(), CPUVendorName(VendorIndexOfFolder(e.path)));
  EXPECT_EQ(cpu.Family(), std::atoi(f.reference[3].c_str()));
  EXPECT_EQ(cpu.Model(), std::atoi(f.reference[4].c_str()));
  EXPECT_EQ(cpu.Stepping(), std::atoi(f.reference[5].c_str()));
  EXPECT_EQ(cpu.FriendlyName(), e.friendlyName);
  EXPECT_EQ(cpu.CodeName(), e.codeName);

  EXPECT_EQ(cpu.Cache().Level1Data(), e.level1Data) << e.source;
  EXPECT_EQ(cpu.Cache().Level1Code(), e.level1Code) << e.source;
  EXPECT_EQ(cpu.Cache().Level2(), e.level2) << e.source;
  EXPECT_EQ(cpu.Cache().Level3(), e.level3) << e.source;
  EXPECT_EQ(cpu.Cache().Level1(), cpu.Cache().Level1Data() + cpu.Cache().Level1Code());
  const bool asReference = e.level1Data == ReferenceSize(f, 11) && e.level1Code == ReferenceSize(f, 12) &&
                           e.level2 == ReferenceSize(f, 13) && e.level3 == ReferenceSize(f, 14);
  EXPECT_EQ(asReference, e.referenceWhy == nullptr) << (e.referenceWhy ? e.referenceWhy : "the reference differs");

  std::set<std::string> referenceFlags;
  std::istringstream words(f.reference[33]);
  for (std::string w; words >> w;) referenceFlags.insert(w);
  std::string differences;
  for (int i = 0; i < TCPUFeatures::FeatureCount; ++i) {
    const bool ours = cpu.Features().Flag(static_cast<TCPUFeatures::TFeature>(i));
    if (ours != (referenceFlags.count(kFlagNames[i]) != 0))
      differences += std::string(differences.empty() ? "" : " ") + (ours ? "+" : "-") + kFlagNames[i];
  }
  EXPECT_EQ(differences, e.flagDifferences) << (e.flagWhy ? e.flagWhy : "");

  TStringList report;
  cpu.Report(report, true);
  pugi::xml_document doc;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  size_t data = 0;
  for (pugi::xml_node n : doc.child("classes").child("CPU").children("data")) {
    (void)n;
    ++data;
  }
  EXPECT_EQ(data, 22u);
}

INSTANTIATE_TEST_SUITE_P(Dumps, CPUFixture, testing::ValuesIn(kExpectations),
                         [](const testing::TestParamInfo<FixtureExpectation>& info) {
                           std::string name;
                           for (const char* p = info.param.path; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name.substr(0, name.size() - 5);  // without "_test"
                         });
