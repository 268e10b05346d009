// The SMBIOS report element.
#include "HXL_SMBIOS.h"

namespace hxl {

namespace {

std::string Text(const std::string& text) { return ReportText(text); }

void Data(TStringList& r, const char* name, const std::string& encoded) {
  r.Add(Format("<data name=\"%s\" type=\"string\">%s</data>", name, encoded));
}

void Integer(TStringList& r, const char* name, long long value, const char* unit = nullptr) {
  if (unit)
    r.Add(Format("<data name=\"%s\" type=\"integer\" unit=\"%s\">%d</data>", name, unit, value));
  else
    r.Add(Format("<data name=\"%s\" type=\"integer\">%d</data>", name, value));
}

void OpenList(TStringList& r, const char* name, int count) {
  r.Add(Format("<section name=\"%s\">", name));
  r.Add(Format("<data name=\"Count\" type=\"integer\">%d</data>", count));
}

}  // namespace

void TSMBIOS::Report(TStringList& r, bool Standalone) {
  if (Standalone) WriteXMLHeader(r);
  r.Add("<SMBIOS classname=\"TSMBIOS\">");
  Data(r, "Version", Text(version_));
  Integer(r, "StartAddress", entryPointAddress_);
  Integer(r, "StructureTableStartAddress", tableAddress_);
  Integer(r, "TableCount", static_cast<long long>(structures_.size()));
  for (const TStructEntry& e : structures_)
    r.Add(Format("<data name=\"Table_%d\" type=\"string\">%s</data>", e.Type, e.Name));

  r.Add("<section name=\"BIOS\">");
  Data(r, "Vendor", Text(biosVendor_));
  Data(r, "Version", Text(biosVersion_));
  Data(r, "Date", Text(biosDate_));
  Integer(r, "Size", biosSize_, "KB");
  r.Add("</section>");

  r.Add("<section name=\"System\">");
  Data(r, "Model", Text(systemModel_));
  Data(r, "Manufacturer", Text(systemManufacturer_));
  Data(r, "Version", Text(systemVersion_));
  Data(r, "Serial", Text(systemSerial_));
  Data(r, "UUID", Text(systemUUID_));
  r.Add("</section>");

  r.Add("<section name=\"Mainboard\">");
  Data(r, "Model", Text(mainBoardModel_));
  Data(r, "Manufacturer", Text(mainBoardManufacturer_));
  Data(r, "Version", Text(mainBoardVersion_));
  Data(r, "Serial", Text(mainBoardSerial_));
  r.Add("</section>");

  r.Add("<section name=\"Chassis\">");
  Data(r, "Model", ChassisName(chassisModel_));
  Data(r, "Manufacturer", Text(chassisManufacturer_));
  Data(r, "Version", Text(chassisVersion_));
  Data(r, "Serial", Text(chassisSerial_));
  Data(r, "AssetTag", Text(chassisAssetTag_));
  r.Add("</section>");

  r.Add("<section name=\"MemoryController\">");
  Data(r, "SupportedInterleave", InterleaveName(memCtrlSupportedInterleave_));
  Data(r, "ActiveInterleave", InterleaveName(memCtrlCurrentInterleave_));
  Integer(r, "MaxModuleSize", memCtrlMaxSize_, "MB");
  Data(r, "SupportedSpeeds", MemorySpeedsToText(memCtrlSupportedSpeeds_));
  Data(r, "SupportedTypes", MemoryTypesToText(memCtrlSupportedTypes_));
  Data(r, "SupportedVoltages", VoltagesToText(memCtrlSupportedVoltages_));
  Integer(r, "SlotCount", memCtrlSlotCount_);
  r.Add("</section>");

  OpenList(r, "CPU", ProcessorCount());
  for (const TProcessorRecord& p : processors_) {
    r.Add(Format("<section name=\"%s\">", Text(p.Version)));
    Data(r, "Socket", Text(p.Socket));
    Data(r, "UpgradeInterface", ProcessorUpgradeName(p.Upgrade));
    Data(r, "Manufacturer", Text(p.Manufacturer));
    Data(r, "Version", Text(p.Version));
    r.Add(Format("<data name=\"Voltage\" type=\"float\" unit=\"V\">%1.1f</data>", p.Voltage));
    Integer(r, "Frequency", p.CurrentSpeed, "MHz");
    Integer(r, "ExternalFrequency", p.ExternalClock, "MHz");
    Data(r, "SerialNumber", Text(p.SerialNumber));
    Data(r, "AssetTag", Text(p.AssetTag));
    Data(r, "PartNumber", Text(p.PartNumber));
    r.Add("</section>");
  }
  r.Add("</section>");

  OpenList(r, "Cache", CacheCount());
  for (const TCacheRecord& c : caches_) {
    r.Add(Format("<section name=\"%s\">", Text(c.Socket)));
    Data(r, "Socket", Text(c.Socket));
    Integer(r, "InstalledSize", c.InstalledSize, "KB");
    Integer(r, "MaxSize", c.MaxSize, "KB");
    Integer(r, "Speed", c.Speed, "ns");
    Data(r, "Type", CacheTypeName(c.CacheType));
    Data(r, "Associativity", CacheAssociativityName(c.Associativity));
    Data(r, "SRAMType", CacheSRAMTypeName(c.SRAMType));
    r.Add("</section>");
  }
  r.Add("</section>");

  OpenList(r, "MemoryModule", MemoryModuleCount());
  for (size_t i = 0; i < memoryModules_.size(); ++i) {
    const TMemoryModuleRecord& m = memoryModules_[i];
    r.Add(Format("<section name=\"Module_%d\">", i));
    Data(r, "Bank", Text(m.Socket));
    Data(r, "Type", MemoryTypesToText(m.Types));
    Integer(r, "Size", m.Size, "MB");
    Integer(r, "Speed", m.Speed, "ns");
    r.Add("</section>");
  }
  r.Add("</section>");

  OpenList(r, "MemoryDevice", MemoryDeviceCount());
  for (size_t i = 0; i < memoryDevices_.size(); ++i) {
    const TMemoryDeviceRecord& d = memoryDevices_[i];
    r.Add(Format("<section name=\"Device_%d\">", i));
    Data(r, "DeviceLocator", Text(d.DeviceLocator));
    Data(r, "BankLocator", Text(d.BankLocator));
    Data(r, "Manufacturer", Text(d.Manufacturer));
    Data(r, "SerialNumber", Text(d.SerialNumber));
    Data(r, "AssetTag", Text(d.AssetTag));
    Data(r, "PartNumber", Text(d.PartNumber));
    Data(r, "Device", MemoryDeviceTypeName(d.MemoryType));
    Data(r, "TypeDetails", TypeDetailToText(d.TypeDetail));
    Data(r, "FormFactor", MemoryFormFactorName(d.FormFactor));
    Integer(r, "Size", d.Size, "MB");
    Integer(r, "Speed", d.Speed, "MHz");
    Integer(r, "TotalWidth", d.TotalWidth, "b");
    Integer(r, "DataWidth", d.DataWidth, "b");
    r.Add("</section>");
  }
  r.Add("</section>");

  OpenList(r, "PortSlot", PortCount());
  for (const TPortRecord& p : ports_) {
    r.Add(Format("<section name=\"%s\">", Text(p.ExternalDesignator)));
    Data(r, "Type", PortTypeName(p.PortType));
    Data(r, "InternalDesignator", Text(p.InternalDesignator));
    Data(r, "InternalConnector", ConnectorName(p.InternalConnector));
    Data(r, "ExternalDesignator", Text(p.ExternalDesignator));
    Data(r, "ExternalConnector", ConnectorName(p.ExternalConnector));
    r.Add("</section>");
  }
  r.Add("</section>");

  OpenList(r, "SystemSlot", SystemSlotCount());
  for (const TSystemSlotRecord& s : systemSlots_) {
    r.Add(Format("<section name=\"%s\">", Text(s.Designation)));
    Data(r, "Type", SlotTypeName(s.SlotType));
    Data(r, "DataBus", SlotDataBusName(s.DataBus));
    Data(r, "CurrentUsage", SlotUsageName(s.CurrentUsage));
    Data(r, "SlotLength", SlotLengthName(s.SlotLength));
    r.Add("</section>");
  }
  r.Add("</section>");

  OpenList(r, "OnBoardDevice", OnBoardDeviceCount());
  for (const TOnBoardDevice& d : onBoardDevices_) {
    r.Add(Format("<section name=\"%s\">", Text(d.Description)));
    Data(r, "Type", OnBoardDeviceTypeName(d.DeviceType));
    r.Add(Format("<data name=\"Status\" type=\"Boolean\">%d</data>", d.Status ? 1 : 0));
    r.Add("</section>");
  }
  r.Add("</section>");

  r.Add("</SMBIOS>");
  if (Standalone) WriteXMLFooter(r);
}

}  // namespace hxl
