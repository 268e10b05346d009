// TUSB: the tree of USB host controllers, root hubs, external hubs and the devices on every port.
#pragma once

#include <cstdint>

#include "HXL_Common.h"
#include "HXL_USBData.h"

namespace hxl {

class TUSB : public TCollector {
 public:
  TUSB();

  // Walks the drivers of this machine; where there is no USB stack that answers, the tree is
  // empty.
  void GetInfo();
  // The same walk through another seam (recorded answers).
  void GetInfo(TUSBDriverPort& port);
  void Report(TStringList& report, bool Standalone = true) override;

  int32_t GetNodeCount() const { return static_cast<int32_t>(nodes_.size()); }
  // The node at `index`; an invalid index gives an empty node of type "<error>".
  void GetNode(int32_t index, TUSBNode& node) const;
  uint8_t ConnectedDevices() const { return CountConnectedDevices(nodes_); }
  const TUSBNodes& Nodes() const { return nodes_; }

 private:
  TUSBNodes nodes_;
};

}  // namespace hxl
