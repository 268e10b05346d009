// Test helper: recorded answers of USB host-controller and hub drivers, served through the USB
// walk's device-control seam. Devices are built from real descriptor sets (tests/fixtures/usb):
// the device descriptor answers the connection request, the configuration set the configuration
// requests and the recorded strings the string requests. Header-only so that the fuzz harness can
// use it too.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Qorvex_USBData.h"

namespace hxltest {

constexpr uint32_t kRecordedLanguage = 0x0409;
constexpr uint32_t kErrorGenFailure = 31;       // what a device that stalls a request gives
constexpr uint32_t kErrorInvalidParameter = 87;  // a port the hub does not have

// A string descriptor as a device sends it: length, type 3, UTF-16LE text.
inline std::vector<uint8_t> StringDescriptor(const std::string& text) {
  std::vector<uint8_t> d{static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (unsigned char c : text) {
    d.push_back(c);
    d.push_back(0);
  }
  return d;
}

struct RecordedPort {
  uint32_t status = 0;  // connection status; 1 connected
  uint16_t address = 0;
  std::string driverKey;
  std::string hubName;               // connection name of a hub; a hub when not empty
  std::vector<uint8_t> descriptors;  // device descriptor, then the configuration set
  std::map<uint8_t, std::vector<uint8_t>> strings;  // by descriptor index
  bool stringsFail = false;          // every string request stalls
};

struct RecordedHub {
  std::vector<RecordedPort> ports;
  int reportedPorts = -1;  // the port count the hub states; -1: the number of ports recorded
};

struct RecordedController {
  std::string driverKey;
  std::string rootHubName;
};

class RecordedUSB : public hxl::TUSBDriverPort {
 public:
  std::map<std::string, RecordedController> controllers;  // "HCD0", ...
  std::map<std::string, RecordedHub> hubs;                // by device name

  int OpenHandles() const { return static_cast<int>(open_.size()); }
  int Requests() const { return requests_; }

  THandle Open(const std::string& name) override {
    if (!controllers.count(name) && !hubs.count(name)) return kNoHandle;
    open_[++next_] = name;
    return next_;
  }
  void Close(THandle h) override { open_.erase(h); }
  std::string ErrorMessage(uint32_t error) override {
    return error == kErrorGenFailure ? "A device attached to the system is not functioning" : "The parameter is incorrect";
  }

  bool Control(THandle h, uint32_t code, void* buffer, uint32_t size, uint32_t& returned, uint32_t& error) override {
    ++requests_;
    auto* b = static_cast<uint8_t*>(buffer);
    const auto it = open_.find(h);
    if (it == open_.end()) return Fail(error, 6);  // invalid handle
    if (controllers.count(it->second)) {
      const RecordedController& c = controllers.at(it->second);
      if (code == hxl::IOCTL_GET_HCD_DRIVERKEY_NAME) return Name(b, size, 4, c.driverKey, returned);
      if (code == hxl::IOCTL_USB_GET_ROOT_HUB_NAME) return Name(b, size, 4, c.rootHubName, returned);
      return Fail(error, kErrorInvalidParameter);
    }
    const RecordedHub& hub = hubs.at(it->second);
    if (code == hxl::IOCTL_USB_GET_NODE_INFORMATION) {
      if (size < sizeof(hxl::TUSBNodeInformation)) return Fail(error, kErrorInvalidParameter);
      std::memset(b, 0, size);
      b[4] = 9;     // hub descriptor length
      b[5] = 0x29;  // hub descriptor type
      b[6] = static_cast<uint8_t>(hub.reportedPorts >= 0 ? hub.reportedPorts : hub.ports.size());
      returned = sizeof(hxl::TUSBNodeInformation);
      return true;
    }
    uint32_t portNumber = 0;
    if (size < 4) return Fail(error, kErrorInvalidParameter);
    std::memcpy(&portNumber, b, 4);
    if (portNumber < 1 || portNumber > hub.ports.size()) return Fail(error, kErrorInvalidParameter);
    const RecordedPort& port = hub.ports[portNumber - 1];
    switch (code) {
      case hxl::IOCTL_USB_GET_NODE_CONNECTION_INFORMATION: return Connection(b, size, port, returned);
      case hxl::IOCTL_USB_GET_NODE_CONNECTION_NAME: return Name(b, size, 8, port.hubName, returned);
      case hxl::IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME: return Name(b, size, 8, port.driverKey, returned);
      case hxl::IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION: return Descriptor(b, size, port, returned, error);
      default: return Fail(error, kErrorInvalidParameter);
    }
  }

 private:
  static bool Fail(uint32_t& error, uint32_t code) {
    error = code;
    return false;
  }
  // A length field, then the name as UTF-16, cut to the buffer as the drivers do.
  static bool Name(uint8_t* b, uint32_t size, size_t at, const std::string& name, uint32_t& returned) {
    const uint32_t need = static_cast<uint32_t>(at + 2 * name.size() + 2);
    std::memcpy(b + at - 4, &need, 4);
    size_t i = at;
    for (unsigned char c : name) {
      if (i + 2 > size) break;
      b[i++] = c;
      b[i++] = 0;
    }
    if (i + 2 <= size) b[i] = b[i + 1] = 0, i += 2;
    returned = static_cast<uint32_t>(i);
    return true;
  }
  static bool Connection(uint8_t* b, uint32_t size, const RecordedPort& port, uint32_t& returned) {
    if (size < hxl::kConnectionInfoHeaderSize) return false;
    std::memset(b + 4, 0, size - 4);
    if (port.status == 1) {
      if (!port.descriptors.empty())
        std::memcpy(b + 4, port.descriptors.data(), std::min<size_t>(18, port.descriptors.size()));
      b[24] = port.hubName.empty() ? 0 : 1;
      std::memcpy(b + 25, &port.address, 2);
    }
    std::memcpy(b + 31, &port.status, 4);
    returned = static_cast<uint32_t>(hxl::kConnectionInfoHeaderSize);
    return true;
  }
  static bool Descriptor(uint8_t* b, uint32_t size, const RecordedPort& port, uint32_t& returned, uint32_t& error) {
    if (size < 12 || port.status != 1) return Fail(error, kErrorGenFailure);
    uint16_t value = 0, index = 0, length = 0;
    std::memcpy(&value, b + 6, 2);
    std::memcpy(&index, b + 8, 2);
    std::memcpy(&length, b + 10, 2);
    std::vector<uint8_t> answer;
    const uint8_t type = value >> 8, number = value & 0xFF;
    if (type == 2 && number == 0 && port.descriptors.size() > 18) {
      answer.assign(port.descriptors.begin() + 18, port.descriptors.end());
    } else if (type == 3 && !port.stringsFail) {
      if (number == 0) {
        answer = {4, 3, kRecordedLanguage & 0xFF, kRecordedLanguage >> 8};
      } else {
        const auto s = port.strings.find(number);
        if (s == port.strings.end() || index != kRecordedLanguage) return Fail(error, kErrorGenFailure);
        answer = s->second;
      }
    } else {
      return Fail(error, kErrorGenFailure);
    }
    const size_t n = std::min<size_t>({answer.size(), length, size - 12});
    if (n > 0) std::memcpy(b + 12, answer.data(), n);
    returned = static_cast<uint32_t>(12 + n);
    return true;
  }

  std::map<THandle, std::string> open_;
  THandle next_ = 0;
  int requests_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The fixture files.
inline std::string USBFixtureDir() {
  if (const char* root = std::getenv("HXL_SOURCE_DIR")) return std::string(root) + "/tests/fixtures/usb";
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/common/")) + "/fixtures/usb";
}

inline std::vector<uint8_t> ReadHexFile(const std::string& path) {
  std::ifstream in(path);
  std::string hex, line;
  while (std::getline(in, line)) hex += line;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (hex[i] == '\r' || hex[i] == '\n') break;
    bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

// KEY=VALUE lines of an attribute file, comments left out.
inline std::map<std::string, std::string> ReadAttributes(const std::string& path) {
  std::map<std::string, std::string> attrs;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq != std::string::npos) attrs[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return attrs;
}

// A connected device from its recording: descriptors, and each recorded string under the index
// the device descriptor gives it.
inline RecordedPort RecordedDevice(const std::string& name, uint16_t address) {
  RecordedPort p;
  p.status = 1;
  p.address = address;
  p.driverKey = "{36FC9E60-C465-11CF-8056-444553540000}\\00" + std::to_string(address);
  p.descriptors = ReadHexFile(USBFixtureDir() + "/" + name + ".descriptors.hex");
  const auto attrs = ReadAttributes(USBFixtureDir() + "/" + name + ".attrs.txt");
  const struct {
    size_t at;
    const char* key;
  } strings[] = {{14, "manufacturer"}, {15, "product"}, {16, "serial"}};
  for (const auto& s : strings) {
    const auto a = attrs.find(s.key);
    if (p.descriptors.size() >= 18 && p.descriptors[s.at] != 0 && a != attrs.end())
      p.strings[p.descriptors[s.at]] = StringDescriptor(a->second);
  }
  return p;
}

inline RecordedPort RecordedEmptyPort(uint32_t status = 0) {
  RecordedPort p;
  p.status = status;
  return p;
}

// A root hub with the keyboard on port 1 and three empty ports (a mouse would stand there; the
// recordings have none).
inline RecordedUSB OneDeviceTree() {
  RecordedUSB usb;
  usb.controllers["HCD0"] = {"{36FC9E60-C465-11CF-8056-444553540000}\\0000", "USB#ROOT_HUB#4&2A8E5B7&0"};
  usb.hubs["USB#ROOT_HUB#4&2A8E5B7&0"].ports = {RecordedDevice("holtek-usb-keyboard", 2), RecordedEmptyPort(),
                                               RecordedEmptyPort(), RecordedEmptyPort()};
  return usb;
}

// Two controllers (number 1 missing): the second's root hub holds a hub with a further hub behind
// it, a camera, a key whose string requests all fail and an overcurrent port; then a phone.
inline RecordedUSB HubTree() {
  RecordedUSB usb = OneDeviceTree();
  usb.controllers["HCD2"] = {"{36FC9E60-C465-11CF-8056-444553540000}\\0002", "USB#ROOT_HUB20#4&1C3F&0"};
  RecordedPort realtek = RecordedDevice("realtek-4port-usb2-hub", 3);
  realtek.hubName = "USB#VID_0BDA&PID_5411#5&1F2&0&1";
  RecordedPort kinesisHub = RecordedDevice("kinesis-keyboard-hub", 4);
  kinesisHub.hubName = "USB#VID_05F3&PID_0081#6&3A&0&1";
  RecordedPort key = RecordedDevice("yubico-security-key-fido", 7);
  key.stringsFail = true;
  usb.hubs["USB#ROOT_HUB20#4&1C3F&0"].ports = {realtek, RecordedDevice("sony-xperia-mini-pro-mtp", 8)};
  usb.hubs[realtek.hubName].ports = {kinesisHub, RecordedDevice("canon-powershot-sx200-camera", 6), key,
                                     RecordedEmptyPort(4)};
  usb.hubs[kinesisHub.hubName].ports = {RecordedDevice("kinesis-keyboard", 5), RecordedEmptyPort()};
  return usb;
}

}  // namespace hxltest
