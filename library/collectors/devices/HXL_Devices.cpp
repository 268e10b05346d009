/*
 * Builds the device list from the registry and turns it into report lines. GetInfo clears the
 * list, then either walks the HKLM Enum enumerator, device and instance keys (NT family) or
 * follows the HardwareKey values of the live Config Manager list into HKLM Enum (95 family). Both
 * routes pass each instance key through ReadDevice, add service data, drop devices with a blank
 * class and finally sort by class name. Resource lists are not stored in the records: only their
 * key and value name are kept, and GetDeviceResources, GetResourceList and Report reopen and
 * decode them when asked.
 */
#include "HXL_Devices.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "Qorvex_StrUtils.h"

namespace hxl {

namespace {

const char kEnumNT[] = "\\SYSTEM\\CurrentControlSet\\Enum";
const char kClassRootNT[] = "\\SYSTEM\\CurrentControlSet\\Control\\Class";
// Paths are below HKEY_LOCAL_MACHINE except kConfigManagerEnum, which is opened under
// HKEY_DYN_DATA; only kServicesRoot ends in a backslash, because GetServiceInfo appends the
// service name directly.
const char kServicesRoot[] = "\\SYSTEM\\CurrentControlSet\\Services\\";
const char kEnum95[] = "\\Enum";
const char kClassRoot95[] = "\\SYSTEM\\CurrentControlSet\\Services\\Class";
const char kConfigManagerEnum[] = "\\Config Manager\\Enum";

// A text value of an open key; empty when it is missing or not text.
std::string ValueText(HKEY key, const std::string& name) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!key || !QueryValue(key, name, type, data)) return std::string();
  if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return std::string();
  return RegistryDataToText(type, data.data(), data.size(), false);
}

// Direct subkey names in registry index order; empty for a null key. len is reset each turn
// because the call overwrites it with the name length, a name too long for the buffer
// (ERROR_MORE_DATA) is skipped without ending the walk, and any other error stops it.
std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  if (!key) return names;
  char buf[512];
  for (DWORD i = 0;; ++i) {
    DWORD len = sizeof buf;
    const LONG rc = RegEnumKeyExA(key, i, buf, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_SUCCESS) names.emplace_back(buf, len);
    else if (rc != ERROR_MORE_DATA) break;
  }
  return names;
}

// A registry name used as one path part: it must not reach into other keys.
bool IsKeyName(const std::string& name) { return !name.empty() && name.find('\\') == std::string::npos; }

// Trimmed decimal text with an optional leading minus: "-12" gives -12, while empty text, a lone
// "-", any other character (as in "0x10") or more than 10 characters give 0.
int32_t ToNumber(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 10) return 0;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i == t.size()) return 0;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    v = v * 10 + (t[i] - '0');
  }
  return static_cast<int32_t>(t[0] == '-' ? -v : v);
}

// Partial descriptors are laid out by the running kernel: 20 bytes on 64-bit Windows, also for a
// 32-bit program there.
size_t KernelDescriptorSize() {
  return RunsOn64BitWindows() ? kPartialDescriptorSize64 : kPartialDescriptorSize32;
}

struct TClassRoot {
  const char* path;
  bool linked;  // 95 family: the class key names its description key in "Link"
};

// The class key root\GUID is opened only when the GUID is a single key name, so an empty GUID
// reads nothing; in the linked layout icon and description come from the key named by Link
// instead. An empty value name reads the key's default value.
void GetClassInfo(const TClassRoot& root, HKEY instance, TDevice& d) {
  if (IsKeyName(d.GUID)) {
    RegKey cls = OpenKeyRead(HKEY_LOCAL_MACHINE, std::string(root.path) + "\\" + d.GUID);
    if (cls) {
      d.ClassName = ValueText(cls.Get(), "Class");
      if (!root.linked) {
        d.ClassIcon = ValueText(cls.Get(), "Icon");
        d.ClassDesc = ValueText(cls.Get(), "");
      } else {
        const std::string link = ValueText(cls.Get(), "Link");
        RegKey linked = IsKeyName(link) ? OpenKeyRead(HKEY_LOCAL_MACHINE, std::string(root.path) + "\\" + link) : RegKey();
        if (linked) {
          d.ClassIcon = ValueText(linked.Get(), "Icon");
          d.ClassDesc = ValueText(linked.Get(), "");
        }
      }
    }
  }
  // The instance's own Class value is the fallback when the class key gives no name.
  if (d.ClassName.empty()) d.ClassName = ValueText(instance, "Class");
}

void GetDriverInfo(const TClassRoot& root, TDevice& d) {
  std::string driver = d.Driver;
  // Collapses every run of backslashes to one, since each pass removes one character of the first
  // doubled pair and searches again: three backslashes become one after two passes. The driver
  // text is a path below the class root, so it is not checked with IsKeyName.
  for (size_t p; (p = driver.find("\\\\")) != std::string::npos;) driver.erase(p, 1);
  if (Trim(driver).empty()) return;
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, std::string(root.path) + "\\" + driver);
  if (!key) return;
  d.DriverDate = ValueText(key.Get(), "DriverDate");
  d.DriverVersion = ValueText(key.Get(), "DriverVersion");
  d.DriverProvider = ValueText(key.Get(), "ProviderName");
  d.InfPath = ValueText(key.Get(), "InfPath");
}

void GetServiceInfo(const std::string& service, std::string& displayName, std::string& group, int32_t& type) {
  // A missing service leaves all three empty (0).
  const std::string key = IsKeyName(service) ? kServicesRoot + service : std::string();
  auto read = [&key](const char* name) {
    return key.empty() ? std::string() : ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, key, name, false);
  };
  displayName = read("DisplayName");
  group = read("Group");
  type = ToNumber(read("Type"));
}

// Steps shared by both families: the instance's own values, class, driver, service and PCI data.
void ReadDevice(const TClassRoot& root, HKEY instance, const std::string& regKey, TDevice& d) {
  // Order matters here: GetClassInfo reads d.GUID, ParseLocation d.Location, GetDriverInfo
  // d.Driver and ParsePCIHardwareID d.HardwareID, so each field is set before its helper runs.
  d.GUID = UpperCase(ValueText(instance, "ClassGUID"));
  d.FriendlyName = ValueText(instance, "FriendlyName");
  d.Description = ValueText(instance, "DeviceDesc");
  d.Name = DeviceDisplayName(d.FriendlyName, d.Description);
  d.Manufacturer = ValueText(instance, "Mfg");
  d.Service = ValueText(instance, "Service");
  d.Location = ValueText(instance, "LocationInformation");
  ParseLocation(d.Location, d);
  GetClassInfo(root, instance, d);
  d.Driver = ValueText(instance, "Driver");
  GetDriverInfo(root, d);
  d.RegKey = regKey;
  d.HardwareID = ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, regKey, "HardwareID", false);
  ParsePCIHardwareID(d.HardwareID, d);
}

// Comparing upper-cased copies makes the chosen resource subkey independent of registry
// enumeration order.
bool LessNoCase(const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); }

RegKey OpenSubkey(HKEY key, const std::string& name) {
  RegKey sub;
  if (RegOpenKeyExA(key, name.c_str(), 0, KEY_READ, sub.Put()) != ERROR_SUCCESS) sub.Release();
  return sub;
}

// The name of the first value, in registry order, whose name and type `accept`; false when none.
template <typename Accept>
bool FirstValueName(HKEY key, Accept accept, std::string& name) {
  // Value names longer than this buffer come back as ERROR_MORE_DATA and are skipped; len is reset
  // each pass because the call overwrites it.
  std::vector<char> buf(16384);
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(buf.size()), type = 0;
    const LONG rc = RegEnumValueA(key, i, buf.data(), &len, nullptr, &type, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS || (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA)) return false;
    if (rc == ERROR_SUCCESS && accept(len, type)) {
      name.assign(buf.data(), len);
      return true;
    }
  }
}

// The first subkey, in sorted order, that holds a REG_RESOURCE_LIST value.
void FindResourceKey(HKEY instance, TDevice& d) {
  // Only direct subkeys are searched. ResourceKey is built from d.RegKey, so this must run after
  // ReadDevice; when nothing matches, ResourceKey stays empty and the device counts as having no
  // resources.
  std::vector<std::string> subkeys = SubkeyNames(instance);
  std::sort(subkeys.begin(), subkeys.end(), LessNoCase);
  for (const std::string& name : subkeys) {
    RegKey sub = OpenSubkey(instance, name);
    std::string value;
    if (sub && FirstValueName(sub.Get(), [](DWORD, DWORD type) { return type == REG_RESOURCE_LIST; }, value)) {
      d.ResourceKey = d.RegKey + "\\" + name;
      d.ResourceValue = value;
      return;
    }
  }
}

// The first named string value under "Device Parameters".
void ReadDeviceParameter(HKEY instance, TDevice& d) {
  RegKey params = OpenSubkey(instance, "Device Parameters");
  std::string value;
  // len > 0 excludes the key's unnamed default value.
  if (params && FirstValueName(params.Get(),
                               [](DWORD len, DWORD type) { return len > 0 && (type == REG_SZ || type == REG_EXPAND_SZ); },
                               value))
    d.DeviceParameter = ValueText(params.Get(), value);
}

bool HasSubkey(HKEY key, const char* name) { return static_cast<bool>(OpenSubkey(key, name)); }

}  // namespace

// The handle arrives as void* and is cast back to HKEY; a missing value returns false before
// decoding.
bool ReadResourceList(void* key, const std::string& valueName, TDeviceResources& out) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!key || !QueryValue(static_cast<HKEY>(key), valueName, type, data)) return false;
  return ParseResourceList(data.data(), data.size(), KernelDescriptorSize(), out);
}

TDevices::TDevices() { SetExceptionModes(ModeSet(emExceptionStack)); }

TDevices::~TDevices() { ClearDevices(); }

void TDevices::ClearDevices() {
  while (!devices_.empty()) devices_.pop_back();
}

// own_ is always constructed but filled only when no shared catalogue is given.
TDeviceCatalogue::TDeviceCatalogue(const TDevices* shared) : shared_(shared) {
  if (!shared_) own_.GetInfo();
}

void TDevices::GetInfo() {
  ClearDevices();
  if (IsNT) EnumerateNT();
  else Enumerate95();
  // Sorting last means the indices GetDevice accepts follow class order, not enumeration order.
  SortDevicesByClass(devices_);
}

void TDevices::EnumerateNT() {
  const TClassRoot root{kClassRootNT, false};
  RegKey base = OpenKeyRead(HKEY_LOCAL_MACHINE, kEnumNT);
  for (const std::string& e : SubkeyNames(base.Get())) {
    const std::string enumeratorPath = std::string(kEnumNT) + "\\" + e;
    RegKey enumerator = OpenKeyRead(HKEY_LOCAL_MACHINE, enumeratorPath);
    for (const std::string& dev : SubkeyNames(enumerator.Get())) {
      const std::string devicePath = enumeratorPath + "\\" + dev;
      RegKey deviceKey = OpenKeyRead(HKEY_LOCAL_MACHINE, devicePath);
      for (const std::string& inst : SubkeyNames(deviceKey.Get())) {
        const std::string regKey = devicePath + "\\" + inst;
        RegKey instance = OpenKeyRead(HKEY_LOCAL_MACHINE, regKey);
        // Only instances that have a Control subkey are taken.
        if (!instance || !HasSubkey(instance.Get(), "Control")) continue;
        TDevice d;
        ReadDevice(root, instance.Get(), regKey, d);
        // With no LocationInformation, the enumerator key name is looked up as a service and its
        // DisplayName becomes the location; the next call then replaces the group and type written
        // here with those of the device's own service.
        if (d.Location.empty()) {
          GetServiceInfo(e, d.Location, d.ServiceGroup, d.ServiceType);
        }
        GetServiceInfo(d.Service, d.ServiceName, d.ServiceGroup, d.ServiceType);
        FindResourceKey(instance.Get(), d);
        ReadDeviceParameter(instance.Get(), d);
        if (IsBlank(d.ClassName)) continue;
        d.DeviceClass = GetDeviceClassIndex(d.ClassName);
        devices_.push_back(std::move(d));
      }
    }
  }
}

void TDevices::Enumerate95() {
  const TClassRoot root{kClassRoot95, true};
  // Each entry's HardwareKey value names the device's key below HKLM\Enum.
  RegKey active = OpenKeyRead(HKEY_DYN_DATA, kConfigManagerEnum);
  std::set<std::string> seen;
  for (const std::string& entry : SubkeyNames(active.Get())) {
    RegKey entryKey = OpenSubkey(active.Get(), entry);
    if (!entryKey) continue;
    const std::string hardwareKey = ValueText(entryKey.Get(), "HardwareKey");
    // Entries with a blank hardware key, or one containing NETWORK in any letter case, are
    // skipped.
    if (Trim(hardwareKey).empty() || UpperCase(hardwareKey).find("NETWORK") != std::string::npos) continue;
    const std::string regKey = std::string(kEnum95) + "\\" + hardwareKey;
    RegKey instance = OpenKeyRead(HKEY_LOCAL_MACHINE, regKey);
    if (!instance) continue;
    TDevice d;
    ReadDevice(root, instance.Get(), regKey, d);
    GetServiceInfo(d.Service, d.ServiceName, d.ServiceGroup, d.ServiceType);
    if (IsBlank(d.ClassName)) continue;
    // A later device with the same class name and description is dropped: two "Ports" devices both
    // described "Communications Port" keep only the first. This family reads no resource key, so
    // its records have no resources.
    if (!seen.insert(d.ClassName + "-" + d.Description).second) continue;
    d.DeviceClass = GetDeviceClassIndex(d.ClassName);
    devices_.push_back(std::move(d));
  }
}

void TDevices::GetDevice(int index, TDevice& device) const {
  if (index < 0 || index >= DeviceCount()) return;
  device = devices_[static_cast<size_t>(index)];
}

bool TDevices::GetDeviceResources(const TDevice& device, TDeviceResources& out) const {
  if (IsBlank(device.ResourceKey)) return false;
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, device.ResourceKey);
  return key && ReadResourceList(key.Get(), device.ResourceValue, out);
}

void TDevices::GetResourceList(TResourceList& out) const {
  // A device whose list is missing or undecodable adds nothing.
  out.clear();
  for (const TDevice& d : devices_) {
    TDeviceResources res;
    if (GetDeviceResources(d, res)) AppendResourceListItems(d, res, out);
  }
}

void TDevices::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  // One slot per device keeps resources[i] aligned with devices_[i]; a failed decode leaves that
  // slot default-constructed, written as an empty list.
  std::vector<TDeviceResources> resources(devices_.size());
  for (size_t i = 0; i < devices_.size(); ++i) GetDeviceResources(devices_[i], resources[i]);
  WriteDevicesLines(devices_, resources, report);
  // The DeviceResources element is written only on the NT family.
  if (IsNT) {
    TResourceList list;
    GetResourceList(list);
    WriteDeviceResourcesLines(list, report);
  }
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
