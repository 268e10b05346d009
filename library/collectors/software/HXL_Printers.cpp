#include "HXL_Printers.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "Qorvex_SystemLibraries.h"

namespace hxl {

namespace {

// The spooler's answer for one enumeration: the buffer holding the records, and their number.
bool EnumeratePrinters(DWORD flags, DWORD level, std::vector<BYTE>& buffer, DWORD& count) {
  count = 0;
  const auto enumPrinters = Spooler().EnumPrintersA;
  if (!enumPrinters) return false;
  DWORD needed = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD returned = 0;
    if (enumPrinters(flags, nullptr, level, buffer.empty() ? nullptr : buffer.data(), static_cast<DWORD>(buffer.size()),
                     &needed, &returned)) {
      count = returned;
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
    buffer.assign(needed, 0);  // the list may grow in between: asked again
  }
  return false;
}

// Names are held in buffers of 261 characters.
std::string PrinterText(const char* text) {
  return text ? CutText(std::string(text, strnlen(text, kPrinterNameChars)), kPrinterNameChars) : std::string();
}

// The port of a printer on the NT family: the printer's settings key first; for a printer
// without one, the port the spooler gives for it among the local printers.
std::string PortOnNT(const std::string& device) {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE,
                           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Printers\\" + PrinterKeyName(device));
  std::string port;
  if (key && QueryText(key.Get(), "Port", port)) return CutText(port, kPrinterNameChars);
  std::vector<BYTE> buffer;
  DWORD count = 0;
  if (!EnumeratePrinters(PRINTER_ENUM_LOCAL, 2, buffer, count)) return std::string();
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (PrinterText(info[i].pPrinterName) == device) return PrinterText(info[i].pPortName);
  return std::string();
}

// The name of the default printer: the spooler's answer where it has the call (2000 and later),
// else the device of the profile's "windows" section.
std::string DefaultPrinterName() {
  const auto getDefault = Spooler().GetDefaultPrinterA;
  char name[kPrinterNameChars + 1] = {0};
  DWORD size = sizeof name;
  if (getDefault && getDefault(name, &size)) return PrinterText(name);
  char entry[3 * (kPrinterNameChars + 1)] = {0};
  GetProfileStringA("windows", "device", "", entry, sizeof entry);
  return CutText(DeviceOfProfileEntry(entry), kPrinterNameChars);
}

}  // namespace

TPrinters::TPrinters() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TPrinters::GetInfo() {
  data_.Clear();
  std::vector<BYTE> buffer;
  DWORD count = 0;
  if (IsNT) {
    if (EnumeratePrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, 4, buffer, count)) {
      const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
      for (DWORD i = 0; i < count; ++i) {
        const std::string device = PrinterText(info[i].pPrinterName);
        data_.Names.Add(device);
        data_.Ports.Add(PortOnNT(device));
      }
    }
  } else if (EnumeratePrinters(PRINTER_ENUM_LOCAL, 5, buffer, count)) {
    // One entry per port of each printer.
    const auto* info = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      TStringList ports;
      SplitPorts(info[i].pPortName ? info[i].pPortName : "", ports);
      for (const std::string& port : ports) {
        data_.Names.Add(PrinterText(info[i].pPrinterName));
        data_.Ports.Add(CutText(port, kPrinterNameChars));
      }
    }
  }
  data_.DefaultIndex = FindDefaultIndex(data_.Names, DefaultPrinterName());
}

void TPrinters::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WritePrintersElement(data_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
