// The registry's binary resource lists (REG_RESOURCE_LIST, the kernel's CM_RESOURCE_LIST) decoded
// from a byte block, and the names of their codes.
//
// Layout of the first full descriptor: count (4 bytes), InterfaceType (4, signed: -1 undefined),
// BusNumber (4), Version (2), Revision (2), partial-descriptor count (4), then the partial
// descriptors from offset 20. A partial descriptor is Type (1), ShareDisposition (1), Flags (2)
// and a union of data packed to 4 bytes: 12 bytes on 32-bit Windows, 16 on 64-bit Windows, where
// the interrupt's affinity is a pointer-sized mask. The kernel writes the list in its own layout,
// so a 32-bit program on 64-bit Windows reads the 20-byte form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hxl {

enum : uint8_t {
  rtNull = 0,
  rtPort = 1,
  rtInterrupt = 2,
  rtMemory = 3,
  rtDma = 4,
  rtDeviceSpecific = 5,
  rtBusNumber = 6,
  rtMaximum = 7,
};

// One partial descriptor. Ports, memory and null descriptors fill Start and Length; interrupts
// Level, Vector and Affinity; DMA Channel, Port and Reserved; the other kept types (5 to 7) the
// three data words Data.
struct TDeviceResource {
  uint8_t Type = 0;
  uint8_t ShareDisposition = 0;
  uint16_t Flags = 0;
  uint64_t Start = 0;
  uint32_t Length = 0;
  uint32_t Level = 0;
  uint32_t Vector = 0;
  uint64_t Affinity = 0;
  uint32_t Channel = 0;
  uint32_t Port = 0;
  uint32_t Reserved = 0;
  uint32_t Data[3] = {0, 0, 0};
};

struct TDeviceResources {
  uint8_t InterfaceType = 0;  // the interface-type code plus 1: undefined (-1) gives 0
  uint32_t BusNumber = 0;
  uint16_t Version = 0;
  uint16_t Revision = 0;
  std::vector<TDeviceResource> Resources;
};

// Partial descriptor sizes of the two layouts.
constexpr size_t kPartialDescriptorSize32 = 16;
constexpr size_t kPartialDescriptorSize64 = 20;

// Decodes the first full descriptor of a resource list whose partial descriptors are
// `descriptorSize` bytes long (16 or 20). Every read stays inside the block: the descriptors are
// read up to the count the list states or as far as whole descriptors fit, whichever ends
// first. Types above 7 are skipped. False, with `out` untouched, when the block is too short for
// the header or the size is neither layout.
bool ParseResourceList(const unsigned char* buffer, size_t size, size_t descriptorSize, TDeviceResources& out);

std::string GetResourceTypeStr(unsigned code);
std::string GetInterfaceTypeStr(unsigned code);  // the code is taken modulo 128
std::string GetShareDispositionStr(unsigned code);
std::string GetInterruptModeStr(unsigned code);
std::string GetMemoryFlagsStr(unsigned code);
std::string GetPortFlagsStr(unsigned code);

}  // namespace hxl
