#include "Qorvex_USBData.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "HXL_Common.h"

namespace hxl {

static_assert(sizeof(TUSBDeviceDescriptor) == 18, "device descriptor");
static_assert(sizeof(TUSBPipeInfo) == 11, "pipe information");
static_assert(offsetof(TUSBNodeConnectionInformation, DeviceDescriptor) == 4, "connection information");
static_assert(offsetof(TUSBNodeConnectionInformation, DeviceIsHub) == 24, "connection information");
static_assert(offsetof(TUSBNodeConnectionInformation, DeviceAddress) == 25, "connection information");
static_assert(offsetof(TUSBNodeConnectionInformation, ConnectionStatus) == 31, "connection information");
static_assert(offsetof(TUSBNodeConnectionInformation, PipeList) == kConnectionInfoHeaderSize, "connection information");
static_assert(sizeof(TUSBNodeConnectionInformation) == 387, "connection information");
static_assert(sizeof(TUSBHubDescriptor) == 71, "hub descriptor");
static_assert(offsetof(TUSBNodeInformation, HubDescriptor) + offsetof(TUSBHubDescriptor, bNumberOfPorts) == 6,
              "node information");
static_assert(sizeof(TUSBNodeInformation) == 76, "node information");
static_assert(sizeof(TUSBSetupPacket) == 8, "setup packet");
static_assert(offsetof(TUSBDescriptorRequest, Data) == 12, "descriptor request");
static_assert(sizeof(TUSBDescriptorRequest) == 2060, "descriptor request");
static_assert(sizeof(TUSBNameAnswer) == 260 && offsetof(TUSBNameAnswer, Name) == 4, "name answer");
static_assert(sizeof(TUSBConnectionNameAnswer) == 264 && offsetof(TUSBConnectionNameAnswer, NodeName) == 8,
              "connection name answer");

namespace {

constexpr uint8_t kStringDescriptorType = 3;
constexpr uint8_t kConfigurationDescriptorType = 2;
constexpr uint8_t kInterfaceDescriptorType = 4;
constexpr uint32_t kErrorInvalidData = 13;  // an answer too short for what it must hold

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string ErrorText(TUSBDriverPort& port, uint32_t error) {
  return Format("Error: %s (%d)", port.ErrorMessage(error), error);
}

// A name request: the answer's UTF-16 name starts at `at`; a failure gives the error text.
bool NameRequest(TUSBDriverPort& port, TUSBDriverPort::THandle handle, uint32_t code, void* answer, uint32_t size,
                 size_t at, std::string& name) {
  uint32_t returned = 0, error = 0;
  if (!port.Control(handle, code, answer, size, returned, error)) {
    name = ErrorText(port, error);
    return false;
  }
  const size_t n = std::min<size_t>(returned, size);
  name = n > at ? NameFromAnswer(static_cast<const uint8_t*>(answer) + at, n - at) : std::string();
  return true;
}

// Closes a device opened through the seam on every path.
class TOpenDevice {
 public:
  TOpenDevice(TUSBDriverPort& port, const std::string& name) : port_(port), h_(port.Open(name)) {}
  ~TOpenDevice() {
    if (h_ != TUSBDriverPort::kNoHandle) port_.Close(h_);
  }
  TOpenDevice(const TOpenDevice&) = delete;
  TOpenDevice& operator=(const TOpenDevice&) = delete;
  TUSBDriverPort::THandle Get() const { return h_; }
  explicit operator bool() const { return h_ != TUSBDriverPort::kNoHandle; }

 private:
  TUSBDriverPort& port_;
  TUSBDriverPort::THandle h_;
};

// A descriptor request to the device on a hub port. `data` receives the answer's data bytes.
uint32_t RequestDescriptor(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber, uint16_t value,
                           uint16_t index, uint16_t length, std::vector<uint8_t>& data) {
  TUSBDescriptorRequest request;
  std::memset(&request, 0, sizeof request);
  request.ConnectionIndex = portNumber;
  request.SetupPacket.bmRequest = 0x80;
  request.SetupPacket.bRequest = 6;  // GET_DESCRIPTOR
  request.SetupPacket.wValue = value;
  request.SetupPacket.wIndex = index;
  request.SetupPacket.wLength = std::min<uint16_t>(length, sizeof request.Data);
  uint32_t returned = 0, error = 0;
  if (!port.Control(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, &request, sizeof request, returned, error))
    return error ? error : kErrorInvalidData;
  const size_t header = offsetof(TUSBDescriptorRequest, Data);
  size_t n = returned > header ? std::min<size_t>(returned, sizeof request) - header : 0;
  n = std::min<size_t>(n, request.SetupPacket.wLength);
  data.assign(request.Data, request.Data + n);
  return 0;
}

struct TWalk {
  TUSBDriverPort& port;
  TUSBNodes& nodes;

  bool Full() const { return nodes.size() >= kUSBMostNodes; }
  int32_t Append(const TUSBNode& node) {
    nodes.push_back(node);
    return static_cast<int32_t>(nodes.size() - 1);
  }
  void HubPorts(TUSBDriverPort::THandle hub, uint8_t portCount, int32_t level, int32_t parent);
  void Device(TUSBDriverPort::THandle hub, uint32_t portNumber, const TConnectionInfo& info, uint16_t& languageId,
              TUSBNode& node);
};

void TWalk::Device(TUSBDriverPort::THandle hub, uint32_t portNumber, const TConnectionInfo& info,
                   uint16_t& languageId, TUSBNode& node) {
  GetUSBConnectionName(port, hub, portNumber, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, node.Key);
  node.USBMajor = static_cast<uint8_t>(info.Device.bcdUSB >> 8);
  node.USBMinor = static_cast<uint8_t>(info.Device.bcdUSB & 0xFF);
  node.ProductID = info.Device.idProduct;
  node.VendorID = info.Device.idVendor;
  // A device that fails one string request is not asked for its further strings.
  if (GetStringDescriptor(port, hub, portNumber, languageId, node.Product, info.Device.iProduct) == 0 &&
      GetStringDescriptor(port, hub, portNumber, languageId, node.Manufacturer, info.Device.iManufacturer) == 0)
    GetStringDescriptor(port, hub, portNumber, languageId, node.Serial, info.Device.iSerialNumber);
  int interfaceClass = -1;
  uint16_t power = 0;
  if (GetPowerAndClass(port, hub, portNumber, power, interfaceClass) == 0) node.Power = power;
  node.USBClass = NodeTypeOfInterfaceClass(interfaceClass);
}

void TWalk::HubPorts(TUSBDriverPort::THandle hub, uint8_t portCount, int32_t level, int32_t parent) {
  uint16_t languageId = 0;
  for (uint32_t p = 1; p <= portCount && !Full(); ++p) {
    TConnectionInfo info;
    if (GetConnectionInformation(port, hub, p, info) != 0) continue;
    TUSBNode node;
    node.ParentIndex = parent;
    node.Level = level;
    node.Port = static_cast<int32_t>(p);
    node.DeviceAddress = info.DeviceAddress;
    node.ConnectionStatus = static_cast<int32_t>(info.ConnectionStatus);
    if (info.ConnectionStatus != kDeviceConnected) {
      Append(node);
    } else if (info.IsHub) {
      std::string name;
      if (!GetUSBConnectionName(port, hub, p, IOCTL_USB_GET_NODE_CONNECTION_NAME, name)) continue;
      TOpenDevice child(port, name);
      uint8_t childPorts = 0;
      if (!child || GetHubInformation(port, child.Get(), childPorts) != 0) continue;
      node.Name = name;
      node.USBClass = usbExternalHub;
      const int32_t index = Append(node);
      if (level < kUSBDeepestLevel) HubPorts(child.Get(), childPorts, level + 1, index);
    } else {
      Device(hub, p, info, languageId, node);
      Append(node);
    }
  }
}

}  // namespace

std::string NameFromAnswer(const uint8_t* data, size_t size) {
  std::string name;
  for (size_t i = 0; data && i + 2 <= size; i += 2) {
    if (Word(data + i) == 0) break;
    name += static_cast<char>(data[i]);
  }
  if (name.size() > kUSBTextLimit) name.resize(kUSBTextLimit);
  return name;
}

std::string StringDescriptorText(const uint8_t* data, size_t size) {
  std::string text;
  if (!data || size < 2 || data[1] != kStringDescriptorType) return text;
  const size_t end = std::min<size_t>(data[0], size);
  for (size_t i = 2; i + 2 <= end && text.size() < kUSBTextLimit; i += 2) {
    const uint16_t c = Word(data + i);
    if (c == 0) break;
    text += c < 256 ? static_cast<char>(c) : '?';
  }
  return text;
}

uint16_t FirstLanguageId(const uint8_t* data, size_t size) {
  if (!data || size < 4 || data[0] < 4 || data[1] != kStringDescriptorType) return 0;
  return Word(data + 2);
}

bool ParseConfigurationSet(const uint8_t* data, size_t size, TConfigurationSummary& out) {
  if (!data || size < 9 || data[0] < 9 || data[1] != kConfigurationDescriptorType) return false;
  TConfigurationSummary s;
  s.TotalLength = Word(data + 2);
  s.Power = static_cast<uint16_t>(data[8] * 2);
  // The set ends where the configuration descriptor says, or where the answer does.
  const size_t end = s.TotalLength >= 9 ? std::min<size_t>(size, s.TotalLength) : size;
  for (size_t pos = data[0]; pos + 2 <= end;) {
    const size_t length = data[pos];
    if (length < 2 || pos + length > end) break;
    if (data[pos + 1] == kInterfaceDescriptorType && length >= 6) {
      s.InterfaceClass = data[pos + 5];
      break;
    }
    pos += length;
  }
  out = s;
  return true;
}

uint8_t NodeTypeOfInterfaceClass(int interfaceClass) {
  if (interfaceClass == 255) return usbVendorSpecific;
  if (interfaceClass < 0 || interfaceClass > 9) return usbUnknown;
  return static_cast<uint8_t>(interfaceClass);
}

bool ParseConnectionInfo(const uint8_t* data, size_t size, TConnectionInfo& out) {
  if (!data || size < kConnectionInfoHeaderSize) return false;
  TUSBNodeConnectionInformation info;
  std::memcpy(&info, data, kConnectionInfoHeaderSize);
  TConnectionInfo c;
  c.Device = info.DeviceDescriptor;
  c.IsHub = info.DeviceIsHub != 0;
  c.DeviceAddress = info.DeviceAddress;
  c.ConnectionStatus = info.ConnectionStatus;
  out = c;
  return true;
}

bool ParseHubPortCount(const uint8_t* data, size_t size, uint8_t& ports) {
  const size_t at = offsetof(TUSBNodeInformation, HubDescriptor) + offsetof(TUSBHubDescriptor, bNumberOfPorts);
  if (!data || size <= at) return false;
  ports = data[at];
  return true;
}

bool GetUSBName(TUSBDriverPort& port, TUSBDriverPort::THandle handle, uint32_t code, std::string& name) {
  TUSBNameAnswer answer;
  std::memset(&answer, 0, sizeof answer);
  return NameRequest(port, handle, code, &answer, sizeof answer, offsetof(TUSBNameAnswer, Name), name);
}

bool GetUSBConnectionName(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber, uint32_t code,
                          std::string& name) {
  TUSBConnectionNameAnswer answer;
  std::memset(&answer, 0, sizeof answer);
  answer.ConnectionIndex = portNumber;
  return NameRequest(port, hub, code, &answer, sizeof answer, offsetof(TUSBConnectionNameAnswer, NodeName), name);
}

uint32_t GetHubInformation(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint8_t& portCount) {
  TUSBNodeInformation info;
  std::memset(&info, 0, sizeof info);
  uint32_t returned = 0, error = 0;
  if (!port.Control(hub, IOCTL_USB_GET_NODE_INFORMATION, &info, sizeof info, returned, error))
    return error ? error : kErrorInvalidData;
  uint8_t ports = 0;
  if (!ParseHubPortCount(reinterpret_cast<const uint8_t*>(&info), std::min<size_t>(returned, sizeof info), ports))
    return kErrorInvalidData;
  portCount = ports;
  return 0;
}

uint32_t GetConnectionInformation(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber,
                                  TConnectionInfo& out) {
  // Room for the pipes of a busy device beyond the 32 the layout names.
  uint8_t buffer[420];
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, &portNumber, sizeof portNumber);
  uint32_t returned = 0, error = 0;
  if (!port.Control(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, buffer, sizeof buffer, returned, error))
    return error ? error : kErrorInvalidData;
  return ParseConnectionInfo(buffer, std::min<size_t>(returned, sizeof buffer), out) ? 0 : kErrorInvalidData;
}

uint32_t GetStringDescriptor(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber,
                             uint16_t& languageId, std::string& text, uint8_t index) {
  text.clear();
  if (index == 0) return 0;
  std::vector<uint8_t> data;
  if (languageId == 0) {
    if (const uint32_t e = RequestDescriptor(port, hub, portNumber, 0x0300, 0, 8, data)) return e;
    languageId = FirstLanguageId(data.data(), data.size());
  }
  const uint16_t value = static_cast<uint16_t>(0x0300 + index);
  if (const uint32_t e = RequestDescriptor(port, hub, portNumber, value, languageId, 255, data)) return e;
  text = StringDescriptorText(data.data(), data.size());
  return 0;
}

uint32_t GetPowerAndClass(TUSBDriverPort& port, TUSBDriverPort::THandle hub, uint32_t portNumber, uint16_t& power,
                          int& interfaceClass) {
  interfaceClass = -1;
  power = 0;
  std::vector<uint8_t> data;
  if (const uint32_t e = RequestDescriptor(port, hub, portNumber, 0x0200, 0, 18, data)) return e;
  TConfigurationSummary head;
  if (!ParseConfigurationSet(data.data(), data.size(), head)) return kErrorInvalidData;
  if (head.TotalLength > data.size()) {
    if (const uint32_t e = RequestDescriptor(port, hub, portNumber, 0x0200, 0, head.TotalLength, data)) return e;
  }
  TConfigurationSummary all;
  if (!ParseConfigurationSet(data.data(), data.size(), all)) return kErrorInvalidData;
  power = all.Power;
  interfaceClass = all.InterfaceClass;
  return 0;
}

void EnumUSBTree(TUSBDriverPort& port, TUSBNodes& nodes) {
  nodes.clear();
  TWalk walk{port, nodes};
  for (int hc = 0; hc < kUSBHostControllers && !walk.Full(); ++hc) {
    const std::string hcName = Format("HCD%d", hc);
    TOpenDevice controller(port, hcName);
    if (!controller) continue;
    TUSBNode hcNode;
    hcNode.Name = hcName;
    GetUSBName(port, controller.Get(), IOCTL_GET_HCD_DRIVERKEY_NAME, hcNode.Key);
    hcNode.USBClass = usbHostController;
    hcNode.ParentIndex = -1;
    hcNode.Level = 0;
    hcNode.Port = hc;
    hcNode.ConnectionStatus = 1;
    const int32_t hcIndex = walk.Append(hcNode);

    std::string rootName;
    if (!GetUSBName(port, controller.Get(), IOCTL_USB_GET_ROOT_HUB_NAME, rootName)) continue;
    TOpenDevice root(port, rootName);
    uint8_t portCount = 0;
    if (!root || GetHubInformation(port, root.Get(), portCount) != 0) continue;
    TUSBNode rootNode;
    rootNode.Name = rootName;
    rootNode.USBClass = usbRootHub;
    rootNode.ParentIndex = hcIndex;
    rootNode.Level = 1;
    rootNode.Port = hc;
    rootNode.ConnectionStatus = 1;
    const int32_t rootIndex = walk.Append(rootNode);
    walk.HubPorts(root.Get(), portCount, 2, rootIndex);
  }
}

}  // namespace hxl
