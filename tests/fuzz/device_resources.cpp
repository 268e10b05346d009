// A resource list read from the registry is untrusted: any bytes in either kernel layout must
// decode without reading outside the block, and the device elements built from it must be
// well-formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HXL_DevicesData.h"
#include "Qorvex_NTDDK.h"
#include "Qorvex_StrUtils.h"
#include "pugixml.hpp"

using namespace hxl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringList report;
  WriteXMLHeaderWith(report, 0x409, "Windows XP ", 5, 1, 2600, "FUZZ");
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string text = raw.substr(0, raw.find('\0'));

  std::vector<TDevice> devices;
  std::vector<TDeviceResources> resources;
  TResourceList list;
  for (size_t stride : {kPartialDescriptorSize32, kPartialDescriptorSize64}) {
    TDeviceResources res;
    if (!ParseResourceList(data, size, stride, res)) continue;
    if (res.Resources.size() > size / stride) std::abort();
    TDevice d;
    d.Name = text;
    d.ClassName = MultiSzToStr(raw.data(), raw.size());
    d.ClassDesc = StripBlanks(text);
    d.Location = text;
    ParseLocation(d.Location, d);
    ParsePCIHardwareID(text, d);
    d.DeviceClass = GetDeviceClassIndex(d.ClassName);
    d.ResourceKey = "Control";
    AppendResourceListItems(d, res, list);
    devices.push_back(d);
    resources.push_back(res);
  }
  SortDevicesByClass(devices);
  WriteDevicesLines(devices, resources, report);
  WriteDeviceResourcesLines(list, report);
  WriteXMLFooter(report);
  const std::string out = report.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(out.data(), out.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
  return 0;
}
