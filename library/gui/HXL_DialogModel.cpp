#include "HXL_DialogModel.h"

#include "HXL_DevicesData.h"
#include "Qorvex_NTDDK.h"

namespace hxl {

std::string MemoText(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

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

TDetailContent DevicePropertiesContent(const TDevice& device, const std::string& nodeText,
                                       const std::string& classText) {
  TDetailContent content;
  content.TabCaption = "Device Properties";
  content.Mode = dmListView;
  const TDetailRow separator{"", "", kDetailSeparatorRow};
  content.Rows = {
      {"Device Name", nodeText, kDetailGroupHead},
      {"Class Name", device.ClassName},
      {"Class Description", classText},
      {"Manufacturer", device.Manufacturer},
      {"PCI Number", Format("%d", device.BusNumber)},
      {"Device Number", Format("%d", device.DeviceNumber)},
      {"Function Number", Format("%d", device.FunctionNumber)},
      {"Vendor ID", Format("%4.4x", device.VendorID)},
      {"Device ID", Format("%4.4x", device.DeviceID)},
      {"SubSystem", Format("%8.8x", device.SubSysID)},
      {"Revision", Format("%2.2x", device.Revision)},
      separator,
      {"Driver Version", device.DriverVersion, kDetailGroupHead},
      {"Driver Date", device.DriverDate},
      {"Driver Provider", device.DriverProvider},
      separator,
      {"Service Name", device.ServiceName.empty() ? device.Service : device.ServiceName, kDetailGroupHead},
      {"Service Group", device.ServiceGroup},
  };
  return content;
}

namespace {

// The row of one descriptor and the list it belongs to; nothing for the types the dialog does
// not show. Start addresses and affinity masks keep every digit of their 64 bits.
std::vector<std::vector<std::string>>* RowOf(const TDeviceResource& r, TResourceLists& lists, std::vector<std::string>& row) {
  switch (r.Type) {
    case rtPort:
      row = {Format("0x%8.8x", r.Start), Format("0x%x", r.Length), GetPortFlagsStr(r.Flags)};
      return &lists.Port;
    case rtInterrupt:
      row = {Format("%d", r.Vector), Format("%d", r.Level), Format("0x%x", r.Affinity), GetInterruptModeStr(r.Flags)};
      return &lists.IRQ;
    case rtMemory:
      row = {Format("0x%8.8x", r.Start), Format("0x%x", r.Length), GetMemoryFlagsStr(r.Flags)};
      return &lists.Memory;
    case rtDma:
      row = {Format("%d", r.Channel), Format("%d", r.Port)};
      return &lists.DMA;
    case rtDeviceSpecific:
      row = {Format("0x%x", r.Data[1]), Format("0x%x", r.Data[2]), Format("0x%x", r.Data[0])};
      return &lists.DeviceSpecific;
    default:
      return nullptr;
  }
}

}  // namespace

TResourceLists ResourceListsOf(const TDeviceResources& resources) {
  TResourceLists lists;
  lists.InterfaceType = Format("Interface Type: %s", GetInterfaceTypeStr(resources.InterfaceType));
  lists.BusNumber = Format("Bus Number: %d", resources.BusNumber);
  lists.Version = Format("Version: %d", resources.Version);
  lists.Revision = Format("Revision: %d", resources.Revision);
  for (const TDeviceResource& r : resources.Resources) {
    std::vector<std::string> row;
    if (std::vector<std::vector<std::string>>* list = RowOf(r, lists, row)) list->push_back(std::move(row));
  }
  return lists;
}

}  // namespace hxl
