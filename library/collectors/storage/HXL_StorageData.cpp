#include "HXL_StorageData.h"

#include "HXL_ReportWriter.h"

namespace hxl {

namespace {

void WritePartition(const TPartitionEntry& entry, TReportWriter& w) {
  const TPartitionInformation& p = entry.Info;
  auto section = w.Section(PartitionTitle(entry));
  w.Integer("StartingOffset", p.StartingOffset);
  w.Integer("PartitionLength", p.PartitionLength, Unit("B"));
  w.Integer("HiddenSectors", p.HiddenSectors);
  w.Text("PartitionNumber", GetPartitionKindStr(entry));
  w.NamedInteger("PartitionType", GetPartitionSystemStr(p.PartitionType));
  w.Boolean("BootIndicator", p.BootIndicator);
  w.Boolean("RecognizedPartition", p.RecognizedPartition);
  w.Boolean("RewritePartition", p.RewritePartition);
}

}  // namespace

std::string StorageDeviceTitle(const TDeviceInfo& device) {
  return Format("%s %s - %d MB", GetDeviceMediaTypeStr(device.Geometry.MediaType), device.Model,
                device.Capacity / 1024 / 1024);
}

std::string PartitionTitle(const TPartitionEntry& entry) {
  return Format("%s / %s - %d MB", GetPartitionKindStr(entry), GetPartitionSystemStr(entry.Info.PartitionType),
                entry.Info.PartitionLength / 1024 / 1024);
}

void WriteStorageLines(const TDeviceInfoArray& devices, TStringList& report) {
  TReportWriter w(report);
  auto storage = w.Element("Storage", "TStorage");
  for (const TDeviceInfo& d : devices) {
    auto section = w.Section(StorageDeviceTitle(d));
    w.Text("MediaType", GetDeviceMediaTypeStr(d.Geometry.MediaType));
    w.Text("SerialNumber", d.SerialNumber);
    w.Text("ModelNumber", d.Model);
    w.Text("RevisionNumber", d.Revision);
    w.Integer("CylinderCount", d.Geometry.Cylinders);
    w.Integer("TracksPerCylinder", d.Geometry.TracksPerCylinder);
    w.Integer("SectorsPerTrack", d.Geometry.SectorsPerTrack);
    w.Integer("BytesPerSector", d.Geometry.BytesPerSector);
    w.Integer("Capacity", d.Capacity, Unit("B"));
    for (const TPartitionEntry& p : d.Layout) WritePartition(p, w);
  }
}

}  // namespace hxl
