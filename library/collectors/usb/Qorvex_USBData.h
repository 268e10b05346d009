// USB host-controller and hub driver requests and the walk of the USB tree.
//
// The walk talks to the drivers only through TUSBDriverPort (open a device by name, send one
// device-control request, close it), so that it runs over the real drivers on Windows and over
// recorded answers in tests. The answers are untrusted bytes: every parse here is bounded by the
// number of bytes the driver returned. Nothing here includes windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Device-control codes (FILE_DEVICE_USB, buffered). The root-hub name (to a host controller) and
// the node information (to a hub) share one code.
constexpr uint32_t IOCTL_USB_GET_ROOT_HUB_NAME = 0x220408;
constexpr uint32_t IOCTL_USB_GET_NODE_INFORMATION = 0x220408;
constexpr uint32_t IOCTL_USB_GET_NODE_CONNECTION_INFORMATION = 0x22040C;
constexpr uint32_t IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION = 0x220410;
constexpr uint32_t IOCTL_USB_GET_NODE_CONNECTION_NAME = 0x220414;
constexpr uint32_t IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME = 0x220420;
constexpr uint32_t IOCTL_GET_HCD_DRIVERKEY_NAME = 0x220424;

// The request and answer layouts of the hub driver: byte-packed, without pointers, so the same in
// 32-bit and 64-bit processes.
#pragma pack(push, 1)
struct TUSBDeviceDescriptor {
  uint8_t bLength;
  uint8_t bDescriptorType;
  uint16_t bcdUSB;
  uint8_t bDeviceClass;
  uint8_t bDeviceSubClass;
  uint8_t bDeviceProtocol;
  uint8_t bMaxPacketSize0;
  uint16_t idVendor;
  uint16_t idProduct;
  uint16_t bcdDevice;
  uint8_t iManufacturer;
  uint8_t iProduct;
  uint8_t iSerialNumber;
  uint8_t bNumConfigurations;
};
struct TUSBEndpointDescriptor {
  uint8_t bLength;
  uint8_t bDescriptorType;
  uint8_t bEndpointAddress;
  uint8_t bmAttributes;
  uint16_t wMaxPacketSize;
  uint8_t bInterval;
};
struct TUSBPipeInfo {
  TUSBEndpointDescriptor EndpointDescriptor;
  uint32_t ScheduleOffset;
};
struct TUSBNodeConnectionInformation {
  uint32_t ConnectionIndex;
  TUSBDeviceDescriptor DeviceDescriptor;
  uint8_t CurrentConfigurationValue;
  uint8_t LowSpeed;
  uint8_t DeviceIsHub;
  uint16_t DeviceAddress;
  uint32_t NumberOfOpenPipes;
  uint32_t ConnectionStatus;
  TUSBPipeInfo PipeList[32];
};
struct TUSBHubDescriptor {
  uint8_t bDescriptorLength;
  uint8_t bDescriptorType;
  uint8_t bNumberOfPorts;
  uint16_t wHubCharacteristics;
  uint8_t bPowerOnToPowerGood;
  uint8_t bHubControlCurrent;
  uint8_t bRemoveAndPowerMask[64];
};
struct TUSBNodeInformation {
  uint32_t NodeType;  // 0 hub, 1 composite parent
  TUSBHubDescriptor HubDescriptor;
  uint8_t HubIsBusPowered;
};
struct TUSBSetupPacket {
  uint8_t bmRequest;
  uint8_t bRequest;
  uint16_t wValue;
  uint16_t wIndex;
  uint16_t wLength;
};
struct TUSBDescriptorRequest {
  uint32_t ConnectionIndex;
  TUSBSetupPacket SetupPacket;
  uint8_t Data[2048];
};
// Name answers: a length, then UTF-16 text; the buffer sizes are the ones the requests use.
struct TUSBNameAnswer {
  uint32_t ActualLength;
  uint16_t Name[128];
};
struct TUSBConnectionNameAnswer {
  uint32_t ConnectionIndex;
  uint32_t ActualLength;
  uint16_t NodeName[128];
};
#pragma pack(pop)

// Bytes of a connection-information answer up to and including the connection status.
constexpr size_t kConnectionInfoHeaderSize = 35;
// Connection status of a port with a working device.
constexpr uint32_t kDeviceConnected = 1;

// ---------------------------------------------------------------------------------------------
// The seam to the drivers.
class TUSBDriverPort {
 public:
  using THandle = uintptr_t;
  static constexpr THandle kNoHandle = 0;

  virtual ~TUSBDriverPort() = default;
  // Opens a host controller ("HCD0") or hub by its device name; kNoHandle when that fails.
  virtual THandle Open(const std::string& name) = 0;
  virtual void Close(THandle handle) = 0;
  // One request: `buffer` holds the input and receives the answer. False on failure, with the
  // error code in `error`; on success `returned` is the number of answer bytes (at most size).
  virtual bool Control(THandle handle, uint32_t code, void* buffer, uint32_t size, uint32_t& returned,
                       uint32_t& error) = 0;
  // The system's message text for an error code.
  virtual std::string ErrorMessage(uint32_t error) = 0;
};

// ---------------------------------------------------------------------------------------------
// The tree: a flat list of nodes in depth-first order.
enum TUSBNodeType : uint8_t {
  usbReserved = 0,
  usbHumanInterface = 3,
  usbRootHub = 9,
  usbVendorSpecific = 10,
  usbExternalHub = 11,
  usbHostController = 12,
  usbError = 13,
  usbUnknown = 14,
};

struct TUSBNode {
  std::string Name;  // host controller "HCD<n>", hubs their device name
  std::string Key;   // host controller and device: driver key name
  uint8_t USBClass = usbReserved;
  int32_t ParentIndex = 0;
  int32_t Level = 0;
  int32_t Port = 0;
  int32_t DeviceAddress = 0;
  std::string Manufacturer;
  std::string Product;
  std::string Serial;
  int32_t ConnectionStatus = 0;
  uint16_t Power = 0;  // mA
  uint8_t USBMajor = 0;
  uint8_t USBMinor = 0;
  uint16_t ProductID = 0;
  uint16_t VendorID = 0;
};
using TUSBNodes = std::vector<TUSBNode>;

// ---------------------------------------------------------------------------------------------
// Pure decoding of answers and descriptors.

// Longest text a node field keeps.
constexpr size_t kUSBTextLimit = 255;

// A driver's name answer: the low byte of each UTF-16 character from `data` up to the first 0
// or the end of the `size` bytes (an odd last byte is ignored).
std::string NameFromAnswer(const uint8_t* data, size_t size);
// A string descriptor's text: UTF-16 from byte 2 up to its length byte, the answer's end or the
// first 0, at most 255 characters; characters above 255 become '?'. An odd byte count drops the
// last byte. Empty for anything that is not a string descriptor.
std::string StringDescriptorText(const uint8_t* data, size_t size);
// The first language ID of string descriptor 0; 0 when the answer holds none.
uint16_t FirstLanguageId(const uint8_t* data, size_t size);

struct TConfigurationSummary {
  uint16_t TotalLength = 0;  // of the whole set, as the configuration descriptor states it
  uint16_t Power = 0;        // mA
  int InterfaceClass = -1;   // of the first interface descriptor; -1 when there is none
};
// A configuration descriptor set: power and total length from the configuration descriptor,
// then the descriptors in turn, each by its own length, until the first interface descriptor.
// A length below 2 or one that runs past the answer ends the walk. False when the answer does
// not start with a configuration descriptor.
bool ParseConfigurationSet(const uint8_t* data, size_t size, TConfigurationSummary& out);

// The node type of a device from its first interface class (-1: none known): 0-9 keep their
// value, 255 is vendor-specific, anything else unknown.
uint8_t NodeTypeOfInterfaceClass(int interfaceClass);

struct TConnectionInfo {
  TUSBDeviceDescriptor Device = {};
  bool IsHub = false;
  uint16_t DeviceAddress = 0;
  uint32_t ConnectionStatus = 0;
};
// The fields of a connection-information answer of `size` bytes; false when it is too short.
bool ParseConnectionInfo(const uint8_t* data, size_t size, TConnectionInfo& out);
// The number of ports of a node-information answer; false when it is too short.
bool ParseHubPortCount(const uint8_t* data, size_t size, uint8_t& ports);

// ---------------------------------------------------------------------------------------------
// The requests, over the seam. Error results are the system's error codes (0 success).

// A host controller's driver key or root hub name. On failure `name` is
// "Error: <message> (<code>)" and the result false.
bool GetUSBName(TUSBDriverPort& port, TUSBDriverPort::THandle handle, uint32_t code, std::string& name);
// The name behind a hub port (hub device name or driver key), as GetUSBName.
bool GetUSBConnectionName(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber, uint32_t code,
                          std::string& name);
uint32_t GetHubInformation(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint8_t& portCount);
uint32_t GetConnectionInformation(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber,
                                  TConnectionInfo& out);
// String descriptor `index` of the device on the port. A language ID of 0 is first read from
// string descriptor 0 and kept in `languageId` for the hub's later requests. Index 0 means the
// device has no such string: empty text, success.
uint32_t GetStringDescriptor(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber,
                             uint16_t& languageId, std::string& text, uint8_t index);
// Maximum power and first interface class of the device's first configuration.
uint32_t GetPowerAndClass(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber, uint16_t& power,
                          int& interfaceClass);

// Host controllers tried, hub levels walked (root-hub ports are level 2; a hub chain deeper than
// the bus allows is listed but not entered) and the most nodes kept.
constexpr int kUSBHostControllers = 10;
constexpr int32_t kUSBDeepestLevel = 7;
constexpr size_t kUSBMostNodes = 65536;

// The whole tree: every host controller that opens, its root hub and every port below it.
void EnumUSBTree(TUSBDriverPort& port, TUSBNodes& nodes);

}  // namespace hxl
