// Processor collector: vendor, family, model and stepping, marketing and code names, clock,
// feature flags, caches, serial number and the FDIV division test.
//
// TCPU owns a TCPUFeatures and a TCPUCache. Everything from the CPUID register values onward is
// pure (no windows.h): a TCPUIDSource answers CPUID leaves, either the processor itself
// (HXL_CPU.cpp, Windows only) or a recorded dump (TCPUIDDump), and the Decode operations turn its
// answers into the published values. GetInfo adds what only the running machine knows: the
// processor count, the registry values of processor 0, the measured clock and the FPU test.
//
// Files: HXL_CPUTables.cpp (tables and IdentifyCPU), HXL_CPUDecode.cpp (register decoding),
// HXL_CPUReport.cpp (report lines), HXL_CPUDump.cpp (dump text), HXL_CPU.cpp (Windows gathering).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "HXL_Common.h"

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Enumerations (the value order is the stored order).
enum TCPUFamily : uint8_t { cfUnknown, cf8086, cf286, cf386, cf486, cf586, cf686, cf786, cf8086_64 };
enum TCPUType : uint8_t { ctPrimary, ctOverDrive, ctSecondary, ctUnknown };
enum TCPUArchitecture : uint8_t { IA_32, IA_64 };

// ---------------------------------------------------------------------------------------------
// Constant tables, indexed by VendorIndex - 1 (VendorIndex 1..10) and by TCPUType.
constexpr int CPUVendorCount = 10;
extern const char* const CPUVendorIDs[CPUVendorCount];
extern const char* const CPUVendorNames[CPUVendorCount];
extern const char* const CPUVendorShortNames[CPUVendorCount];
extern const char* const CPUTypeNames[4];

// Safe lookups: "" for a vendor index outside 1..10 or a type outside the enumeration.
const char* CPUVendorName(int vendorIndex);
const char* CPUVendorShortName(int vendorIndex);
const char* CPUTypeName(int cpuType);

// The CPUID leaves the unit reads.
struct TCPUIDLeafTable {
  uint32_t MaximumLevel;          // 0: maximum level and vendor text
  uint32_t Signature;             // 1: signature, brand, feature flags
  uint32_t Descriptors;           // 2: Intel cache and TLB descriptors
  uint32_t SerialNumber;          // 3: processor serial number
  uint32_t MaximumExtendedLevel;  // 80000000h
  uint32_t ExtendedSignature;     // 80000001h: extended signature and flags
  uint32_t Name[3];               // 80000002h..80000004h: name string
  uint32_t Level1Cache;           // 80000005h: AMD L1 caches and TLBs, Cyrix cache bytes
  uint32_t Level2Cache;           // 80000006h: AMD L2 cache and TLBs
  uint32_t CacheParameters;       // 4: Intel's deterministic cache parameters (cores per package)
};
extern const TCPUIDLeafTable CPUIDLeaf;

// Clock values a measured frequency snaps to (MHz modulo 100).
extern const int FrequencySnapPoints[12];

// ---------------------------------------------------------------------------------------------
// CPUID answers.
struct TCPUIDRegisters {
  uint32_t EAX = 0, EBX = 0, ECX = 0, EDX = 0;
};
inline bool operator==(const TCPUIDRegisters& a, const TCPUIDRegisters& b) {
  return a.EAX == b.EAX && a.EBX == b.EBX && a.ECX == b.ECX && a.EDX == b.EDX;
}

// Byte n (0 = bits 0-7) of a register.
inline uint8_t RegisterByte(uint32_t reg, int n) { return static_cast<uint8_t>(reg >> (8 * n)); }
inline bool RegisterBit(uint32_t reg, int bit) { return ((reg >> bit) & 1u) != 0; }

// Where CPUID answers come from: the processor itself or a recorded dump.
class TCPUIDSource {
 public:
  virtual ~TCPUIDSource() = default;
  virtual TCPUIDRegisters Execute(uint32_t leaf) = 0;
};

// A recorded set of answers. A leaf that was not recorded reads as zeros.
class TCPUIDDump : public TCPUIDSource {
 public:
  TCPUIDRegisters Execute(uint32_t leaf) override;
  bool Has(uint32_t leaf) const { return leaves_.count(leaf) != 0; }
  // Records a leaf unless it is already recorded (the first answer for a leaf stays).
  bool Add(uint32_t leaf, const TCPUIDRegisters& regs) { return leaves_.emplace(leaf, regs).second; }
  size_t Count() const { return leaves_.size(); }
  void Clear() { leaves_.clear(); }

 private:
  std::map<uint32_t, TCPUIDRegisters> leaves_;
};

// Reads dump text: lines "CPUID <leaf>: EAX-EBX-ECX-EDX" in hexadecimal, the four registers
// joined by dashes or separated by blanks or tabs ("CPUID <leaf>: EAX EBX ECX EDX"). Text after the four
// registers (comments such as "[SL 01]") and every other line are ignored; a line counts as a
// register line when its first word is "CPUID" and its second word is a hexadecimal number or
// ends with a colon. The first line for a leaf wins (later ones are sub-leaves or further
// logical processors). On a malformed register line, or when no register line is found, returns
// false with `error` naming the line; `dump` is then left unchanged.
bool ParseCPUIDDump(const std::string& text, TCPUIDDump& dump, std::string& error);

// ---------------------------------------------------------------------------------------------
// Decoding routines (pure; one per field).

// The 12 bytes EBX, EDX, ECX of leaf 0, ending at the first zero byte.
std::string VendorIDStringOf(const TCPUIDRegisters& leaf0);
// 1..10 for an exact match in CPUVendorIDs, else 0.
int VendorIndexOf(const std::string& vendorIDString);
// The 48 bytes of leaves 80000002h..80000004h (EAX, EBX, ECX, EDX each), ending at the first
// zero byte; blanks kept.
std::string NameStringOf(const TCPUIDRegisters& name1, const TCPUIDRegisters& name2, const TCPUIDRegisters& name3);
std::string VendorIDStringFrom(TCPUIDSource& cpuid);
std::string NameStringFrom(TCPUIDSource& cpuid);

// Signature fields of an EAX value (leaf 1 or 80000001h).
inline int SignatureStepping(uint32_t eax) { return static_cast<int>(eax & 0xF); }
inline int SignatureModel(uint32_t eax) { return static_cast<int>((eax >> 4) & 0xF); }
inline int SignatureFamily(uint32_t eax) { return static_cast<int>((eax >> 8) & 0xF); }
inline int SignatureType(uint32_t eax) { return static_cast<int>((eax >> 12) & 0x3); }
// The family and model as processors with extended signature bits mean them: family 15 adds the
// extended family (bits 20-27); families 6 and 15 put the extended model (bits 16-19) above the
// model. Other families give the plain fields.
int DisplayFamily(uint32_t eax);
int DisplayModel(uint32_t eax);

TCPUType CPUTypeOf(int type);
// Family class; family 15 with an extended family other than 0 or 1 keeps `previous`.
TCPUFamily FamilyTypeOf(int family, int extendedFamily, TCPUFamily previous);
TCPUArchitecture ArchitectureOf(TCPUFamily familyType);

// Nearest integer, halves to even, computed without the floating-point rounding mode (a host may
// have changed it). Negative values give 0; values beyond the 32-bit range give its maximum.
int32_t RoundHalfEven(double value);
// Snaps a whole MHz value to the nearest typical clock (see FrequencySnapPoints); ties go up.
int32_t RoundFrequency(int32_t mhz);

// Six groups of four upper-case hex digits: leaf 1 EAX, leaf 3 EDX, leaf 3 ECX.
std::string SerialNumberOf(uint32_t leaf1EAX, const TCPUIDRegisters& leaf3);

// Marketing name and code name from the vendor model tables. Both are emptied first. `family`
// and `model` are the display values (DisplayFamily, DisplayModel); `extendedFamily` is the
// family field of leaf 80000001h. `nameString` serves Intel family-15 processors whose brand
// index is 0: for them the processor's name tells the brand, as Intel prescribes; it also tells
// the line of AMD's K8 processors where their brand ID does not. `cores` (0: not known) tells
// Intel's dual-core Pentium 4 generations from the single-core ones of the same model;
// `extendedBrand` is EBX of leaf 80000001h, whose brand ID tells the line of AMD's 90 nm K8
// processors up to revision E.
void IdentifyCPU(int vendorIndex, int family, int extendedFamily, int model, int stepping, int brand, int level2,
                 int level3, int frequency, std::string& friendlyName, std::string& codeName,
                 const std::string& nameString = std::string(), int cores = 0, uint32_t extendedBrand = 0);
// The cores of an Intel processor's package: leaf 4 (sub-leaf 0) EAX bits 26-31 plus one where
// the maximum level reaches leaf 4 and the leaf names a cache; else 0 (not stated).
int IntelCoresOf(TCPUIDSource& cpuid);
// The brand index that an Intel name string stands for (Pentium 4, Celeron, Xeon and their
// mobile forms), or 0 when the name tells none.
int IntelBrandOfName(const std::string& nameString);

// The 4-bit associativity code of leaf 80000006h (level-2 cache and TLBs) as text.
const char* AssociativityName(uint8_t code);
// The 8-bit associativity of leaf 80000005h (level-1 caches and TLBs), which gives the number of
// ways itself: 1 "Direct mapped", FFh "fully associative", n "n-way associative", 0 "Off".
std::string Level1AssociativityName(uint8_t code);
// The description line of an Intel cache/TLB descriptor byte, or nullptr when it has none.
const char* IntelDescriptorText(uint8_t descriptor);

// ---------------------------------------------------------------------------------------------
// Feature flags.
class TCPUFeatures : public TCollector {
 public:
  // One entry per flag, in report order.
  enum TFeature {
    fFPU, fVME, fDE, fPSE, fTSC, fMSR, fPAE, fMCE, fCX8, fAPIC, fSEP, fMTRR, fPGE, fMCA, fCMOV, fPAT,
    fPSE36, fPSN, fCLFSH, fDS, fACPI, fMMX, fFXSR, fSSE, fSSE2, fSS, fHTT, fTM, f3DNOW, fEX_3DNOW, fEX_MMX,
    FeatureCount
  };
  struct TFeatureInfo {
    const char* Property;    // the published property's name
    bool Extended;           // from EDX of leaf 80000001h instead of leaf 1
    int Bit;                 // EDX bit
    int AlternateBit;        // a second bit that also sets the flag, or -1
    const char* ListLabel;   // text-list line, "%d" for 0 or 1
    const char* ReportName;  // report data name
  };
  static const TFeatureInfo Table[FeatureCount];

  TCPUFeatures();

  // Reads leaf 80000001h, then leaf 1, from the processor (Windows only).
  void GetInfo();
  // The same from any source.
  void Decode(TCPUIDSource& cpuid);
  // Appends the 31 "label=0|1" lines in report order.
  void GetFeatureList(TStringList& list) const;
  void Report(TStringList& report, bool Standalone = true) override;

  bool Flag(TFeature f) const { return f >= 0 && f < FeatureCount && flags_[f]; }
  // The registers of the last leaf read (leaf 1).
  const TCPUIDRegisters& Registers() const { return registers_; }

  bool SEP() const { return flags_[fSEP]; }
  bool MTRR() const { return flags_[fMTRR]; }
  bool MSR() const { return flags_[fMSR]; }
  bool PSE() const { return flags_[fPSE]; }
  bool TSC() const { return flags_[fTSC]; }
  bool MCE() const { return flags_[fMCE]; }
  bool MMX() const { return flags_[fMMX]; }
  bool PAT() const { return flags_[fPAT]; }
  bool PAE() const { return flags_[fPAE]; }
  bool VME() const { return flags_[fVME]; }
  bool PGE() const { return flags_[fPGE]; }
  bool CMOV() const { return flags_[fCMOV]; }
  bool FPU() const { return flags_[fFPU]; }
  bool CX8() const { return flags_[fCX8]; }
  bool SSE() const { return flags_[fSSE]; }
  bool MCA() const { return flags_[fMCA]; }
  bool APIC() const { return flags_[fAPIC]; }
  bool DE() const { return flags_[fDE]; }
  bool PSE36() const { return flags_[fPSE36]; }
  bool PSN() const { return flags_[fPSN]; }
  bool _3DNOW() const { return flags_[f3DNOW]; }
  bool EX_3DNOW() const { return flags_[fEX_3DNOW]; }
  bool EX_MMX() const { return flags_[fEX_MMX]; }
  bool CLFSH() const { return flags_[fCLFSH]; }
  bool ACPI() const { return flags_[fACPI]; }
  bool SS() const { return flags_[fSS]; }
  bool SSE2() const { return flags_[fSSE2]; }
  bool TM() const { return flags_[fTM]; }
  bool DS() const { return flags_[fDS]; }
  bool FXSR() const { return flags_[fFXSR]; }
  bool HTT() const { return flags_[fHTT]; }

 private:
  bool flags_[FeatureCount] = {};
  TCPUIDRegisters registers_;
};

// ---------------------------------------------------------------------------------------------
// Caches and translation buffers.

// How a vendor's processors state their caches: Intel's descriptor bytes of leaf 2, the extended
// leaves 80000005h/6h as AMD lays them out, or Cyrix's descriptor bytes.
enum TCacheMethod : uint8_t { cmDescriptors, cmExtendedLeaves, cmCyrix };
// 2 AMD, 4 IDT/Centaur/VIA, 8 Transmeta: extended leaves; 3 Cyrix and the NSC Geode GX1
// (family 5 model 4): Cyrix; 10 NSC otherwise: extended leaves; Intel and every other vendor
// (none known included): descriptors.
TCacheMethod CacheMethodOf(int vendorIndex, int family, int model);

class TCPUCache : public TCollector {
 public:
  TCPUCache();

  // Reads the caches by the vendor's method (CacheMethodOf): leaf 2 when the maximum level
  // reaches it, the extended leaves as far as the maximum extended level reaches, Cyrix's bytes
  // from both. A unified level-1 cache (Cyrix) gives its size as the data and as the code cache,
  // and once as the total Level1. GetInfo reads the processor (Windows only).
  void GetInfo(int vendorIndex);
  void Decode(TCPUIDSource& cpuid, int vendorIndex);
  void Report(TStringList& report, bool Standalone = true) override;

  int32_t Family() const { return family_; }
  int32_t Stepping() const { return stepping_; }
  int32_t Model() const { return model_; }
  const std::string& NameString() const { return nameString_; }
  int32_t Level2() const { return level2_; }
  int32_t Level1() const { return level1_; }
  int32_t Level1Data() const { return level1Data_; }
  int32_t Level1Code() const { return level1Code_; }
  // One level-1 cache holds code and data (Level1Data and Level1Code are the same cache).
  bool Level1Unified() const { return level1Unified_; }
  const TStringList& CacheDescriptions() const { return cacheDescriptions_; }
  int32_t Level3() const { return level3_; }
  const uint8_t (&Descriptors() const)[16] { return descriptors_; }
  const uint8_t (&AMDCacheInfo() const)[28] { return amdCacheInfo_; }
  const uint8_t (&CyrixCacheInfo() const)[8] { return cyrixCacheInfo_; }

 private:
  void DecodeIntel(TCPUIDSource& cpuid);
  void DecodeExtendedLeaves(TCPUIDSource& cpuid, int vendorIndex);
  void DecodeCyrix(TCPUIDSource& cpuid);
  void AddDescription(std::string line) { cacheDescriptions_.Add(std::move(line)); }

  int32_t family_ = 0, stepping_ = 0, model_ = 0;
  std::string nameString_;
  int32_t level2_ = 0, level1_ = 0, level1Data_ = 0, level1Code_ = 0;
  bool level1Unified_ = false;
  TStringList cacheDescriptions_;
  int32_t level3_ = 0;
  uint8_t descriptors_[16] = {};
  uint8_t amdCacheInfo_[28] = {};
  uint8_t cyrixCacheInfo_[8] = {};
};

// ---------------------------------------------------------------------------------------------
// The processor collector.
class TCPU : public TCollector {
 public:
  TCPU();
  ~TCPU() override;

  // Gathers everything from the processor and the system (Windows only; about 110 ms for the
  // clock measurement).
  void GetInfo(bool IncludeCache = true, bool IncludeFeatures = true);

  // Everything that comes from CPUID answers: vendor, signatures, name, the cache and feature
  // collectors (when included), names from the model tables, architecture and serial number.
  // `measuredMHz` is the clock as measured (rounded and snapped here). Count, the registry
  // values and FDIVBug are left as they are.
  void Decode(TCPUIDSource& cpuid, bool IncludeCache, bool IncludeFeatures, double measuredMHz);

  void Report(TStringList& report, bool Standalone = true) override;

  int32_t Frequency() const { return frequency_; }
  TCPUFeatures& Features() { return *features_; }
  const TCPUFeatures& Features() const { return *features_; }
  const std::string& REG_Vendor() const { return regVendor_; }
  const std::string& REG_VendorID() const { return regVendorID_; }
  int32_t Count() const { return count_; }
  int32_t Family() const { return family_; }
  int32_t Stepping() const { return stepping_; }
  int32_t Model() const { return model_; }
  const std::string& FriendlyName() const { return friendlyName_; }
  int32_t Type() const { return type_; }
  uint32_t MaximumFunctionLevel() const { return maximumFunctionLevel_; }
  TCPUCache& Cache() { return *cache_; }
  const TCPUCache& Cache() const { return *cache_; }
  const std::string& SerialNumber() const { return serialNumber_; }
  bool FDIVBug() const { return fdivBug_; }
  const std::string& VendorIDString() const { return vendorIDString_; }
  const std::string& NameString() const { return nameString_; }
  int32_t Brand() const { return brand_; }
  int32_t VendorIndex() const { return vendorIndex_; }
  const std::string& CodeName() const { return codeName_; }
  const std::string& Vendor() const { return vendor_; }
  int32_t ExtendedModel() const { return extendedModel_; }
  int32_t ExtendedFamily() const { return extendedFamily_; }
  TCPUFamily FamilyType() const { return familyType_; }
  TCPUType CPUType() const { return cpuType_; }
  int32_t ExtendedStepping() const { return extendedStepping_; }
  uint32_t MaximumExtendedFunctionLevel() const { return maximumExtendedFunctionLevel_; }
  const std::string& REG_NameString() const { return regNameString_; }
  int32_t REG_Frequency() const { return regFrequency_; }
  TCPUArchitecture Architecture() const { return architecture_; }
  bool IncludeCache() const { return includeCache_; }
  bool IncludeFeatures() const { return includeFeatures_; }

 private:
  void DecodeVendor(TCPUIDSource& cpuid);
  void DecodeSignatures(TCPUIDSource& cpuid);

  int32_t frequency_ = 0;
  std::unique_ptr<TCPUFeatures> features_;
  std::string regVendor_, regVendorID_;
  int32_t count_ = 0;
  int32_t family_ = 0, stepping_ = 0, model_ = 0;
  std::string friendlyName_;
  int32_t type_ = 0;
  uint32_t maximumFunctionLevel_ = 0;
  std::unique_ptr<TCPUCache> cache_;
  std::string serialNumber_;
  bool fdivBug_ = false;
  std::string vendorIDString_, nameString_;
  int32_t brand_ = 0;
  int32_t vendorIndex_ = 0;
  std::string codeName_, vendor_;
  int32_t extendedModel_ = 0, extendedFamily_ = 0;
  TCPUFamily familyType_ = cfUnknown;
  TCPUType cpuType_ = ctPrimary;
  int32_t extendedStepping_ = 0;
  uint32_t maximumExtendedFunctionLevel_ = 0;
  std::string regNameString_;
  int32_t regFrequency_ = 0;
  TCPUArchitecture architecture_ = IA_32;
  bool includeCache_ = false, includeFeatures_ = false;
};

// A standalone report of the processor area (CPU, CPUFeatures, CPUCache) from dump text (see
// ParseCPUIDDump), with the clock as measured elsewhere, since a dump cannot measure it. The
// values only the running machine knows (count, registry, FDIV test) stay empty. False with
// `error` set when the dump is malformed; `report` is then unchanged.
bool WriteCPUDumpReport(const std::string& dumpText, double measuredMHz, TStringList& report, std::string& error);

// ---------------------------------------------------------------------------------------------
// The running machine (Windows only).
#ifdef _WIN32
// False on an i686 processor whose EFLAGS ID bit cannot be toggled (no CPUID instruction).
bool CPUIDAvailable();
// The registers of CPUID for `leaf` (sub-leaf 0); zeros when the processor has no CPUID.
TCPUIDRegisters ExecuteCPUID(uint32_t leaf);
// The processor as a CPUID source.
class TProcessorCPUID : public TCPUIDSource {
 public:
  TCPUIDRegisters Execute(uint32_t leaf) override { return ExecuteCPUID(leaf); }
};
std::string GetVendorIDString();
std::string GetNameString();
// Time-stamp counter cycles over a 100 ms sleep at real-time priority, in MHz; 0 when the
// processor has no time-stamp counter.
double MeasureTSCFrequency();
// The Pentium division flaw: 4195835 / 3145727 * 3145727 - 4195835 computed at run time in the
// floating-point unit is not exactly zero.
bool TestFDIVBug();
std::string GetCPUSerialNumber();
#endif

}  // namespace hxl
