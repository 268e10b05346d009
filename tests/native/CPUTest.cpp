// Processor decoding: clock rounding, family classes, vendor and model tables, feature bits,
// Intel descriptors, AMD and Cyrix cache leaves, dump reading and the report lines.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "HXL_CPU.h"
#include "ReportXml.h"
#include "gtest/gtest.h"

using namespace hxl;

namespace {

// Registers holding 16 bytes of text in the order EAX, EBX, ECX, EDX.
TCPUIDRegisters TextRegisters(const std::string& text16) {
  std::string t = text16;
  t.resize(16, '\0');
  TCPUIDRegisters r;
  std::memcpy(&r.EAX, t.data(), 4);
  std::memcpy(&r.EBX, t.data() + 4, 4);
  std::memcpy(&r.ECX, t.data() + 8, 4);
  std::memcpy(&r.EDX, t.data() + 12, 4);
  return r;
}

// Leaf 0: the maximum level and the vendor text in EBX, EDX, ECX.
TCPUIDRegisters VendorLeaf(const std::string& vendor12, uint32_t maxLevel = 2) {
  std::string v = vendor12;
  v.resize(12, '\0');
  TCPUIDRegisters r;
  r.EAX = maxLevel;
  std::memcpy(&r.EBX, v.data(), 4);
  std::memcpy(&r.EDX, v.data() + 4, 4);
  std::memcpy(&r.ECX, v.data() + 8, 4);
  return r;
}

uint32_t Signature(int family, int model, int stepping, int type = 0) {
  return static_cast<uint32_t>((type << 12) | (family << 8) | (model << 4) | stepping);
}

struct DumpBuilder {
  TCPUIDDump dump;
  DumpBuilder& Leaf(uint32_t leaf, TCPUIDRegisters r) {
    dump.Add(leaf, r);
    return *this;
  }
  DumpBuilder& Leaf(uint32_t leaf, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    TCPUIDRegisters r;
    r.EAX = a;
    r.EBX = b;
    r.ECX = c;
    r.EDX = d;
    return Leaf(leaf, r);
  }
  DumpBuilder& Vendor(const std::string& id) { return Leaf(0, VendorLeaf(id)); }
  DumpBuilder& Name(const std::string& name48) {
    std::string n = name48;
    n.resize(48, '\0');
    Leaf(0x80000002, TextRegisters(n.substr(0, 16)));
    Leaf(0x80000003, TextRegisters(n.substr(16, 16)));
    return Leaf(0x80000004, TextRegisters(n.substr(32, 16)));
  }
};

// A source that answers leaf 2 differently on each execution, counting them.
class SequenceSource : public TCPUIDSource {
 public:
  std::vector<TCPUIDRegisters> leaf2;
  int executions = 0;
  TCPUIDRegisters Execute(uint32_t leaf) override {
    if (leaf != 2) return TCPUIDRegisters{};
    const size_t i = static_cast<size_t>(executions++);
    return i < leaf2.size() ? leaf2[i] : leaf2.back();
  }
};

std::vector<std::string> Lines(const TStringList& list) { return list.Lines(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
TEST(CPUClock, RoundFrequencySnapsToTypicalClocks) {
  const std::pair<int, int> cases[] = {
      {2394, 2390}, {1997, 2000}, {1210, 1220}, {733, 733}, {866, 866}, {451, 450}, {0, 0},     {10, 20},
      {25, 20},     {94, 90},     {95, 100},    {2933, 2933}, {1999, 2000}, {100, 100}, {3466, 3466}, {1, 0},
      {47, 50},     {62, 60},     {63, 66},     {64, 66},     {70, 66},   {71, 75},   {99, 100},
      // 75 and 83 are clocks of their own: Pentium 75, K6-2 475, Pentium OverDrive 83, Athlon XP 2600+.
      {75, 75},     {72, 75},     {77, 75},     {78, 80},     {475, 475}, {81, 80},   {82, 83},   {83, 83},
      {86, 83},     {87, 90},     {2083, 2083}, {2085, 2083},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundFrequency(c.first), c.second) << c.first;
}

TEST(CPUClock, RoundFrequencyStaysInRange) {
  EXPECT_EQ(RoundFrequency(INT32_MAX), INT32_MAX);  // 47 would snap up past the 32-bit range
  EXPECT_EQ(RoundFrequency(-5), -5);                // no typical clock below zero
}

TEST(CPUClock, MeasurementRoundsHalfToEvenBeforeSnapping) {
  const std::pair<double, int> cases[] = {
      {2394.5, 2394}, {2395.5, 2396}, {0.5, 0},  {1.5, 2},    {2394.49, 2394}, {2394.51, 2395},
      {-3.0, 0},      {0.0, 0},       {1e12, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.first), c.second) << c.first;
  TCPU cpu;
  TCPUIDDump empty;
  cpu.Decode(empty, true, true, 2394.5);
  EXPECT_EQ(cpu.Frequency(), 2390);
}

// ---------------------------------------------------------------------------------------------
TEST(CPUFamilyType, EveryFamily) {
  const TCPUFamily expected[15] = {cf8086,    cfUnknown, cf286,     cf386,     cf486,
                                   cf586,     cf686,     cf8086_64, cfUnknown, cfUnknown,
                                   cfUnknown, cfUnknown, cfUnknown, cfUnknown, cfUnknown};
  for (int f = 0; f < 15; ++f) EXPECT_EQ(FamilyTypeOf(f, 0, cf486), expected[f]) << f;
  EXPECT_EQ(FamilyTypeOf(15, 0, cfUnknown), cf786);
  EXPECT_EQ(FamilyTypeOf(15, 1, cfUnknown), cf8086_64);
  EXPECT_EQ(FamilyTypeOf(15, 15, cfUnknown), cfUnknown);
  EXPECT_EQ(FamilyTypeOf(15, 2, cf686), cf686);  // left as it was
}

TEST(CPUFamilyType, GatheredValuesAndArchitecture) {
  struct Case {
    int family, extendedFamily;
    TCPUFamily type;
    TCPUArchitecture arch;
  } cases[] = {
      {15, 0, cf786, IA_32},
      {15, 15, cfUnknown, IA_32},  // leaf 80000001h mirroring leaf 1
      {7, 0, cf8086_64, IA_64},
      {15, 1, cf8086_64, IA_64},
      {6, 6, cf686, IA_32},
  };
  for (const Case& c : cases) {
    DumpBuilder b;
    b.Vendor("GenuineIntel")
        .Leaf(1, Signature(c.family, 2, 1), 0, 0, 0)
        .Leaf(0x80000001, Signature(c.extendedFamily, 0, 0), 0, 0, 0);
    TCPU cpu;
    cpu.Decode(b.dump, true, true, 0);
    EXPECT_EQ(cpu.FamilyType(), c.type) << c.family << "/" << c.extendedFamily;
    EXPECT_EQ(cpu.Architecture(), c.arch) << c.family << "/" << c.extendedFamily;
  }
  // A second gather with an unclassified extended family keeps the first class.
  TCPU cpu;
  DumpBuilder first, second;
  first.Leaf(1, Signature(15, 2, 9), 0, 0, 0);
  second.Leaf(1, Signature(15, 2, 9), 0, 0, 0).Leaf(0x80000001, Signature(15, 2, 9), 0, 0, 0);
  cpu.Decode(first.dump, true, true, 0);
  cpu.Decode(second.dump, true, true, 0);
  EXPECT_EQ(cpu.FamilyType(), cf786);
}

TEST(CPUType, FromTypeBits) {
  for (int t = 0; t < 4; ++t) {
    DumpBuilder b;
    b.Leaf(1, Signature(5, 2, 5, t), 0, 0, 0);
    TCPU cpu;
    cpu.Decode(b.dump, true, true, 0);
    EXPECT_EQ(cpu.Type(), t);
    EXPECT_EQ(cpu.CPUType(), static_cast<TCPUType>(t));
    EXPECT_STREQ(CPUTypeName(cpu.CPUType()), CPUTypeNames[t]);
  }
  EXPECT_STREQ(CPUTypeName(1), "OverDrive");
  EXPECT_STREQ(CPUTypeName(4), "");
}

// ---------------------------------------------------------------------------------------------
TEST(CPUVendor, TablesAndLookup) {
  const struct {
    const char* id;
    int index;
    const char* name;
    const char* shortName;
  } cases[] = {
      {"GenuineIntel", 1, "Intel Corporation", "Intel"},
      {"AuthenticAMD", 2, "Advanced Micro Devices", "AMD"},
      {"CyrixInstead", 3, "Cyrix Corporation", "Cyrix"},
      {"CentaurHauls", 4, "IDT/Centaur/VIA", "IDT"},
      {"NexGenDriven", 5, "NexGen Inc.", "NexGen"},
      {"UMC UMC UMC ", 6, "United Microelectronics Corp", "UMC"},
      {"RiseRiseRise", 7, "Rise Technology", "Rise"},
      {"GenuineTMx86", 8, "Transmeta", "Transmeta"},
      {"SiS SiS SiS ", 9, "SiS", "SiS"},
      {"Geode by NSC", 10, "National Semiconductor", "NSC"},
  };
  for (const auto& c : cases) {
    DumpBuilder b;
    b.Vendor(c.id);
    TCPU cpu;
    cpu.Decode(b.dump, true, true, 0);
    EXPECT_EQ(cpu.VendorIDString(), c.id);
    EXPECT_EQ(cpu.VendorIndex(), c.index) << c.id;
    EXPECT_EQ(cpu.Vendor(), c.name);
    EXPECT_STREQ(CPUVendorShortName(c.index), c.shortName);
  }
  // Every vendor text is 12 bytes; UMC and SiS end in a blank.
  for (const char* id : CPUVendorIDs) EXPECT_EQ(std::strlen(id), 12u) << id;
  EXPECT_EQ(VendorIndexOf("genuineintel"), 0);  // exact, case-sensitive
  EXPECT_EQ(VendorIndexOf("UMC UMC UMC"), 0);
  EXPECT_EQ(VendorIndexOf("SiS SiS SiS"), 0);
  EXPECT_STREQ(CPUVendorName(0), "");
  EXPECT_STREQ(CPUVendorName(11), "");
}

TEST(CPUVendor, UnknownVendorKeepsTheNameAndGetsNoModelNames) {
  TCPU cpu;
  DumpBuilder intel, other;
  intel.Vendor("GenuineIntel").Leaf(1, Signature(6, 8, 3), 2, 0, 0);
  cpu.Decode(intel.dump, true, true, 0);
  EXPECT_EQ(cpu.FriendlyName(), "Pentium III");
  other.Vendor("HygonGenuine").Leaf(1, Signature(6, 8, 3), 2, 0, 0);
  cpu.Decode(other.dump, true, true, 0);
  EXPECT_EQ(cpu.VendorIndex(), 0);
  EXPECT_EQ(cpu.VendorIDString(), "HygonGenuine");
  EXPECT_EQ(cpu.Vendor(), "Intel Corporation");
  EXPECT_EQ(cpu.FriendlyName(), "");
  EXPECT_EQ(cpu.CodeName(), "");
  EXPECT_EQ(cpu.Family(), 6);  // everything else is gathered as usual
}

TEST(CPUVendor, TextsEndAtTheFirstZeroByte) {
  EXPECT_EQ(VendorIDStringOf(VendorLeaf(std::string("Ab\0cdefghijk", 12))), "Ab");
  EXPECT_EQ(NameStringOf(TextRegisters("  Intel(R) Pent"), TextRegisters("ium(R) 4 CPU 2.4"), TextRegisters("0GHz")),
            "  Intel(R) Pent");  // the 16th byte of the first leaf is a zero
  EXPECT_EQ(NameStringOf(TextRegisters("AMD Athlon(tm) P"), TextRegisters("rocessor  "), TextRegisters("")),
            "AMD Athlon(tm) Processor  ");
}

// ---------------------------------------------------------------------------------------------
struct IdentifyCase {
  int vendor, family, extendedFamily, model, stepping, brand, level2, level3, frequency;
  const char* friendlyName;
  const char* codeName;
};

TEST(CPUIdentify, ModelTables) {
  const IdentifyCase cases[] = {
      // Intel 486 and Pentium.
      {1, 4, 0, 0, 0, 0, 0, 0, 0, "i80486DX", "P4"},
      {1, 4, 0, 9, 0, 0, 0, 0, 0, "i80486DX4WB", "P24C"},
      {1, 4, 0, 6, 0, 0, 0, 0, 0, "", ""},
      {1, 5, 0, 0, 0, 0, 0, 0, 0, "Pentium", "P5 A-Step (0,80\xB5m)"},
      {1, 5, 0, 4, 0, 0, 0, 0, 0, "Pentium MMX", "P55C (0,28\xB5m)"},
      {1, 5, 0, 9, 0, 0, 0, 0, 0, "", ""},  // an unknown family-5 model is no Pentium
      {1, 5, 0, 6, 0, 0, 0, 0, 0, "", ""},
      // Intel family 6: by level-2 size and by brand.
      {1, 6, 0, 0, 0, 0, 0, 0, 0, "Pentium Pro", "P6 A-step (0.50 \xB5m)"},
      {1, 6, 0, 5, 0, 0, 0, 0, 0, "Celeron", "Covington (0,25\xB5m)"},
      {1, 6, 0, 6, 0, 0, 128, 0, 0, "Celeron A", "Mendocino (0,25\xB5m)"},
      {1, 6, 0, 5, 0, 0, 256, 0, 0, "Pentium II PE", "Dixon (0,25\xB5m)"},
      {1, 6, 0, 5, 0, 0, 512, 0, 0, "Pentium II", "Deschutes (0,25\xB5m)"},
      {1, 6, 0, 6, 0, 0, 1024, 0, 0, "Pentium II Xeon", "Deschutes (0,25\xB5m)"},
      {1, 6, 0, 5, 0, 0, 384, 0, 0, "", ""},
      {1, 6, 0, 7, 0, 0, 512, 0, 0, "Pentium III", "Katmai (0.25 \xB5m)"},
      {1, 6, 0, 7, 0, 0, 2048, 0, 0, "Pentium III Xeon", "Tanner (0.25 \xB5m)"},
      {1, 6, 0, 8, 0, 0, 256, 0, 0, "", ""},  // brand 0: the brand decides
      {1, 6, 0, 8, 0, 1, 0, 0, 0, "Celeron", "Coppermine (0.18 \xB5m)"},
      {1, 6, 0, 10, 0, 3, 0, 0, 0, "Pentium III Xeon", "Cascades (0.18 \xB5m)"},
      {1, 6, 0, 9, 0, 6, 0, 0, 0, "Mobile Pentium", "Tualatin (0.13 \xB5m Pentium M) "},
      {1, 6, 0, 9, 0, 7, 0, 0, 0, "Mbile Celeron", "Tualatin (0.13 \xB5m Celeron M)"},
      {1, 6, 0, 9, 0, 22, 0, 0, 0, "Pentium M", "Banias (0.13 \xB5m Pentium M)"},
      {1, 6, 0, 11, 0, 7, 0, 0, 0, "Celeron (mobile)", "Tualatin (0.13 \xB5m)"},
      // Pentium M and Celeron M on Dothan are family 6 model 13.
      {1, 6, 0, 13, 0, 22, 2048, 0, 0, "Pentium M", "Dothan (0.09 \xB5m Pentium M)"},
      {1, 6, 0, 13, 0, 18, 1024, 0, 0, "Celeron M", "Dothan (0.09 \xB5m Celeron M)"},
      {1, 6, 0, 13, 0, 0, 2048, 0, 0, "", ""},
      // Display models: extended model bits set take a processor out of the old rows.
      {1, 6, 0, 0x17, 0, 0, 6144, 0, 0, "", ""},
      {1, 6, 0, 0xB7, 0, 0, 2048, 0, 0, "", ""},
      {1, 7, 0, 3, 0, 0, 0, 0, 0, "Itanium", ""},
      // Intel family 15.
      {1, 15, 1, 0, 0, 9, 0, 4096, 0, "Itanium 2", ""},
      {1, 16, 0, 0, 0, 0, 0, 4096, 0, "Itanium 2", ""},
      {1, 15, 0, 0, 0, 8, 0, 0, 0, "Pentium 4", "Willamette (0.18 \xB5m)"},
      {1, 15, 0, 1, 0, 14, 0, 0, 0, "Pentium 4 Xeon", "Foster (0.18 \xB5m)"},
      {1, 15, 0, 1, 0, 14, 0, 1, 0, "Pentium 4 Xeon", "Foster MP (0.18 \xB5m)"},
      {1, 15, 0, 2, 0, 9, 0, 512, 0, "Pentium 4", "Gallatin (0.13 \xB5m)"},
      {1, 15, 0, 2, 0, 12, 0, 0, 0, "Pentium 4 Xeon MP", "Prestonia (0.13 \xB5m)"},
      {1, 15, 0, 2, 0, 15, 0, 0, 0, "Pentium 4 mobile (samples)", "Northwood (0.13 \xB5m)"},
      {1, 15, 0, 3, 0, 18, 0, 0, 0, "Celeron M", "Dothan (0.09 \xB5m Celeron M)"},
      // Family 6 model 9 beyond the Pentium M: Timna (brand 1, 128 KB) and Shelton (brand 14h, a
      // Banias without its level-2 cache).
      {1, 6, 0, 9, 2, 1, 128, 0, 0, "Celeron", "Timna (0.18 \xB5m)"},
      {1, 6, 0, 9, 5, 20, 0, 0, 0, "Celeron M", "Shelton (0.13 \xB5m Celeron M)"},
      {1, 6, 0, 9, 5, 21, 0, 0, 0, "", ""},
      {1, 15, 0, 3, 0, 0, 0, 2048, 0, "", "Potomac (0.09 \xB5m)"},  // no brand row, level-3 rule
      {1, 15, 0, 3, 0, 11, 0, 0, 0, "Pentium 4 Xeon", "Nocona (0.09 \xB5m)"},
      {1, 15, 0, 3, 0, 0, 1024, 0, 0, "", ""},  // brand 0 without a name string
      // AMD.
      {2, 4, 0, 14, 0, 0, 0, 0, 0, "Am5x86", "X5"},
      {2, 5, 0, 0, 0, 0, 0, 0, 0, "K5", "SSA5 (0.50-0.35 \xB5m)"},
      {2, 5, 0, 2, 0, 0, 0, 0, 0, "K5-5k86 (PR120, PR133)", "5k86 (0.35 \xB5m)"},
      {2, 5, 0, 13, 0, 0, 0, 0, 0, "K6-II+/K6-III+", ""},
      {2, 6, 0, 5, 0, 0, 0, 0, 0, "", ""},
      {2, 6, 0, 6, 0, 0, 0, 0, 0, "Athlon XP", "Palomino (0.18 \xB5m)"},
      {2, 6, 0, 10, 0, 0, 0, 0, 0, "Athlon", "Barton (0.13 \xB5m)"},
      {2, 6, 0, 8, 0, 0, 256, 0, 0, "Athlon", "Thoroughbred (0.13 \xB5m)"},
      {2, 6, 0, 8, 0, 0, 64, 0, 0, "Duron", "Applebred (0.13 \xB5m)"},
      {2, 7, 0, 4, 0, 0, 0, 0, 0, "Athlon 64", "Clawhammer (0.13 \xB5m)"},
      // K8 processors report family 15; the rows name the 0.13-micron parts (extended model 0).
      {2, 15, 0, 4, 0, 0, 512, 0, 0, "Athlon 64", "Clawhammer (0.13 \xB5m)"},
      {2, 15, 0, 5, 0, (4 << 5) | 1, 1024, 0, 0, "Opteron DP240", "Sledgehammer (0.13 \xB5m)"},
      {2, 15, 0, 0x2F, 0, 0, 512, 0, 0, "", ""},  // Venice (90 nm)
      {2, 16, 0, 4, 0, 0, 512, 0, 0, "", ""},     // family 10h
      {2, 7, 0, 15, 0, 0x20, 0, 0, 0, "Athlon 64", "Hammer (0.13 \xB5m)"},
      {2, 7, 0, 5, 0, (4 << 5) | 1, 0, 0, 0, "Opteron DP240", "Sledgehammer (0.13 \xB5m)"},
      {2, 7, 0, 5, 0, (3 << 5) | 2, 0, 0, 0, "Opteron UP142", "Sledgehammer (0.13 \xB5m)"},
      {2, 7, 0, 5, 0, (5 << 5) | 5, 0, 0, 0, "Opteron MP848", "Sledgehammer (0.13 \xB5m)"},
      {2, 7, 0, 5, 0, (1 << 5) | 5, 0, 0, 0, "Opteron", "Sledgehammer (0.13 \xB5m)"},
      {2, 15, 0, 1, 0, 0, 0, 0, 0, "", ""},
      // Cyrix: family 4 model 0 and family 6 model 0 by the clock.
      {3, 4, 0, 0, 0, 0, 0, 0, 40, "", ""},
      {3, 4, 0, 0, 0, 0, 0, 0, 66, "Cx486SLC/DLC", "M0.5"},
      {3, 4, 0, 0, 0, 0, 0, 0, 20, "Cx486SLC/DLC", "M0.5"},
      {3, 4, 0, 0, 0, 0, 0, 0, 50, "Cx486S", "M0.6"},
      {3, 4, 0, 0, 0, 0, 0, 0, 67, "Cx486DX/DX2/DX4", "M0.7"},
      {3, 4, 0, 9, 0, 0, 0, 0, 0, "5x86", "M0.9 or M1sc (0.65 \xB5m)"},
      {3, 5, 0, 2, 0, 0, 0, 0, 0, "6x86 and 6x86L", "M1 (0.65 \xB5m) and M1L (0.35 \xB5m)"},
      {3, 5, 0, 3, 0, 0, 0, 0, 0, "6x86 and 6x86L", "M1 (0.65 \xB5m) and M1L (0.35 \xB5m)"},
      {3, 6, 0, 0, 0, 0, 0, 0, 225, "M-II (PR300-433)", "M2 (0.35-0.25 \xB5m)"},
      {3, 6, 0, 0, 0, 0, 0, 0, 224, "6x86MX (PR166-266)", "M2 (0.35 \xB5m)"},
      {3, 6, 0, 5, 0, 0, 0, 0, 0, "VIA Cyrix III", "Joshua"},
      // IDT/Centaur/VIA: model 7 by stepping.
      {4, 5, 0, 8, 0, 0, 0, 0, 0, "WinChip 2x", "W2x (0.35-0.25 \xB5m)"},
      {4, 6, 0, 7, 7, 0, 0, 0, 0, "VIA C3", "C5B Samuel 2 (0.13\xB5m)"},
      {4, 6, 0, 7, 8, 0, 0, 0, 0, "VIA C3", "C5C Ezra (0.13\xB5m)"},
      {4, 6, 0, 10, 0, 0, 0, 0, 0, "VIA C7", "C5J Esther (0.09\xB5m)"},
      {4, 6, 0, 13, 0, 0, 0, 0, 0, "VIA C7", "C5J Esther (0.09\xB5m)"},
      {4, 6, 0, 15, 0, 0, 0, 0, 0, "", ""},  // Isaiah (Nano)
      // The remaining vendors.
      {5, 5, 0, 6, 0, 0, 0, 0, 0, "Nx686", "HA (0,50\xB5m)"},
      {6, 4, 0, 3, 0, 0, 0, 0, 0, "U486DX2", ""},
      {7, 5, 0, 2, 0, 0, 0, 0, 0, "mP6", "iDragon 0.18\xB5m"},
      {8, 5, 0, 4, 0, 0, 0, 0, 0, "Crusoe", "TM3200"},
      {8, 5, 0, 4, 0, 0, 512, 0, 0, "Crusoe", "TM5600/TM5800"},
      {8, 5, 0, 4, 0, 0, 128, 0, 0, "Crusoe", ""},
      {8, 6, 0, 0, 0, 0, 1024, 0, 0, "Efficeon", "TM8600/TM8800"},
      {8, 6, 0, 0, 0, 0, 0, 0, 0, "Efficeon", ""},
      {8, 15, 0, 2, 0, 0, 1024, 0, 0, "Efficeon", "TM8600/TM8800"},  // as Efficeons report themselves
      {8, 15, 0, 3, 0, 0, 512, 0, 0, "Efficeon", "TM8300/TM8500"},
      {9, 5, 0, 0, 0, 0, 0, 0, 0, "SiS 55x", ""},
      {10, 12, 0, 13, 0, 0, 0, 0, 0, "NSC", ""},
      {0, 5, 0, 2, 0, 0, 0, 0, 0, "", ""},
      {11, 5, 0, 2, 0, 0, 0, 0, 0, "", ""},
      {-1, 5, 0, 2, 0, 0, 0, 0, 0, "", ""},
  };
  for (const IdentifyCase& c : cases) {
    std::string friendlyName = "old", codeName = "old";
    IdentifyCPU(c.vendor, c.family, c.extendedFamily, c.model, c.stepping, c.brand, c.level2, c.level3, c.frequency,
                friendlyName, codeName);
    EXPECT_EQ(friendlyName, c.friendlyName) << c.vendor << " " << c.family << "/" << c.model << " brand " << c.brand;
    EXPECT_EQ(codeName, c.codeName) << c.vendor << " " << c.family << "/" << c.model << " brand " << c.brand;
  }
}

// The Pentium 4 generations of 90 nm (model 4) and 65 nm (model 6) share their model numbers: the
// line the name states, the cores of leaf 4 and the caches of leaf 2 tell them apart. The
// registers are those real processors of each kind answer (maximum level 5 or 6; leaf 4 sub-leaf
// 0 with the cores in bits 26-31).
TEST(CPUIdentify, IntelNetBurstOf90And65nm) {
  const struct {
    const char* what;
    uint32_t signature, leaf2EDX, leaf2Extra, leaf4EAX;
    const char* name;
    const char* friendlyName;
    const char* codeName;
  } cases[] = {
      {"Prescott 2M", 0xF43, 0x007D7040, 0, 0x00004121, "Intel(R) Pentium(R) 4 CPU 3.40GHz", "Pentium 4",
       "Prescott (0.09 \xB5m)"},
      {"Celeron D 3x0J", 0xF41, 0x007A7040, 0, 0x00004121, "Intel(R) Celeron(R) CPU 2.53GHz", "Celeron D",
       "Prescott (0.09 \xB5m)"},
      {"Nocona", 0xF41, 0x007C7040, 0, 0x00004121, "Intel(R) Xeon(TM) CPU 3.60GHz", "Pentium 4 Xeon",
       "Nocona (0.09 \xB5m)"},
      {"Irwindale", 0xF43, 0x007D7040, 0, 0x00004121, "Intel(R) Xeon(TM) CPU 3.20GHz", "Pentium 4 Xeon",
       "Irwindale (0.09 \xB5m)"},
      {"Cranford", 0xF41, 0x007C7040, 0, 0x00004121, "Intel(R) Xeon(TM) MP CPU 3.16GHz", "Pentium 4 Xeon MP",
       "Cranford (0.09 \xB5m)"},
      {"Potomac", 0xF41, 0x007C7040, 0x29, 0x00004121, "Intel(R) Xeon(TM) MP CPU 3.33GHz", "Pentium 4 Xeon MP",
       "Potomac (0.09 \xB5m)"},
      {"Smithfield", 0xF44, 0x007C7040, 0, 0x04000121, "Intel(R) Pentium(R) D CPU 2.80GHz", "Pentium D",
       "Smithfield (0.09 \xB5m)"},
      {"Paxville", 0xF48, 0x007C7040, 0, 0x04004121, "Intel(R) Xeon(TM) CPU 2.66GHz", "Dual-Core Xeon",
       "Paxville (0.09 \xB5m)"},
      {"Cedar Mill", 0xF65, 0x007D7040, 0, 0x00004121, "Intel(R) Pentium(R) 4 CPU 3.00GHz", "Pentium 4",
       "Cedar Mill (0.065 \xB5m)"},
      {"Celeron D 3x6", 0xF64, 0x007A7040, 0, 0x00004121, "Intel(R) Celeron(R) CPU 3.20GHz", "Celeron D",
       "Cedar Mill (0.065 \xB5m)"},
      {"Presler", 0xF62, 0x007D7040, 0, 0x04000121, "Intel(R) Pentium(R) D CPU 3.40GHz", "Pentium D",
       "Presler (0.065 \xB5m)"},
      {"Dempsey", 0xF64, 0x007D7040, 0, 0x04004121, "Intel(R) Xeon(TM) CPU 3.00GHz", "Dual-Core Xeon",
       "Dempsey (0.065 \xB5m)"},
      // Tulsa engineering samples name no brand: the level-3 cache (4Ah) tells them.
      {"Tulsa", 0xF66, 0x007C704A, 0, 0x04004121, "Genuine Intel(R) CPU 3.00GHz", "Dual-Core Xeon MP",
       "Tulsa (0.065 \xB5m)"},
      {"no name", 0xF43, 0x007D7040, 0, 0x00004121, "", "", ""},
      {"no name, 65 nm", 0xF65, 0x007D7040, 0, 0x04000121, "Genuine Intel(R) CPU 3.00GHz", "", ""},
  };
  for (const auto& c : cases) {
    DumpBuilder b;
    b.Leaf(0, VendorLeaf("GenuineIntel", 5))
        .Leaf(1, c.signature, 0x00020800, 0, 0xBFEBFBFF)
        .Leaf(2, 0x605B5001, 0, c.leaf2Extra, c.leaf2EDX)
        .Leaf(4, c.leaf4EAX, 0x01C0003F, 0x0000001F, 0)
        .Leaf(0x80000000, 0x80000008, 0, 0, 0)
        .Name(c.name);
    TCPU cpu;
    cpu.Decode(b.dump, true, true, 0);
    EXPECT_EQ(cpu.FriendlyName(), c.friendlyName) << c.what;
    EXPECT_EQ(cpu.CodeName(), c.codeName) << c.what;
  }
  // Below maximum level 4 the cores are not stated: a Xeon of model 4 is then taken for a single core.
  DumpBuilder limited;
  limited.Leaf(0, VendorLeaf("GenuineIntel", 2)).Leaf(4, 0x04004121, 0, 0, 0);
  EXPECT_EQ(IntelCoresOf(limited.dump), 0);
  DumpBuilder quad;
  quad.Leaf(0, VendorLeaf("GenuineIntel", 10)).Leaf(4, 0x0C004121, 0, 0, 0);
  EXPECT_EQ(IntelCoresOf(quad.dump), 4);
}

// AMD's K8 processors of 90 and 65 nm: the die (display model, as AMD's revision guides list
// them) and the line tell the core. Up to revision E the line is the brand table index of leaf
// 80000001h EBX (bits 6-11); from revision F on, or for an index not in the table, the name
// string that the BIOS wrote from the brand ID.
TEST(CPUIdentify, AMDK8Of90And65nm) {
  const struct {
    int model;
    uint32_t extendedBrand;
    int level2;
    const char* name;
    const char* friendlyName;
    const char* codeName;
  } cases[] = {
      {0x1F, (0x04 << 6) | 10, 512, "", "Athlon 64", "Winchester (0.09 \xB5m)"},
      {0x18, (0x04 << 6) | 10, 512, "", "Athlon 64", "Winchester (0.09 \xB5m)"},
      {0x1C, (0x26 << 6) | 4, 256, "", "Sempron", "Palermo (0.09 \xB5m)"},
      {0x27, (0x04 << 6) | 15, 1024, "", "Athlon 64", "San Diego (0.09 \xB5m)"},
      {0x27, (0x06 << 6) | 33, 1024, "", "Athlon 64 FX", "San Diego (0.09 \xB5m)"},
      {0x23, (0x05 << 6) | 22, 1024, "", "Athlon 64 X2", "Toledo (0.09 \xB5m)"},
      {0x23, (0x2C << 6) | 4, 1024, "", "Dual-Core Opteron", "Denmark (0.09 \xB5m)"},
      {0x21, (0x2D << 6) | 6, 1024, "", "Dual-Core Opteron", "Italy (0.09 \xB5m)"},
      {0x21, (0x2E << 6) | 6, 1024, "", "Dual-Core Opteron", "Egypt (0.09 \xB5m)"},
      {0x25, (0x0C << 6) | 6, 1024, "", "Opteron", "Venus (0.09 \xB5m)"},
      {0x25, (0x10 << 6) | 6, 1024, "", "Opteron", "Troy (0.09 \xB5m)"},
      {0x25, (0x14 << 6) | 6, 1024, "", "Opteron", "Athens (0.09 \xB5m)"},
      {0x24, (0x08 << 6) | 8, 1024, "", "Mobile Athlon 64", "Newark (0.09 \xB5m)"},
      // An index outside the table: the name.
      {0x2F, (0x3F << 6), 512, "AMD Athlon(tm) 64 Processor 3500+", "Athlon 64", "Venice (0.09 \xB5m)"},
      {0x25, (0x3F << 6), 1024, "AMD Opteron(tm) Processor 252", "Opteron", "Troy (0.09 \xB5m)"},
      // Revisions F and G.
      {0x4F, 0x0000096B, 512, "AMD Athlon(tm) 64 Processor 3500+", "Athlon 64", "Orleans (0.09 \xB5m)"},
      {0x4F, 0x0000086B, 256, "AMD Sempron(tm) Processor 3400+", "Sempron", "Manila (0.09 \xB5m)"},
      {0x43, 0x000009A7, 1024, "AMD Athlon(tm) 64 FX-62 Dual Core Processor", "Athlon 64 FX", "Windsor (0.09 \xB5m)"},
      {0x48, 0x00000000, 256, "AMD Turion(tm) 64 X2 Mobile Technology TL-50", "Turion 64 X2", "Taylor (0.09 \xB5m)"},
      {0x48, 0x00000000, 512, "AMD Turion(tm) 64 X2 Mobile Technology TL-60", "Turion 64 X2", "Trinidad (0.09 \xB5m)"},
      {0x68, 0x00000000, 512, "AMD Turion(tm) 64 X2 Mobile Technology TL-58", "Turion 64 X2", "Tyler (0.065 \xB5m)"},
      {0x6B, 0x00000000, 512, "AMD Athlon(tm) X2 Dual Core Processor BE-2350", "Athlon X2", "Brisbane (0.065 \xB5m)"},
      {0x7F, 0x00000000, 512, "AMD Athlon(tm) 64 Processor LE-1640", "Athlon 64", "Lima (0.065 \xB5m)"},
      {0x6F, 0x00000000, 512, "AMD Athlon(tm) Processor LE-1600", "Athlon", "Lima (0.065 \xB5m)"},
      // Nothing to tell the line, or a die without a core of that line.
      {0x2F, 0, 512, "", "", ""},
      {0x4F, 0x0000096B, 512, "AMD Engineering Sample", "", ""},
      {0x2B, (0x26 << 6) | 4, 512, "", "", ""},
      {0x30, (0x04 << 6) | 10, 512, "", "", ""},
  };
  for (const auto& c : cases) {
    std::string f = "old", n = "old";
    IdentifyCPU(2, 15, 0, c.model, 2, 0, c.level2, 0, 2000, f, n, c.name, 0, c.extendedBrand);
    EXPECT_EQ(f, c.friendlyName) << std::hex << c.model << " " << c.extendedBrand << " " << c.name;
    EXPECT_EQ(n, c.codeName) << std::hex << c.model << " " << c.extendedBrand << " " << c.name;
  }
}

TEST(CPUIdentify, IntelBrandZeroNamedByTheNameString) {
  const struct {
    int model, brand;
    const char* name;
    const char* friendlyName;
    const char* codeName;
  } cases[] = {
      {3, 0, "              Intel(R) Pentium(R) 4 CPU 3.00GHz", "Pentium 4", "Prescott (0.09 \xB5m)"},
      {3, 0, "                Intel(R) Celeron(R) CPU 2.40GHz", "Celeron D", "Prescott (0.09 \xB5m)"},
      {3, 0, "Mobile Intel(R) Pentium(R) 4     CPU 2.80GHz", "Pentium 4 mobile (production)", "Prescott (0.09 \xB5m)"},
      {3, 0, "Mobile Intel(R) Celeron(R) CPU 2.53GHz", "Celeron 4 mobile", "Prescott (0.09 \xB5m)"},
      {3, 0, "Intel(R) Xeon(TM) CPU 3.20GHz", "Pentium 4 Xeon", "Nocona (0.09 \xB5m)"},
      {3, 0, "Intel(R) Xeon(TM) MP CPU 3.00GHz", "Pentium 4 Xeon MP", "Nocona (0.09 \xB5m)"},
      {3, 0, "Intel(R) Pentium(R) D CPU 3.00GHz", "", ""},
      {3, 0, "", "", ""},
      {2, 9, "Intel(R) Celeron(R) CPU 2.00GHz", "Pentium 4", "Northwood (0.13 \xB5m)"},  // a brand index decides
  };
  for (const auto& c : cases) {
    std::string f, n;
    IdentifyCPU(1, 15, 0, c.model, 4, c.brand, 1024, 0, 3000, f, n, c.name);
    EXPECT_EQ(f, c.friendlyName) << c.name;
    EXPECT_EQ(n, c.codeName) << c.name;
  }
  // Family 6 names keep to the brand index.
  std::string f, n;
  IdentifyCPU(1, 6, 0, 8, 3, 0, 256, 0, 800, f, n, "Intel(R) Celeron(R) CPU");
  EXPECT_EQ(f + n, "");
}

TEST(CPUIdentify, DisplayFamilyAndModel) {
  const struct {
    uint32_t eax;
    int family, model;
  } cases[] = {
      {0x00000F4A, 15, 4},    {0x00020FF0, 15, 0x2F}, {0x00100F42, 16, 4}, {0x00800F11, 23, 1},
      {0x000006D8, 6, 13},    {0x000B0671, 6, 0xB7},  {0x00000F34, 15, 3}, {0x00000673, 6, 7},
      {0x000F0580, 5, 8},     {0x00F00480, 4, 8},     {0x00000000, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayFamily(c.eax), c.family) << std::hex << c.eax;
    EXPECT_EQ(DisplayModel(c.eax), c.model) << std::hex << c.eax;
  }
}

TEST(CPUIdentify, MicroSignIsByteB5) {
  std::string f, c;
  IdentifyCPU(1, 6, 0, 3, 0, 0, 0, 0, 0, f, c);
  ASSERT_EQ(c.size(), std::strlen("Klamath (0.35 xm)"));
  EXPECT_EQ(static_cast<unsigned char>(c[14]), 0xB5);
}

TEST(CPUIdentify, DecodeUsesTheCacheSizesOnlyWhenGathered) {
  // Family 6 model 5 is told apart by its level-2 size (leaf 2 descriptor 43h: 512 KB).
  DumpBuilder b;
  b.Vendor("GenuineIntel").Leaf(1, Signature(6, 5, 2), 0, 0, 0).Leaf(2, 0x00004301, 0, 0, 0);
  TCPU cpu;
  cpu.Decode(b.dump, true, true, 0);
  EXPECT_EQ(cpu.FriendlyName(), "Pentium II");
  cpu.Decode(b.dump, false, true, 0);
  EXPECT_EQ(cpu.FriendlyName(), "Celeron");  // level 2 counts as 0
  EXPECT_EQ(cpu.CodeName(), "Covington (0,25\xB5m)");
}

// ---------------------------------------------------------------------------------------------
TEST(CPUFeatures, EachFlagFromItsBit) {
  for (int f = 0; f < TCPUFeatures::FeatureCount; ++f) {
    const TCPUFeatures::TFeatureInfo& info = TCPUFeatures::Table[f];
    const uint32_t bit = 1u << info.Bit;
    DumpBuilder b;
    b.Leaf(info.Extended ? 0x80000001 : 1, 0, 0, 0, bit);
    TCPUFeatures features;
    features.Decode(b.dump);
    for (int g = 0; g < TCPUFeatures::FeatureCount; ++g)
      EXPECT_EQ(features.Flag(static_cast<TCPUFeatures::TFeature>(g)), g == f)
          << info.Property << " bit " << info.Bit << " sets " << TCPUFeatures::Table[g].Property;
  }
  // Enhanced MMX also from bit 24 of the extended flags (Cyrix).
  DumpBuilder b;
  b.Leaf(0x80000001, 0, 0, 0, 1u << 24);
  TCPUFeatures features;
  features.Decode(b.dump);
  EXPECT_TRUE(features.EX_MMX());
  EXPECT_FALSE(features.FXSR());  // the extended bit 24 is not the leaf 1 bit 24
}

TEST(CPUFeatures, RegistersOfTheLastLeafAndTheTextList) {
  DumpBuilder b;
  b.Leaf(1, 0x00000F12, 0x0001080A, 0, 0x3FEBFBFF).Leaf(0x80000001, 0, 0, 0, 0xC0000000);
  TCPUFeatures features;
  features.Decode(b.dump);
  EXPECT_EQ(features.Registers().EAX, 0x00000F12u);
  EXPECT_EQ(features.Registers().EDX, 0x3FEBFBFFu);
  EXPECT_TRUE(features._3DNOW());
  EXPECT_TRUE(features.EX_3DNOW());
  EXPECT_FALSE(features.PSN());
  TStringList list;
  features.GetFeatureList(list);
  ASSERT_EQ(list.Count(), 31);
  EXPECT_EQ(list[0], "Built-In FPU=1");
  EXPECT_EQ(list[17], "Processor serial number is present and enabled=0");
  EXPECT_EQ(list[20], "Thermal Monitor and Software Controlled Clock Facilities (ACPI)=1");
  EXPECT_EQ(list[28], "3D Now! Extensions=1");
  EXPECT_EQ(list[30], "Enhanced MMX Extensions=0");
}

// ---------------------------------------------------------------------------------------------
TEST(CPUCacheIntel, EarlyPentium4Descriptors) {
  DumpBuilder b;
  b.Leaf(1, Signature(15, 1, 2), 0, 0, 0).Leaf(2, 0x665B5001, 0, 0, 0x007A7040);
  TCPUCache cache;
  cache.Decode(b.dump, 1);
  EXPECT_EQ(Lines(cache.CacheDescriptions()),
            (std::vector<std::string>{
                "Instruction TLB, 4K, 2M or 4M pages, fully associative, 64 entries",
                "Data TLB, 4K or 4M pages, fully associative, 64 entries",
                "Data cache, sectored, 64 byte cache line, 4 way set associative, 8K",
                "No L2 cache (P6 family), or No L3 cache (Pentium 4 and Xeon processors)",
                "Instruction Trace cache, 8 way set associative, 12K uOps",
                "Unified cache, sectored, 64 byte cache line, 8 way set associative, 256K",
            }));
  EXPECT_EQ(cache.Level2(), 256);
  EXPECT_EQ(cache.Level1Data(), 8);
  EXPECT_EQ(cache.Level1Code(), 0);  // the trace cache holds 12 K micro-operations, not 12 KB
  EXPECT_EQ(cache.Level1(), 8);
  EXPECT_EQ(cache.Level3(), 0);
  EXPECT_EQ(cache.Descriptors()[0], 0x01);
  EXPECT_EQ(cache.Descriptors()[14], 0x7A);
  EXPECT_EQ(cache.Family(), 15);
  EXPECT_EQ(cache.Model(), 1);
  EXPECT_EQ(cache.Stepping(), 2);
}

TEST(CPUCacheIntel, SizeRules) {
  struct Case {
    uint32_t eax, ebx, ecx, edx;
    int level2, level3, level1Data, level1Code;
    size_t lines;
  } cases[] = {
      {0x00437A01, 0, 0, 0, 512, 0, 0, 0, 2},         // the later level-2 descriptor decides
      {0x007A4301, 0, 0, 0, 256, 0, 0, 0, 2},
      {0x00007B01, 0, 0x00000025, 0, 512, 2048, 0, 0, 1},  // 25h sets a size but adds no line
      {0x29232201, 0x00000083, 0, 0, 512, 4096, 0, 0, 0},
      {0x08060A01, 0x0C686766, 0x72717000, 0, 0, 0, 8 + 8 + 16 + 32 + 16, 8 + 16, 10},  // trace caches: no KB
      // Descriptors of the Pentium 4 on Prescott, the Pentium M and later Celerons.
      {0x605B5101, 0, 0, 0x003C7040, 256, 0, 16, 0, 6},
      {0x02B3B001, 0x000000F0, 0, 0x2C04307D, 2048, 0, 32, 32, 7},
      {0x02B3B001, 0, 0, 0x2C043086, 512, 0, 32, 32, 7},
      {0x00003901, 0x0000003B, 0, 0, 128, 0, 0, 0, 2},
      {0x00007F01, 0, 0x00008781, 0, 1024, 0, 0, 0, 3},
      {0x00004A01, 0, 0, 0x0000004D, 0, 16384, 0, 0, 0},
      {0x00004D01, 0, 0, 0x0000004A, 0, 6144, 0, 0, 0},
      {0x80000001, 0, 0, 0, 0, 0, 0, 0, 0},  // bytes 0 and 80h name nothing
  };
  for (const Case& c : cases) {
    DumpBuilder b;
    b.Leaf(2, c.eax, c.ebx, c.ecx, c.edx);
    TCPUCache cache;
    cache.Decode(b.dump, 1);
    EXPECT_EQ(cache.Level2(), c.level2) << std::hex << c.eax;
    EXPECT_EQ(cache.Level3(), c.level3) << std::hex << c.eax;
    EXPECT_EQ(cache.Level1Data(), c.level1Data) << std::hex << c.eax;
    EXPECT_EQ(cache.Level1Code(), c.level1Code) << std::hex << c.eax;
    EXPECT_EQ(cache.Level1(), c.level1Data + c.level1Code);
    EXPECT_EQ(static_cast<size_t>(cache.CacheDescriptions().Count()), c.lines) << std::hex << c.eax;
  }
}

TEST(CPUCacheIntel, DescriptorTable) {
  int withText = 0;
  for (int d = 0; d < 256; ++d)
    if (IntelDescriptorText(static_cast<uint8_t>(d))) ++withText;
  EXPECT_EQ(withText, 46);
  for (uint8_t d : {0x22, 0x23, 0x25, 0x29, 0x4A, 0x4D, 0x83}) EXPECT_EQ(IntelDescriptorText(d), nullptr);
  EXPECT_STREQ(IntelDescriptorText(0x60), "Data cache, sectored, 64 byte cache line, 8 way set associative, 16K");
  EXPECT_STREQ(IntelDescriptorText(0x7D), "Unified cache, 64 byte cache line, 8 way set associative, 2M");
  EXPECT_STREQ(IntelDescriptorText(0x41), "Unified cache, 32 byte cache line,4-way set associative, 128K");
  EXPECT_STREQ(IntelDescriptorText(0x08), "Instruction cache 16K, 4-way set associative, 32 byte line size");
}

TEST(CPUCacheIntel, Leaf2ExecutedAsOftenAsItsCountSays) {
  SequenceSource src;
  TCPUIDRegisters first, second;
  first.EAX = 0x00004102;   // two executions; 41h: 128 KB
  second.EAX = 0x00004402;  // 44h: 1 MB
  src.leaf2 = {first, second};
  TCPUCache cache;
  cache.Decode(src, 1);
  EXPECT_EQ(src.executions, 2);
  EXPECT_EQ(cache.Level2(), 1024);

  SequenceSource none;
  TCPUIDRegisters zeroCount;
  zeroCount.EAX = 0x00004100;
  zeroCount.EDX = 0x00000043;
  none.leaf2 = {zeroCount};
  cache.Decode(none, 1);
  EXPECT_EQ(none.executions, 1);
  EXPECT_EQ(cache.Level2(), 0);
  EXPECT_EQ(cache.CacheDescriptions().Count(), 0);
  for (uint8_t byte : cache.Descriptors()) EXPECT_EQ(byte, 0);
}

TEST(CPUCacheAMD, AthlonLevel2AndDescriptionLines) {
  // Palomino (family 6 model 6): the leaves as the processor answers them.
  DumpBuilder b;
  b.Leaf(1, Signature(6, 6, 2), 0, 0, 0)
      .Leaf(0x80000000, 0x80000008, 0, 0, 0)
      .Name("AMD Athlon(tm) XP 1800+")
      .Leaf(0x80000005, 0x0408FF08, 0xFF20FF10, 0x40020140, 0x40020140)
      .Leaf(0x80000006, 0x00000000, 0x41004100, 0x01008140, 0x00000000);
  TCPUCache cache;
  cache.Decode(b.dump, 2);
  EXPECT_EQ(cache.Level1Data(), 64);
  EXPECT_EQ(cache.Level1Code(), 64);
  EXPECT_EQ(cache.Level1(), 128);
  EXPECT_EQ(cache.Level2(), 256);
  EXPECT_EQ(cache.Level3(), 0);
  EXPECT_EQ(Lines(cache.CacheDescriptions()),
            (std::vector<std::string>{
                "Instruction TLB, 2M/4M pages, fully associative, 8 entries",
                "Instruction TLB, 4K pages, fully associative, 16 entries",
                "Instruction cache 64K, 2-way associative, 64 byte line size, 1 line per tag",
                "Data TLB, 2M/4M pages, 4-way associative, 8 entries",
                "Data TLB, 4K pages, fully associative, 32 entries",
                "Data cache 64K, 2-way associative, 64 byte line size, 1 line per tag",
                // The level-2 TLBs: a 4-bit associativity over a 12-bit entry count (4100h).
                "L2 Instruction TLB, 4K pages, 4-way associative, 256 entries",
                "L2 Data TLB, 4K pages, 4-way associative, 256 entries",
                // ECX 01008140h: 256 KB, associativity 8 (16 ways), 1 line per tag, 64-byte lines.
                "Unified cache 256K, 16-way associative, 64 byte line size, 1 line per tag",
            }));
  const uint8_t expectedInfo[28] = {0x08, 0x04, 0x08, 0xFF, 0x20, 0xFF, 0x10, 0xFF, 0x40, 0x01,
                                    0x02, 0x40, 0x40, 0x01, 0x02, 0x40, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x41, 0x00, 0x41, 0x40, 0x81, 0x00, 0x01};
  for (int i = 0; i < 28; ++i) EXPECT_EQ(cache.AMDCacheInfo()[i], expectedInfo[i]) << i;
}

// The level-2 size is the processor's own (leaf 80000006h ECX bits 16-31), for every vendor that
// uses these leaves, with the known misreports mended. Registers from real processors; the Crusoe
// row is laid out from its data sheet (512 KB, 4 ways, 64-byte lines), the Thunderbird A1 and
// Nehemiah stepping 1 rows from the misreports documented for them (1 KB, 65 KB).
TEST(CPUCacheAMD, Level2SizeFromTheExtendedLeaf) {
  const struct {
    const char* what;
    int vendor;
    uint32_t signature, level2ECX;
    int level2;
    const char* line;
  } cases[] = {
      {"K6-III", 2, 0x591, 0x01004220, 256, "Unified cache 256K, 4-way associative, 32 byte line size, 2 line per tag"},
      {"K7", 2, 0x612, 0x02002140, 512, "Unified cache 512K, 2-way associative, 64 byte line size, 1 line per tag"},
      {"Duron Applebred", 2, 0x681, 0x00408140, 64,
       "Unified cache 64K, 16-way associative, 64 byte line size, 1 line per tag"},
      {"Duron A0 says 1 KB", 2, 0x630, 0x00018140, 64,
       "Unified cache 64K, 16-way associative, 64 byte line size, 1 line per tag"},
      {"Duron A2", 2, 0x631, 0x00408140, 64, "Unified cache 64K, 16-way associative, 64 byte line size, 1 line per tag"},
      {"Thunderbird A1", 2, 0x641, 0x00018140, 256,
       "Unified cache 256K, 16-way associative, 64 byte line size, 1 line per tag"},
      {"Athlon 64 X2", 2, 0x40F33, 0x04008140, 1024,
       "Unified cache 1024K, 16-way associative, 64 byte line size, 1 line per tag"},
      {"VIA C3 Samuel 2", 4, 0x673, 0x40040120, 64, "Unified cache 64K, 4-way associative, 32 byte line size, 1 line per tag"},
      {"VIA C3 Ezra-T", 4, 0x689, 0x40040120, 64, "Unified cache 64K, 4-way associative, 32 byte line size, 1 line per tag"},
      {"VIA C3 Nehemiah", 4, 0x693, 0x00408120, 64,
       "Unified cache 64K, 16-way associative, 32 byte line size, 1 line per tag"},
      {"VIA C3 Nehemiah stepping 1 says 65 KB", 4, 0x691, 0x00418120, 64,
       "Unified cache 64K, 16-way associative, 32 byte line size, 1 line per tag"},
      {"VIA C7", 4, 0x6A9, 0x0080A140, 128, "Unified cache 128K, 32-way associative, 64 byte line size, 1 line per tag"},
      {"Crusoe", 8, 0x543, 0x02004140, 512, "Unified cache 512K, 4-way associative, 64 byte line size, 1 line per tag"},
      {"no level 2", 2, 0x6A0, 0x00000000, 0, nullptr},
  };
  for (const auto& c : cases) {
    DumpBuilder b;
    b.Leaf(1, c.signature, 0, 0, 0).Leaf(0x80000000, 0x80000006, 0, 0, 0).Leaf(0x80000006, 0, 0, c.level2ECX, 0);
    TCPUCache cache;
    cache.Decode(b.dump, c.vendor);
    EXPECT_EQ(cache.Level2(), c.level2) << c.what;
    EXPECT_EQ(Lines(cache.CacheDescriptions()),
              c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
        << c.what;
  }
}

TEST(CPUCacheAMD, Level2TLBFields) {
  // Athlon 64 and Ryzen 7 1800X: each half of EAX/EBX is associativity (bits 12-15) over entries.
  DumpBuilder k8;
  k8.Leaf(1, 0x00000F4A, 0, 0, 0)
      .Leaf(0x80000000, 0x80000018, 0, 0, 0)
      .Leaf(0x80000006, 0x00000000, 0x42004200, 0x02008140, 0x00000000);
  TCPUCache cache;
  cache.Decode(k8.dump, 2);
  EXPECT_EQ(Lines(cache.CacheDescriptions()),
            (std::vector<std::string>{
                "L2 Instruction TLB, 4K pages, 4-way associative, 512 entries",
                "L2 Data TLB, 4K pages, 4-way associative, 512 entries",
                "Unified cache 512K, 16-way associative, 64 byte line size, 1 line per tag",
            }));
  DumpBuilder zen;
  zen.Leaf(1, 0x00800F11, 0, 0, 0)
      .Leaf(0x80000000, 0x8000001F, 0, 0, 0)
      .Leaf(0x80000006, 0x26006400, 0x66006400, 0, 0);
  cache.Decode(zen.dump, 2);
  EXPECT_EQ(Lines(cache.CacheDescriptions()),
            (std::vector<std::string>{
                "L2 Instruction TLB, 2M/4M pages, 8-way associative, 1024 entries",
                "L2 Instruction TLB, 4K pages, 8-way associative, 1024 entries",
                "L2 Data TLB, 2M/4M pages, 2-way associative, 1536 entries",
                "L2 Data TLB, 4K pages, 8-way associative, 1536 entries",
            }));
  EXPECT_EQ(cache.Level2(), 0);
}

TEST(CPUCacheAMD, LeavesBeyondTheMaximumExtendedLevelAreNotRead) {
  // A K6-2 has leaves up to 80000005h: whatever 80000006h answers is no cache.
  DumpBuilder b;
  b.Leaf(1, Signature(5, 8, 12), 0, 0, 0)
      .Leaf(0x80000000, 0x80000005, 0, 0, 0)
      .Leaf(0x80000005, 0, 0x02800140, 0x20020220, 0x20020220)
      .Leaf(0x80000006, 0x12345678, 0x41004100, 0x01004220, 0);
  TCPUCache cache;
  cache.Decode(b.dump, 2);
  EXPECT_EQ(cache.Level1Data(), 32);
  EXPECT_EQ(cache.Level1Code(), 32);
  EXPECT_EQ(cache.Level2(), 0);
  EXPECT_EQ(cache.CacheDescriptions().Count(), 4);
  for (int i = 16; i < 28; ++i) EXPECT_EQ(cache.AMDCacheInfo()[i], 0) << i;
  // No extended leaves at all (a K5 model 0), or a maximum that is no extended leaf number.
  for (uint32_t maximum : {0u, 0x03020101u, 0x7FFFFFFFu}) {
    DumpBuilder none;
    none.Leaf(1, Signature(5, 0, 1), 0, 0, 0)
        .Leaf(0x80000000, maximum, 0, 0, 0)
        .Leaf(0x80000005, 0x03020101, 0, 0, 0x0C040843)
        .Leaf(0x80000006, 0x03020101, 0, 0x0C040843, 0);
    cache.Decode(none.dump, 2);
    EXPECT_EQ(cache.Level1() + cache.Level2(), 0) << std::hex << maximum;
    EXPECT_EQ(cache.CacheDescriptions().Count(), 0) << std::hex << maximum;
  }
}

TEST(CPUCacheAMD, CentaurLevel1Caches) {
  // VIA C3 Nehemiah: 64 KB each, 4 ways, 8-way TLBs of 128 entries.
  DumpBuilder b;
  b.Leaf(1, 0x00000693, 0, 0, 0)
      .Leaf(0x80000000, 0x80000006, 0, 0, 0)
      .Leaf(0x80000005, 0x00000000, 0x08800880, 0x40040120, 0x40040120)
      .Leaf(0x80000006, 0x00000000, 0x00000000, 0x00408120, 0x00000000);
  TCPUCache cache;
  // Transmeta and NSC processors answer these leaves in the same layout.
  for (int vendor : {8, 10}) {
    cache.Decode(b.dump, vendor);
    EXPECT_EQ(cache.Level1(), 128) << vendor;
    EXPECT_EQ(cache.Level2(), 64) << vendor;
  }
  cache.Decode(b.dump, 4);
  EXPECT_EQ(cache.Level1Data(), 64);
  EXPECT_EQ(cache.Level1Code(), 64);
  EXPECT_EQ(cache.Level1(), 128);
  EXPECT_EQ(cache.Level2(), 64);
  EXPECT_EQ(Lines(cache.CacheDescriptions()),
            (std::vector<std::string>{
                "Instruction TLB, 4K pages, 8-way associative, 128 entries",
                "Instruction cache 64K, 4-way associative, 32 byte line size, 1 line per tag",
                "Data TLB, 4K pages, 8-way associative, 128 entries",
                "Data cache 64K, 4-way associative, 32 byte line size, 1 line per tag",
                "Unified cache 64K, 16-way associative, 32 byte line size, 1 line per tag",
            }));
}

// Cyrix states one level-1 cache for code and data (descriptor 80h: 16 KB, 4 ways, 16-byte
// lines), in leaf 80000005h ECX on the 6x86MX and MII and in leaf 2 (EAX bytes 1-3, EDX) on the
// MediaGX and the Geode GX1. The report gives it as the data and as the code cache, the total
// once.
TEST(CPUCacheCyrix, Byte80hGivesLevel1) {
  for (int n = 0; n < 4; ++n) {
    DumpBuilder b;
    b.Leaf(0x80000000, 0x80000005, 0, 0, 0).Leaf(0x80000005, 0, 0x11223344, 0x80u << (8 * n), 0);
    TCPUCache cache;
    cache.Decode(b.dump, 3);
    EXPECT_EQ(cache.Level1(), 16) << n;
    EXPECT_EQ(cache.Level1Data(), 16) << n;
    EXPECT_EQ(cache.Level1Code(), 16) << n;
    EXPECT_TRUE(cache.Level1Unified()) << n;
    EXPECT_EQ(cache.Level2() + cache.Level3(), 0);
    EXPECT_EQ(Lines(cache.CacheDescriptions()),
              std::vector<std::string>{
                  "Unified level 1 cache 16K (code and data), 4-way set associative, 16 byte line size"});
    EXPECT_EQ(cache.CyrixCacheInfo()[n], 0x80);
    EXPECT_EQ(cache.CyrixCacheInfo()[4], 0x44);
    EXPECT_EQ(cache.CyrixCacheInfo()[7], 0x11);
  }
  DumpBuilder b;
  b.Leaf(0x80000000, 0x80000005, 0, 0, 0).Leaf(0x80000005, 0, 0x80808080, 0x7F817E01, 0);  // 80h only in EBX
  TCPUCache cache;
  cache.Decode(b.dump, 3);
  EXPECT_EQ(cache.Level1(), 0);
  EXPECT_FALSE(cache.Level1Unified());
  // Beyond the maximum extended level the leaf is no cache.
  DumpBuilder beyond;
  beyond.Leaf(0x80000005, 0, 0, 0x80, 0);
  cache.Decode(beyond.dump, 3);
  EXPECT_EQ(cache.Level1(), 0);
}

TEST(CPUCacheCyrix, MediaGXAndGeodeGX1StateTheirCachesInLeaf2) {
  const struct {
    const char* what;
    const char* vendor;
    int vendorIndex;
    uint32_t signature;
  } cases[] = {
      {"Cyrix MediaGX", "CyrixInstead", 3, Signature(4, 4, 2)},
      {"Cyrix MediaGXm", "CyrixInstead", 3, Signature(5, 4, 2)},
      {"NSC Geode GX1", "Geode by NSC", 10, Signature(5, 4, 2)},
  };
  for (const auto& c : cases) {
    DumpBuilder b;
    b.Vendor(c.vendor).Leaf(1, c.signature, 0, 0, 0x00808131).Leaf(2, 0x00008001, 0, 0, 0x00000070);
    TCPU cpu;
    cpu.Decode(b.dump, true, false, 0);
    ASSERT_EQ(cpu.VendorIndex(), c.vendorIndex) << c.what;
    EXPECT_EQ(cpu.Cache().Level1Data(), 16) << c.what;
    EXPECT_EQ(cpu.Cache().Level1Code(), 16) << c.what;
    EXPECT_EQ(cpu.Cache().Level1(), 16) << c.what;
    EXPECT_EQ(Lines(cpu.Cache().CacheDescriptions()),
              (std::vector<std::string>{
                  "Unified level 1 cache 16K (code and data), 4-way set associative, 16 byte line size",
                  "TLB, 4K pages, 4-way set associative, 32 entries",
              }))
        << c.what;
    TStringList report;
    cpu.Cache().Report(report, false);
    EXPECT_EQ(report[1], "<data name=\"Level1Data\" type=\"integer\" source=\"CPUID\" unit=\"KB\">16</data>") << c.what;
    EXPECT_EQ(report[2], "<data name=\"Level1Code\" type=\"integer\" source=\"CPUID\" unit=\"KB\">16</data>") << c.what;
  }
  // A 6x86 (maximum level 1) answers leaf 2 with another leaf: nothing is read from it.
  DumpBuilder b;
  b.Leaf(0, VendorLeaf("CyrixInstead", 1)).Leaf(1, Signature(5, 2, 0), 0, 0, 0).Leaf(2, 0x00008001, 0, 0, 0);
  TCPUCache cache;
  cache.Decode(b.dump, 3);
  EXPECT_EQ(cache.Level1(), 0);
  // Later Geodes lay out the extended leaves as AMD does.
  EXPECT_EQ(CacheMethodOf(10, 5, 5), cmExtendedLeaves);
  EXPECT_EQ(CacheMethodOf(10, 5, 4), cmCyrix);
}

// Processors of vendors without a method of their own that state leaf 2 list their caches in
// Intel's descriptor bytes (the Vortex86 SoC); below maximum level 2 the leaf is not read.
TEST(CPUCache, Leaf2ForEveryVendorThatStatesIt) {
  DumpBuilder b;
  b.Vendor("Vortex86 SoC").Leaf(1, Signature(6, 0, 0), 0, 0, 0x0080A13F).Leaf(2, 0x420C0801, 0, 0, 0);
  TCPU cpu;
  cpu.Decode(b.dump, true, false, 0);
  EXPECT_EQ(cpu.VendorIndex(), 0);
  EXPECT_EQ(cpu.Cache().Level1Data(), 16);
  EXPECT_EQ(cpu.Cache().Level1Code(), 16);
  EXPECT_EQ(cpu.Cache().Level2(), 256);
  EXPECT_EQ(cpu.Cache().CacheDescriptions().Count(), 3);

  DumpBuilder sx;  // a Vortex86SX: maximum level 1
  sx.Leaf(0, VendorLeaf("Vortex86 SoC", 1)).Leaf(1, Signature(5, 2, 2), 0, 0, 0x00000111).Leaf(2, 0x420C0801, 0, 0, 0);
  cpu.Decode(sx.dump, true, false, 0);
  EXPECT_EQ(cpu.Cache().Level1() + cpu.Cache().Level2(), 0);
  EXPECT_EQ(cpu.Cache().CacheDescriptions().Count(), 0);

  // Vendors with a method of their own keep it, whatever leaf 2 holds.
  for (int vendor : {2, 4, 8}) EXPECT_EQ(CacheMethodOf(vendor, 6, 0), cmExtendedLeaves) << vendor;
  for (int vendor : {0, 1, 5, 6, 7, 9}) EXPECT_EQ(CacheMethodOf(vendor, 5, 0), cmDescriptors) << vendor;
}

TEST(CPUCache, OtherVendorsAndAssociativity) {
  DumpBuilder b;
  b.Leaf(2, 0x00434201, 0, 0, 0)
      .Leaf(0x80000000, 0x80000006, 0, 0, 0)
      .Leaf(0x80000005, 0xFF08FF08, 0xFF20FF20, 0x40020140, 0x40020140);
  for (int vendor : {0, 5, 6, 7, 9, 11}) {
    TCPUCache cache;
    cache.Decode(b.dump, vendor);
    EXPECT_EQ(cache.Level1() + cache.Level2() + cache.Level3(), 0) << vendor;
    EXPECT_EQ(cache.CacheDescriptions().Count(), 0) << vendor;
  }
  const std::pair<int, const char*> names[] = {
      {0, "Off"},           {1, "Direct mapped"},      {2, "2-way associative"},  {4, "4-way associative"},
      {6, "8-way associative"}, {8, "16-way associative"}, {3, "fully associative"},  {0xFF, "fully associative"},
      {5, "fully associative"}, {0x0A, "32-way associative"}, {0x0B, "48-way associative"},
      {0x0C, "64-way associative"}, {0x0D, "96-way associative"}, {0x0E, "128-way associative"},
      {0x0F, "fully associative"},
  };
  for (const auto& n : names) EXPECT_STREQ(AssociativityName(static_cast<uint8_t>(n.first)), n.second) << n.first;
  // Level 1 states the number of ways itself.
  const std::pair<int, const char*> level1[] = {
      {0, "Off"}, {1, "Direct mapped"}, {2, "2-way associative"}, {4, "4-way associative"}, {6, "6-way associative"},
      {8, "8-way associative"}, {16, "16-way associative"}, {0xFE, "254-way associative"}, {0xFF, "fully associative"},
  };
  for (const auto& n : level1) EXPECT_EQ(Level1AssociativityName(static_cast<uint8_t>(n.first)), n.second) << n.first;
}

// ---------------------------------------------------------------------------------------------
TEST(CPUSerial, SixGroups) {
  TCPUIDRegisters leaf3;
  leaf3.EDX = 0x0000ABCD;
  leaf3.ECX = 0x12345678;
  const std::string s = SerialNumberOf(0x00000F12, leaf3);
  EXPECT_EQ(s, "0000-0F12-0000-ABCD-1234-5678");
  EXPECT_EQ(s.size(), 29u);
  EXPECT_EQ(SerialNumberOf(0, TCPUIDRegisters{}), "0000-0000-0000-0000-0000-0000");
}

// ---------------------------------------------------------------------------------------------
TEST(CPUDump, ReadsRegisterLines) {
  const std::string text =
      "------[ Logical CPU #0 ]------\r\n"
      "CPUID Registers (CPU #1):\n"
      "CPUID 00000000: 00000002-756E6547-6C65746E-49656E69 [GenuineIntel]\n"
      "CPUID 00000001  \t00000F12-0001080a-00000000-3febfbff\n"
      "CPUID 80000000 : 80000004-0-0-0\r\n"
      "CPUID 0000000B: 00000001-00000002-00000100-00000000 [SL 00]\n"
      "CPUID 0000000B: 00000007-0000000C-00000201-00000000 [SL 01]\n"
      "basic_cpuid[5]=00000000 00000000 00000000 00000000\n"
      "  CPUID 00000002: 665B5001-00000000-00000000-007A7040\n"
      "------[ Logical CPU #1 ]------\n"
      "CPUID 00000001: 00000F12-0101080A-00000000-3FEBFBFF\n";
  TCPUIDDump dump;
  std::string error;
  ASSERT_TRUE(ParseCPUIDDump(text, dump, error)) << error;
  EXPECT_EQ(dump.Count(), 5u);
  EXPECT_EQ(dump.Execute(1).EBX, 0x0001080Au);  // the first answer for a leaf stays
  EXPECT_EQ(dump.Execute(1).EDX, 0x3FEBFBFFu);
  EXPECT_EQ(dump.Execute(0x80000000).EAX, 0x80000004u);
  EXPECT_EQ(dump.Execute(0xB).EAX, 1u);
  EXPECT_EQ(dump.Execute(2).EDX, 0x007A7040u);
  EXPECT_EQ(dump.Execute(5), TCPUIDRegisters{});  // not recorded: zeros
  EXPECT_FALSE(dump.Has(5));
  EXPECT_EQ(VendorIDStringFrom(dump), "GenuineIntel");
}

TEST(CPUDump, RegistersSeparatedByBlanksOrTabs) {
  const std::string text =
      "CPUID 00000000: 00000001 68747541 444D4163 69746E65\n"
      "CPUID 00000001:\t00000612\t00000000  00000000 0081F9FF [AuthenticAMD]\n"
      "CPUID 80000000 80000006 68747541 444d4163 69746e65\r\n"
      "CPUID 80000006 : 00000000-41004100-02002140-00000000\n";
  TCPUIDDump dump;
  std::string error;
  ASSERT_TRUE(ParseCPUIDDump(text, dump, error)) << error;
  EXPECT_EQ(dump.Count(), 4u);
  EXPECT_EQ(VendorIDStringFrom(dump), "AuthenticAMD");
  EXPECT_EQ(dump.Execute(1), (TCPUIDRegisters{0x612, 0, 0, 0x0081F9FF}));
  EXPECT_EQ(dump.Execute(0x80000000).EDX, 0x69746E65u);
  EXPECT_EQ(dump.Execute(0x80000006).ECX, 0x02002140u);
}

TEST(CPUDump, MalformedLinesNameTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"CPUID 00000000: 0-0-0-0\nCPUID 0000000G: 1-2-3-4\n",
       "line 2: the leaf '0000000G' is not a hexadecimal number of up to 8 digits"},
      {"x\n\nCPUID 00000001: 00000F12-0001080A-00000000\n",
       "line 3: the registers '00000F12-0001080A-00000000' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up "
       "to 8 digits"},
      {"CPUID 1:\n", "line 1: the registers EAX-EBX-ECX-EDX are missing"},
      {"CPUID 1: 100000000-0-0-0\n",
       "line 1: the registers '100000000-0-0-0' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to 8 digits"},
      {"CPUID 1: 1-2-3-4-5\n",
       "line 1: the registers '1-2-3-4-5' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to 8 digits"},
      {"CPUID 1: 1--3-4\n",
       "line 1: the registers '1--3-4' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to 8 digits"},
      {"CPUID 123456789: 1-2-3-4\n", "line 1: the leaf '123456789' is not a hexadecimal number of up to 8 digits"},
      {"CPUID 1 2-3-4-\x01\n",
       "line 1: the registers '2-3-4-?' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to 8 digits"},
      {"CPUID 1: 00000F12 0001080A 00000000\n",
       "line 1: the registers '00000F12 0001080A 00000000' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to "
       "8 digits"},
      {"CPUID 1: 1 2 3 [comment]\n",
       "line 1: the registers '1 2 3 [comment]' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to 8 digits"},
      {"CPUID 1:\t1\t2\t3\t123456789\n",
       "line 1: the registers '1 2 3 123456789' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to 8 digits"},
      {"", "no line of the form 'CPUID <leaf>: EAX-EBX-ECX-EDX' found"},
      {"just text\nCPUID Registers\n", "no line of the form 'CPUID <leaf>: EAX-EBX-ECX-EDX' found"},
  };
  for (const auto& c : cases) {
    TCPUIDDump dump;
    dump.Add(7, TCPUIDRegisters{1, 2, 3, 4});
    std::string error;
    EXPECT_FALSE(ParseCPUIDDump(c.text, dump, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(dump.Count(), 1u);  // left unchanged
    EXPECT_TRUE(dump.Has(7));
  }
}

// ---------------------------------------------------------------------------------------------
namespace {

// A Pentium III Coppermine (family 6 model 8, brand 2) with the extended leaves of an odd
// processor: maximum extended level 80000004h and a name padded with blanks.
TCPUIDDump CoppermineDump() {
  DumpBuilder b;
  b.Leaf(0, VendorLeaf("GenuineIntel", 3))
      .Leaf(1, 0x00000683, 0x00000002, 0, 0x0387FBFF)
      .Leaf(2, 0x03020101, 0, 0, 0x0C040882)
      .Leaf(3, 0, 0, 0x89ABCDEF, 0x01234567)
      .Leaf(0x80000000, 0x80000004, 0, 0, 0)
      .Name("   Pentium III <&> \"Coppermine\" 'x'   ");
  return b.dump;
}

}  // namespace

TEST(CPUReport, LinesOfTheProcessorElement) {
  TCPUIDDump dump = CoppermineDump();
  TCPU cpu;
  cpu.Decode(dump, true, true, 866.4);
  EXPECT_EQ(cpu.NameString(), "   Pentium III <&> \"Coppermine\" 'x'   ");  // kept whole in the field
  TStringList report;
  cpu.Report(report, false);
  const std::vector<std::string> head(report.Lines().begin(), report.Lines().begin() + 24);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "<CPU classname=\"TCPU\">",
                      "<data name=\"Count\" type=\"string\" source=\"API\">0</data>",
                      "<data name=\"REG_Vendor\" type=\"string\" source=\"Registry\"></data>",
                      "<data name=\"REG_VendorID\" type=\"string\" source=\"Registry\"></data>",
                      "<data name=\"REG_NameString\" type=\"string\" source=\"Registry\"></data>",
                      "<data name=\"REG_Frequency\" type=\"integer\" source=\"Registry\" unit=\"MHz\">0</data>",
                      "<data name=\"Vendor\" type=\"string\" source=\"CPUID\">GenuineIntel</data>",
                      "<data name=\"NameString\" type=\"string\" source=\"CPUID\">Pentium III &lt;&amp;&gt; "
                      "&quot;Coppermine&quot; &apos;x&apos;</data>",
                      "<data name=\"FriendlyName\" type=\"string\" source=\"CPUID\">Pentium III</data>",
                      "<data name=\"CodeName\" type=\"string\" source=\"CPUID\">Coppermine (0.18 &#181;m)</data>",
                      "<data name=\"Family\" type=\"integer\" source=\"CPUID\">6</data>",
                      "<data name=\"ExtendedFamily\" type=\"integer\" source=\"CPUID\">0</data>",
                      "<data name=\"Model\" type=\"integer\" source=\"CPUID\">8</data>",
                      "<data name=\"ExtendedModel\" type=\"integer\" source=\"CPUID\">0</data>",
                      "<data name=\"Stepping\" type=\"integer\" source=\"CPUID\">3</data>",
                      "<data name=\"ExtendedStepping\" type=\"integer\" source=\"CPUID\">0</data>",
                      "<data name=\"Type\" type=\"integer\" source=\"CPUID\">0</data>",
                      "<data name=\"Brand\" type=\"integer\" source=\"CPUID\">2</data>",
                      "<data name=\"MaximumFunctionLevel\" type=\"integer\" source=\"CPUID\">3</data>",
                      "<data name=\"MaximumExtendedFunctionLevel\" type=\"integer\" source=\"CPUID\">-2147483644</data>",
                      "<data name=\"Frequency\" type=\"integer\" source=\"CPUID\" unit=\"MHz\">866</data>",
                      "<data name=\"SerialNumber\" type=\"string\" source=\"CPUID\">0000-0683-0123-4567-89AB-CDEF</data>",
                      "<data name=\"FDIVBug\" type=\"boolean\" source=\"API\">0</data>",
                      "</CPU>",
                  }));
  EXPECT_EQ(report[24], "<CPUFeatures classname=\"TCPUFeatures\">");
  EXPECT_EQ(report[25], "<data name=\"BuiltInFPU\" type=\"boolean\" source=\"CPUID\">1</data>");
  EXPECT_EQ(report[42], "<data name=\"SerialNumber\" type=\"boolean\" source=\"CPUID\">1</data>");
  EXPECT_EQ(report[56], "</CPUFeatures>");
  EXPECT_EQ(report[57], "<CPUCache classname=\"TCPUCache\">");
  EXPECT_EQ(report[58], "<data name=\"Level1Data\" type=\"integer\" source=\"CPUID\" unit=\"KB\">16</data>");
  EXPECT_EQ(report[59], "<data name=\"Level1Code\" type=\"integer\" source=\"CPUID\" unit=\"KB\">16</data>");
  EXPECT_EQ(report[60], "<data name=\"Level2\" type=\"integer\" source=\"CPUID\" unit=\"KB\">256</data>");
  EXPECT_EQ(report[61], "<data name=\"Level3\" type=\"integer\" source=\"CPUID\" unit=\"KB\">0</data>");
  EXPECT_EQ(report[62], "<data name=\"CacheDescriptions\" type=\"string\" source=\"CPUID\">Instruction TLB, 4K pages, "
                        "4-way set associative, 32 entries</data>");
  EXPECT_EQ(report[report.Count() - 1], "</CPUCache>");

  TStringList framed;
  WriteXMLHeader(framed);
  for (const std::string& line : report) framed.Add(line);
  WriteXMLFooter(framed);
  pugi::xml_document doc;
  std::string error;
  EXPECT_TRUE(hxltest::ParseReport(framed.Text(), doc, error)) << error;
}

TEST(CPUReport, ElementsWellFormedAndCounted) {
  for (int includes = 0; includes < 4; ++includes) {
    const bool withCache = includes & 1, withFeatures = includes & 2;
    TCPUIDDump dump = CoppermineDump();
    TCPU cpu;
    cpu.Decode(dump, withCache, withFeatures, 0);
    TStringList report;
    cpu.Report(report, true);
    pugi::xml_document doc;
    std::string error;
    ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
    const pugi::xml_node root = doc.child("classes");
    std::vector<std::string> elements;
    for (pugi::xml_node n : root.children()) elements.push_back(n.name());
    std::vector<std::string> expected{"CPU"};
    if (withFeatures) expected.push_back("CPUFeatures");
    if (withCache) expected.push_back("CPUCache");
    EXPECT_EQ(elements, expected);
    const pugi::xml_node cpuNode = root.child("CPU");
    EXPECT_STREQ(cpuNode.attribute("classname").value(), "TCPU");
    size_t data = 0;
    for (pugi::xml_node n : cpuNode.children()) data += std::string(n.name()) == "data";
    EXPECT_EQ(data, 22u);
    if (withFeatures) {
      size_t flags = 0;
      for (pugi::xml_node n : root.child("CPUFeatures").children("data")) {
        ++flags;
        EXPECT_STREQ(n.attribute("type").value(), "boolean");
      }
      EXPECT_EQ(flags, 31u);
    }
    if (withCache) {
      const pugi::xml_node cache = root.child("CPUCache");
      EXPECT_STREQ(cache.find_child_by_attribute("data", "name", "Level2").child_value(), "256");
      EXPECT_EQ(cache.find_child_by_attribute("data", "name", "Level1"), pugi::xml_node());  // the total is not reported
    }
    EXPECT_STREQ(cpuNode.find_child_by_attribute("data", "name", "CodeName").child_value(),
                 "Coppermine (0.18 \xC2\xB5m)");  // UTF-8 after parsing the iso-8859-1 report
  }
}

TEST(CPUReport, ControlCharactersFromTheProcessorAreBlanked) {
  DumpBuilder b;
  b.Leaf(0, VendorLeaf("Odd\x01Vendor\x1F!")).Name("\x07Name\twith\x1B controls\x01");
  TCPU cpu;
  cpu.Decode(b.dump, true, true, 0);
  TStringList report;
  cpu.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node node = doc.child("classes").child("CPU");
  EXPECT_STREQ(node.find_child_by_attribute("data", "name", "Vendor").child_value(), "Odd Vendor !");
  EXPECT_STREQ(node.find_child_by_attribute("data", "name", "NameString").child_value(), "Name with  controls");
}

TEST(CPUReport, DumpReportIsStandalone) {
  const std::string dumpText =
      "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n"
      "CPUID 00000001: 00000622-00000000-00000000-0183F9FF\n"
      "CPUID 80000000: 80000006-68747541-444D4163-69746E65\n"
      "CPUID 80000001: 00000722-00000000-00000000-C1C3F9FF\n";
  TStringList report;
  std::string error;
  ASSERT_TRUE(WriteCPUDumpReport(dumpText, 700.2, report, error)) << error;
  EXPECT_EQ(report[0].rfind("<?xml ", 0), 0u);
  EXPECT_EQ(report[2], "<CPU classname=\"TCPU\">");
  EXPECT_EQ(report[report.Count() - 1], "</classes>");
  pugi::xml_document doc;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node cpu = doc.child("classes").child("CPU");
  EXPECT_STREQ(cpu.find_child_by_attribute("data", "name", "FriendlyName").child_value(), "Athlon");
  EXPECT_STREQ(cpu.find_child_by_attribute("data", "name", "Frequency").child_value(), "700");
  EXPECT_TRUE(doc.child("classes").child("CPUFeatures"));
  EXPECT_TRUE(doc.child("classes").child("CPUCache"));

  TStringList untouched;
  EXPECT_FALSE(WriteCPUDumpReport("CPUID 1: x\n", 700, untouched, error));
  EXPECT_EQ(error, "line 1: the registers 'x' are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to 8 digits");
  EXPECT_EQ(untouched.Count(), 0);
}

TEST(CPUCollector, ExceptionModesReachTheSubCollectors) {
  TCPU cpu;
  EXPECT_EQ(cpu.ExceptionModes(), ModeSet(emExceptionStack));
  EXPECT_EQ(cpu.Cache().ExceptionModes(), ModeSet(emExceptionStack));
  cpu.SetExceptionModes(ModeSet(emDefault) | ModeSet(emJournal));
  EXPECT_EQ(cpu.Cache().ExceptionModes(), ModeSet(emDefault) | ModeSet(emJournal));
  EXPECT_EQ(cpu.Features().ExceptionModes(), ModeSet(emDefault) | ModeSet(emJournal));
  cpu.Cache().SetExceptionModes(0);
  EXPECT_EQ(cpu.Features().ExceptionModes(), ModeSet(emDefault) | ModeSet(emJournal));
}

TEST(CPUReport, SubCollectorsStandalone) {
  TCPUIDDump dump = CoppermineDump();
  TCPUFeatures features;
  features.Decode(dump);
  TCPUCache cache;
  cache.Decode(dump, 1);
  for (TCollector* c : std::initializer_list<TCollector*>{&features, &cache}) {
    TStringList report;
    c->Report(report, true);
    ASSERT_GE(report.Count(), 4);
    EXPECT_EQ(report[0].rfind("<?xml version=\"1.0\"", 0), 0u);
    EXPECT_EQ(report[1].rfind("<classes ", 0), 0u);
    EXPECT_EQ(report[report.Count() - 1], "</classes>");
    pugi::xml_document doc;
    std::string error;
    EXPECT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
    TStringList inner;
    c->Report(inner, false);
    EXPECT_EQ(inner.Count(), report.Count() - 3);
  }
}
