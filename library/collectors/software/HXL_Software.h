// TSoftware: the installed programs the system's uninstall registry knows, with their versions
// and uninstall commands. Lists and report lines: HXL_SoftwareData.
#pragma once

#include "HXL_Common.h"
#include "HXL_SoftwareData.h"

namespace hxl {

class TSoftware : public TCollector {
 public:
  TSoftware();
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  const TStringList& Products() const { return data_.Products; }
  const TStringList& Versions() const { return data_.Versions; }
  const TStringList& UninstallStrings() const { return data_.UninstallStrings; }

 private:
  TSoftwareData data_;
};

}  // namespace hxl
