// Constant tables of the processor unit and the vendor model tables behind IdentifyCPU.
//
// Every name is output text, written exactly as the reports carry it (decimal commas, missing
// blanks and the micro sign, code B5h, included).
#include <climits>
#include <cstddef>

#include "HXL_CPU.h"

namespace hxl {

const char* const CPUVendorIDs[CPUVendorCount] = {
    "GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls", "NexGenDriven",
    "UMC UMC UMC ", "RiseRiseRise", "GenuineTMx86", "SiS SiS SiS ", "Geode by NSC",
};
const char* const CPUVendorNames[CPUVendorCount] = {
    "Intel Corporation",
    "Advanced Micro Devices",
    "Cyrix Corporation",
    "IDT/Centaur/VIA",
    "NexGen Inc.",
    "United Microelectronics Corp",
    "Rise Technology",
    "Transmeta",
    "SiS",
    "National Semiconductor",
};
const char* const CPUVendorShortNames[CPUVendorCount] = {
    "Intel", "AMD", "Cyrix", "IDT", "NexGen", "UMC", "Rise", "Transmeta", "SiS", "NSC",
};
const char* const CPUTypeNames[4] = {"Primary", "OverDrive", "Secondary", "Unknown"};

const char* CPUVendorName(int vendorIndex) {
  return vendorIndex >= 1 && vendorIndex <= CPUVendorCount ? CPUVendorNames[vendorIndex - 1] : "";
}
const char* CPUVendorShortName(int vendorIndex) {
  return vendorIndex >= 1 && vendorIndex <= CPUVendorCount ? CPUVendorShortNames[vendorIndex - 1] : "";
}
const char* CPUTypeName(int cpuType) { return cpuType >= 0 && cpuType < 4 ? CPUTypeNames[cpuType] : ""; }

const TCPUIDLeafTable CPUIDLeaf = {
    0x00000000, 0x00000001, 0x00000002, 0x00000003, 0x80000000, 0x80000001,
    {0x80000002, 0x80000003, 0x80000004}, 0x80000005, 0x80000006, 0x00000004,
};

// 75 and 83 are clocks of their own (Pentium 75, K6-2 475, Pentium OverDrive 83, Athlon XP 2083).
const int FrequencySnapPoints[12] = {0, 20, 33, 50, 60, 66, 75, 80, 83, 90, 100, 133};

// ---------------------------------------------------------------------------------------------
// Associativity and Intel descriptors.
const char* AssociativityName(uint8_t code) {
  switch (code) {
    case 0: return "Off";
    case 1: return "Direct mapped";
    case 2: return "2-way associative";
    case 4: return "4-way associative";
    case 6: return "8-way associative";
    case 8: return "16-way associative";
    case 0x0A: return "32-way associative";
    case 0x0B: return "48-way associative";
    case 0x0C: return "64-way associative";
    case 0x0D: return "96-way associative";
    case 0x0E: return "128-way associative";
    default: return "fully associative";
  }
}

std::string Level1AssociativityName(uint8_t code) {
  switch (code) {
    case 0: return "Off";
    case 1: return "Direct mapped";
    case 0xFF: return "fully associative";
    default: return Format("%d-way associative", code);
  }
}

namespace {

struct TDescriptorText {
  uint8_t descriptor;
  const char* text;
};

const TDescriptorText kIntelDescriptors[] = {
    {0x01, "Instruction TLB, 4K pages, 4-way set associative, 32 entries"},
    {0x02, "Instruction TLB, 4M pages, fully associative, 2 entries"},
    {0x03, "Data TLB, 4K pages, 4-way set associative, 64 entries"},
    {0x04, "Data TLB, 4M pages, 4-way set associative, 8 entries"},
    {0x06, "Instruction cache, 8K, 4-way set associative, 32 byte line size"},
    {0x08, "Instruction cache 16K, 4-way set associative, 32 byte line size"},
    {0x0A, "Data cache, 8K, 2-way set associative, 32 byte line size"},
    {0x0C, "Data cache, 16K, 4-way set associative, 32 byte line size"},
    {0x2C, "Data cache, 32K, 8-way set associative, 64 byte line size"},
    {0x30, "Instruction cache, 32K, 8-way set associative, 64 byte line size"},
    {0x39, "Unified cache, sectored, 64 byte cache line, 4 way set associative, 128K"},
    {0x3B, "Unified cache, sectored, 64 byte cache line, 2 way set associative, 128K"},
    {0x3C, "Unified cache, sectored, 64 byte cache line, 4 way set associative, 256K"},
    {0x40, "No L2 cache (P6 family), or No L3 cache (Pentium 4 and Xeon processors)"},
    {0x41, "Unified cache, 32 byte cache line,4-way set associative, 128K"},
    {0x42, "Unified cache, 32 byte cache line, 4-way set associative, 256K"},
    {0x43, "Unified cache, 32 byte cache line, 4-way set associative, 512K"},
    {0x44, "Unified cache, 32 byte cache line, 4-way set associative, 1M"},
    {0x45, "Unified cache, 32 byte cache line, 4-way set associative, 2M"},
    {0x50, "Instruction TLB, 4K, 2M or 4M pages, fully associative, 64 entries"},
    {0x51, "Instruction TLB, 4K, 2M or 4M pages, fully associative, 128 entries"},
    {0x52, "Instruction TLB, 4K, 2M or 4M pages, fully associative, 256 entries"},
    {0x5B, "Data TLB, 4K or 4M pages, fully associative, 64 entries"},
    {0x5C, "Data TLB, 4K or 4M pages, fully associative, 128 entries"},
    {0x5D, "Data TLB, 4K or 4M pages, fully associative, 256 entries"},
    {0x60, "Data cache, sectored, 64 byte cache line, 8 way set associative, 16K"},
    {0x66, "Data cache, sectored, 64 byte cache line, 4 way set associative, 8K"},
    {0x67, "Data cache, sectored, 64 byte cache line, 4 way set associative, 16K"},
    {0x68, "Data cache, sectored, 64 byte cache line, 4 way set associative, 32K"},
    {0x70, "Instruction Trace cache, 8 way set associative, 12K uOps"},
    {0x71, "Instruction Trace cache, 8 way set associative, 16K uOps"},
    {0x72, "Instruction Trace cache, 8 way set associative, 32K uOps"},
    {0x79, "Unified cache, sectored, 64 byte cache line, 8 way set associative, 128K"},
    {0x7A, "Unified cache, sectored, 64 byte cache line, 8 way set associative, 256K"},
    {0x7B, "Unified cache, sectored, 64 byte cache line, 8 way set associative, 512K"},
    {0x7C, "Unified cache, sectored, 64 byte cache line, 8 way set associative, 1M"},
    {0x7D, "Unified cache, 64 byte cache line, 8 way set associative, 2M"},
    {0x7F, "Unified cache, 64 byte cache line, 2 way set associative, 512K"},
    {0x81, "Unified cache, 32 byte cache line, 8 way set associative, 128K"},
    {0x82, "Unified cache, 32 byte cache line, 8 way set associative, 256K"},
    {0x84, "Unified cache, 32 byte cache line, 8 way set associative, 1M"},
    {0x85, "Unified cache, 32 byte cache line, 8 way set associative, 2M"},
    {0x86, "Unified cache, 64 byte cache line, 4 way set associative, 512K"},
    {0x87, "Unified cache, 64 byte cache line, 8 way set associative, 1M"},
    {0xB0, "Instruction TLB, 4K pages, 4-way set associative, 128 entries"},
    {0xB3, "Data TLB, 4K pages, 4-way set associative, 128 entries"},
};

}  // namespace

const char* IntelDescriptorText(uint8_t descriptor) {
  for (const auto& d : kIntelDescriptors)
    if (d.descriptor == descriptor) return d.text;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Vendor model tables. A row matches a family and model (-1: any) and, where the vendor's
// models share numbers, a key value within [lo, hi]. The first matching row wins.
namespace {

enum TModelKey : uint8_t { mkNone, mkBrand, mkLevel2, mkStepping, mkFrequency };

struct TModelRow {
  int family;
  int model;
  TModelKey key;
  int lo, hi;
  const char* friendlyName;
  const char* codeName;
};

struct TModelKeys {
  int brand, level2, stepping, frequency;
};

constexpr int kAny = -1;
constexpr int kMax = INT_MAX;

const TModelRow kIntelRows[] = {
    {4, 0, mkNone, 0, 0, "i80486DX", "P4"},
    {4, 1, mkNone, 0, 0, "i80486DX", "P4"},
    {4, 2, mkNone, 0, 0, "i80486SX", "P23"},
    {4, 3, mkNone, 0, 0, "i80486DX2", "P24"},
    {4, 4, mkNone, 0, 0, "i80486SL", "P23"},
    {4, 5, mkNone, 0, 0, "i80486SX2", "P23"},
    {4, 7, mkNone, 0, 0, "i80486DX2WB", "P24"},
    {4, 8, mkNone, 0, 0, "i80486DX4", "P24C"},
    {4, 9, mkNone, 0, 0, "i80486DX4WB", "P24C"},

    {5, 0, mkNone, 0, 0, "Pentium", "P5 A-Step (0,80\xB5m)"},
    {5, 1, mkNone, 0, 0, "Pentium", "P5 (0,80\xB5m)"},
    {5, 2, mkNone, 0, 0, "Pentium", "P54C (0,50\xB5m)"},
    {5, 3, mkNone, 0, 0, "Pentium", "P24T"},
    {5, 4, mkNone, 0, 0, "Pentium MMX", "P55C (0,28\xB5m)"},
    {5, 7, mkNone, 0, 0, "Pentium", "P54C (0,35\xB5m)"},
    {5, 8, mkNone, 0, 0, "Pentium MMX", "P55C (0,25\xB5m)"},

    {6, 0, mkNone, 0, 0, "Pentium Pro", "P6 A-step (0.50 \xB5m)"},
    {6, 1, mkNone, 0, 0, "Pentium Pro", "P6 (0.35 \xB5m)"},
    {6, 3, mkNone, 0, 0, "Pentium II", "Klamath (0.35 \xB5m)"},
    {6, 5, mkLevel2, 0, 0, "Celeron", "Covington (0,25\xB5m)"},
    {6, 5, mkLevel2, 128, 128, "Celeron A", "Mendocino (0,25\xB5m)"},
    {6, 5, mkLevel2, 256, 256, "Pentium II PE", "Dixon (0,25\xB5m)"},
    {6, 5, mkLevel2, 512, 512, "Pentium II", "Deschutes (0,25\xB5m)"},
    {6, 5, mkLevel2, 513, kMax, "Pentium II Xeon", "Deschutes (0,25\xB5m)"},
    {6, 6, mkLevel2, 0, 0, "Celeron", "Covington (0,25\xB5m)"},
    {6, 6, mkLevel2, 128, 128, "Celeron A", "Mendocino (0,25\xB5m)"},
    {6, 6, mkLevel2, 256, 256, "Pentium II PE", "Dixon (0,25\xB5m)"},
    {6, 6, mkLevel2, 512, 512, "Pentium II", "Deschutes (0,25\xB5m)"},
    {6, 6, mkLevel2, 513, kMax, "Pentium II Xeon", "Deschutes (0,25\xB5m)"},
    {6, 7, mkLevel2, INT_MIN, 512, "Pentium III", "Katmai (0.25 \xB5m)"},
    {6, 7, mkLevel2, 513, kMax, "Pentium III Xeon", "Tanner (0.25 \xB5m)"},
    {6, 8, mkBrand, 1, 1, "Celeron", "Coppermine (0.18 \xB5m)"},
    {6, 8, mkBrand, 2, 2, "Pentium III", "Coppermine (0.18 \xB5m)"},
    {6, 8, mkBrand, 3, 3, "Pentium III Xeon", "Cascades (0.18 \xB5m)"},
    {6, 10, mkBrand, 1, 1, "Celeron", "Coppermine (0.18 \xB5m)"},
    {6, 10, mkBrand, 2, 2, "Pentium III", "Coppermine (0.18 \xB5m)"},
    {6, 10, mkBrand, 3, 3, "Pentium III Xeon", "Cascades (0.18 \xB5m)"},
    {6, 9, mkBrand, 6, 6, "Mobile Pentium", "Tualatin (0.13 \xB5m Pentium M) "},
    {6, 9, mkBrand, 7, 7, "Mbile Celeron", "Tualatin (0.13 \xB5m Celeron M)"},
    {6, 9, mkBrand, 1, 1, "Celeron", "Timna (0.18 \xB5m)"},
    {6, 9, mkBrand, 18, 18, "Celeron M", "Banias (0.13 \xB5m Celeron M)"},
    {6, 9, mkBrand, 20, 20, "Celeron M", "Shelton (0.13 \xB5m Celeron M)"},  // Banias without level 2
    {6, 9, mkBrand, 22, 22, "Pentium M", "Banias (0.13 \xB5m Pentium M)"},
    {6, 13, mkBrand, 18, 18, "Celeron M", "Dothan (0.09 \xB5m Celeron M)"},
    {6, 13, mkBrand, 22, 22, "Pentium M", "Dothan (0.09 \xB5m Pentium M)"},
    {6, 11, mkBrand, 3, 3, "Celeron", "Tualatin (0.13 \xB5m)"},
    {6, 11, mkBrand, 4, 4, "Pentium III", "Tualatin (0.13 \xB5m)"},
    {6, 11, mkBrand, 6, 6, "Pentium III (mobile)", "Tualatin (0.13 \xB5m)"},
    {6, 11, mkBrand, 7, 7, "Celeron (mobile)", "Tualatin (0.13 \xB5m)"},

    {7, kAny, mkNone, 0, 0, "Itanium", ""},

    {15, 0, mkBrand, 8, 9, "Pentium 4", "Willamette (0.18 \xB5m)"},
    {15, 0, mkBrand, 10, 10, "Celeron 4", "Willamette (0.18 \xB5m)"},
    {15, 0, mkBrand, 11, 11, "Pentium 4 Xeon MP", "Foster (0.18 \xB5m)"},
    {15, 0, mkBrand, 14, 14, "Pentium 4 Xeon", "Foster (0.18 \xB5m)"},
    {15, 1, mkBrand, 8, 9, "Pentium 4", "Willamette (0.18 \xB5m)"},
    {15, 1, mkBrand, 10, 10, "Celeron 4", "Willamette (0.18 \xB5m)"},
    {15, 1, mkBrand, 11, 11, "Pentium 4 Xeon MP", "Foster (0.18 \xB5m)"},
    {15, 1, mkBrand, 14, 14, "Pentium 4 Xeon", "Foster (0.18 \xB5m)"},
    {15, 2, mkBrand, 8, 8, "Celeron 4 mobile", "Northwood (0.13 \xB5m)"},
    {15, 2, mkBrand, 9, 9, "Pentium 4", "Northwood (0.13 \xB5m)"},
    {15, 2, mkBrand, 10, 10, "Celeron 4", "Northwood (0.13 \xB5m)"},
    {15, 2, mkBrand, 11, 11, "Pentium 4 Xeon", "Prestonia (0.13 \xB5m)"},
    {15, 2, mkBrand, 12, 12, "Pentium 4 Xeon MP", "Prestonia (0.13 \xB5m)"},
    {15, 2, mkBrand, 14, 14, "Pentium 4 mobile (production)", "Northwood (0.13 \xB5m)"},
    {15, 2, mkBrand, 15, 15, "Pentium 4 mobile (samples)", "Northwood (0.13 \xB5m)"},
    {15, 2, mkBrand, 18, 18, "Celeron M", "Banias (0.13 \xB5m Celeron M)"},
    {15, 2, mkBrand, 22, 22, "Pentium M", "Banias (0.13 \xB5m Pentium M)"},
    {15, 3, mkBrand, 8, 8, "Celeron 4 mobile", "Prescott (0.09 \xB5m)"},
    {15, 3, mkBrand, 9, 9, "Pentium 4", "Prescott (0.09 \xB5m)"},
    {15, 3, mkBrand, 10, 10, "Celeron D", "Prescott (0.09 \xB5m)"},
    {15, 3, mkBrand, 11, 11, "Pentium 4 Xeon", "Nocona (0.09 \xB5m)"},
    {15, 3, mkBrand, 12, 12, "Pentium 4 Xeon MP", "Nocona (0.09 \xB5m)"},
    {15, 3, mkBrand, 14, 14, "Pentium 4 mobile (production)", "Prescott (0.09 \xB5m)"},
    {15, 3, mkBrand, 15, 15, "Pentium 4 mobile (samples)", "Prescott (0.09 \xB5m)"},
    {15, 3, mkBrand, 18, 18, "Celeron M", "Dothan (0.09 \xB5m Celeron M)"},
    {15, 3, mkBrand, 22, 22, "Pentium M", "Dothan (0.09 \xB5m Pentium M)"},
};

// Family 15 with a level-3 cache: the code name by model (the friendly name stays).
const TModelRow kIntelLevel3Rows[] = {
    {15, 0, mkNone, 0, 0, nullptr, "Foster MP (0.18 \xB5m)"},
    {15, 1, mkNone, 0, 0, nullptr, "Foster MP (0.18 \xB5m)"},
    {15, 2, mkNone, 0, 0, nullptr, "Gallatin (0.13 \xB5m)"},
    {15, 3, mkNone, 0, 0, nullptr, "Potomac (0.09 \xB5m)"},
};

const TModelRow kAMDRows[] = {
    {4, 0, mkNone, 0, 0, "Am486DX", "P4"},
    {4, 3, mkNone, 0, 0, "Am486DX2", "P24"},
    {4, 7, mkNone, 0, 0, "Am486DX2", "P24"},
    {4, 8, mkNone, 0, 0, "Am486DX4", "P24C"},
    {4, 9, mkNone, 0, 0, "Am486DX4", "P24C"},
    {4, 14, mkNone, 0, 0, "Am5x86", "X5"},
    {4, 15, mkNone, 0, 0, "Am5x86", "X5"},
    {5, 0, mkNone, 0, 0, "K5", "SSA5 (0.50-0.35 \xB5m)"},
    {5, 1, mkNone, 0, 0, "K5-5k86 (PR120, PR133)", "5k86 (0.35 \xB5m)"},
    {5, 2, mkNone, 0, 0, "K5-5k86 (PR120, PR133)", "5k86 (0.35 \xB5m)"},
    {5, 3, mkNone, 0, 0, "K5-5k86 (PR120, PR133)", "5k86 (0.35 \xB5m)"},
    {5, 6, mkNone, 0, 0, "K6", "K6 (0.30 \xB5m)"},
    {5, 7, mkNone, 0, 0, "K6", "Little Foot (0.25 \xB5m)"},
    {5, 8, mkNone, 0, 0, "K6-II", "Chomper (0.25 \xB5m)"},
    {5, 9, mkNone, 0, 0, "K6-III", "Sharptooth (0.25 \xB5m)"},
    {5, 13, mkNone, 0, 0, "K6-II+/K6-III+", ""},
    {6, 1, mkNone, 0, 0, "Athlon", "K7 (0.25 \xB5m)"},
    {6, 2, mkNone, 0, 0, "Athlon", "K75 (0.18 \xB5m)"},
    {6, 3, mkNone, 0, 0, "Duron", "Spitfire (0.18 \xB5m)"},
    {6, 4, mkNone, 0, 0, "Athlon", "Thunderbird (0.18 \xB5m)"},
    {6, 6, mkNone, 0, 0, "Athlon XP", "Palomino (0.18 \xB5m)"},
    {6, 7, mkNone, 0, 0, "Duron", "Morgan (0.18 \xB5m)"},
    {6, 8, mkLevel2, 64, 64, "Duron", "Applebred (0.13 \xB5m)"},  // the Thoroughbred core with 64 KB
    {6, 8, mkNone, 0, 0, "Athlon", "Thoroughbred (0.13 \xB5m)"},
    {6, 10, mkNone, 0, 0, "Athlon", "Barton (0.13 \xB5m)"},
};

const TModelRow kCyrixRows[] = {
    {4, 0, mkFrequency, 20, 20, "Cx486SLC/DLC", "M0.5"},
    {4, 0, mkFrequency, 66, 66, "Cx486SLC/DLC", "M0.5"},
    {4, 0, mkFrequency, 33, 33, "Cx486S", "M0.6"},
    {4, 0, mkFrequency, 50, 50, "Cx486S", "M0.6"},
    {4, 0, mkFrequency, 67, kMax, "Cx486DX/DX2/DX4", "M0.7"},
    {4, 4, mkNone, 0, 0, "Media GX", "Gx86"},
    {4, 9, mkNone, 0, 0, "5x86", "M0.9 or M1sc (0.65 \xB5m)"},
    {5, 2, mkNone, 0, 0, "6x86 and 6x86L", "M1 (0.65 \xB5m) and M1L (0.35 \xB5m)"},
    {5, 3, mkNone, 0, 0, "6x86 and 6x86L", "M1 (0.65 \xB5m) and M1L (0.35 \xB5m)"},  // 2x and 4x clock
    {5, 4, mkNone, 0, 0, "MediaGXm", "GXm"},
    {6, 0, mkFrequency, 225, kMax, "M-II (PR300-433)", "M2 (0.35-0.25 \xB5m)"},
    {6, 0, mkFrequency, INT_MIN, 224, "6x86MX (PR166-266)", "M2 (0.35 \xB5m)"},
    {6, 5, mkNone, 0, 0, "VIA Cyrix III", "Joshua"},
};

const TModelRow kCentaurRows[] = {
    {5, 4, mkNone, 0, 0, "WinChip", "C6 (0.35 \xB5m)"},
    {5, 8, mkNone, 0, 0, "WinChip 2x", "W2x (0.35-0.25 \xB5m)"},
    {5, 9, mkNone, 0, 0, "WinChip 3", "W3 (0.25 \xB5m)"},
    {6, 6, mkNone, 0, 0, "VIA C3", "C5A Samuel 1 (0.18\xB5m)"},
    {6, 7, mkStepping, INT_MIN, 7, "VIA C3", "C5B Samuel 2 (0.13\xB5m)"},
    {6, 7, mkStepping, 8, kMax, "VIA C3", "C5C Ezra (0.13\xB5m)"},
    {6, 8, mkNone, 0, 0, "VIA C3", "C5N Ezra-T (0.13\xB5m)"},
    {6, 9, mkNone, 0, 0, "VIA C3", "C5XL Nehemiah (0.13\xB5m)"},
    {6, 10, mkNone, 0, 0, "VIA C7", "C5J Esther (0.09\xB5m)"},
    {6, 13, mkNone, 0, 0, "VIA C7", "C5J Esther (0.09\xB5m)"},
};

// Transmeta: the family gives the friendly name, the level-2 size the code name.
const TModelRow kTransmetaRows[] = {
    {5, kAny, mkLevel2, 0, 0, "Crusoe", "TM3200"},
    {5, kAny, mkLevel2, 256, 256, "Crusoe", "TM5400/TM5500"},
    {5, kAny, mkLevel2, 512, 512, "Crusoe", "TM5600/TM5800"},
    {5, kAny, mkNone, 0, 0, "Crusoe", ""},
    {6, kAny, mkLevel2, 512, 512, "Efficeon", "TM8300/TM8500"},
    {6, kAny, mkLevel2, 1024, 1024, "Efficeon", "TM8600/TM8800"},
    {6, kAny, mkNone, 0, 0, "Efficeon", ""},
    // Efficeon processors report family 15.
    {15, kAny, mkLevel2, 512, 512, "Efficeon", "TM8300/TM8500"},
    {15, kAny, mkLevel2, 1024, 1024, "Efficeon", "TM8600/TM8800"},
    {15, kAny, mkNone, 0, 0, "Efficeon", ""},
};

const TModelRow kNexGenRows[] = {
    {5, 0, mkNone, 0, 0, "Nx586", "Nx5x86 (0.50-0.44 \xB5m)"},
    {5, 6, mkNone, 0, 0, "Nx686", "HA (0,50\xB5m)"},
};
const TModelRow kUMCRows[] = {
    {4, 1, mkNone, 0, 0, "U5D", ""},
    {4, 2, mkNone, 0, 0, "U5S", ""},
    {4, 3, mkNone, 0, 0, "U486DX2", ""},
    {4, 4, mkNone, 0, 0, "U486SX2", ""},
};
const TModelRow kRiseRows[] = {
    {5, 0, mkNone, 0, 0, "mP6", "iDragon"},
    {5, 2, mkNone, 0, 0, "mP6", "iDragon 0.18\xB5m"},
    {5, 8, mkNone, 0, 0, "mP6", "iDragon II 0.25\xB5m"},
    {5, 9, mkNone, 0, 0, "mP6", "iDragon II 0.18\xB5m"},
};
const TModelRow kSiSRows[] = {
    {5, 0, mkNone, 0, 0, "SiS 55x", ""},
};
const TModelRow kNSCRows[] = {
    {kAny, kAny, mkNone, 0, 0, "NSC", ""},
};

int KeyValue(TModelKey key, const TModelKeys& keys) {
  switch (key) {
    case mkBrand: return keys.brand;
    case mkLevel2: return keys.level2;
    case mkStepping: return keys.stepping;
    case mkFrequency: return keys.frequency;
    case mkNone: break;
  }
  return 0;
}

template <size_t N>
const TModelRow* FindRow(const TModelRow (&rows)[N], int family, int model, const TModelKeys& keys) {
  for (const TModelRow& row : rows) {
    if (row.family != kAny && row.family != family) continue;
    if (row.model != kAny && row.model != model) continue;
    if (row.key != mkNone) {
      const int v = KeyValue(row.key, keys);
      if (v < row.lo || v > row.hi) continue;
    }
    return &row;
  }
  return nullptr;
}

template <size_t N>
void ApplyRow(const TModelRow (&rows)[N], int family, int model, const TModelKeys& keys, std::string& friendlyName,
              std::string& codeName) {
  if (const TModelRow* row = FindRow(rows, family, model, keys)) {
    friendlyName = row->friendlyName;
    codeName = row->codeName;
  }
}

// The Pentium 4 generations of 90 and 65 nm that share model numbers (4: Prescott, Irwindale,
// Nocona, Cranford, Potomac, Smithfield, Paxville; 6: Cedar Mill, Presler, Dempsey, Tulsa) are
// told apart by the product line their name states, the number of cores and the caches.
enum TNetBurstLine : uint8_t { nlUnknown, nlPentium4, nlMobilePentium4, nlCeleron, nlPentiumD, nlExtreme, nlXeon, nlXeonMP };

TNetBurstLine NetBurstLineOf(int brand, const std::string& nameString) {
  auto has = [&nameString](const char* word) { return nameString.find(word) != std::string::npos; };
  if (has("Pentium(R) D") || has("Pentium D")) return nlPentiumD;
  if (has("Extreme Edition")) return nlExtreme;
  switch (brand) {
    case 8: case 10: return nlCeleron;
    case 9: return nlPentium4;
    case 11: return nlXeon;
    case 12: return nlXeonMP;
    case 14: case 15: return nlMobilePentium4;
    default: return nlUnknown;
  }
}

struct TNamePair {
  const char* friendlyName;
  const char* codeName;
};

TNamePair IntelNetBurstModel4(TNetBurstLine line, int cores, int level2, int level3) {
  const char* const prescott = "Prescott (0.09 \xB5m)";
  switch (line) {
    case nlPentium4: return {"Pentium 4", prescott};
    case nlMobilePentium4: return {"Pentium 4 mobile (production)", prescott};
    case nlCeleron: return {"Celeron D", prescott};
    case nlPentiumD: return {"Pentium D", "Smithfield (0.09 \xB5m)"};
    case nlExtreme:
      return cores >= 2 ? TNamePair{"Pentium Extreme Edition", "Smithfield (0.09 \xB5m)"}
                        : TNamePair{"Pentium 4 Extreme Edition", prescott};
    case nlXeon:
      if (cores >= 2) return {"Dual-Core Xeon", "Paxville (0.09 \xB5m)"};
      return {"Pentium 4 Xeon", level2 >= 2048 ? "Irwindale (0.09 \xB5m)" : "Nocona (0.09 \xB5m)"};
    case nlXeonMP:
      if (level3 >= 1) return {"Pentium 4 Xeon MP", "Potomac (0.09 \xB5m)"};
      if (cores >= 2) return {"Dual-Core Xeon MP", "Paxville (0.09 \xB5m)"};
      return {"Pentium 4 Xeon MP", "Cranford (0.09 \xB5m)"};
    case nlUnknown: break;
  }
  return {"", ""};
}

TNamePair IntelNetBurstModel6(TNetBurstLine line, int cores, int level3) {
  const char* const cedarMill = "Cedar Mill (0.065 \xB5m)";
  const char* const presler = "Presler (0.065 \xB5m)";
  if (level3 >= 1) return {"Dual-Core Xeon MP", "Tulsa (0.065 \xB5m)"};  // engineering samples name no brand
  switch (line) {
    case nlPentium4: return cores >= 2 ? TNamePair{"Pentium D", presler} : TNamePair{"Pentium 4", cedarMill};
    case nlCeleron: return {"Celeron D", cedarMill};
    case nlPentiumD: return {"Pentium D", presler};
    case nlExtreme: return {"Pentium Extreme Edition", presler};
    case nlXeon: case nlXeonMP: return {"Dual-Core Xeon", "Dempsey (0.065 \xB5m)"};
    case nlMobilePentium4: case nlUnknown: break;
  }
  return {"", ""};
}

void IdentifyIntel(int family, int extendedFamily, int model, int brand, int level2, int level3, int cores,
                   const std::string& nameString, std::string& friendlyName, std::string& codeName) {
  // Itanium 2 in IA-32 mode: family 15 with extended family 1 (display family 16).
  if ((family == 15 && extendedFamily == 1) || family == 16) {
    friendlyName = "Itanium 2";
    return;
  }
  // From the Pentium 4 on Prescott the brand index is 0 and the name string tells the brand.
  if (family == 15 && brand == 0) brand = IntelBrandOfName(nameString);
  if (family == 15 && (model == 4 || model == 6)) {
    const TNetBurstLine line = NetBurstLineOf(brand, nameString);
    const TNamePair names = model == 4 ? IntelNetBurstModel4(line, cores, level2, level3)
                                       : IntelNetBurstModel6(line, cores, level3);
    friendlyName = names.friendlyName;
    codeName = names.codeName;
    return;
  }
  ApplyRow(kIntelRows, family, model, TModelKeys{brand, level2, 0, 0}, friendlyName, codeName);
  if (family == 15 && level3 >= 1)
    if (const TModelRow* row = FindRow(kIntelLevel3Rows, family, model, TModelKeys{}))
      codeName = row->codeName;
}

// ---------------------------------------------------------------------------------------------
// AMD family 15 (K8).
//
// The 0.13-micron parts (extended model 0) carry an 8-bit brand index in leaf 1: a group
// (bits 5-7) and a number (bits 0-4).
void IdentifyAMDFamily15Of130nm(int model, int brand, std::string& friendlyName, std::string& codeName) {
  const int group = (brand >> 5) & 7;
  const int number = brand & 0x1F;
  switch (model) {
    case 4: case 7: case 8: case 11: case 12: case 15:
      friendlyName = "Athlon 64";
      codeName = group == 1 ? "Hammer (0.13 \xB5m)" : "Clawhammer (0.13 \xB5m)";
      break;
    case 5: {
      friendlyName = "Opteron";
      codeName = "Sledgehammer (0.13 \xB5m)";
      const int modelNumber = 38 + 2 * number;
      if (group == 3) friendlyName += Format(" UP1%d", modelNumber);
      else if (group == 4) friendlyName += Format(" DP2%d", modelNumber);
      else if (group == 5) friendlyName += Format(" MP8%d", modelNumber);
      break;
    }
    default:
      break;
  }
}

// The product lines of the 90 and 65 nm parts, which share their dies (display models).
enum TK8Line : uint8_t {
  k8Unknown, k8Athlon64, k8Athlon64X2, k8Athlon64FX, k8Athlon, k8AthlonX2, k8Sempron, k8MobileSempron,
  k8MobileAthlon64, k8Turion64, k8Turion64X2, k8Opteron, k8DualCoreOpteron,
};
const char* const kK8LineNames[] = {
    "", "Athlon 64", "Athlon 64 X2", "Athlon 64 FX", "Athlon", "Athlon X2", "Sempron", "Mobile Sempron",
    "Mobile Athlon 64", "Turion 64", "Turion 64 X2", "Opteron", "Dual-Core Opteron",
};

// Up to revision E the line is the brand table index, bits 6-11 of leaf 80000001h EBX (bits 0-5
// are the model number within the line); the Opteron indices also give the series (1xx, 2xx,
// 8xx).
struct TK8BrandIndex {
  uint8_t index;
  TK8Line line;
  int series;
};
const TK8BrandIndex kK8BrandIndices[] = {
    {0x04, k8Athlon64, 0},        {0x05, k8Athlon64X2, 0},      {0x06, k8Athlon64FX, 0},
    {0x08, k8MobileAthlon64, 0},  {0x09, k8MobileAthlon64, 0},  {0x0A, k8Turion64, 0},
    {0x0B, k8Turion64, 0},        {0x0C, k8Opteron, 1},         {0x0D, k8Opteron, 1},
    {0x0E, k8Opteron, 1},         {0x0F, k8Opteron, 1},         {0x10, k8Opteron, 2},
    {0x11, k8Opteron, 2},         {0x12, k8Opteron, 2},         {0x13, k8Opteron, 2},
    {0x14, k8Opteron, 8},         {0x15, k8Opteron, 8},         {0x16, k8Opteron, 8},
    {0x17, k8Opteron, 8},         {0x21, k8MobileSempron, 0},   {0x24, k8Athlon64FX, 0},
    {0x26, k8Sempron, 0},         {0x29, k8DualCoreOpteron, 1}, {0x2A, k8DualCoreOpteron, 2},
    {0x2B, k8DualCoreOpteron, 8}, {0x2C, k8DualCoreOpteron, 1}, {0x2D, k8DualCoreOpteron, 2},
    {0x2E, k8DualCoreOpteron, 8},
};

struct TK8Product {
  TK8Line line = k8Unknown;
  int series = 0;  // Opteron 1xx, 2xx or 8xx; 0 when not known
};

// From revision F on, and where the index is not in the table, the name string that the BIOS
// wrote from the brand ID tells the line.
TK8Product K8ProductOfName(const std::string& nameString) {
  auto has = [&nameString](const char* word) { return nameString.find(word) != std::string::npos; };
  TK8Product p;
  if (has("Opteron")) {
    p.line = has("Dual") ? k8DualCoreOpteron : k8Opteron;
    const size_t at = nameString.find("Processor ", nameString.find("Opteron"));
    if (at != std::string::npos && at + 10 < nameString.size()) {
      const char digit = nameString[at + 10];
      if (digit == '1' || digit == '2' || digit == '8') p.series = digit - '0';
    }
  } else if (has("Athlon(tm) 64 FX") || has("Athlon 64 FX")) {
    p.line = k8Athlon64FX;
  } else if (has("Turion")) {
    p.line = has("X2") ? k8Turion64X2 : k8Turion64;
  } else if (has("Sempron")) {
    p.line = has("Mobile") ? k8MobileSempron : k8Sempron;
  } else if (has("Athlon(tm) 64 X2") || has("Athlon 64 X2")) {
    p.line = k8Athlon64X2;
  } else if (has("Athlon(tm) 64") || has("Athlon 64")) {
    p.line = has("Mobile") ? k8MobileAthlon64 : k8Athlon64;
  } else if (has("Athlon(tm) X2") || has("Athlon X2") || has("Athlon(tm) Dual Core")) {
    p.line = k8AthlonX2;
  } else if (has("Athlon")) {
    p.line = k8Athlon;
  }
  return p;
}

TK8Product K8ProductOf(int model, uint32_t extendedBrand, const std::string& nameString) {
  if (model < 0x40) {
    const uint8_t index = static_cast<uint8_t>((extendedBrand >> 6) & 0x3F);
    for (const TK8BrandIndex& b : kK8BrandIndices)
      if (b.index == index) return TK8Product{b.line, b.series};
  }
  return K8ProductOfName(nameString);
}

// The cores of AMD's revision guides by display model (die, revision and package) and the line
// made of them. `series` 0 and `level2` 0 match any; otherwise the Opteron series or the
// level-2 size (KB) decides.
struct TK8Core {
  uint8_t model;
  TK8Line line;
  int series, level2;
  const char* codeName;
};
const TK8Core kK8Cores[] = {
    // Revision D (CH-D0, DH8-D0).
    {0x18, k8Athlon64, 0, 0, "Winchester (0.09 \xB5m)"},
    {0x1B, k8Athlon64, 0, 0, "Winchester (0.09 \xB5m)"},
    {0x1C, k8Athlon64, 0, 0, "Winchester (0.09 \xB5m)"},
    {0x1F, k8Athlon64, 0, 0, "Winchester (0.09 \xB5m)"},
    {0x1C, k8Sempron, 0, 0, "Palermo (0.09 \xB5m)"},
    {0x1F, k8Sempron, 0, 0, "Palermo (0.09 \xB5m)"},
    // Revision E: JH (dual core, 1 MB each), SH (1 MB), BH (dual core, 512 KB each), DH.
    {0x20, k8DualCoreOpteron, 1, 0, "Denmark (0.09 \xB5m)"},
    {0x20, k8DualCoreOpteron, 2, 0, "Italy (0.09 \xB5m)"},
    {0x20, k8DualCoreOpteron, 8, 0, "Egypt (0.09 \xB5m)"},
    {0x21, k8DualCoreOpteron, 1, 0, "Denmark (0.09 \xB5m)"},
    {0x21, k8DualCoreOpteron, 2, 0, "Italy (0.09 \xB5m)"},
    {0x21, k8DualCoreOpteron, 8, 0, "Egypt (0.09 \xB5m)"},
    {0x23, k8Athlon64X2, 0, 0, "Toledo (0.09 \xB5m)"},
    {0x23, k8Athlon64FX, 0, 0, "Toledo (0.09 \xB5m)"},
    {0x23, k8DualCoreOpteron, 0, 0, "Denmark (0.09 \xB5m)"},
    {0x24, k8Turion64, 0, 0, "Lancaster (0.09 \xB5m)"},
    {0x24, k8MobileAthlon64, 0, 0, "Newark (0.09 \xB5m)"},
    {0x25, k8Opteron, 1, 0, "Venus (0.09 \xB5m)"},
    {0x25, k8Opteron, 2, 0, "Troy (0.09 \xB5m)"},
    {0x25, k8Opteron, 8, 0, "Athens (0.09 \xB5m)"},
    {0x27, k8Athlon64, 0, 0, "San Diego (0.09 \xB5m)"},
    {0x27, k8Athlon64FX, 0, 0, "San Diego (0.09 \xB5m)"},
    {0x27, k8Opteron, 0, 0, "Venus (0.09 \xB5m)"},
    {0x2B, k8Athlon64X2, 0, 0, "Manchester (0.09 \xB5m)"},
    {0x2C, k8Athlon64, 0, 0, "Venice (0.09 \xB5m)"},
    {0x2C, k8Sempron, 0, 0, "Palermo (0.09 \xB5m)"},
    {0x2F, k8Athlon64, 0, 0, "Venice (0.09 \xB5m)"},
    {0x2F, k8Sempron, 0, 0, "Palermo (0.09 \xB5m)"},
    // Revision F (socket F, AM2, S1).
    {0x41, k8DualCoreOpteron, 0, 0, "Santa Rosa (0.09 \xB5m)"},
    {0x41, k8Opteron, 0, 0, "Santa Rosa (0.09 \xB5m)"},
    {0x41, k8Athlon64FX, 0, 0, "Windsor (0.09 \xB5m)"},
    {0xC1, k8DualCoreOpteron, 0, 0, "Santa Rosa (0.09 \xB5m)"},
    {0x43, k8Athlon64X2, 0, 0, "Windsor (0.09 \xB5m)"},
    {0x43, k8Athlon64FX, 0, 0, "Windsor (0.09 \xB5m)"},
    {0x43, k8DualCoreOpteron, 0, 0, "Santa Ana (0.09 \xB5m)"},
    {0x43, k8Opteron, 0, 0, "Santa Ana (0.09 \xB5m)"},
    {0x48, k8Turion64X2, 0, 256, "Taylor (0.09 \xB5m)"},
    {0x48, k8Turion64X2, 0, 512, "Trinidad (0.09 \xB5m)"},
    {0x4B, k8Athlon64X2, 0, 0, "Windsor (0.09 \xB5m)"},
    {0x4C, k8MobileSempron, 0, 0, "Keene (0.09 \xB5m)"},
    {0x4F, k8Athlon64, 0, 0, "Orleans (0.09 \xB5m)"},
    {0x4F, k8Sempron, 0, 0, "Manila (0.09 \xB5m)"},
    {0x5F, k8Athlon64, 0, 0, "Orleans (0.09 \xB5m)"},
    {0x5F, k8Sempron, 0, 0, "Manila (0.09 \xB5m)"},
    // Revision G (65 nm).
    {0x68, k8Turion64X2, 0, 0, "Tyler (0.065 \xB5m)"},
    {0x6B, k8Athlon64X2, 0, 0, "Brisbane (0.065 \xB5m)"},
    {0x6B, k8AthlonX2, 0, 0, "Brisbane (0.065 \xB5m)"},
    {0x6B, k8Sempron, 0, 0, "Brisbane (0.065 \xB5m)"},
    {0x6C, k8MobileSempron, 0, 0, "Sherman (0.065 \xB5m)"},
    {0x6C, k8Athlon, 0, 0, "Huron (0.065 \xB5m)"},
    {0x7C, k8MobileSempron, 0, 0, "Sherman (0.065 \xB5m)"},
    {0x7C, k8Athlon, 0, 0, "Huron (0.065 \xB5m)"},
    {0x6F, k8Athlon64, 0, 0, "Lima (0.065 \xB5m)"},
    {0x6F, k8Athlon, 0, 0, "Lima (0.065 \xB5m)"},
    {0x6F, k8Sempron, 0, 0, "Sparta (0.065 \xB5m)"},
    {0x7F, k8Athlon64, 0, 0, "Lima (0.065 \xB5m)"},
    {0x7F, k8Athlon, 0, 0, "Lima (0.065 \xB5m)"},
    {0x7F, k8Sempron, 0, 0, "Sparta (0.065 \xB5m)"},
};

void IdentifyAMDFamily15(int model, int brand, uint32_t extendedBrand, int level2, const std::string& nameString,
                         std::string& friendlyName, std::string& codeName) {
  if (model < 0x10) {
    IdentifyAMDFamily15Of130nm(model, brand, friendlyName, codeName);
    return;
  }
  const TK8Product product = K8ProductOf(model, extendedBrand, nameString);
  if (product.line == k8Unknown) return;
  for (const TK8Core& core : kK8Cores) {
    if (core.model != model || core.line != product.line) continue;
    if (core.series != 0 && core.series != product.series) continue;
    if (core.level2 != 0 && core.level2 != level2) continue;
    friendlyName = kK8LineNames[product.line];
    codeName = core.codeName;
    return;
  }
}

}  // namespace

int IntelBrandOfName(const std::string& nameString) {
  auto has = [&nameString](const char* word) { return nameString.find(word) != std::string::npos; };
  const bool mobile = has("Mobile");
  if (has("Xeon")) return has(" MP") ? 12 : 11;
  if (has("Celeron")) return mobile ? 8 : 10;
  if (has("Pentium(R) 4") || has("Pentium 4")) return mobile ? 14 : 9;
  return 0;
}

void IdentifyCPU(int vendorIndex, int family, int extendedFamily, int model, int stepping, int brand, int level2,
                 int level3, int frequency, std::string& friendlyName, std::string& codeName,
                 const std::string& nameString, int cores, uint32_t extendedBrand) {
  friendlyName.clear();
  codeName.clear();
  const TModelKeys none{};
  switch (vendorIndex) {
    case 1:
      IdentifyIntel(family, extendedFamily, model, brand, level2, level3, cores, nameString, friendlyName, codeName);
      break;
    case 2:
      if (family == 7 || family == 15)
        IdentifyAMDFamily15(model, brand, extendedBrand, level2, nameString, friendlyName, codeName);
      else ApplyRow(kAMDRows, family, model, TModelKeys{brand, level2, 0, 0}, friendlyName, codeName);
      break;
    case 3:
      ApplyRow(kCyrixRows, family, model, TModelKeys{0, 0, 0, frequency}, friendlyName, codeName);
      break;
    case 4:
      ApplyRow(kCentaurRows, family, model, TModelKeys{0, 0, stepping, 0}, friendlyName, codeName);
      break;
    case 5: ApplyRow(kNexGenRows, family, model, none, friendlyName, codeName); break;
    case 6: ApplyRow(kUMCRows, family, model, none, friendlyName, codeName); break;
    case 7: ApplyRow(kRiseRows, family, model, none, friendlyName, codeName); break;
    case 8:
      ApplyRow(kTransmetaRows, family, model, TModelKeys{0, level2, 0, 0}, friendlyName, codeName);
      break;
    case 9: ApplyRow(kSiSRows, family, model, none, friendlyName, codeName); break;
    case 10: ApplyRow(kNSCRows, family, model, none, friendlyName, codeName); break;
    default: break;
  }
}

}  // namespace hxl
