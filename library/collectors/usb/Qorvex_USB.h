// The USB driver requests on Windows: the device-control seam over the host-controller and hub
// drivers of the NT family's USB stack.
#pragma once

#include "Qorvex_USBData.h"

namespace hxl {

class TWinUSBDriverPort : public TUSBDriverPort {
 public:
  // Opens "\\.\<name>" for writing (shared write), as the drivers require; a name that is empty
  // or holds a path separator is not opened.
  THandle Open(const std::string& name) override;
  void Close(THandle handle) override;
  bool Control(THandle handle, uint32_t code, void* buffer, uint32_t size, uint32_t& returned,
               uint32_t& error) override;
  std::string ErrorMessage(uint32_t error) override;
};

}  // namespace hxl
