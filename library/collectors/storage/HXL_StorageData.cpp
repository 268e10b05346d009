#include "HXL_StorageData.h"

namespace hxl {

namespace {

void Text(TStringList& report, const char* name, const std::string& value) {
  report.Add(Format("<data name=\"%s\" type=\"string\">%s</data>", name, ReportText(value)));
}

void Integer(TStringList& report, const char* name, int64_t value) {
  report.Add(Format("<data name=\"%s\" type=\"integer\">%d</data>", name, value));
}

void WritePartition(const TPartitionEntry& entry, TStringList& report) {
  const TPartitionInformation& p = entry.Info;
  report.Add(Format("<section name=\"%s\">", XMLEncode(PartitionTitle(entry))));
  Integer(report, "StartingOffset", p.StartingOffset);
  report.Add(Format("<data name=\"PartitionLength\" type=\"integer\" unit=\"B\">%d</data>", p.PartitionLength));
  Integer(report, "HiddenSectors", p.HiddenSectors);
  report.Add(Format("<data name=\"PartitionNumber\" type=\"string\">%s</data>", GetPartitionKindStr(entry)));
  report.Add(Format("<data name=\"PartitionType\" type=\"integer\">%s</data>", GetPartitionSystemStr(p.PartitionType)));
  report.Add(Format("<data name=\"BootIndicator\" type=\"boolean\">%d</data>", p.BootIndicator));
  report.Add(Format("<data name=\"RecognizedPartition\" type=\"boolean\">%d</data>", p.RecognizedPartition));
  report.Add(Format("<data name=\"RewritePartition\" type=\"boolean\">%d</data>", p.RewritePartition));
  report.Add("</section>");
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
  report.Add("<Storage classname=\"TStorage\">");
  for (const TDeviceInfo& d : devices) {
    report.Add(Format("<section name=\"%s\">", ReportText(StorageDeviceTitle(d))));
    Text(report, "MediaType", GetDeviceMediaTypeStr(d.Geometry.MediaType));
    Text(report, "SerialNumber", d.SerialNumber);
    Text(report, "ModelNumber", d.Model);
    Text(report, "RevisionNumber", d.Revision);
    Integer(report, "CylinderCount", d.Geometry.Cylinders);
    Integer(report, "TracksPerCylinder", d.Geometry.TracksPerCylinder);
    Integer(report, "SectorsPerTrack", d.Geometry.SectorsPerTrack);
    Integer(report, "BytesPerSector", d.Geometry.BytesPerSector);
    report.Add(Format("<data name=\"Capacity\" type=\"integer\" unit=\"B\">%d</data>", d.Capacity));
    for (const TPartitionEntry& p : d.Layout) WritePartition(p, report);
    report.Add("</section>");
  }
  report.Add("</Storage>");
}

}  // namespace hxl
