// Which of the overview window's images stands for what: pages, device classes, printers and USB
// nodes.
#include <string>

#include "HXL_OverviewModel.h"

namespace hxl {

int OverviewPageImage(int page) {
  static const int kImages[OverviewPageCount] = {
      oiComputer, oiWindows, oiCPU,     oiMemory, oiDisplay, oiMonitor, oiBattery, oiSpeaker, oiNetCard, oiDevice,
      oiPrinter,  oiHardDisk, oiUSB,    oiEngines, oiHardDisk, oiClock, oiStartup, oiSoftware, oiProcess, oiInfo};
  return page >= 0 && page < OverviewPageCount ? kImages[page] : oiNone;
}

int DeviceClassImage(int deviceClass) {
  // By the device-class table's index; classes not named here show the generic device.
  static const struct {
    int deviceClass, image;
  } kImages[] = {{0, oiBattery},  {1, oiComputer},  {2, oiHardDisk}, {3, oiDisplay},  {4, oiRemovable},
                 {5, oiRemovable}, {6, oiRemovable}, {9, oiHardDisk}, {13, oiKeyboard}, {16, oiMouse},
                 {17, oiNetCard}, {18, oiMonitor},   {21, oiNetCard}, {23, oiBattery}, {26, oiEmptyPort},
                 {27, oiPrinter}, {28, oiHardDisk},  {30, oiSpeaker}, {31, oiHardDisk}, {36, oiUSB},
                 {37, oiCPU}};
  for (const auto& k : kImages)
    if (k.deviceClass == deviceClass) return k.image;
  return oiDevice;
}

int PrinterImage(const std::string& port, bool isDefault) {
  const int image = port.find("\\\\") != std::string::npos ? oiNetPrinter : oiPrinter;
  return isDefault ? image + 1 : image;  // the default variant follows each image
}

int USBNodeImage(int usbClass, int connectionStatus) {
  // Hubs and controllers by their class; a port without a working device shows the empty port.
  const int cls = usbClass & 0x7F;
  if (cls == 9 || cls == 11 || cls == 12) return oiHub;
  if (connectionStatus != 1) return oiEmptyPort;
  static const int kImages[] = {oiUSB, oiSpeaker, oiNetCard, oiMouse, oiMonitor, oiUSB, oiDevice, oiPrinter, oiRemovable};
  return cls < static_cast<int>(sizeof kImages / sizeof kImages[0]) ? kImages[cls] : oiUSB;
}

}  // namespace hxl
