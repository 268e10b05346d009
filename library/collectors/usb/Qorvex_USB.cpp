#include "Qorvex_USB.h"

#include <windows.h>

namespace hxl {

TUSBDriverPort::THandle TWinUSBDriverPort::Open(const std::string& name) {
  if (name.empty() || name.find_first_of("\\/") != std::string::npos) return kNoHandle;
  SECURITY_ATTRIBUTES sa = {};
  sa.nLength = sizeof sa;
  const std::string path = "\\\\.\\" + name;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  return h == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<THandle>(h);
}

void TWinUSBDriverPort::Close(THandle handle) {
  if (handle != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool TWinUSBDriverPort::Control(THandle handle, uint32_t code, void* buffer, uint32_t size, uint32_t& returned,
                                uint32_t& error) {
  DWORD got = 0;
  if (!DeviceIoControl(reinterpret_cast<HANDLE>(handle), code, buffer, size, buffer, size, &got, nullptr)) {
    error = GetLastError();
    return false;
  }
  returned = got < size ? got : size;
  return true;
}

std::string TWinUSBDriverPort::ErrorMessage(uint32_t error) {
  char text[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                 sizeof text, nullptr);
  std::string s(text, n < sizeof text ? n : 0);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

}  // namespace hxl
