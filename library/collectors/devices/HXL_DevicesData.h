// Pure part of the device catalogue: the device record, the device-class table, the parsing of
// location texts and PCI hardware identifiers, the resource list and the two report elements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "Qorvex_NTDDK.h"

namespace hxl {

struct TDevice {
  std::string Name;
  std::string ClassName;
  std::string ClassDesc;
  std::string ClassIcon;
  std::string FriendlyName;
  std::string Description;
  std::string GUID;
  std::string Manufacturer;
  std::string Location;
  int32_t BusNumber = -1;
  int32_t DeviceNumber = -1;
  int32_t FunctionNumber = -1;
  std::string HardwareID;
  std::string DeviceParameter;
  std::string Driver;
  std::string DriverDate;
  std::string DriverVersion;
  std::string DriverProvider;
  std::string InfPath;
  std::string Service;
  std::string ServiceName;
  std::string ServiceGroup;
  int32_t ServiceType = 0;
  std::string RegKey;
  std::string ResourceKey;
  std::string ResourceValue;
  uint8_t DeviceClass = 24;
  uint32_t VendorID = 0;
  uint32_t DeviceID = 0;
  uint32_t SubSysID = 0;
  uint32_t Revision = 0;
};

constexpr int kDeviceClassCount = 38;
constexpr uint8_t kUnknownDeviceClass = 24;
extern const char* const DeviceClassNames[kDeviceClassCount];

// The first table index whose entry is a prefix of the class name, both upper-cased (so
// "NetTrans" gives 21, "TapeController" 34); 24 when none.
uint8_t GetDeviceClassIndex(const std::string& className);

// Bus, device and function numbers from a location text such as "PCI bus 0, device 31,
// function 2": the number that ends each comma-separated part. All three stay -1 when the text
// has no comma; a part without a number, or a missing part, stays -1.
void ParseLocation(const std::string& location, TDevice& device);

// Vendor, device, subsystem and revision from a PCI hardware identifier
// ("PCI\VEN_8086&DEV_7111&SUBSYS_00000000&REV_01"); nothing changes unless the text holds
// "PCI\VEN", and a missing or malformed part stays 0.
void ParsePCIHardwareID(const std::string& hardwareID, TDevice& device);

// Name: the friendly name when it is not blank, else the description.
std::string DeviceDisplayName(const std::string& friendlyName, const std::string& description);

struct TResourceListItem {
  std::string Resource;  // e.g. "Port 03F8 - 03FF", "IRQ 05"; at most 255 characters
  uint8_t ShareDisposition = 0;
  std::string DeviceName;  // at most 255 characters
  uint8_t DeviceClass = 0;
};
using TResourceList = std::vector<TResourceListItem>;

// Appends one entry per port, interrupt, memory or DMA descriptor of one device.
void AppendResourceListItems(const TDevice& device, const TDeviceResources& resources, TResourceList& list);

// Case-insensitive order of the device list: by class name, registry order kept within a class.
void SortDevicesByClass(std::vector<TDevice>& devices);

// The Devices element. `resources[i]` holds the decoded list of devices[i] (used only when the
// device has a resource key); a missing entry counts as an empty list.
void WriteDevicesLines(const std::vector<TDevice>& devices, const std::vector<TDeviceResources>& resources,
                       TStringList& report);
// The DeviceResources element; nothing when the list is empty.
void WriteDeviceResourcesLines(const TResourceList& list, TStringList& report);

}  // namespace hxl
