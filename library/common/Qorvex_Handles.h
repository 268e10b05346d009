// RAII owners for Win32 handles: every key, handle, module and shell allocation is released on
// every path.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace hxl {

template <typename H, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, Traits::Invalid());
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  H Get() const { return h_; }
  H* Put() {
    Reset();
    return &h_;
  }
  H Release() { return std::exchange(h_, Traits::Invalid()); }
  bool Valid() const { return h_ != Traits::Invalid(); }
  explicit operator bool() const { return Valid(); }
  void Reset(H h = Traits::Invalid()) {
    if (Valid()) Traits::Close(h_);
    h_ = h;
  }

 private:
  H h_ = Traits::Invalid();
};

struct KeyTraits {
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY k) { RegCloseKey(k); }
};
struct HandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct NullHandleTraits {
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct FindTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
struct ModuleTraits {
  static HMODULE Invalid() { return nullptr; }
  static void Close(HMODULE m) { FreeLibrary(m); }
};

// A function of a system library the process has already loaded, bound by name at run time: for
// functions that not every Windows version the library runs on exports. Null where it is missing.
template <typename Fn>
Fn LoadedProc(const char* module, const char* name) {
  HMODULE m = GetModuleHandleA(module);
  return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

using RegKey = UniqueHandle<HKEY, KeyTraits>;
using FileHandle = UniqueHandle<HANDLE, HandleTraits>;       // CreateFile and friends
using KernelHandle = UniqueHandle<HANDLE, NullHandleTraits>;  // OpenProcess, CreateEvent, ...
using ModuleHandle = UniqueHandle<HMODULE, ModuleTraits>;     // LoadLibrary
using FindHandle = UniqueHandle<HANDLE, FindTraits>;          // FindFirstFile

// Opens a key read-only (standard read rights, 0x20019) without creating it.
inline RegKey OpenKeyRead(HKEY root, const std::string& path) {
  RegKey key;
  std::string p = path;
  while (!p.empty() && p.front() == '\\') p.erase(0, 1);  // "\SOFTWARE\..." names the same key
  if (RegOpenKeyExA(root, p.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) key.Release();
  return key;
}

// Reads a value's type and data. False when the value does not exist.
inline bool QueryValue(HKEY key, const std::string& name, DWORD& type, std::vector<unsigned char>& data) {
  DWORD size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  for (int attempt = 0; attempt < 4; ++attempt) {
    data.assign(size + 2, 0);  // room for missing terminators
    DWORD got = size;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &got);
    if (rc == ERROR_SUCCESS) {
      data.resize(got);
      return true;
    }
    if (rc != ERROR_MORE_DATA) return false;
    size = got > size ? got : size * 2 + 64;  // the value grew in between
  }
  return false;
}

// Reads a text value (REG_SZ or REG_EXPAND_SZ, as stored) up to its first zero byte. False when
// the value does not exist; a value of another type exists and reads as empty text.
inline bool QueryText(HKEY key, const std::string& name, std::string& text) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!QueryValue(key, name, type, data)) return false;
  text.clear();
  if (type == REG_SZ || type == REG_EXPAND_SZ)
    for (unsigned char c : data) {
      if (c == 0) break;
      text += static_cast<char>(c);
    }
  return true;
}

}  // namespace hxl

#endif  // _WIN32
