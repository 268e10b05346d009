// Database engines and system libraries: the decoding of what the registry and the ASPI layer
// answer, and the Engines, DirectX and ASPI32 elements. Pure: no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "HXL_Common.h"

namespace hxl {

struct TEnginesData {
  std::string BDE;
  std::string ODBC;
  std::string DAO;
  std::string ADO;
  std::string NET;
  std::string OpenGL;
  std::string IE;
};

struct TDirectXData {
  std::string Version;
  TStringList Direct3D;
  TStringList DirectPlay;
  TStringList DirectMusic;
};

// The SCSI devices the ASPI layer sees: eight parallel lists, one line per device.
struct TASPIDevices {
  int32_t HostAdapterCount = 0;
  TStringList Adapters, IDs, Vendors, Products, Types, Statuses, VendorSpecific, Revisions;
  void Clear();
  int Count() const { return Vendors.Count(); }
};

struct TASPIData {
  std::string ASPI;
  TASPIDevices Devices;
};

// The browser's version with its installed updates: `minorVersion` (";" or "," separated, items
// blank after trimming dropped) in parentheses after the version, joined by commas, an item with
// a blank, comma or quote quoted. Without the minor-version value the version alone.
std::string BrowserVersionText(const std::string& version, const std::string& minorVersion, bool hasMinorVersion);

// DirectX version from the "InstalledVersion" binary data: two numbers of four bytes each (the
// second 0 when only four bytes are there), in the byte order that gives the smaller major
// number: most significant byte first as DirectX 5 and later write it (00 00 00 09 00 00 00 00
// is "9.0"), least significant first as DirectX 3 on NT 4.0 writes it (03 00 00 00 is "3.0").
// Empty with fewer than four bytes.
std::string DirectXVersionFromInstalled(const unsigned char* data, size_t size);

// Whether a shared-library path names the .NET framework's "system.dll" (any letter case).
bool NamesNetSystemLibrary(const std::string& path);

// The fields of an ASPI support-info answer: the request status (bits 8-15) and the number of
// host adapters (bits 0-7).
constexpr unsigned SupportInfoStatus(uint32_t r) { return (r >> 8) & 0xFFu; }
constexpr int SupportInfoAdapterCount(uint32_t r) { return static_cast<int>(r & 0xFFu); }
constexpr unsigned kASPIStatusCompleted = 1;

// A text field of inquiry data: `length` bytes at `offset`, cut at the first zero byte; what lies
// outside the `size` bytes received is not read.
std::string InquiryText(const unsigned char* data, size_t size, size_t offset, size_t length);

// Sets the last line of each text list from a completed INQUIRY answer.
void SetInquiryFields(const unsigned char* data, size_t size, TASPIDevices& devices);

void WriteEnginesElement(const TEnginesData& engines, TStringList& report);
void WriteDirectXElement(const TDirectXData& directX, TStringList& report);
void WriteASPI32Element(const TASPIData& aspi, TStringList& report);

}  // namespace hxl
