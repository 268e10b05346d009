// Device-control requests to disk, SCSI and SMART drivers. Every query returns 0 for success or a
// platform error code and fills its outputs only on success (unless said otherwise). The layouts
// and decoding are pure (Qorvex_WinIOCTLData); this unit sends the requests.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <string>

#include "Qorvex_Handles.h"
#include "Qorvex_WinIOCTLData.h"

namespace hxl {

// Opens "\\.\<name>" with the given access (0 for requests that need none, GENERIC_READ,
// GENERIC_READ | GENERIC_WRITE), sharing read and write, open-existing.
FileHandle OpenDevice(const std::string& name, DWORD access);
// The access a request needs, as CreateFile rights.
DWORD AccessFor(uint32_t requestCode);

DWORD GetSCSISerialInfo(HANDLE device, TDriveInfo& info);
// On failure SerialNumber holds the platform's text of the error.
DWORD GetSCSIMiniportIDEInfo(HANDLE device, uint8_t driveNumber, TDriveInfo& info, TDiskGeometry& geometry);
// 0 with nothing filled when the driver maps no IDE device.
DWORD GetSMARTIDEInfo(HANDLE device, TDriveInfo& info, TDiskGeometry& geometry);
DWORD GetSMARTVSDIDEInfo(uint8_t driveNumber, TDriveInfo& info, TDiskGeometry& geometry);
// Zeroes the geometry, then asks the driver for it.
DWORD GetDeviceGeometry(HANDLE device, TDiskGeometry& geometry);
DWORD GetDiskLayout(HANDLE device, TDiskLayout& layout);

}  // namespace hxl

#endif  // _WIN32
