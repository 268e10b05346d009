// Shared helpers of the Windows test programs.
#pragma once

#include <windows.h>

#include <initializer_list>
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
bool FileExists(const std::string& path);

// Registry fixtures: a key with everything below it removed; a value written (its key created),
// false when that fails; the bytes of a REG_MULTI_SZ value of the given texts.
void DeleteRegistryTree(HKEY root, const std::string& path);
bool SetRegistryValue(HKEY root, const std::string& key, const std::string& name, DWORD type, const std::string& data);
inline bool SetRegistryText(HKEY root, const std::string& key, const std::string& name, const std::string& text) {
  return SetRegistryValue(root, key, name, REG_SZ, text + std::string(1, '\0'));
}
std::string MultiSz(std::initializer_list<const char*> texts);

// The same under HKEY_LOCAL_MACHINE as test expectations (for tests that run in a Wine prefix of
// their own). CreateKey creates or opens a key for writing.
hxl::RegKey CreateKey(const std::string& path);
void SetValue(const std::string& key, const std::string& name, DWORD type, const std::string& data);
void SetText(const std::string& key, const std::string& name, const std::string& text);

}  // namespace hxltest
