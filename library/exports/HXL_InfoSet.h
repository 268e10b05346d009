// The areas the aggregate collector can gather, and the mapping from the export's flag bits.
#pragma once

#include <cstdint>

namespace hxl {

enum TInfoArea : uint8_t {
  iaCPU = 0,
  iaMachine = 1,
  iaDevices = 2,
  iaDisplay = 3,
  iaMonitor = 4,
  iaNetwork = 5,
  iaMedia = 6,
  iaMemory = 7,
  iaStorage = 8,
  iaUSB = 9,
  iaEngines = 10,
  iaAPM = 11,
  iaDisk = 12,
  iaOS = 13,
  iaPrinters = 14,
  iaSoftware = 15,
  iaStartup = 16,
  iaProcesses = 17,
};

using TInfoSet = uint32_t;  // bit set of TInfoArea

constexpr bool InSet(TInfoSet set, TInfoArea area) { return (set >> area) & 1u; }

// Flag bits 0-3 keep their places, 4-16 move up one place, 17 (monitors) moves down to 4;
// bits 18-31 are ignored.
constexpr TInfoSet InfoSetFromFlags(uint32_t flags) {
  return (flags & 0xFu) | ((flags & 0x1FFF0u) << 1) | ((flags >> 17 & 1u) << iaMonitor);
}

}  // namespace hxl
