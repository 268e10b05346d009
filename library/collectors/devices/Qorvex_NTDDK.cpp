/*
 * Decodes REG_RESOURCE_LIST registry data into a TDeviceResources and names the numeric codes
 * found in it. ParseResourceList reads the header of the first full descriptor, then each partial
 * descriptor through ReadDescriptor, whose interrupt layout depends on the 32-bit or 64-bit
 * descriptor size; the other functions turn type, interface, share, interrupt-mode and flag codes
 * into display text.
 */
#include "Qorvex_NTDDK.h"

#include "HXL_Common.h"

namespace hxl {

namespace {

// Little-endian readers over raw bytes, independent of alignment and host byte order.
uint16_t Word(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t DWord(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint64_t QWord(const unsigned char* p) { return DWord(p) | static_cast<uint64_t>(DWord(p + 4)) << 32; }

constexpr size_t kHeaderSize = 20;

// One partial descriptor from `p`, which holds `descriptorSize` readable bytes.
TDeviceResource ReadDescriptor(const unsigned char* p, size_t descriptorSize) {
  TDeviceResource r;
  // Type, share disposition and flags fill bytes 0 to 3; the union after them is read according to
  // the type.
  r.Type = p[0];
  r.ShareDisposition = p[1];
  r.Flags = Word(p + 2);
  const unsigned char* u = p + 4;
  switch (r.Type) {
    case rtNull:
    case rtPort:
    case rtMemory:
      r.Start = QWord(u);
      r.Length = DWord(u + 8);
      break;
    case rtInterrupt:
      r.Level = DWord(u);
      r.Vector = DWord(u + 4);
      // Affinity is 8 bytes wide only in the 64-bit descriptor layout.
      r.Affinity = descriptorSize >= kPartialDescriptorSize64 ? QWord(u + 8) : DWord(u + 8);
      break;
    case rtDma:
      r.Channel = DWord(u);
      r.Port = DWord(u + 4);
      r.Reserved = DWord(u + 8);
      break;
    default:
      // Other types keep three raw 32-bit words.
      for (int i = 0; i < 3; ++i) r.Data[i] = DWord(u + 4 * i);
      break;
  }
  return r;
}

std::string TableText(const char* const* table, size_t count, unsigned code) {
  // A code past the table's end gives an empty string.
  return code < count ? table[code] : "";
}

}  // namespace

bool ParseResourceList(const unsigned char* buffer, size_t size, size_t descriptorSize, TDeviceResources& out) {
  if (!buffer || size < kHeaderSize) return false;
  if (descriptorSize != kPartialDescriptorSize32 && descriptorSize != kPartialDescriptorSize64) return false;
  TDeviceResources r;
  // Offset 0, the count of full descriptors, is not read, so only the first full descriptor is
  // decoded. The interface type's low byte is shifted by one, so -1 (byte 255) wraps to index 0,
  // "Invalid" in GetInterfaceTypeStr.
  r.InterfaceType = static_cast<uint8_t>(buffer[4] + 1);
  r.BusNumber = DWord(buffer + 8);
  r.Version = Word(buffer + 12);
  r.Revision = Word(buffer + 14);
  const uint32_t count = DWord(buffer + 16);
  const size_t fits = (size - kHeaderSize) / descriptorSize;
  // The stated count is capped by what the buffer holds: 60 bytes with 20-byte descriptors fit 2,
  // so a count of 5 reads 2.
  const size_t n = count < fits ? count : fits;
  r.Resources.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = buffer + kHeaderSize + i * descriptorSize;
    // A descriptor whose type exceeds rtMaximum is dropped but still takes its slot, so the ones
    // after it stay aligned.
    if (p[0] > rtMaximum) continue;
    r.Resources.push_back(ReadDescriptor(p, descriptorSize));
  }
  // out is replaced only on success.
  out = std::move(r);
  return true;
}

std::string GetResourceTypeStr(unsigned code) {
  static const char* const kNames[] = {"None",         "Port",       "IRQ",     "Memory",          "DMA",
                                       "DeviceSpecific", "BusNumber", "Maximum", "AssignedResource",
                                       "SubAllocateFrom"};
  switch (code) {
    case 128: return "ConfigData";
    case 129: return "DevicePrivate";
    case 130: return "PCCardConfig";
    default: return TableText(kNames, sizeof kNames / sizeof *kNames, code);
  }
}

std::string GetInterfaceTypeStr(unsigned code) {
  static const char* const kNames[] = {"Invalid", "Internal",          "ISA",              "EISA",    "MCA",
                                       "TurboChannel", "PCI",           "VME",              "NuBus",   "PCMCIA",
                                       "CBus",    "MPI",               "MPSA",             "ProcessorInternal",
                                       "InternalPowerBus", "PnP-ISA",   "PnP"};
  return TableText(kNames, sizeof kNames / sizeof *kNames, code % 128);
}

std::string GetShareDispositionStr(unsigned code) {
  switch (code) {
    case 0: return "Undetermined";
    case 1: return "Device Exclusive";
    case 2: return "Driver Exclusive";
    // Any code above 2 reads as Shared.
    default: return "Shared";
  }
}

std::string GetInterruptModeStr(unsigned code) {
  switch (code) {
    case 0: return "Level Sensitive";
    case 1: return "Latched";
    default: return Format("0x%x", code);
  }
}

std::string GetMemoryFlagsStr(unsigned code) {
  switch (code) {
    case 0: return "Read / Write";
    case 1: return "Read Only";
    case 2: return "Write Only";
    case 4: return "Prefetchable";
    case 8: return "Combined Write";
    case 16: return "24";
    // Only single known values are named; a combination such as 5 prints as "0x5".
    default: return Format("0x%x", code);
  }
}

std::string GetPortFlagsStr(unsigned code) {
  switch (code) {
    case 0: return "Memory";
    case 1: return "Port";
    case 4: return "10-bit decode";
    case 8: return "12-bit decode";
    case 16: return "16-bit decode";
    case 32: return "Positive decode";
    default: return Format("0x%x", code);
  }
}

}  // namespace hxl
