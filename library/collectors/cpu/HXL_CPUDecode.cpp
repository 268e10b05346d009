// Decoding of CPUID answers: vendor, signatures, name string, clock rounding, serial number,
// feature flags and caches. Works on any TCPUIDSource, so recorded dumps decode like the
// processor itself.
#include <cmath>
#include <cstdint>
#include <vector>

#include "HXL_CPU.h"

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Sources.
TCPUIDRegisters TCPUIDDump::Execute(uint32_t leaf) {
  const auto it = leaves_.find(leaf);
  return it == leaves_.end() ? TCPUIDRegisters{} : it->second;
}

// ---------------------------------------------------------------------------------------------
// Texts.
namespace {

void AppendRegister(std::string& bytes, uint32_t reg) {
  for (int n = 0; n < 4; ++n) bytes += static_cast<char>(RegisterByte(reg, n));
}

std::string UpToZero(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace

std::string VendorIDStringOf(const TCPUIDRegisters& leaf0) {
  std::string bytes;
  AppendRegister(bytes, leaf0.EBX);
  AppendRegister(bytes, leaf0.EDX);
  AppendRegister(bytes, leaf0.ECX);
  return UpToZero(bytes);
}

int VendorIndexOf(const std::string& vendorIDString) {
  for (int i = 0; i < CPUVendorCount; ++i)
    if (vendorIDString == CPUVendorIDs[i]) return i + 1;
  return 0;
}

std::string NameStringOf(const TCPUIDRegisters& name1, const TCPUIDRegisters& name2, const TCPUIDRegisters& name3) {
  std::string bytes;
  for (const TCPUIDRegisters* r : {&name1, &name2, &name3}) {
    AppendRegister(bytes, r->EAX);
    AppendRegister(bytes, r->EBX);
    AppendRegister(bytes, r->ECX);
    AppendRegister(bytes, r->EDX);
  }
  return UpToZero(bytes);
}

std::string VendorIDStringFrom(TCPUIDSource& cpuid) { return VendorIDStringOf(cpuid.Execute(CPUIDLeaf.MaximumLevel)); }

std::string NameStringFrom(TCPUIDSource& cpuid) {
  const TCPUIDRegisters n1 = cpuid.Execute(CPUIDLeaf.Name[0]);
  const TCPUIDRegisters n2 = cpuid.Execute(CPUIDLeaf.Name[1]);
  const TCPUIDRegisters n3 = cpuid.Execute(CPUIDLeaf.Name[2]);
  return NameStringOf(n1, n2, n3);
}

std::string SerialNumberOf(uint32_t leaf1EAX, const TCPUIDRegisters& leaf3) {
  auto groups = [](uint32_t v) { return Format("%4.4x-%4.4x", v >> 16, v & 0xFFFF); };
  return groups(leaf1EAX) + "-" + groups(leaf3.EDX) + "-" + groups(leaf3.ECX);
}

int DisplayFamily(uint32_t eax) {
  const int family = SignatureFamily(eax);
  return family == 15 ? family + static_cast<int>((eax >> 20) & 0xFF) : family;
}

int DisplayModel(uint32_t eax) {
  const int family = SignatureFamily(eax);
  const int model = SignatureModel(eax);
  return family == 6 || family == 15 ? model | static_cast<int>(((eax >> 16) & 0xF) << 4) : model;
}

int IntelCoresOf(TCPUIDSource& cpuid) {
  if (cpuid.Execute(CPUIDLeaf.MaximumLevel).EAX < CPUIDLeaf.CacheParameters) return 0;
  const uint32_t eax = cpuid.Execute(CPUIDLeaf.CacheParameters).EAX;
  return (eax & 0x1F) == 0 ? 0 : static_cast<int>(eax >> 26) + 1;
}

// ---------------------------------------------------------------------------------------------
// Classes.
TCPUType CPUTypeOf(int type) {
  switch (type) {
    case 0: return ctPrimary;
    case 1: return ctOverDrive;
    case 2: return ctSecondary;
    default: return ctUnknown;
  }
}

TCPUFamily FamilyTypeOf(int family, int extendedFamily, TCPUFamily previous) {
  static const TCPUFamily kByFamily[15] = {cf8086,    cfUnknown, cf286,     cf386,     cf486,
                                           cf586,     cf686,     cf8086_64, cfUnknown, cfUnknown,
                                           cfUnknown, cfUnknown, cfUnknown, cfUnknown, cfUnknown};
  if (family >= 0 && family < 15) return kByFamily[family];
  if (family == 15) {
    if (extendedFamily == 0) return cf786;
    if (extendedFamily == 1) return cf8086_64;
    return previous;
  }
  return cfUnknown;
}

TCPUArchitecture ArchitectureOf(TCPUFamily familyType) { return familyType == cf8086_64 ? IA_64 : IA_32; }

// ---------------------------------------------------------------------------------------------
// Clock.
int32_t RoundHalfEven(double value) {
  if (!(value > 0)) return 0;  // also NaN
  if (value >= 2147483647.0) return INT32_MAX;
  const double whole = std::floor(value);
  const double fraction = value - whole;
  int32_t result = static_cast<int32_t>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0)) ++result;
  return result;
}

int32_t RoundFrequency(int32_t mhz) {
  const int r = mhz % 100;
  const size_t count = sizeof FrequencySnapPoints / sizeof FrequencySnapPoints[0];
  for (size_t i = 1; i < count; ++i) {
    const int hi = FrequencySnapPoints[i];
    if (r >= hi) continue;
    const int lo = FrequencySnapPoints[i - 1];
    if (r < lo) break;  // only for negative values, which have no typical clock
    const int64_t snapped = r - lo < hi - r ? int64_t{mhz} - (r - lo) : int64_t{mhz} + (hi - r);
    return snapped <= INT32_MAX ? static_cast<int32_t>(snapped) : mhz;
  }
  return mhz;
}

// ---------------------------------------------------------------------------------------------
// Feature flags.
const TCPUFeatures::TFeatureInfo TCPUFeatures::Table[TCPUFeatures::FeatureCount] = {
    {"FPU", false, 0, -1, "Built-In FPU=%d", "BuiltInFPU"},
    {"VME", false, 1, -1, "Virtual Mode Extension=%d", "VirtualModeExtension"},
    {"DE", false, 2, -1, "Debugging Extension=%d", "DebuggingExtension"},
    {"PSE", false, 3, -1, "Page Size Extension=%d", "PageSizeExtension"},
    {"TSC", false, 4, -1, "Time Stamp Counter=%d", "TimeStampCounter"},
    {"MSR", false, 5, -1, "Model Specific Registers=%d", "ModelSpecificRegisters"},
    {"PAE", false, 6, -1, "Physical Address Extension=%d", "PhysicalAddressExtension"},
    {"MCE", false, 7, -1, "Machine Check Exception=%d", "MachineCheckException"},
    {"CX8", false, 8, -1, "CMPXCHG8B Instruction Supported=%d", "CMPXCHG8BInstruction"},
    {"APIC", false, 9, -1, "On-chip APIC Hardware Supported=%d", "OnChipAPICHardware"},
    {"SEP", false, 11, -1, "Fast System Call=%d", "FastSystemCall"},
    {"MTRR", false, 12, -1, "Memory Type Range Registers=%d", "MemoryTypeRangeRegisters"},
    {"PGE", false, 13, -1, "Page Global Extension=%d", "PageGlobalExtension"},
    {"MCA", false, 14, -1, "Machine Check Architecture=%d", "MachineCheckArchitecture"},
    {"CMOV", false, 15, -1, "Conditional Move Instruction Supported=%d", "ConditionalMoveInstruction"},
    {"PAT", false, 16, -1, "Page Attribute Table=%d", "PageAttributeTable"},
    {"PSE36", false, 17, -1, "36bit Page Size Extension=%d", "PageSizeExtension36bit"},
    {"PSN", false, 18, -1, "Processor serial number is present and enabled=%d", "SerialNumber"},
    {"CLFSH", false, 19, -1, "CLFLUSH Instruction Supported=%d", "CLFLUSHInstruction"},
    {"DS", false, 21, -1, "Debug Store=%d", "DebugStore"},
    {"ACPI", false, 22, -1, "Thermal Monitor and Software Controlled Clock Facilities (ACPI)=%d", "ACPI"},
    {"MMX", false, 23, -1, "Intel Architecture MMX technology supported=%d", "MMX"},
    {"FXSR", false, 24, -1, "Fast floating point save and restore=%d", "FastFloatingPointSaveRestore"},
    {"SSE", false, 25, -1, "Streaming SIMD Extensions=%d", "StreamingSIMDExtensions"},
    {"SSE2", false, 26, -1, "Streaming SIMD Extensions 2=%d", "StreamingSIMDExtensions2"},
    {"SS", false, 27, -1, "Self-Snoop=%d", "SelfSnoop"},
    {"HTT", false, 28, -1, "Hyper-Threading Technology=%d", "HyperThreadingTechnology"},
    {"TM", false, 29, -1, "Thermal Monitor supported=%d", "ThermalMonitor"},
    {"_3DNOW", true, 31, -1, "3D Now! Extensions=%d", "3DNow"},
    {"EX_3DNOW", true, 30, -1, "Enhanced 3D Now! Extensions=%d", "Enhanced3DNow"},
    {"EX_MMX", true, 22, 24, "Enhanced MMX Extensions=%d", "EnhancedMMX"},
};

TCPUFeatures::TCPUFeatures() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TCPUFeatures::Decode(TCPUIDSource& cpuid) {
  // The extended flags first, then leaf 1, whose registers are the ones kept.
  const TCPUIDRegisters extended = cpuid.Execute(CPUIDLeaf.ExtendedSignature);
  const TCPUIDRegisters standard = cpuid.Execute(CPUIDLeaf.Signature);
  for (int f = 0; f < FeatureCount; ++f) {
    const TFeatureInfo& info = Table[f];
    const uint32_t edx = info.Extended ? extended.EDX : standard.EDX;
    flags_[f] = RegisterBit(edx, info.Bit) || (info.AlternateBit >= 0 && RegisterBit(edx, info.AlternateBit));
  }
  registers_ = standard;
}

void TCPUFeatures::GetFeatureList(TStringList& list) const {
  for (int f = 0; f < FeatureCount; ++f) list.Add(Format(Table[f].ListLabel, flags_[f] ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------
// Caches.
TCPUCache::TCPUCache() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TCPUCache::Decode(TCPUIDSource& cpuid, int vendorIndex) {
  const uint32_t signature = cpuid.Execute(CPUIDLeaf.Signature).EAX;
  family_ = SignatureFamily(signature);
  model_ = SignatureModel(signature);
  stepping_ = SignatureStepping(signature);
  nameString_ = NameStringFrom(cpuid);
  cacheDescriptions_.Clear();
  level1Data_ = level1Code_ = level1_ = level2_ = level3_ = 0;
  level1Unified_ = false;
  switch (CacheMethodOf(vendorIndex, family_, model_)) {
    case cmDescriptors:
      // Other vendors' processors only where they state leaf 2: below that maximum level a
      // processor answers with whatever it likes.
      if (vendorIndex == 1 || cpuid.Execute(CPUIDLeaf.MaximumLevel).EAX >= CPUIDLeaf.Descriptors) DecodeIntel(cpuid);
      break;
    case cmExtendedLeaves: DecodeExtendedLeaves(cpuid, vendorIndex); break;
    case cmCyrix: DecodeCyrix(cpuid); break;
  }
}

TCacheMethod CacheMethodOf(int vendorIndex, int family, int model) {
  switch (vendorIndex) {
    case 2: case 4: case 8: return cmExtendedLeaves;
    case 3: return cmCyrix;
    // The Geode GX1 (family 5 model 4) is the Cyrix MediaGXm under National's name; later Geodes
    // answer the extended leaves as AMD lays them out.
    case 10: return family == 5 && model == 4 ? cmCyrix : cmExtendedLeaves;
    // Intel, and every vendor without a method of its own: the Vortex86 SoC, for one, lists its
    // caches in Intel's descriptor bytes.
    default: return cmDescriptors;
  }
}

namespace {

// What one Intel descriptor byte says about the cache sizes (KB; 0 = nothing), as Intel's
// descriptor table publishes them. The trace caches (70h-72h) hold decoded micro-operations, not
// kilobytes: they are described by their line but count in no size.
struct TIntelSizes {
  uint8_t descriptor;
  int level2, level3, level1Code, level1Data;
};

const TIntelSizes kIntelSizes[] = {
    {0x06, 0, 0, 8, 0},    {0x08, 0, 0, 16, 0},    {0x0A, 0, 0, 0, 8},    {0x0C, 0, 0, 0, 16},
    {0x22, 0, 512, 0, 0},  {0x23, 0, 1024, 0, 0},  {0x25, 0, 2048, 0, 0}, {0x29, 0, 4096, 0, 0},
    {0x2C, 0, 0, 0, 32},   {0x30, 0, 0, 32, 0},    {0x39, 128, 0, 0, 0},  {0x3B, 128, 0, 0, 0},
    {0x3C, 256, 0, 0, 0},  {0x41, 128, 0, 0, 0},   {0x42, 256, 0, 0, 0},  {0x43, 512, 0, 0, 0},
    {0x44, 1024, 0, 0, 0}, {0x45, 2048, 0, 0, 0},  {0x4A, 0, 6144, 0, 0}, {0x4D, 0, 16384, 0, 0},
    {0x60, 0, 0, 0, 16},   {0x66, 0, 0, 0, 8},     {0x67, 0, 0, 0, 16},   {0x68, 0, 0, 0, 32},
    {0x79, 128, 0, 0, 0},  {0x7A, 256, 0, 0, 0},   {0x7B, 512, 0, 0, 0},  {0x7C, 1024, 0, 0, 0},
    {0x7D, 2048, 0, 0, 0}, {0x7F, 512, 0, 0, 0},   {0x81, 128, 0, 0, 0},  {0x82, 256, 0, 0, 0},
    {0x83, 512, 0, 0, 0},  {0x84, 1024, 0, 0, 0},  {0x85, 2048, 0, 0, 0}, {0x86, 512, 0, 0, 0},
    {0x87, 1024, 0, 0, 0},
};

const TIntelSizes* IntelSizesOf(uint8_t descriptor) {
  for (const auto& s : kIntelSizes)
    if (s.descriptor == descriptor) return &s;
  return nullptr;
}

void StoreRegister(uint8_t* bytes, uint32_t reg) {
  for (int n = 0; n < 4; ++n) bytes[n] = RegisterByte(reg, n);
}

// Two register bytes in the order given.
void StorePair(uint8_t* bytes, uint32_t reg, int first, int second) {
  bytes[0] = RegisterByte(reg, first);
  bytes[1] = RegisterByte(reg, second);
}

}  // namespace

void TCPUCache::DecodeIntel(TCPUIDSource& cpuid) {
  // Leaf 2 tells in its lowest byte how often it has to be executed; the last answer counts.
  TCPUIDRegisters regs = cpuid.Execute(CPUIDLeaf.Descriptors);
  const int executions = RegisterByte(regs.EAX, 0);
  for (int i = 1; i < executions; ++i) regs = cpuid.Execute(CPUIDLeaf.Descriptors);
  if (executions == 0) regs = TCPUIDRegisters{};
  StoreRegister(descriptors_ + 0, regs.EAX);
  StoreRegister(descriptors_ + 4, regs.EBX);
  StoreRegister(descriptors_ + 8, regs.ECX);
  StoreRegister(descriptors_ + 12, regs.EDX);

  for (int i = 1; i < 16; ++i) {  // byte 0 is the execution count
    const uint8_t d = descriptors_[i];
    if (const TIntelSizes* s = IntelSizesOf(d)) {
      if (s->level2) level2_ = s->level2;
      if (s->level3) level3_ = s->level3;
      level1Code_ += s->level1Code;
      level1Data_ += s->level1Data;
    }
    if (const char* text = IntelDescriptorText(d)) AddDescription(text);
  }
  level1_ = level1Data_ + level1Code_;
}

namespace {

// An extended leaf as far as the maximum extended level reaches; beyond it zeros (a processor
// answers an unsupported leaf with whatever it likes).
TCPUIDRegisters ExtendedLeaf(TCPUIDSource& cpuid, uint32_t maximumExtendedLevel, uint32_t leaf) {
  const bool valid = (maximumExtendedLevel & 0xFFFF0000u) == 0x80000000u && maximumExtendedLevel >= leaf;
  return valid ? cpuid.Execute(leaf) : TCPUIDRegisters{};
}

// The level-2 cache of leaf 80000006h ECX: size in KB (bits 16-31), associativity (bits 12-15),
// lines per tag (bits 8-11), line size (bits 0-7).
struct TLevel2Cache {
  int size = 0;
  std::string associativity;
  int lineSize = 0, linesPerTag = 0;
};

// Processors whose own level-2 answer is known to be off.
enum TLevel2Quirk : uint8_t { lqSize, lqLevel1Layout };
struct TLevel2Erratum {
  int vendorIndex, family, model, steppingLo, steppingHi;
  TLevel2Quirk quirk;
  int size;
};
const TLevel2Erratum kLevel2Errata[] = {
    {2, 6, 3, 0, 0, lqSize, 64},         // Duron A0 reports 1 KB (AMD erratum T13)
    {2, 6, 4, 0, 1, lqSize, 256},        // Thunderbird A1/A2 (AMD erratum T13)
    {4, 6, 7, 0, 15, lqLevel1Layout, 0},  // VIA C3 Samuel 2 and Ezra: laid out like the
    {4, 6, 8, 0, 15, lqLevel1Layout, 0},  // level-1 leaf, the size 8 bits higher
    {4, 6, 9, 1, 1, lqSize, 64},         // VIA C3 Nehemiah stepping 1 reports 65 KB
};

TLevel2Cache Level2CacheOf(uint32_t ecx, int vendorIndex, int family, int model, int stepping) {
  TLevel2Cache c;
  c.size = static_cast<int>(ecx >> 16);
  c.associativity = AssociativityName(static_cast<uint8_t>((ecx >> 12) & 0xF));
  c.linesPerTag = static_cast<int>((ecx >> 8) & 0xF);
  c.lineSize = RegisterByte(ecx, 0);
  for (const TLevel2Erratum& e : kLevel2Errata) {
    if (e.vendorIndex != vendorIndex || e.family != family || e.model != model) continue;
    if (stepping < e.steppingLo || stepping > e.steppingHi) continue;
    if (e.quirk == lqSize) {
      c.size = e.size;
    } else {
      c.size = RegisterByte(ecx, 3);
      c.associativity = Level1AssociativityName(RegisterByte(ecx, 2));
      c.linesPerTag = RegisterByte(ecx, 1);
    }
  }
  return c;
}

}  // namespace

void TCPUCache::DecodeExtendedLeaves(TCPUIDSource& cpuid, int vendorIndex) {
  const uint32_t maximum = cpuid.Execute(CPUIDLeaf.MaximumExtendedLevel).EAX;
  const TCPUIDRegisters l1 = ExtendedLeaf(cpuid, maximum, CPUIDLeaf.Level1Cache);
  const TCPUIDRegisters l2 = ExtendedLeaf(cpuid, maximum, CPUIDLeaf.Level2Cache);
  StorePair(amdCacheInfo_ + 0, l1.EAX, 2, 3);
  StorePair(amdCacheInfo_ + 2, l1.EAX, 0, 1);
  StorePair(amdCacheInfo_ + 4, l1.EBX, 2, 3);
  StorePair(amdCacheInfo_ + 6, l1.EBX, 0, 1);
  StoreRegister(amdCacheInfo_ + 8, l1.ECX);
  StoreRegister(amdCacheInfo_ + 12, l1.EDX);
  StorePair(amdCacheInfo_ + 16, l2.EAX, 2, 3);
  StorePair(amdCacheInfo_ + 18, l2.EAX, 0, 1);
  StorePair(amdCacheInfo_ + 20, l2.EBX, 2, 3);
  StorePair(amdCacheInfo_ + 22, l2.EBX, 0, 1);
  StoreRegister(amdCacheInfo_ + 24, l2.ECX);

  level1Data_ = RegisterByte(l1.ECX, 3);
  level1Code_ = RegisterByte(l1.EDX, 3);
  level1_ = level1Data_ + level1Code_;
  const TLevel2Cache level2 = Level2CacheOf(l2.ECX, vendorIndex, family_, model_, stepping_);
  level2_ = level2.size;

  // A TLB line needs its associativity and entry count, a cache line its size. Level 1 gives
  // both in bytes; level 2 gives a 4-bit associativity code over a 12-bit entry count.
  auto tlb = [this](const char* fmt, uint32_t reg, int assocByte, int entriesByte) {
    const uint8_t assoc = RegisterByte(reg, assocByte), entries = RegisterByte(reg, entriesByte);
    if (assoc != 0 && entries != 0) AddDescription(Format(fmt, Level1AssociativityName(assoc), entries));
  };
  auto level2Tlb = [this](const char* fmt, uint32_t reg, int shift) {
    const uint32_t half = reg >> shift;
    const uint8_t assoc = static_cast<uint8_t>((half >> 12) & 0xF);
    const int entries = static_cast<int>(half & 0xFFF);
    if (assoc != 0 && entries != 0) AddDescription(Format(fmt, AssociativityName(assoc), entries));
  };
  auto cache = [this](const char* fmt, uint32_t reg) {
    const uint8_t size = RegisterByte(reg, 3);
    if (size != 0)
      AddDescription(
          Format(fmt, size, Level1AssociativityName(RegisterByte(reg, 2)), RegisterByte(reg, 0), RegisterByte(reg, 1)));
  };
  tlb("Instruction TLB, 2M/4M pages, %s, %d entries", l1.EAX, 1, 0);
  tlb("Instruction TLB, 4K pages, %s, %d entries", l1.EBX, 1, 0);
  cache("Instruction cache %dK, %s, %d byte line size, %d line per tag", l1.EDX);
  tlb("Data TLB, 2M/4M pages, %s, %d entries", l1.EAX, 3, 2);
  tlb("Data TLB, 4K pages, %s, %d entries", l1.EBX, 3, 2);
  cache("Data cache %dK, %s, %d byte line size, %d line per tag", l1.ECX);
  level2Tlb("L2 Instruction TLB, 2M/4M pages, %s, %d entries", l2.EAX, 0);
  level2Tlb("L2 Instruction TLB, 4K pages, %s, %d entries", l2.EBX, 0);
  level2Tlb("L2 Data TLB, 2M/4M pages, %s, %d entries", l2.EAX, 16);
  level2Tlb("L2 Data TLB, 4K pages, %s, %d entries", l2.EBX, 16);
  if (level2_ != 0)
    AddDescription(Format("Unified cache %dK, %s, %d byte line size, %d line per tag", level2_,
                          level2.associativity, level2.lineSize, level2.linesPerTag));
}

namespace {

// Cyrix's descriptor bytes (leaf 2: EAX bytes 1-3 and EDX; leaf 80000005h: ECX). 80h is one
// level-1 cache for code and data together.
constexpr uint8_t kCyrixTLB = 0x70;
constexpr uint8_t kCyrixUnifiedLevel1 = 0x80;
constexpr int kCyrixUnifiedLevel1Size = 16;

}  // namespace

void TCPUCache::DecodeCyrix(TCPUIDSource& cpuid) {
  std::vector<uint8_t> descriptors;
  if (cpuid.Execute(CPUIDLeaf.MaximumLevel).EAX >= CPUIDLeaf.Descriptors) {
    const TCPUIDRegisters l2 = cpuid.Execute(CPUIDLeaf.Descriptors);
    for (int n = 1; n < 4; ++n) descriptors.push_back(RegisterByte(l2.EAX, n));
    for (int n = 0; n < 4; ++n) descriptors.push_back(RegisterByte(l2.EDX, n));
  }
  const uint32_t maximum = cpuid.Execute(CPUIDLeaf.MaximumExtendedLevel).EAX;
  const TCPUIDRegisters l1 = ExtendedLeaf(cpuid, maximum, CPUIDLeaf.Level1Cache);
  StoreRegister(cyrixCacheInfo_ + 0, l1.ECX);
  StoreRegister(cyrixCacheInfo_ + 4, l1.EBX);
  for (int n = 0; n < 4; ++n) descriptors.push_back(cyrixCacheInfo_[n]);

  bool tlb = false;
  for (uint8_t d : descriptors) {
    tlb = tlb || d == kCyrixTLB;
    level1Unified_ = level1Unified_ || d == kCyrixUnifiedLevel1;
  }
  if (level1Unified_) {
    // One cache serves both: each side reports the whole of it, the total counts it once.
    level1Data_ = level1Code_ = level1_ = kCyrixUnifiedLevel1Size;
    AddDescription("Unified level 1 cache 16K (code and data), 4-way set associative, 16 byte line size");
  }
  if (tlb) AddDescription("TLB, 4K pages, 4-way set associative, 32 entries");
}

// ---------------------------------------------------------------------------------------------
// The processor collector.
TCPU::TCPU() : features_(new TCPUFeatures), cache_(new TCPUCache) {
  // Modes pass to the cache collector first, then to the feature collector.
  AddSubCollector(cache_.get());
  AddSubCollector(features_.get());
  SetExceptionModes(ModeSet(emExceptionStack));
}

TCPU::~TCPU() = default;

void TCPU::DecodeVendor(TCPUIDSource& cpuid) {
  vendorIDString_ = VendorIDStringFrom(cpuid);
  vendorIndex_ = VendorIndexOf(vendorIDString_);
  if (vendorIndex_ != 0) vendor_ = CPUVendorName(vendorIndex_);  // an unknown vendor keeps the old name
}

void TCPU::DecodeSignatures(TCPUIDSource& cpuid) {
  maximumExtendedFunctionLevel_ = cpuid.Execute(CPUIDLeaf.MaximumExtendedLevel).EAX;
  maximumFunctionLevel_ = cpuid.Execute(CPUIDLeaf.MaximumLevel).EAX;
  const TCPUIDRegisters signature = cpuid.Execute(CPUIDLeaf.Signature);
  type_ = SignatureType(signature.EAX);
  family_ = SignatureFamily(signature.EAX);
  model_ = SignatureModel(signature.EAX);
  stepping_ = SignatureStepping(signature.EAX);
  brand_ = static_cast<int32_t>(signature.EBX & 0xFF);
  const uint32_t extended = cpuid.Execute(CPUIDLeaf.ExtendedSignature).EAX;
  extendedFamily_ = SignatureFamily(extended);
  extendedModel_ = SignatureModel(extended);
  extendedStepping_ = SignatureStepping(extended);
  cpuType_ = CPUTypeOf(type_);
  familyType_ = FamilyTypeOf(family_, extendedFamily_, familyType_);
}

void TCPU::Decode(TCPUIDSource& cpuid, bool IncludeCache, bool IncludeFeatures, double measuredMHz) {
  includeCache_ = IncludeCache;
  includeFeatures_ = IncludeFeatures;
  DecodeVendor(cpuid);
  if (includeCache_) cache_->Decode(cpuid, vendorIndex_);
  if (includeFeatures_) features_->Decode(cpuid);
  DecodeSignatures(cpuid);
  frequency_ = RoundFrequency(RoundHalfEven(measuredMHz));
  nameString_ = NameStringFrom(cpuid);
  const int level2 = includeCache_ ? cache_->Level2() : 0;
  const int level3 = includeCache_ ? cache_->Level3() : 0;
  // The tables are keyed on the family and model as the processor means them, extended bits
  // included (an Athlon 64 is family 15, a Pentium M 755 model 13).
  const uint32_t signature = cpuid.Execute(CPUIDLeaf.Signature).EAX;
  const int cores = vendorIndex_ == 1 ? IntelCoresOf(cpuid) : 0;
  const uint32_t extendedBrand =
      maximumExtendedFunctionLevel_ >= CPUIDLeaf.ExtendedSignature && maximumExtendedFunctionLevel_ <= 0x8000FFFFu
          ? cpuid.Execute(CPUIDLeaf.ExtendedSignature).EBX
          : 0;
  IdentifyCPU(vendorIndex_, DisplayFamily(signature), extendedFamily_, DisplayModel(signature), stepping_, brand_,
              level2, level3, frequency_, friendlyName_, codeName_, nameString_, cores, extendedBrand);
  architecture_ = ArchitectureOf(familyType_);
  serialNumber_ = SerialNumberOf(cpuid.Execute(CPUIDLeaf.Signature).EAX, cpuid.Execute(CPUIDLeaf.SerialNumber));
}

}  // namespace hxl
