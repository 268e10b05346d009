// Pure part of the monitor collector: the monitor record, the decoding of a display
// identification block (EDID) and the Monitor report element.
//
// An EDID block comes from the monitor itself and is untrusted: any size and any bytes decode to
// a clean record without a read outside the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"

namespace hxl {

struct TMonitorRecord {
  std::string RegKey;
  std::string Name;
  std::string Model;
  std::string Manufacturer;
  std::string MonitorName;
  std::string ProductNumber;
  uint8_t Width = 0;   // cm
  uint8_t Height = 0;  // cm
  uint32_t SerialNumber = 0;
  uint16_t Week = 0;
  uint16_t Year = 0;
  uint16_t ManufacturerCode = 0;
  uint16_t ProductCode = 0;
  double Gamma = 0;
  std::string EDIDVersion;
};

// The size of the base block; extension blocks that follow it are ignored.
constexpr size_t kEDIDBlockSize = 128;

// The text of one 18-byte display descriptor: the 13 bytes after its header up to the line feed
// (or any other control byte, such as the binary fields of a laptop panel's data string),
// trailing blanks removed; bytes above ASCII become '?'.
std::string EDIDDescriptorText(const uint8_t* descriptor);

// The monitor name: the texts of the monitor-name descriptors (tag FCh) in block order, joined by
// one blank where a long name continues in a second descriptor; empty when there is none.
std::string EDIDMonitorName(const uint8_t* block, size_t size);
// The serial-number string (tag FFh), else the ASCII data string (tag FEh); the first one that is
// not empty.
std::string EDIDProductNumber(const uint8_t* block, size_t size);

// Fills the EDID fields of `record` (names, sizes, serial, dates, codes, gamma, version) from the
// bytes of a registry "EDID" value; bytes missing from a short value count as 0. A gamma given in
// an extension block (FFh) gives 0, as does the week of a model year (FFh).
void DecodeEDID(const uint8_t* data, size_t size, TMonitorRecord& record);

// The model of a monitor device: its hardware identifier's first line after the first
// backslash, trimmed ("MONITOR\DEL4014" gives "DEL4014").
std::string MonitorModelFromHardwareID(const std::string& hardwareID);

// The Monitor element.
void WriteMonitorLines(const std::vector<TMonitorRecord>& monitors, TStringList& report);

// Bytes of an EDID file: binary, or the hexadecimal text that tools print (pairs of hex digits
// separated by blanks or line breaks; lines such as "edid-decode (hex):" and text after the
// first blank line are ignored). False, with `bytes` untouched, when the file holds neither a
// binary block nor hex text of at least one block.
bool ParseEDIDFile(const std::string& content, std::vector<uint8_t>& bytes);

// The Plug and Play identifier the system names a monitor by: the three manufacturer letters and
// the product code in four hexadecimal digits ("DEL4014"); a letter code outside A-Z gives '?'.
std::string EDIDPnPID(const TMonitorRecord& record);

// A standalone report with the Monitor element of one block read from an EDID file (see
// ParseEDIDFile): its section is titled by the monitor's name, its model is the Plug and Play
// identifier. False, with `error` saying why, when the file holds no block.
bool WriteEDIDFileReport(const std::string& content, TStringList& report, std::string& error);

}  // namespace hxl
