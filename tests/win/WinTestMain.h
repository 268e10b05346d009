// Shared helpers of the Windows test programs.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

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
std::string MultiSz(std::initializer_list<const char*> texts);

}  // namespace hxltest
