#include <gtest/gtest.h>

#include <vector>

#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "WinTestMain.h"

namespace hxltest {

using hxl::RegKey;

void DeleteRegistryTree(HKEY root, const std::string& path) {
  RegKey k;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, k.Put()) != ERROR_SUCCESS) return;
  std::vector<std::string> subs;
  char buf[512];
  for (DWORD i = 0;; ++i) {
    DWORD len = sizeof buf;
    if (RegEnumKeyExA(k.Get(), i, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subs.emplace_back(buf, len);
  }
  k.Reset();
  for (const std::string& s : subs) DeleteRegistryTree(root, path + "\\" + s);
  RegDeleteKeyA(root, path.c_str());
}

bool SetRegistryValue(HKEY root, const std::string& key, const std::string& name, DWORD type, const std::string& data) {
  RegKey k;
  LONG created = RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Put(), nullptr);
  // Keys the system keeps in memory only (Wine's video keys) take only such keys below them.
  if (created == ERROR_CHILD_MUST_BE_VOLATILE)
    created = RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, k.Put(),
                              nullptr);
  if (created != ERROR_SUCCESS) return false;
  return RegSetValueExA(k.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

RegKey CreateKey(const std::string& path) {
  RegKey k;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Put(), nullptr),
            ERROR_SUCCESS)
      << path;
  return k;
}

void SetValue(const std::string& key, const std::string& name, DWORD type, const std::string& data) {
  ASSERT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, key, name, type, data)) << key << " " << name;
}

void SetText(const std::string& key, const std::string& name, const std::string& text) {
  SetValue(key, name, REG_SZ, text + std::string(1, '\0'));
}

TempFolder::TempFolder() {
  char base[MAX_PATH + 1] = {0};
  GetTempPathA(MAX_PATH, base);
  static int serial = 0;
  path_ = std::string(base) + "hxltest_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = path_ + "\\" + name;
      SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryA(full.c_str());
      else
        DeleteFileA(full.c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(path_.c_str());
}

int TempFolder::CountFiles() const {
  int n = 0;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = fd.cFileName;
    if (name != "." && name != "..") ++n;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return n;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(h);
  return ok;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string MultiSz(std::initializer_list<const char*> texts) {
  std::string r;
  for (const char* t : texts) r += std::string(t) + std::string(1, '\0');
  return r + std::string(1, '\0');
}

namespace {
// The test program links the library's units statically: compute the globals as loading would.
class RoutinesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { hxl::InitRoutines(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new RoutinesEnvironment);
}  // namespace

}  // namespace hxltest
