#include "HXL_MachineData.h"

#include <cmath>

#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"

namespace hxl {

TUptimeSource UptimeFromReadings(const TUptimeReadings& r, double& seconds) {
  if (r.HasTickCount64) {
    seconds = static_cast<double>(r.TickCount64) / 1000.0;
    return usTickCount64;
  }
  if (r.HasTimeOfDay && r.BootTime > 0 && r.CurrentTime >= r.BootTime) {
    seconds = static_cast<double>(r.CurrentTime - r.BootTime) / 1e7;
    return usTimeOfDay;
  }
  if (r.HasTickCount) {
    seconds = static_cast<double>(r.TickCount) / 1000.0;
    return usTickCount;
  }
  return usNone;
}

TDateTime LastBootFrom(TDateTime now, double seconds) { return now - seconds / 86400.0; }

std::string ComputerDeviceText(const std::vector<TDevice>& devices) {
  for (const TDevice& d : devices)
    if (d.DeviceClass == 1) return d.FriendlyName.empty() ? d.Description : d.FriendlyName;
  return std::string();
}

std::string UpTimeText(double seconds) {
  if (!(seconds >= 0) || seconds > 9.2e18) return std::string();
  return FormatSeconds(static_cast<int64_t>(std::llround(seconds)), true, false, false);
}

void WriteMachineLines(const TMachineValues& v, const std::string& lastBootText, const std::string& upTimeText,
                       TStringList& r) {
  TReportWriter w(r);
  auto element = w.Element("Machine", "TMachine");
  w.Text("Name", v.Name);
  w.Text("User", v.User);
  w.Text("LastBoot", lastBootText);
  w.Text("SystemUpTime", upTimeText);
  w.Text("Computer", v.Computer);
}

// ---------------------------------------------------------------------------------------------
std::string BIOSVersionLine(const std::string& registryText) {
  std::string line;
  for (size_t i = 0; i < registryText.size(); ++i) {
    if (registryText[i] == '\r' && i + 1 < registryText.size() && registryText[i + 1] == '\n') {
      line += ' ';
      ++i;
    } else {
      line += registryText[i];
    }
  }
  return line;
}

std::string ROMText(const TDMA& rom, uint32_t address) {
  std::string text;
  for (uint64_t p = address; rom.InRange(p) && text.size() < 255; ++p) {
    const uint8_t c = rom.ReadByte(p);
    if (c == 0) break;
    if (c < 0x20 || c > 0x7E) return std::string();
    text += static_cast<char>(c);
  }
  return Trim(text);
}

void ReadROMTexts(const TDMA& rom, TBIOSTexts& texts) {
  texts.Name = ROMText(rom, BIOSROMNameAddress);
  texts.Date = ROMText(rom, BIOSROMDateAddress);
  texts.Copyright = ROMText(rom, BIOSROMCopyrightAddress);
  texts.ExtendedInfo = ROMText(rom, BIOSROMExtendedAddress);
}

void FillBIOSGaps(const TSMBIOS& smbios, TBIOSTexts& texts) {
  if (Trim(texts.Copyright).empty()) texts.Copyright = smbios.BIOSVendor();
  if (Trim(texts.Name).empty()) texts.Name = smbios.BIOSVersion();
  if (Trim(texts.Date).empty()) texts.Date = smbios.BIOSDate();
}

void WriteBIOSLines(const TBIOSTexts& t, TStringList& r) {
  TReportWriter w(r);
  auto element = w.Element("BIOS", "TBIOS");
  w.Text("Name", t.Name);
  w.Text("Copyright", t.Copyright);
  w.Text("Date", t.Date);
  w.Text("Extended Info", t.ExtendedInfo);
}

// ---------------------------------------------------------------------------------------------
bool WriteMachineDumpReport(const std::vector<uint8_t>& image, TStringList& report, std::string& error) {
  TSMBIOS smbios;
  if (!DecodeSMBIOSDump(image, smbios, error)) return false;
  TBIOSTexts bios;
  FillBIOSGaps(smbios, bios);
  WriteXMLHeader(report);
  WriteMachineLines(TMachineValues(), std::string(), std::string(), report);
  smbios.Report(report, false);
  WriteBIOSLines(bios, report);
  WriteXMLFooter(report);
  return true;
}

}  // namespace hxl
