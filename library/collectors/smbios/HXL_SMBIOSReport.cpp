// The SMBIOS report element.
#include "HXL_ReportWriter.h"
#include "HXL_SMBIOS.h"

namespace hxl {

namespace {

// A list section: its count first.
TReportWriter::TScope OpenList(TReportWriter& w, const char* name, int count) {
  auto section = w.Section(name);
  w.Integer("Count", count);
  return section;
}

}  // namespace

void TSMBIOS::Report(TStringList& r, bool Standalone) {
  if (Standalone) WriteXMLHeader(r);
  {
    TReportWriter w(r);
    auto element = w.Element("SMBIOS", "TSMBIOS");
    w.Text("Version", version_);
    w.Integer("StartAddress", entryPointAddress_);
    w.Integer("StructureTableStartAddress", tableAddress_);
    w.Integer("TableCount", static_cast<long long>(structures_.size()));
    for (const TStructEntry& e : structures_) w.Text(Format("Table_%d", e.Type).c_str(), e.Name);

    {
      auto section = w.Section("BIOS");
      w.Text("Vendor", biosVendor_);
      w.Text("Version", biosVersion_);
      w.Text("Date", biosDate_);
      w.Integer("Size", biosSize_, Unit("KB"));
    }

    {
      auto section = w.Section("System");
      w.Text("Model", systemModel_);
      w.Text("Manufacturer", systemManufacturer_);
      w.Text("Version", systemVersion_);
      w.Text("Serial", systemSerial_);
      w.Text("UUID", systemUUID_);
    }

    {
      auto section = w.Section("Mainboard");
      w.Text("Model", mainBoardModel_);
      w.Text("Manufacturer", mainBoardManufacturer_);
      w.Text("Version", mainBoardVersion_);
      w.Text("Serial", mainBoardSerial_);
    }

    {
      auto section = w.Section("Chassis");
      w.Text("Model", ChassisName(chassisModel_));
      w.Text("Manufacturer", chassisManufacturer_);
      w.Text("Version", chassisVersion_);
      w.Text("Serial", chassisSerial_);
      w.Text("AssetTag", chassisAssetTag_);
    }

    {
      auto section = w.Section("MemoryController");
      w.Text("SupportedInterleave", InterleaveName(memCtrlSupportedInterleave_));
      w.Text("ActiveInterleave", InterleaveName(memCtrlCurrentInterleave_));
      w.Integer("MaxModuleSize", memCtrlMaxSize_, Unit("MB"));
      w.Text("SupportedSpeeds", MemorySpeedsToText(memCtrlSupportedSpeeds_));
      w.Text("SupportedTypes", MemoryTypesToText(memCtrlSupportedTypes_));
      w.Text("SupportedVoltages", VoltagesToText(memCtrlSupportedVoltages_));
      w.Integer("SlotCount", memCtrlSlotCount_);
    }

    {
      auto list = OpenList(w, "CPU", ProcessorCount());
      for (const TProcessorRecord& p : processors_) {
        auto section = w.Section(p.Version);
        w.Text("Socket", p.Socket);
        w.Text("UpgradeInterface", ProcessorUpgradeName(p.Upgrade));
        w.Text("Manufacturer", p.Manufacturer);
        w.Text("Version", p.Version);
        w.Float("Voltage", p.Voltage, 1, Unit("V"));
        w.Integer("Frequency", p.CurrentSpeed, Unit("MHz"));
        w.Integer("ExternalFrequency", p.ExternalClock, Unit("MHz"));
        w.Text("SerialNumber", p.SerialNumber);
        w.Text("AssetTag", p.AssetTag);
        w.Text("PartNumber", p.PartNumber);
      }
    }

    {
      auto list = OpenList(w, "Cache", CacheCount());
      for (const TCacheRecord& c : caches_) {
        auto section = w.Section(c.Socket);
        w.Text("Socket", c.Socket);
        w.Integer("InstalledSize", c.InstalledSize, Unit("KB"));
        w.Integer("MaxSize", c.MaxSize, Unit("KB"));
        w.Integer("Speed", c.Speed, Unit("ns"));
        w.Text("Type", CacheTypeName(c.CacheType));
        w.Text("Associativity", CacheAssociativityName(c.Associativity));
        w.Text("SRAMType", CacheSRAMTypeName(c.SRAMType));
      }
    }

    {
      auto list = OpenList(w, "MemoryModule", MemoryModuleCount());
      for (size_t i = 0; i < memoryModules_.size(); ++i) {
        const TMemoryModuleRecord& m = memoryModules_[i];
        auto section = w.Section(Format("Module_%d", i));
        w.Text("Bank", m.Socket);
        w.Text("Type", MemoryTypesToText(m.Types));
        w.Integer("Size", m.Size, Unit("MB"));
        w.Integer("Speed", m.Speed, Unit("ns"));
      }
    }

    {
      auto list = OpenList(w, "MemoryDevice", MemoryDeviceCount());
      for (size_t i = 0; i < memoryDevices_.size(); ++i) {
        const TMemoryDeviceRecord& d = memoryDevices_[i];
        auto section = w.Section(Format("Device_%d", i));
        w.Text("DeviceLocator", d.DeviceLocator);
        w.Text("BankLocator", d.BankLocator);
        w.Text("Manufacturer", d.Manufacturer);
        w.Text("SerialNumber", d.SerialNumber);
        w.Text("AssetTag", d.AssetTag);
        w.Text("PartNumber", d.PartNumber);
        w.Text("Device", MemoryDeviceTypeName(d.MemoryType));
        w.Text("TypeDetails", TypeDetailToText(d.TypeDetail));
        w.Text("FormFactor", MemoryFormFactorName(d.FormFactor));
        w.Integer("Size", d.Size, Unit("MB"));
        w.Integer("Speed", d.Speed, Unit("MHz"));
        w.Integer("TotalWidth", d.TotalWidth, Unit("b"));
        w.Integer("DataWidth", d.DataWidth, Unit("b"));
      }
    }

    {
      auto list = OpenList(w, "PortSlot", PortCount());
      for (const TPortRecord& p : ports_) {
        auto section = w.Section(p.ExternalDesignator);
        w.Text("Type", PortTypeName(p.PortType));
        w.Text("InternalDesignator", p.InternalDesignator);
        w.Text("InternalConnector", ConnectorName(p.InternalConnector));
        w.Text("ExternalDesignator", p.ExternalDesignator);
        w.Text("ExternalConnector", ConnectorName(p.ExternalConnector));
      }
    }

    {
      auto list = OpenList(w, "SystemSlot", SystemSlotCount());
      for (const TSystemSlotRecord& s : systemSlots_) {
        auto section = w.Section(s.Designation);
        w.Text("Type", SlotTypeName(s.SlotType));
        w.Text("DataBus", SlotDataBusName(s.DataBus));
        w.Text("CurrentUsage", SlotUsageName(s.CurrentUsage));
        w.Text("SlotLength", SlotLengthName(s.SlotLength));
      }
    }

    {
      auto list = OpenList(w, "OnBoardDevice", OnBoardDeviceCount());
      for (const TOnBoardDevice& d : onBoardDevices_) {
        auto section = w.Section(d.Description);
        w.Text("Type", OnBoardDeviceTypeName(d.DeviceType));
        w.CapitalBoolean("Status", d.Status != 0);
      }
    }
  }
  if (Standalone) WriteXMLFooter(r);
}

}  // namespace hxl
