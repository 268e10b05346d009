// THXL, the aggregate collector: gathers a chosen set of areas and writes one report of them.
//
// The CPU, memory and operating-system collectors exist in every THXL; every other collector
// only when its area is in the set. An absent collector is null and skipped everywhere.
#pragma once

#include <memory>

#include "HXL_Common.h"
#include "HXL_InfoSet.h"

namespace hxl {

class TCPU;
class TDevices;
class TMemory;
class TNetwork;
class TOperatingSystem;
class TSMBIOS;

class THXL : public TPersistent {
 public:
  explicit THXL(TInfoSet infoSet);
  ~THXL() override;
  THXL(const THXL&) = delete;
  THXL& operator=(const THXL&) = delete;

  TInfoSet InfoSet() const { return infoSet_; }
  TCPU* CPU() const { return cpu_.get(); }
  TMemory* Memory() const { return memory_.get(); }
  TOperatingSystem* OS() const { return os_.get(); }
  // The SMBIOS tables of the machine area (until the machine collector owns them).
  TSMBIOS* SMBIOS() const { return smbios_.get(); }
  TDevices* Devices() const { return devices_.get(); }
  TNetwork* Network() const { return network_.get(); }
  TExceptionModes ExceptionModes() const { return exceptionModes_; }
  void SetExceptionModes(TExceptionModes modes);

  void RefreshData();
  virtual void Report(TStringList& report);

 private:
  TInfoSet infoSet_;
  std::unique_ptr<TCPU> cpu_;
  std::unique_ptr<TMemory> memory_;
  std::unique_ptr<TOperatingSystem> os_;
  std::unique_ptr<TSMBIOS> smbios_;
  std::unique_ptr<TDevices> devices_;
  std::unique_ptr<TNetwork> network_;
  TExceptionModes exceptionModes_ = 0;
};

}  // namespace hxl
