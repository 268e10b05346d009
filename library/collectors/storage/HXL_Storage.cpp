#include "HXL_Storage.h"

#include "Qorvex_Routines.h"
#include "Qorvex_WinIOCTL.h"

namespace hxl {

namespace {

// Device numbers are tried in order until one does not open; this bounds a driver that answers
// every name.
constexpr int kMaxDeviceNumber = 64;

}  // namespace

TStorage::TStorage() { SetExceptionModes(ModeSet(emExceptionStack)); }

TStorage::~TStorage() { devices_.clear(); }

void TStorage::GetDevice(int index, TDeviceInfo& device) const {
  device = TDeviceInfo();
  if (index < 0 || index >= GetDeviceCount()) return;
  device = devices_[static_cast<size_t>(index)];
}

void TStorage::GetInfo() {
  devices_.clear();
  if (!IsNT) {
    Gather95();
    return;
  }
  GatherPhysicalDrives();
  if (devices_.empty()) GatherScsiPorts();
  GatherInquiryDevices("Cdrom%d");
  GatherInquiryDevices("Tape%d");
}

void TStorage::Gather95() {
  for (int n = 0; n < kMaxDeviceNumber; ++n) {
    TDeviceInfo d;
    TDriveInfo id;
    if (GetSMARTVSDIDEInfo(static_cast<uint8_t>(n), id, d.Geometry) != 0) break;
    d.SerialNumber = id.SerialNumber;
    d.Model = id.Model;
    d.Revision = id.Revision;
    d.Capacity = id.Capacity;
    devices_.push_back(std::move(d));
  }
}

// Each query gets a handle with only the rights it needs: geometry none, the partition table and
// the SMART version read, the IDENTIFY command read and write. A device whose stronger opens are
// refused is still listed with what the weaker ones read.
void TStorage::GatherPhysicalDrives() {
  for (int n = 0; n < kMaxDeviceNumber; ++n) {
    const std::string name = Format("PhysicalDrive%d", n);
    FileHandle reader = OpenDevice(name, AccessFor(IOCTL_DISK_GET_DRIVE_LAYOUT_CODE));
    FileHandle any = reader ? FileHandle() : OpenDevice(name, AccessFor(IOCTL_DISK_GET_DRIVE_GEOMETRY_CODE));
    const HANDLE h = reader ? reader.Get() : any.Get();
    if (h == INVALID_HANDLE_VALUE) break;
    TDeviceInfo d;
    TDriveInfo id;
    {
      FileHandle smart = OpenDevice(name, AccessFor(SMART_RCV_DRIVE_DATA_CODE));
      TDiskGeometry ignored;
      if (smart) GetSMARTIDEInfo(smart.Get(), id, ignored);
    }
    GetDeviceGeometry(h, d.Geometry);
    if (reader) GetDiskLayout(reader.Get(), d.Layout);
    d.Capacity = GeometryCapacity(d.Geometry);
    if (d.Geometry.MediaType == 0) continue;
    d.SerialNumber = id.SerialNumber;
    d.Model = id.Model;
    d.Revision = id.Revision;
    devices_.push_back(std::move(d));
  }
}

void TStorage::GatherScsiPorts() {
  for (int p = 0; p < kMaxDeviceNumber; ++p) {
    FileHandle port = OpenDevice(Format("Scsi%d:", p), AccessFor(IOCTL_SCSI_MINIPORT_CODE));
    if (!port) break;
    for (uint8_t target = 0; target < 2; ++target) {
      TDeviceInfo d;
      TDriveInfo id;
      // The IDENTIFY answer's geometry describes the drive; only its media type is set here.
      GetSCSIMiniportIDEInfo(port.Get(), target, id, d.Geometry);
      d.Geometry.MediaType = kMediaFixed;
      TDriveInfo inquiry;
      GetSCSISerialInfo(port.Get(), inquiry);
      if (Trim(id.Model).empty()) continue;
      d.SerialNumber = id.SerialNumber;
      d.Model = id.Model;
      d.Revision = id.Revision;
      d.Capacity = id.Capacity;
      devices_.push_back(std::move(d));
    }
  }
}

void TStorage::GatherInquiryDevices(const char* nameTemplate) {
  for (int n = 0; n < kMaxDeviceNumber; ++n) {
    FileHandle device = OpenDevice(Format(nameTemplate, n), AccessFor(IOCTL_SCSI_PASS_THROUGH_CODE));
    if (!device) break;
    TDriveInfo id;
    if (GetSCSISerialInfo(device.Get(), id) != 0) continue;
    TDeviceInfo d;
    d.SerialNumber = id.SerialNumber;
    d.Model = id.Model;
    d.Revision = id.Revision;
    d.Geometry.MediaType = kMediaRemovable;
    devices_.push_back(std::move(d));
  }
}

void TStorage::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteStorageLines(devices_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
