// Shared helpers of the Windows test programs.
#pragma once

#include <windows.h>

#include <string>

#include "Qorvex_Handles.h"

namespace hxltest {

// A fresh, empty folder under the system's temporary folder; removed with its files.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  int CountFiles() const;

 private:
  std::string path_;
};

bool WriteBytes(const std::string& path, const std::string& bytes);
// Removes a registry key with all its subkeys (tests that write fixture keys).
void DeleteRegistryTree(HKEY root, const std::string& path);
bool FileExists(const std::string& path);

// Fixture keys under HKEY_LOCAL_MACHINE (for tests that run in a Wine prefix of their own).
// CreateKey creates or opens one for writing.
hxl::RegKey CreateKey(const std::string& path);
void SetValue(const std::string& key, const std::string& name, DWORD type, const std::string& data);
void SetText(const std::string& key, const std::string& name, const std::string& text);
// Writes one value, creating its key.
bool SetRegValue(HKEY root, const std::string& key, const std::string& name, DWORD type, const std::string& data);
inline bool SetRegText(HKEY root, const std::string& key, const std::string& name, const std::string& text) {
  return SetRegValue(root, key, name, REG_SZ, text + std::string(1, '\0'));
}

}  // namespace hxltest
