#include "HXL_USB.h"

#include "Qorvex_Routines.h"
#include "Qorvex_USB.h"

namespace hxl {

TUSB::TUSB() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TUSB::GetInfo() {
  // The 95 family's stack does not answer these requests, and there "\\.\<name>" would load a
  // driver file of that name: nothing is opened.
  if (!IsNT) {
    nodes_.clear();
    return;
  }
  TWinUSBDriverPort port;
  GetInfo(port);
}

void TUSB::GetInfo(TUSBDriverPort& port) { EnumUSBTree(port, nodes_); }

void TUSB::GetNode(int32_t index, TUSBNode& node) const {
  node = TUSBNode();
  node.USBClass = usbError;
  if (index >= 0 && static_cast<size_t>(index) < nodes_.size()) node = nodes_[static_cast<size_t>(index)];
}

void TUSB::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteUSBLines(nodes_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
