// Names of the SMBIOS structures and of the coded values the reader decodes. The tables go past
// the codes of the first SMBIOS versions where firmware of later machines uses newer codes (DDR3
// and DDR4 memory, PCI Express slots, SATA ports, newer sockets); a value outside a table reads as
// "Unknown (NNh)" with the SMBIOS code.
#include <iterator>

#include "HXL_SMBIOS.h"

namespace hxl {

namespace {

struct TStructureName {
  uint8_t Type;
  const char* Name;
};

const TStructureName kStructureNames[] = {
    {0, "BIOS Information"},
    {1, "System Information"},
    {2, "Base Board Information"},
    {3, "System Enclosure or Chassis"},
    {4, "Processor Information"},
    {5, "Memory Controller Information"},
    {6, "Memory Module Information"},
    {7, "Cache Information"},
    {8, "Port Connector Information"},
    {9, "System Slots"},
    {10, "On Board Devices Information"},
    {11, "OEM Strings"},
    {12, "System Configuration Options"},
    {13, "BIOS Language Information"},
    {14, "Group Associations"},
    {15, "System Event Log"},
    {16, "Physical Memory Array"},
    {17, "Memory Device"},
    {18, "32-bit Memory Error Information"},
    {19, "Memory Array Mapped Address"},
    {20, "Memory Device Mapped Address"},
    {21, "Built-in Pointing Device"},
    {22, "Portable Battery"},
    {23, "System Reset"},
    {24, " Hardware Security"},
    {25, "System Power Controls"},
    {26, "Voltage Probe"},
    {27, " Cooling Device"},
    {28, "Temperature Probe"},
    {29, "Electrical Current Probe"},
    {30, "Out-of-Band Remote Access"},
    {31, "Boot Integrity Services (BIS) Entry Point"},
    {32, "System Boot Information"},
    {33, "64-bit Memory Error Information"},
    {34, "Management Device"},
    {35, "Management Device Component"},
    {36, "Management Device Threshold Data"},
    {37, "Memory Channel"},
    {38, "IPMI Device Information"},
    {39, "System Power Supply"},
    {126, "Inactive"},
    {127, "End-of-Table"},
};

const char* const kChassis[] = {
    "Other", "Unknown", "Desktop", "Low Profile Desktop", "Pizza Box", "Mini Tower", "Tower", "Portable", "LapTop",
    "Notebook", "Hand Held", "Docking Station", "All in One", "SubNotebook", "Space-Saving", "Lunch Box",
    "Main Server Chassis", "Expansion Chassis", "SubChassis", "Bus Expansion Chassis", "Peripheral Chassis",
    "RAID Chassis", "Rack-Mount Chassis", "Sealed-case PC", "Multi-system Chassis",
    // 1Ah-24h
    "Compact PCI", "AdvancedTCA", "Blade", "Blade Enclosure", "Tablet", "Convertible", "Detachable", "IoT Gateway",
    "Embedded PC", "Mini PC", "Stick PC"};

const char* const kInterleave[] = {"Other", "Unknown", "1-Way", "2-Way", "4-Way", "8-Way", "16-Way"};
const char* const kVoltages[] = {"5V", "3.3V", "2.9V"};
const char* const kSpeeds[] = {"Other", "Unknown", "70ns", "60ns", "50ns"};
const char* const kMemoryTypes[] = {"Other", "Unknown", "Standard", "Fast Page Mode", "EDO", "Parity",
                                    "ECC",   "SIMM",    "DIMM",     "Burst EDO",      "SDRAM"};

const char* const kUpgrade[] = {
    "Other", "Unknown", "Daughter Board", "ZIF Socket", "Replaceable Piggy Back", "None", "LIF Socket", "Slot 1",
    "Slot 2", "370-pin Socket", "Slot A", "Slot M", "Socket 423", "Socket A (Socket 462)", "Socket 478",
    "Socket 754", "Socket 940",
    // 12h-3Fh
    "Socket 939", "Socket mPGA604", "Socket LGA771", "Socket LGA775", "Socket S1", "Socket AM2", "Socket F (1207)",
    "Socket LGA1366", "Socket G34", "Socket AM3", "Socket C32", "Socket LGA1156", "Socket LGA1567",
    "Socket PGA988A", "Socket BGA1288", "Socket rPGA988B", "Socket BGA1023", "Socket BGA1224", "Socket LGA1155",
    "Socket LGA1356", "Socket LGA2011", "Socket FS1", "Socket FS2", "Socket FM1", "Socket FM2",
    "Socket LGA2011-3", "Socket LGA1356-3", "Socket LGA1150", "Socket BGA1168", "Socket BGA1234",
    "Socket BGA1364", "Socket AM4", "Socket LGA1151", "Socket BGA1356", "Socket BGA1440", "Socket BGA1515",
    "Socket LGA3647-1", "Socket SP3", "Socket SP3r2", "Socket LGA2066", "Socket BGA1392", "Socket BGA1510",
    "Socket BGA1528", "Socket LGA4189", "Socket LGA1200", "Socket LGA4677"};

const char* const kSRAMType[] = {"Other", "Unknown", "Non-Burst", "Burst", "Pipeline Burst", "Synchronous", "Asynchronous"};
const char* const kCacheType[] = {"Other", "Unknown", "Instruction", "Data", "Unified"};
const char* const kAssociativity[] = {
    "Other", "Unknown", "Direct Mapped", "2-way Set-Associative", "4-way Set-Associative", "Fully Associative",
    "8-way Set-Associative", "16-way Set-Associative",
    // 09h-0Eh
    "12-way Set-Associative", "24-way Set-Associative", "32-way Set-Associative", "48-way Set-Associative",
    "64-way Set-Associative", "20-way Set-Associative"};

const char* const kFormFactor[] = {"Other", "Unknown", "SIMM",     "SIP",   "Chip",   "DIP",    "ZIP", "PropCard",
                                   "DIMM",  "TSOP",    "RowChip", "RIMM", "SODIMM", "SRIMM",
                                   // 0Fh-10h
                                   "FB-DIMM", "Die"};

const char* const kDeviceType[] = {
    "Other", "Unknown", "DRAM", "EDRAM", "VRAM", "SRAM", "RAM", "ROM", "FLASH", "EEPROM", "FEPROM", "EPROM",
    "CDRAM", "3DRAM", "SDRAM", "SGRAM", "RDRAM", "DDR",
    // 13h-23h
    "DDR2", "DDR2 FB-DIMM", "Reserved", "Reserved", "Reserved", "DDR3", "FBD2", "DDR4", "LPDDR", "LPDDR2", "LPDDR3",
    "LPDDR4", "Logical non-volatile device", "HBM", "HBM2", "DDR5", "LPDDR5"};

const char* const kTypeDetail[] = {"Reserved", "Other",      "Unknown",    "FastPaged", "StaticColumn", "PseudoStatic",
                                   "RAMBUS",   "Synchronous", "CMOS",       "EDO",       "WindowDRAM",   "CacheDRAM",
                                   "NonVolatile",
                                   // bits 13-15
                                   "Registered", "Unbuffered", "LRDIMM"};

const char* const kSlotType[] = {
    "Other", "Unknown", "ISA", "MCA", "EISA", "PCI", "PC Card (PCMCIA)", "VL-VESA", "Proprietary",
    "Processor Card Slot", "Proprietary Memory Card", "I/O Riser Card Slot", "NuBus", "PCI - 66MHz Capable", "AGP",
    "AGP 2X", "AGP 4X", "PCI-X", "AGP 8X", "PC-98/C20", "PC-98/C24", "PC-98/E", "PC-98/Local Bus", "PC-98/Card",
    // A5h-B6h
    "PCI Express", "PCI Express x1", "PCI Express x2", "PCI Express x4", "PCI Express x8", "PCI Express x16",
    "PCI Express Gen 2", "PCI Express Gen 2 x1", "PCI Express Gen 2 x2", "PCI Express Gen 2 x4",
    "PCI Express Gen 2 x8", "PCI Express Gen 2 x16", "PCI Express Gen 3", "PCI Express Gen 3 x1",
    "PCI Express Gen 3 x2", "PCI Express Gen 3 x4", "PCI Express Gen 3 x8", "PCI Express Gen 3 x16",
    // B8h-BDh
    "PCI Express Gen 4", "PCI Express Gen 4 x1", "PCI Express Gen 4 x2", "PCI Express Gen 4 x4",
    "PCI Express Gen 4 x8", "PCI Express Gen 4 x16",
    // 14h-17h
    "M.2 Socket 1-DP (Mechanical Key A)", "M.2 Socket 1-SD (Mechanical Key E)", "M.2 Socket 2 (Mechanical Key B)",
    "M.2 Socket 3 (Mechanical Key M)"};

const char* const kDataBus[] = {"Other", "Unknown", "8 bit", "16 bit", "32 bit", "64 bit", "128 bit",
                                // 08h-0Eh (lanes)
                                "x1", "x2", "x4", "x8", "x12", "x16", "x32"};
const char* const kUsage[] = {"Other", "Unknown", "Available", "InUse", "Unavailable"};
const char* const kSlotLength[] = {"Other", "Unknown", "Short", "Long", "2.5 inch drive form factor",
                                   "3.5 inch drive form factor"};

const char* const kOnBoardType[] = {"Other", "Unknown", "Video", "SCSICrl", "Ethernet", "TokenRing", "Sound",
                                    // 08h-10h
                                    "PATA Controller", "SATA Controller", "SAS Controller", "Wireless LAN",
                                    "Bluetooth", "WWAN", "eMMC", "NVMe Controller", "UFS Controller"};

const char* const kPortType[] = {
    "None", "Parallel Port XT/AT Compatible", "Parallel Port PS/2", "Parallel Port ECP", "Parallel Port EPP",
    "Parallel Port ECP/EPP", "Serial Port XT/AT Compatible", "Serial Port 16450 Compatible",
    "Serial Port 16550 Compatible", "Serial Port 16550A Compatible", "SCSI Port", "MIDI Port", "Joy Stick Port",
    "Keyboard Port", "Mouse Port", "SSA SCSI", "USB", "FireWire (IEEE P1394)", "PCMCIA Type II", "PCMCIA Type II",
    "PCMCIA Type III", "Cardbus", "Access Bus Port", "SCSI II", "SCSI Wide", "PC-98", "PC-98-Hireso", "PC-H98",
    "Video Port", "Audio Port", "Modem Port", "Network Port", "8251 Compatible", "8251 FIFO Compatible", "Other",
    // 20h-23h
    "SATA", "SAS", "MFDP (Multi-Function Display Port)", "Thunderbolt"};

const char* const kConnector[] = {
    "None", "Centronics", "Mini Centronics", "Proprietary", "DB-25 pin male", "DB-25 pin female", "DB-15 pin male",
    "DB-15 pin female", "DB-9 pin male", "DB-9 pin female", "RJ-11", "RJ-45", "50 Pin MiniSCSI", "Mini-DIN",
    "Micro-DIN", "PS/2", "Infrared", "HP-HIL", "Access Bus (USB)", "SSA SCSI", "Circular DIN-8 male",
    "Circular DIN-8 female", "On Board IDE", "On Board Floppy", "9 Pin Dual Inline (pin 10 cut)",
    "25 Pin Dual Inline (pin 26 cut)", "50 Pin Dual Inline", "68 Pin Dual Inline",
    "On Board Sound Input from CD-ROM", "Mini-Centronics Type-14", "Mini-Centronics Type-26",
    "Mini-jack (headphones)", "BNC", "1394", "PC-98", "PC-98Hireso", "PC-H98", "PC-98Note", "PC-98Full", "Other",
    // 22h-23h
    "SAS/SATA Plug Receptacle", "USB Type-C Receptacle"};

std::string UnknownText(unsigned code) { return Format("Unknown (%2.2xh)", code & 0xFFu); }

// Tables indexed by the code minus 1.
template <size_t N>
std::string ByCodeMinusOne(const char* const (&names)[N], uint8_t value) {
  return value < N ? names[value] : UnknownText(value + 1u);
}

// Tables with a mapped index (UnknownCode: a code none of them knows).
template <size_t N>
std::string ByMappedValue(const char* const (&names)[N], uint8_t value) {
  return value < N ? names[value] : std::string("Unknown");
}

template <size_t N>
std::string SetToText(const char* const (&names)[N], uint32_t bits) {
  std::string text;
  for (unsigned i = 0; i < N; ++i)
    if (IsBitOn(bits, i)) {
      if (!text.empty()) text += ',';
      text += names[i];
    }
  return text;
}

}  // namespace

const char* StructureName(uint8_t type) {
  for (const TStructureName& n : kStructureNames)
    if (n.Type == type) return n.Name;
  return "Unknown";
}

std::string ChassisName(uint8_t value) { return ByCodeMinusOne(kChassis, value); }
std::string InterleaveName(uint8_t value) { return ByCodeMinusOne(kInterleave, value); }
std::string ProcessorUpgradeName(uint8_t value) { return ByCodeMinusOne(kUpgrade, value); }
// The SRAM type is a bit number of the SRAM type word, not a code.
std::string CacheSRAMTypeName(uint8_t value) {
  return value < std::size(kSRAMType) ? kSRAMType[value] : Format("Unknown (bit %d)", value);
}
std::string CacheTypeName(uint8_t value) { return ByCodeMinusOne(kCacheType, value); }
std::string CacheAssociativityName(uint8_t value) { return ByCodeMinusOne(kAssociativity, value); }
std::string MemoryFormFactorName(uint8_t value) { return ByCodeMinusOne(kFormFactor, value); }
std::string MemoryDeviceTypeName(uint8_t value) { return ByCodeMinusOne(kDeviceType, value); }
std::string SlotTypeName(uint8_t value) { return ByMappedValue(kSlotType, value); }
std::string SlotDataBusName(uint8_t value) { return ByCodeMinusOne(kDataBus, value); }
std::string SlotUsageName(uint8_t value) { return ByCodeMinusOne(kUsage, value); }
std::string SlotLengthName(uint8_t value) { return ByCodeMinusOne(kSlotLength, value); }
std::string OnBoardDeviceTypeName(uint8_t value) { return ByCodeMinusOne(kOnBoardType, value); }
std::string PortTypeName(uint8_t value) { return ByMappedValue(kPortType, value); }
std::string ConnectorName(uint8_t value) { return ByMappedValue(kConnector, value); }

std::string MemoryTypesToText(TMemoryTypes types) { return SetToText(kMemoryTypes, types); }
std::string MemorySpeedsToText(TMemorySpeeds speeds) { return SetToText(kSpeeds, speeds); }
std::string VoltagesToText(TVoltages voltages) { return SetToText(kVoltages, voltages); }
std::string TypeDetailToText(uint16_t detail) { return SetToText(kTypeDetail, detail); }

uint8_t ConnectorValueOf(uint8_t code) {
  if (code <= 0x21) return code;
  if (code == 0x22 || code == 0x23) return static_cast<uint8_t>(code - 0x22 + 40);
  if (code >= 0xA0 && code <= 0xA4) return static_cast<uint8_t>(code - 0xA0 + 34);
  if (code == 0xFF) return 39;
  return UnknownCode;
}

uint8_t PortTypeValueOf(uint8_t code) {
  if (code <= 0x1F) return code;
  if (code == 0xA0 || code == 0xA1) return static_cast<uint8_t>(code - 0xA0 + 32);
  if (code == 0xFF) return 34;
  if (code <= 0x23) return static_cast<uint8_t>(code - 0x20 + 35);
  return UnknownCode;
}

uint8_t SlotTypeValueOf(uint8_t code) {
  if (code >= 0x01 && code <= 0x13) return static_cast<uint8_t>(code - 1);
  if (code >= 0xA0 && code <= 0xB6) return static_cast<uint8_t>(code - 0xA0 + 19);
  if (code >= 0xB8 && code <= 0xBD) return static_cast<uint8_t>(code - 0xB8 + 42);
  if (code >= 0x14 && code <= 0x17) return static_cast<uint8_t>(code - 0x14 + 48);
  return 0;
}

}  // namespace hxl
