// The entry point, the structure walk and one decoder per structure type. Every read goes through
// a TDMA and stays inside its block; a field past a structure's formatted length reads as 0 and a
// string number past its string set as empty text.
#include <cstring>

#include "HXL_SMBIOS.h"
#include "Qorvex_Routines.h"

namespace hxl {

// A structure of the table: its entry and bounded reads of its fields and strings.
struct TSMBIOS::TStructure {
  const TDMA& table;
  uint64_t end;  // first address after the table
  const TStructEntry& entry;

  uint8_t Byte(unsigned offset) const { return offset < entry.Length ? table.ReadByte(entry.Address + uint64_t{offset}) : 0; }
  uint16_t Word(unsigned offset) const {
    return offset + 2 <= entry.Length ? table.ReadWord(entry.Address + uint64_t{offset}) : 0;
  }
  uint32_t Dword(unsigned offset) const {
    return offset + 4 <= entry.Length ? table.ReadDword(entry.Address + uint64_t{offset}) : 0;
  }
  // The text of string number `number` of the string set (1 = the first); empty for 0 and for a
  // number past the set. At most 255 characters, blanks at both ends removed.
  std::string StringNumber(unsigned number) const {
    if (number == 0) return std::string();
    uint64_t p = entry.Address + entry.Length;
    for (unsigned i = 1; p < end; ++i) {
      const uint64_t start = p;
      while (p < end && table.ReadByte(p) != 0) ++p;
      if (p == start) return std::string();  // the empty text that ends the set
      if (i == number) {
        std::string text;
        for (uint64_t q = start; q < p && text.size() < 255; ++q) text += static_cast<char>(table.ReadByte(q));
        return Trim(text);
      }
      ++p;
    }
    return std::string();
  }
  // The string whose number is stored at `offset`.
  std::string String(unsigned offset) const { return StringNumber(Byte(offset)); }
};

TSMBIOS::TSMBIOS() : area_(new TDMA), table_(new TDMA) { SetReaderModes(ModeSet(emExceptionStack)); }

void TSMBIOS::SetReaderModes(TExceptionModes modes) {
  SetExceptionModes(modes);
  area_->SetExceptionModes(modes);
  table_->SetExceptionModes(modes);
}

TSMBIOS::~TSMBIOS() { Reset(); }

void TSMBIOS::Reset() {
  ClearDecoded();
  entryPointAddress_ = 0;
  tableAddress_ = 0;
  version_.clear();
  majorVersion_ = minorVersion_ = 0;
  tableLength_ = 0;
  structureCount_ = 0;
}

void TSMBIOS::ClearDecoded() {
  structures_.clear();
  processors_.clear();
  memoryModules_.clear();
  memoryDevices_.clear();
  ports_.clear();
  systemSlots_.clear();
  caches_.clear();
  onBoardDevices_.clear();
  temperatureProbes_ = 0;
  biosSize_ = 0;
  for (std::string* s : {&biosVendor_, &biosVersion_, &biosDate_, &systemManufacturer_, &systemModel_,
                         &systemVersion_, &systemSerial_, &systemUUID_, &mainBoardManufacturer_, &mainBoardModel_,
                         &mainBoardVersion_, &mainBoardSerial_, &mainBoardAssetTag_, &mainBoardLocation_,
                         &chassisManufacturer_, &chassisVersion_, &chassisSerial_, &chassisAssetTag_})
    s->clear();
  chassisModel_ = smchUnknown;
  memCtrlSupportedInterleave_ = memCtrlCurrentInterleave_ = smisUnknown;
  memCtrlSupportedSpeeds_ = 0;
  memCtrlSupportedTypes_ = 0;
  memCtrlSupportedVoltages_ = 0;
  memCtrlMaxSize_ = 0;
  memCtrlSlotCount_ = 0;
  walkEnd_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Entry point.
namespace {

bool AnchorAt(const TDMA& block, uint64_t address, const char* anchor) {
  for (size_t i = 0; anchor[i]; ++i)
    if (!block.InRange(address + i) || block.ReadByte(address + i) != static_cast<uint8_t>(anchor[i])) return false;
  return true;
}

}  // namespace

bool TSMBIOS::ReadEntryPoint(uint32_t address) {
  const TDMA& a = *area_;
  if (AnchorAt(a, address, "_SM_")) {
    majorVersion_ = a.ReadByte(address + 0x06);
    minorVersion_ = a.ReadByte(address + 0x07);
    tableLength_ = a.ReadWord(address + 0x16);
    tableAddress_ = a.ReadDword(address + 0x18);
    structureCount_ = a.ReadWord(address + 0x1C);
    entryPointAddress_ = address;
  } else if (AnchorAt(a, address, "_DMI_")) {
    // A table without the SMBIOS entry point: the version is the BCD revision at 0Eh.
    const uint8_t revision = a.ReadByte(address + 0x0E);
    majorVersion_ = revision >> 4;
    minorVersion_ = revision & 0x0F;
    tableLength_ = a.ReadWord(address + 0x06);
    tableAddress_ = a.ReadDword(address + 0x08);
    structureCount_ = a.ReadWord(address + 0x0C);
    entryPointAddress_ = address - 16;  // the legacy fields line up with the entry point's offsets
  } else if (AnchorAt(a, address, "_SM3_")) {
    // The 64-bit entry point: no structure count; the table ends at its maximum size or at the
    // end-of-table structure. A table above 4 GB cannot be read.
    if (a.ReadDword(address + 0x14) != 0) return false;
    majorVersion_ = a.ReadByte(address + 0x07);
    minorVersion_ = a.ReadByte(address + 0x08);
    tableLength_ = a.ReadDword(address + 0x0C);
    tableAddress_ = a.ReadDword(address + 0x10);
    structureCount_ = 0xFFFF;
    entryPointAddress_ = address;
  } else {
    return false;
  }
  version_ = Format("%d.%d", majorVersion_, minorVersion_);
  return true;
}

bool TSMBIOS::FindEntryPoint() {
  const TDMA& a = *area_;
  const uint64_t first = a.Position(), last = uint64_t{a.Position()} + a.Size();
  for (uint64_t p = first; p < last; ++p)
    if (a.ReadByte(p) == '_' && AnchorAt(a, p, "_SM_")) return ReadEntryPoint(static_cast<uint32_t>(p));
  for (uint64_t p = first; p < last; ++p)
    if (a.ReadByte(p) == '_' && AnchorAt(a, p, "_DMI_")) return ReadEntryPoint(static_cast<uint32_t>(p));
  for (uint64_t p = (first + 15) & ~uint64_t{15}; p < last; p += 16)
    if (AnchorAt(a, p, "_SM3_") && ReadEntryPoint(static_cast<uint32_t>(p))) return true;
  return false;
}

void TSMBIOS::UseRawTable(uint8_t major, uint8_t minor, const std::vector<uint8_t>& table) {
  majorVersion_ = major;
  minorVersion_ = minor;
  version_ = Format("%d.%d", majorVersion_, minorVersion_);
  entryPointAddress_ = 0;  // the system hands out no addresses
  tableAddress_ = 0;
  structureCount_ = 0xFFFF;
  tableLength_ = static_cast<uint32_t>(table.size());
  table_->SetBlock(0, table.data(), table.size());
}

// ---------------------------------------------------------------------------------------------
// The walk: one entry per structure, in table order, each found by the formatted length and the
// string set of the one before it. It ends at the end-of-table structure, at the end of the
// table, or cleanly at the first structure that does not fit: a header or formatted area past the
// end, a formatted length below the header's 4 bytes, or a string set without its closing zeros.
//
// Some firmware leaves zero bytes between structures. A zero byte is taken as padding only where
// no structure can start: a type-0 (BIOS Information) header needs a formatted length of at least
// 12h, every other one at least 4. So a second BIOS Information structure (an option ROM adds
// one on some server boards) is walked like any other.
namespace {

constexpr uint8_t kMinimumBIOSLength = 0x12;

}  // namespace

void TSMBIOS::Walk() {
  const TDMA& t = *table_;
  const uint64_t blockEnd = uint64_t{t.Position()} + t.Size();
  const uint64_t tableEnd = uint64_t{tableAddress_} + tableLength_;
  walkEnd_ = tableEnd < blockEnd ? tableEnd : blockEnd;
  const uint64_t end = walkEnd_;
  auto fits = [&](uint64_t p) { return p + 4 <= end && t.ReadByte(p + 1) >= 4 && p + t.ReadByte(p + 1) <= end; };
  auto padding = [&](uint64_t p) {
    return p + 1 < end && t.ReadByte(p) == 0 && t.ReadByte(p + 1) < kMinimumBIOSLength;
  };
  auto add = [&](uint64_t p) {
    TStructEntry e;
    e.Address = static_cast<uint32_t>(p);
    e.Type = t.ReadByte(p);
    e.Length = t.ReadByte(p + 1);
    e.Handle = t.ReadWord(p + 2);
    e.Name = StructureName(e.Type);
    structures_.push_back(std::move(e));
  };

  uint64_t p = tableAddress_;
  if (!t.InRange(p) || !fits(p)) return;
  add(p);
  while (t.ReadByte(p) != 127) {
    const uint8_t type = t.ReadByte(p);
    uint64_t q = p + t.ReadByte(p + 1) + 1;
    uint8_t prev = t.ReadByte(q - 1);
    if (type == 5 && prev > 5 && prev != 0x20) {
      // A memory controller whose formatted length leaves out its slot handles: no string set.
      q = q - 1;
    } else {
      bool closed = false;
      for (; q < end; ++q) {
        const uint8_t c = t.ReadByte(q);
        if (c == 0 && prev == 0) {
          closed = true;
          break;
        }
        prev = c;
      }
      if (!closed) return;  // strings without their closing zeros
      ++q;
    }
    while (padding(q)) ++q;
    p = q;
    if (p >= end || !fits(p)) return;
    if (structures_.size() < structureCount_) add(p);
  }
}

// ---------------------------------------------------------------------------------------------
// Decoders.
void TSMBIOS::DecodeBIOS(const TStructure& s) {
  biosVendor_ = s.String(0x04);
  biosVersion_ = s.String(0x05);
  biosDate_ = s.String(0x08);
  biosSize_ = (s.Byte(0x09) + 1u) * 64u;
  // A ROM of 16 MB or more states its size in the extended size word (bits 14-15: MB or GB).
  const uint16_t extended = s.Word(0x18);
  if (s.Byte(0x09) == 0xFF && (extended & 0x3FFF) != 0) {
    const uint64_t kb = uint64_t{extended & 0x3FFFu} * ((extended >> 14) == 0 ? 1024u : 1024u * 1024u);
    if ((extended >> 14) <= 1) biosSize_ = kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
  }
}

void TSMBIOS::DecodeSystem(const TStructure& s) {
  if (s.entry.Length > 8) {
    uint8_t uuid[16];
    for (unsigned i = 0; i < 16; ++i) uuid[i] = s.Byte(0x08 + i);
    // From SMBIOS 2.6 on the first three fields are stored little-endian.
    if (majorVersion_ > 2 || (majorVersion_ == 2 && minorVersion_ >= 6)) {
      std::swap(uuid[0], uuid[3]);
      std::swap(uuid[1], uuid[2]);
      std::swap(uuid[4], uuid[5]);
      std::swap(uuid[6], uuid[7]);
    }
    systemUUID_.clear();
    for (uint8_t b : uuid) systemUUID_ += Format("%2.2x", b);
  }
  systemManufacturer_ = s.String(0x04);
  systemModel_ = s.String(0x05);
  systemVersion_ = s.String(0x06);
  systemSerial_ = s.String(0x07);
}

void TSMBIOS::DecodeBaseBoard(const TStructure& s) {
  mainBoardManufacturer_ = s.String(0x04);
  mainBoardModel_ = s.String(0x05);
  mainBoardVersion_ = s.String(0x06);
  mainBoardSerial_ = s.String(0x07);
  mainBoardAssetTag_ = s.String(0x08);
  if (s.entry.Length > 9) mainBoardLocation_ = s.String(0x0A);
}

void TSMBIOS::DecodeChassis(const TStructure& s) {
  chassisModel_ = static_cast<uint8_t>((s.Byte(0x05) & 0x7F) - 1);
  chassisManufacturer_ = s.String(0x04);
  chassisVersion_ = s.String(0x06);
  chassisSerial_ = s.String(0x07);
  chassisAssetTag_ = s.String(0x08);
}

void TSMBIOS::DecodeProcessor(const TStructure& s) {
  TProcessorRecord r;
  r.Socket = s.String(0x04);
  r.Manufacturer = s.String(0x07);
  r.Version = s.String(0x10);
  const uint8_t v = s.Byte(0x11);
  if (v & 0x80)
    r.Voltage = (v - 128) / 10.0;
  else if (v & 0x01)
    r.Voltage = 5.0;
  else if (v & 0x02)
    r.Voltage = 3.3;
  else if (v & 0x04)
    r.Voltage = 2.9;
  r.Upgrade = static_cast<uint8_t>(s.Byte(0x19) - 1);
  r.ExternalClock = s.Word(0x12);
  r.CurrentSpeed = s.Word(0x16);
  if (Version23()) {
    r.SerialNumber = s.String(0x20);
    r.AssetTag = s.String(0x21);
    r.PartNumber = s.String(0x22);
  }
  if (r.Version.empty()) r.Version = Format("Processor_%d", processors_.size());
  processors_.push_back(std::move(r));
}

void TSMBIOS::DecodeMemoryController(const TStructure& s) {
  memCtrlSupportedInterleave_ = static_cast<uint8_t>(s.Byte(0x06) - 1);
  memCtrlCurrentInterleave_ = static_cast<uint8_t>(s.Byte(0x07) - 1);
  const uint8_t power = s.Byte(0x08);
  memCtrlMaxSize_ = power < 16 ? static_cast<uint16_t>(1u << power) : 0;
  memCtrlSupportedSpeeds_ = static_cast<TMemorySpeeds>(s.Word(0x09) & 0x1F);
  memCtrlSupportedTypes_ = static_cast<TMemoryTypes>(s.Word(0x0B) & 0x7FF);
  memCtrlSupportedVoltages_ = static_cast<TVoltages>(s.Byte(0x0D) & 0x07);
  memCtrlSlotCount_ = s.Byte(0x0E);
}

void TSMBIOS::DecodeMemoryModule(const TStructure& s) {
  TMemoryModuleRecord r;
  r.Socket = s.String(0x04);
  r.Speed = s.Byte(0x06);
  r.Types = static_cast<TMemoryTypes>(s.Word(0x07) & 0x7FF);
  const unsigned n = s.Byte(0x09) & 0x7F;
  r.Size = n < 32 ? (uint32_t{1} << n) : 0;  // 7Dh-7Fh: not determinable, not enabled, not installed
  memoryModules_.push_back(std::move(r));
}

namespace {
// A cache size word: bits 0-14 in 1 KB or (bit 15) 64 KB units, KB. FFFFh (2 GB or more) stands
// for the double word of the same kind that SMBIOS 3.1 added (bits 0-30, bit 31 the unit), which
// a structure of 1Bh bytes or more carries; sizes beyond 32 bits of KB are cut there.
uint32_t CacheSizeOf(uint16_t word) { return (word & 0x7FFFu) * ((word & 0x8000u) ? 64u : 1u); }
uint32_t CacheSize2Of(uint32_t dword) {
  const uint64_t kb = uint64_t{dword & 0x7FFFFFFFu} * ((dword & 0x80000000u) ? 64u : 1u);
  return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}
}  // namespace

void TSMBIOS::DecodeCache(const TStructure& s) {
  TCacheRecord r;
  r.Socket = s.String(0x04);
  auto size = [&s](unsigned offset, unsigned offset2) {
    const uint16_t word = s.Word(offset);
    return word == 0xFFFF && s.entry.Length >= 0x1B ? CacheSize2Of(s.Dword(offset2)) : CacheSizeOf(word);
  };
  r.MaxSize = size(0x07, 0x13);
  r.InstalledSize = size(0x09, 0x17);
  const uint16_t sram = s.Word(0x0D);
  for (uint8_t bit = 0; bit <= 6; ++bit)
    if (IsBitOn(sram, bit)) r.SRAMType = bit;
  if (s.entry.Length > 15) {
    const uint8_t associativity = s.Byte(0x12), type = s.Byte(0x11);
    r.Associativity = associativity >= 1 && associativity <= 0x0E ? static_cast<uint8_t>(associativity - 1) : 1;
    r.CacheType = type >= 1 && type <= 5 ? static_cast<uint8_t>(type - 1) : 1;
    r.Speed = s.Byte(0x0F);
  } else {
    r.Associativity = 1;
    r.CacheType = 1;
  }
  if (r.Socket.empty()) r.Socket = Format("Cache_%d", caches_.size());
  caches_.push_back(std::move(r));
}

void TSMBIOS::DecodePort(const TStructure& s) {
  TPortRecord r;
  r.InternalDesignator = s.String(0x04);
  r.InternalConnector = ConnectorValueOf(s.Byte(0x05));
  r.ExternalDesignator = s.String(0x06);
  r.ExternalConnector = ConnectorValueOf(s.Byte(0x07));
  r.PortType = PortTypeValueOf(s.Byte(0x08));
  if (r.ExternalDesignator.empty()) r.ExternalDesignator = Format("PortSlot_%d", ports_.size());
  ports_.push_back(std::move(r));
}

void TSMBIOS::DecodeSlot(const TStructure& s) {
  TSystemSlotRecord r;
  r.Designation = s.String(0x04);
  r.SlotType = SlotTypeValueOf(s.Byte(0x05));
  r.DataBus = static_cast<uint8_t>(s.Byte(0x06) - 1);
  r.CurrentUsage = static_cast<uint8_t>(s.Byte(0x07) - 1);
  r.SlotLength = static_cast<uint8_t>(s.Byte(0x08) - 1);
  r.SlotID = s.Word(0x09);
  if (r.Designation.empty()) r.Designation = Format("Slot_%d", systemSlots_.size());
  systemSlots_.push_back(std::move(r));
}

void TSMBIOS::DecodeOnBoardDevices(const TStructure& s) {
  const unsigned count = (s.entry.Length - 4u) / 2u;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t b = s.Byte(0x04 + 2 * i);
    TOnBoardDevice d;
    d.Status = (b & 0x80) != 0;
    d.DeviceType = static_cast<uint8_t>((b & 0x7F) - 1);
    d.Description = s.String(0x05 + 2 * i);
    onBoardDevices_.push_back(std::move(d));
  }
}

namespace {
// The size word of a memory device in MB: bit 15 set means KB; 7FFFh means the extended size
// (a double word in MB) holds it; FFFFh (unknown) stays as it is.
uint32_t MemoryDeviceSizeOf(uint16_t word, uint32_t extended) {
  if (word == 0xFFFF) return word;
  if (word == 0x7FFF) return extended & 0x7FFFFFFFu;
  if (word & 0x8000) return (word & 0x7FFFu) / 1024u;
  return word;
}
}  // namespace

void TSMBIOS::DecodeMemoryDevice(const TStructure& s) {
  TMemoryDeviceRecord r;
  r.TotalWidth = s.Word(0x08);
  r.DataWidth = s.Word(0x0A);
  r.Size = MemoryDeviceSizeOf(s.Word(0x0C), s.Dword(0x1C));
  r.FormFactor = static_cast<uint8_t>(s.Byte(0x0E) - 1);
  r.DeviceLocator = s.String(0x10);
  r.BankLocator = s.String(0x11);
  r.MemoryType = static_cast<uint8_t>(s.Byte(0x12) - 1);
  r.TypeDetail = s.Word(0x13);
  if (Version23()) {
    // MHz (MT/s); FFFFh: the speed is 65535 or more and SMBIOS 3.3 states it in the double word
    // at 54h.
    r.Speed = s.Word(0x15);
    if (r.Speed == 0xFFFF && s.entry.Length >= 0x58) r.Speed = s.Dword(0x54);
    r.Manufacturer = s.String(0x17);
    r.SerialNumber = s.String(0x18);
    r.AssetTag = s.String(0x19);
    r.PartNumber = s.String(0x1A);
  }
  memoryDevices_.push_back(std::move(r));
}

void TSMBIOS::DecodeTable() {
  ClearDecoded();
  Walk();
  bool first[4] = {true, true, true, true};
  for (const TStructEntry& e : structures_) {
    const TStructure s{*table_, walkEnd_, e};
    switch (e.Type) {
      case 0:
      case 1:
      case 2:
      case 3:
        if (!first[e.Type]) break;
        first[e.Type] = false;
        if (e.Type == 0) DecodeBIOS(s);
        if (e.Type == 1) DecodeSystem(s);
        if (e.Type == 2) DecodeBaseBoard(s);
        if (e.Type == 3) DecodeChassis(s);
        break;
      case 4: DecodeProcessor(s); break;
      case 5: DecodeMemoryController(s); break;
      case 6: DecodeMemoryModule(s); break;
      case 7: DecodeCache(s); break;
      case 8: DecodePort(s); break;
      case 9: DecodeSlot(s); break;
      case 10: DecodeOnBoardDevices(s); break;
      case 17: DecodeMemoryDevice(s); break;
      case 28: ++temperatureProbes_; break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
namespace {
template <typename R>
R At(const std::vector<R>& list, int index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : R();
}
}  // namespace

TProcessorRecord TSMBIOS::Processor(int index) const { return At(processors_, index); }
TMemoryModuleRecord TSMBIOS::MemoryModule(int index) const { return At(memoryModules_, index); }
TMemoryDeviceRecord TSMBIOS::MemoryDevice(int index) const { return At(memoryDevices_, index); }
TPortRecord TSMBIOS::Port(int index) const { return At(ports_, index); }
TSystemSlotRecord TSMBIOS::SystemSlot(int index) const { return At(systemSlots_, index); }
TCacheRecord TSMBIOS::Cache(int index) const { return At(caches_, index); }
TOnBoardDevice TSMBIOS::OnBoardDevice(int index) const { return At(onBoardDevices_, index); }

}  // namespace hxl
