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
// Removes a registry key with all its subkeys (tests that write fixture keys).
void DeleteRegistryTree(HKEY root, const std::string& path);
bool FileExists(const std::string& path);

}  // namespace hxltest
