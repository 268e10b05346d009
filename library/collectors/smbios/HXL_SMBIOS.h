// TSMBIOS: the SMBIOS (DMI) tables the firmware leaves in memory, turned into the machine's
// identity: BIOS, system, base board, chassis, memory controller, processors, caches, memory
// modules and devices, ports, slots, on-board devices and the number of temperature probes.
//
// The machine collector owns one TSMBIOS and reports it right after its own element. The tables
// come through two physical memory readers (TDMA): one holds the BIOS area F0000h-FFFFFh with the
// entry point, the other the structure table; where the system hands out the raw firmware table,
// that is taken instead. Everything from the bytes onward is pure and reads only inside them:
//   HXL_SMBIOSTables.cpp  names of structures and of the coded values
//   HXL_SMBIOSDecode.cpp  entry point, structure walk, one decoder per structure type
//   HXL_SMBIOSReport.cpp  the report element
//   HXL_SMBIOSDump.cpp    tables recorded with "dmidecode --dump-bin"
//   HXL_SMBIOS.cpp        gathering on Windows
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "HXL_DMA.h"

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Coded values. Stored values are the SMBIOS code minus 1 unless a field says otherwise.
enum TChassis : uint8_t {
  smchOther, smchUnknown, smchDesktop, smchLowProfileDesktop, smchPizzaBox, smchMiniTower, smchTower,
  smchPortable, smchLapTop, smchNotebook, smchHandHeld, smchDockingStation, smchAllInOne, smchSubNotebook,
  smchSpaceSaving, smchLunchBox, smchMainServerChassis, smchExpansionChassis, smchSubChassis,
  smchBusExpansionChassis, smchPeripheralChassis, smchRAIDChassis, smchRackMountChassis, smchSealedCasePC,
  smchMultiSystem
};
enum TInterleaveSupport : uint8_t { smisOther, smisUnknown, smisOnewWay, smisTwoWay, smisFourWay, smisEightWay, smisSixteenWay };
enum TVoltage : uint8_t { smv5V, smv33V, smv29V };
enum TMemorySpeed : uint8_t { smmsOther, smmsUnknown, smms70ns, smms60ns, smms50ns };
enum TMemoryType : uint8_t {
  smmtOther, smmtUnknown, smmtStandard, smmtFastPageMode, smmtEDO, smmtParity, smmtECC, smmtSIMM, smmtDIMM,
  smmtBurstEDO, smmtSDRAM
};
using TVoltages = uint8_t;      // bit i = TVoltage i
using TMemorySpeeds = uint8_t;  // bit i = TMemorySpeed i
using TMemoryTypes = uint16_t;  // bit i = TMemoryType i

// A coded field whose code no table knows.
constexpr uint8_t UnknownCode = 0xFF;

// ---------------------------------------------------------------------------------------------
// Records.
struct TStructEntry {
  uint32_t Address = 0;  // where the structure starts (physical address, or offset in a recorded table)
  uint8_t Type = 0;
  uint8_t Length = 0;  // formatted length
  uint16_t Handle = 0;
  std::string Name;
};

struct TProcessorRecord {
  std::string Socket, Manufacturer, Version;
  uint8_t Upgrade = 0;
  double Voltage = 0;
  uint16_t CurrentSpeed = 0;   // MHz
  uint16_t ExternalClock = 0;  // MHz
  std::string SerialNumber, AssetTag, PartNumber;
};

struct TMemoryModuleRecord {
  std::string Socket;
  uint16_t Speed = 0;  // ns
  uint32_t Size = 0;   // MB
  TMemoryTypes Types = 0;
};

struct TCacheRecord {
  std::string Socket;
  uint32_t MaxSize = 0;        // KB
  uint32_t InstalledSize = 0;  // KB
  uint8_t SRAMType = 0, CacheType = 0, Associativity = 0;
  uint8_t Speed = 0;  // ns
};

// Connector values: the code itself for 00h-21h; 22h, 23h -> 40, 41; A0h-A4h -> 34-38; FFh -> 39;
// UnknownCode for any other. Port types: the code for 00h-1Fh; A0h, A1h -> 32, 33; FFh -> 34;
// 20h-23h -> 35-38; UnknownCode for any other.
struct TPortRecord {
  std::string InternalDesignator, ExternalDesignator;
  uint8_t InternalConnector = 0, ExternalConnector = 0, PortType = 0;
};

// Slot types: code - 1 for 01h-13h; A0h-B6h -> 19-41; B8h-BDh -> 42-47; 14h-17h -> 48-51; 0
// ("Other") for any other.
struct TSystemSlotRecord {
  std::string Designation;
  uint8_t SlotType = 0, DataBus = 0;
  uint16_t SlotID = 0;
  uint8_t CurrentUsage = 0, SlotLength = 0;
};

struct TOnBoardDevice {
  std::string Description;
  uint8_t DeviceType = 0;
  bool Status = false;  // enabled
};

struct TMemoryDeviceRecord {
  uint16_t TotalWidth = 0, DataWidth = 0;  // bits
  uint32_t Size = 0;                       // MB
  uint8_t FormFactor = 0;
  std::string DeviceLocator, BankLocator;
  uint8_t MemoryType = 0;
  uint16_t TypeDetail = 0;  // bit set
  uint32_t Speed = 0;       // MHz (MT/s)
  std::string Manufacturer, SerialNumber, AssetTag, PartNumber;
};

// ---------------------------------------------------------------------------------------------
// Names. Each lookup takes the stored value and gives a safe text for a value outside its table.
const char* StructureName(uint8_t type);  // "Unknown" for a type not in the table
std::string ChassisName(uint8_t value);
std::string InterleaveName(uint8_t value);
std::string ProcessorUpgradeName(uint8_t value);
std::string CacheSRAMTypeName(uint8_t value);
std::string CacheTypeName(uint8_t value);
std::string CacheAssociativityName(uint8_t value);
std::string MemoryFormFactorName(uint8_t value);
std::string MemoryDeviceTypeName(uint8_t value);
std::string SlotTypeName(uint8_t value);
std::string SlotDataBusName(uint8_t value);
std::string SlotUsageName(uint8_t value);
std::string SlotLengthName(uint8_t value);
std::string OnBoardDeviceTypeName(uint8_t value);
std::string PortTypeName(uint8_t value);
std::string ConnectorName(uint8_t value);

// Members present, in value order, joined by "," with no blank; an empty set gives "".
std::string MemoryTypesToText(TMemoryTypes types);
std::string MemorySpeedsToText(TMemorySpeeds speeds);
std::string VoltagesToText(TVoltages voltages);
std::string TypeDetailToText(uint16_t detail);

// Bit `bit` (0-31) of `value` is 1.
inline bool IsBitOn(uint32_t value, unsigned bit) { return bit < 32 && ((value >> bit) & 1u) != 0; }

// Stored values of the mapped coded fields (see the records).
uint8_t ConnectorValueOf(uint8_t code);
uint8_t PortTypeValueOf(uint8_t code);
uint8_t SlotTypeValueOf(uint8_t code);

// ---------------------------------------------------------------------------------------------
class TSMBIOS : public TCollector {
 public:
  TSMBIOS();
  ~TSMBIOS() override;

  // Gathers everything; `searchSwitch` 1 finds the tables on this machine, any other value walks
  // whatever block the table reader already holds. Windows only.
  void GetInfo(int searchSwitch);
  void Report(TStringList& report, bool Standalone = true) override;

  // Pure steps of GetInfo, usable with any bytes.
  void Reset();
  // Searches the area reader's block for the entry point ("_SM_", then "_DMI_", then a 16-byte
  // aligned "_SM3_") and takes its fields. False when there is none.
  bool FindEntryPoint();
  // Takes the entry point fields from `address` (an "_SM_", "_DMI_" or "_SM3_" anchor) of the area
  // reader's block. False when no anchor is there.
  bool ReadEntryPoint(uint32_t address);
  // Takes a table handed out with its version but without entry point (no structure count).
  void UseRawTable(uint8_t major, uint8_t minor, const std::vector<uint8_t>& table);
  // Walks the table reader's block from TableAddress and decodes every structure.
  void DecodeTable();

  // Stores the modes and passes them to the area reader, then to the table reader.
  void SetReaderModes(TExceptionModes modes);

  TDMA& AreaReader() { return *area_; }
  TDMA& TableReader() { return *table_; }

  // Published values.
  uint32_t EntryPointAddress() const { return entryPointAddress_; }
  uint32_t TableAddress() const { return tableAddress_; }
  uint16_t StructureCount() const { return structureCount_; }
  uint32_t TableLength() const { return tableLength_; }
  uint8_t MajorVersion() const { return majorVersion_; }
  uint8_t MinorVersion() const { return minorVersion_; }
  const std::string& Version() const { return version_; }

  const std::string& BIOSVendor() const { return biosVendor_; }
  const std::string& BIOSVersion() const { return biosVersion_; }
  const std::string& BIOSDate() const { return biosDate_; }
  uint32_t BIOSSize() const { return biosSize_; }
  const std::string& SystemManufacturer() const { return systemManufacturer_; }
  const std::string& SystemModel() const { return systemModel_; }
  const std::string& SystemVersion() const { return systemVersion_; }
  const std::string& SystemSerial() const { return systemSerial_; }
  const std::string& SystemUUID() const { return systemUUID_; }
  const std::string& MainBoardManufacturer() const { return mainBoardManufacturer_; }
  const std::string& MainBoardModel() const { return mainBoardModel_; }
  const std::string& MainBoardVersion() const { return mainBoardVersion_; }
  const std::string& MainBoardSerial() const { return mainBoardSerial_; }
  const std::string& MainBoardAssetTag() const { return mainBoardAssetTag_; }
  const std::string& MainBoardLocationInChassis() const { return mainBoardLocation_; }
  uint8_t ChassisModel() const { return chassisModel_; }
  const std::string& ChassisManufacturer() const { return chassisManufacturer_; }
  const std::string& ChassisVersion() const { return chassisVersion_; }
  const std::string& ChassisSerial() const { return chassisSerial_; }
  const std::string& ChassisAssetTag() const { return chassisAssetTag_; }

  uint8_t MemCtrlSupportedInterleave() const { return memCtrlSupportedInterleave_; }
  uint8_t MemCtrlCurrentInterleave() const { return memCtrlCurrentInterleave_; }
  TMemorySpeeds MemCtrlSupportedSpeeds() const { return memCtrlSupportedSpeeds_; }
  TMemoryTypes MemCtrlSupportedTypes() const { return memCtrlSupportedTypes_; }
  TVoltages MemCtrlSupportedVoltages() const { return memCtrlSupportedVoltages_; }
  uint16_t MemCtrlMaxSize() const { return memCtrlMaxSize_; }
  uint8_t MemCtrlSlotCount() const { return memCtrlSlotCount_; }

  const std::vector<TStructEntry>& Structures() const { return structures_; }
  // Counts of the lists (not cut at 255: a server may list more memory devices or ports).
  int ProcessorCount() const { return static_cast<int>(processors_.size()); }
  int MemoryModuleCount() const { return static_cast<int>(memoryModules_.size()); }
  int MemoryDeviceCount() const { return static_cast<int>(memoryDevices_.size()); }
  int PortCount() const { return static_cast<int>(ports_.size()); }
  int SystemSlotCount() const { return static_cast<int>(systemSlots_.size()); }
  int CacheCount() const { return static_cast<int>(caches_.size()); }
  int OnBoardDeviceCount() const { return static_cast<int>(onBoardDevices_.size()); }
  int TemperatureProbeCount() const { return temperatureProbes_; }

  // Copies of one record; an index outside the list gives a zeroed record.
  TProcessorRecord Processor(int index) const;
  TMemoryModuleRecord MemoryModule(int index) const;
  TMemoryDeviceRecord MemoryDevice(int index) const;
  TPortRecord Port(int index) const;
  TSystemSlotRecord SystemSlot(int index) const;
  TCacheRecord Cache(int index) const;
  TOnBoardDevice OnBoardDevice(int index) const;

 private:
  struct TStructure;  // a structure of the table with bounded field and string reads
  void ClearDecoded();
  void Walk();
  void DecodeBIOS(const TStructure& s);
  void DecodeSystem(const TStructure& s);
  void DecodeBaseBoard(const TStructure& s);
  void DecodeChassis(const TStructure& s);
  void DecodeProcessor(const TStructure& s);
  void DecodeMemoryController(const TStructure& s);
  void DecodeMemoryModule(const TStructure& s);
  void DecodeCache(const TStructure& s);
  void DecodePort(const TStructure& s);
  void DecodeSlot(const TStructure& s);
  void DecodeOnBoardDevices(const TStructure& s);
  void DecodeMemoryDevice(const TStructure& s);
  bool Version23() const { return majorVersion_ > 2 || minorVersion_ >= 3; }

  std::unique_ptr<TDMA> area_;
  std::unique_ptr<TDMA> table_;
  uint64_t walkEnd_ = 0;  // first address after the table (within the table reader's block)

  uint32_t entryPointAddress_ = 0, tableAddress_ = 0;
  uint16_t structureCount_ = 0;
  uint32_t tableLength_ = 0;
  uint8_t majorVersion_ = 0, minorVersion_ = 0;
  std::string version_;

  std::string biosVendor_, biosVersion_, biosDate_;
  uint32_t biosSize_ = 0;
  std::string systemManufacturer_, systemModel_, systemVersion_, systemSerial_, systemUUID_;
  std::string mainBoardManufacturer_, mainBoardModel_, mainBoardVersion_, mainBoardSerial_, mainBoardAssetTag_,
      mainBoardLocation_;
  uint8_t chassisModel_ = smchUnknown;
  std::string chassisManufacturer_, chassisVersion_, chassisSerial_, chassisAssetTag_;
  uint8_t memCtrlSupportedInterleave_ = smisUnknown, memCtrlCurrentInterleave_ = smisUnknown;
  TMemorySpeeds memCtrlSupportedSpeeds_ = 0;
  TMemoryTypes memCtrlSupportedTypes_ = 0;
  TVoltages memCtrlSupportedVoltages_ = 0;
  uint16_t memCtrlMaxSize_ = 0;
  uint8_t memCtrlSlotCount_ = 0;

  std::vector<TStructEntry> structures_;
  std::vector<TProcessorRecord> processors_;
  std::vector<TMemoryModuleRecord> memoryModules_;
  std::vector<TMemoryDeviceRecord> memoryDevices_;
  std::vector<TPortRecord> ports_;
  std::vector<TSystemSlotRecord> systemSlots_;
  std::vector<TCacheRecord> caches_;
  std::vector<TOnBoardDevice> onBoardDevices_;
  int temperatureProbes_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Tables recorded with "dmidecode --dump-bin": the entry point ("_SM_" or "_SM3_") at offset 0,
// the structure table at the address it names (rewritten to 20h by the recorder). Decodes them
// into `smbios`; false with `error` set when the file holds no entry point or its table lies
// outside the file (`smbios` is then reset).
bool DecodeSMBIOSDump(const std::vector<uint8_t>& image, TSMBIOS& smbios, std::string& error);
// The SMBIOS element (standalone report) of such a file.
bool WriteSMBIOSDumpReport(const std::vector<uint8_t>& image, TStringList& report, std::string& error);

}  // namespace hxl
