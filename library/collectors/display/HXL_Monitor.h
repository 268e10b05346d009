// TMonitor: the monitors the device catalogue knows, each with the identification block (EDID)
// the system stores under its device key, decoded (HXL_MonitorData).
#pragma once

#include <cstdint>
#include <vector>

#include "HXL_Common.h"
#include "HXL_MonitorData.h"

namespace hxl {

class TMonitor : public TCollector {
 public:
  TMonitor();
  ~TMonitor() override;

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  uint32_t Count() const { return static_cast<uint32_t>(monitors_.size()); }
  // Zeroes `monitor`, then copies the record at `index` into it; an invalid index leaves it zeroed.
  void GetMonitor(int index, TMonitorRecord& monitor) const;

 private:
  std::vector<TMonitorRecord> monitors_;
};

}  // namespace hxl
