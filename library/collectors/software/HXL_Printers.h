// TPrinters: the installed printers with their ports, the default one marked. Lists and report
// lines: HXL_SoftwareData.
#pragma once

#include <cstdint>

#include "HXL_Common.h"
#include "HXL_SoftwareData.h"

namespace hxl {

class TPrinters : public TCollector {
 public:
  TPrinters();
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  const TStringList& Names() const { return data_.Names; }
  const TStringList& Ports() const { return data_.Ports; }
  int32_t DefaultIndex() const { return data_.DefaultIndex; }

 private:
  TPrintersData data_;
};

}  // namespace hxl
