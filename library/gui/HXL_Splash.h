// TscrHXL_Splash: the borderless, always-on-top window shown while the collectors gather. It is
// shown and painted at once when created and disappears when the object ends, also when the
// gathering fails.
#pragma once
#include <windows.h>

namespace hxl {

class TscrHXL_Splash {
 public:
  TscrHXL_Splash();
  ~TscrHXL_Splash();
  TscrHXL_Splash(const TscrHXL_Splash&) = delete;
  TscrHXL_Splash& operator=(const TscrHXL_Splash&) = delete;
  HWND Handle() const { return hwnd_; }

  static const char* const ClassName;
  static const char* const InfoText;

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace hxl
