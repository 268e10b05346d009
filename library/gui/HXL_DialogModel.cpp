#include "HXL_DialogModel.h"

#include "HXL_DevicesData.h"
#include "Qorvex_NTDDK.h"

namespace hxl {

std::vector<TDetailCheck> DetailChecksOf(const std::vector<std::string>& lines) {
  std::vector<TDetailCheck> checks;
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    TDetailCheck c;
    c.Caption = eq == std::string::npos ? line : line.substr(0, eq);
    c.Checked = eq != std::string::npos && line.substr(eq + 1) == "1";
    checks.push_back(c);
  }
  return checks;
}

TDetailContent DevicePropertiesContent(const TDevice&, const std::string&, const std::string&) {
  TDetailContent content;
  content.TabCaption = "Device Properties";
  return content;
}

TResourceLists ResourceListsOf(const TDeviceResources&) { return {}; }

}  // namespace hxl
