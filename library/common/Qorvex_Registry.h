// A read-only registry reader with the semantics the collectors rely on: missing keys and
// values read as empty texts, while a value read as a string whose data is of another type
// raises ERegistryError (collectors that must not fail guard such reads themselves).
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "Qorvex_Handles.h"

namespace hxl {

class ERegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRegistry {
 public:
  explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root) {
    CloseKey();
    root_ = root;
  }
  // Opens read-only; a leading backslash is allowed. False when the key does not exist.
  bool OpenKeyReadOnly(const std::string& path);
  void CloseKey() { key_.Reset(); }
  bool KeyExists(const std::string& path) const;
  bool ValueExists(const std::string& name) const;

  // REG_SZ / REG_EXPAND_SZ as stored; empty when missing; ERegistryError for other types.
  std::string ReadString(const std::string& name) const;
  // REG_DWORD (or 4 bytes of binary data); ERegistryError when missing or of another type.
  int32_t ReadInteger(const std::string& name) const;
  // Raw data of any type; ERegistryError when missing.
  std::vector<unsigned char> ReadBinaryData(const std::string& name) const;
  // The value's type, or REG_NONE when missing.
  DWORD GetDataType(const std::string& name) const;

  void GetKeyNames(TStringList& names) const;
  void GetValueNames(TStringList& names) const;
  HKEY CurrentKey() const { return key_.Get(); }

 private:
  HKEY root_;
  RegKey key_;
};

}  // namespace hxl

#endif
