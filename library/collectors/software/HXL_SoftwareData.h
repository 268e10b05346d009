// Installed software and printers: the record lists and the Software and Printers elements, and
// the small text rules of their gathering. Pure: no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "HXL_Common.h"

namespace hxl {

// Longest text kept of one registry value of a program entry or printer; longer values are cut.
constexpr size_t kMaxEntryText = 4096;
// Device, driver and port names are held in buffers of 261 characters (260 and the zero).
constexpr size_t kPrinterNameChars = 260;

// The three lists are parallel: line i of each describes the same program.
struct TSoftwareData {
  TStringList Products;
  TStringList Versions;
  TStringList UninstallStrings;
  void Clear();
  // Appends one program: all three lists grow by one line, each text cut at kMaxEntryText.
  void AddProgram(const std::string& name, const std::string& version, const std::string& uninstall);
};

struct TPrintersData {
  TStringList Names;
  TStringList Ports;
  int32_t DefaultIndex = -1;
  void Clear();
};

// Cuts a text at its first zero byte and at `maxChars`.
std::string CutText(const std::string& text, size_t maxChars);

// The name under which the printer settings key of a device is found: every "\" becomes ",".
std::string PrinterKeyName(const std::string& deviceName);

// The device name of the profile's default device text "device,driver,port" (all before the
// first comma).
std::string DeviceOfProfileEntry(const std::string& entry);

// The ports of a printer's port text, which may list several separated by commas (blanks around
// them dropped); one empty port for an empty text.
void SplitPorts(const std::string& portText, TStringList& ports);

// Index of the first name equal to `defaultName` regardless of letter case; -1 when absent or
// when the default name is empty.
int32_t FindDefaultIndex(const TStringList& names, const std::string& defaultName);

void WriteSoftwareElement(const TSoftwareData& software, TStringList& report);
void WritePrintersElement(const TPrintersData& printers, TStringList& report);

}  // namespace hxl
