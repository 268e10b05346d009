#include "Qorvex_Registry.h"

#include "Qorvex_Routines.h"

namespace hxl {

bool TRegistry::OpenKeyReadOnly(const std::string& path) {
  RegKey k = OpenKeyRead(root_, path);
  if (!k) return false;
  key_ = std::move(k);
  return true;
}

bool TRegistry::KeyExists(const std::string& path) const { return static_cast<bool>(OpenKeyRead(root_, path)); }

bool TRegistry::ValueExists(const std::string& name) const {
  return key_ && RegQueryValueExA(key_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

DWORD TRegistry::GetDataType(const std::string& name) const {
  DWORD type = REG_NONE;
  if (!key_ || RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
    return REG_NONE;
  return type;
}

std::string TRegistry::ReadString(const std::string& name) const {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!key_ || !QueryValue(key_.Get(), name, type, data)) return std::string();
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryError("Invalid data type for '" + name + "'");
  return RegistryDataToText(REG_SZ, data.data(), data.size(), false);
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!key_ || !QueryValue(key_.Get(), name, type, data))
    throw ERegistryError("Failed to get data for '" + name + "'");
  if (!((type == REG_DWORD || type == REG_BINARY) && data.size() == 4))
    throw ERegistryError("Invalid data type for '" + name + "'");
  return static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
}

std::vector<unsigned char> TRegistry::ReadBinaryData(const std::string& name) const {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!key_ || !QueryValue(key_.Get(), name, type, data))
    throw ERegistryError("Failed to get data for '" + name + "'");
  return data;
}

void TRegistry::GetKeyNames(TStringList& names) const {
  names.Clear();
  if (!key_) return;
  char buf[512];
  for (DWORD i = 0;; ++i) {
    DWORD len = sizeof buf;
    LONG rc = RegEnumKeyExA(key_.Get(), i, buf, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_SUCCESS) names.Add(std::string(buf, len));
    else if (rc != ERROR_MORE_DATA) break;
  }
}

void TRegistry::GetValueNames(TStringList& names) const {
  names.Clear();
  if (!key_) return;
  std::vector<char> buf(16384);
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(buf.size());
    LONG rc = RegEnumValueA(key_.Get(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_SUCCESS) names.Add(std::string(buf.data(), len));
    else if (rc != ERROR_MORE_DATA) break;
  }
}

}  // namespace hxl
