// Shared helpers of the Windows test programs.
#pragma once

#include <windows.h>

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

// Registry fixtures: removes a key with all its subkeys; writes one value, creating its key.
void DeleteRegTree(HKEY root, const std::string& path);
bool SetRegValue(HKEY root, const std::string& key, const std::string& name, DWORD type, const std::string& data);
inline bool SetRegText(HKEY root, const std::string& key, const std::string& name, const std::string& text) {
  return SetRegValue(root, key, name, REG_SZ, text + std::string(1, '\0'));
}

}  // namespace hxltest
