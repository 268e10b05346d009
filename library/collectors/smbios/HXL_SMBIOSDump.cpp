// SMBIOS tables recorded with "dmidecode --dump-bin".
#include "HXL_SMBIOS.h"

namespace hxl {

bool DecodeSMBIOSDump(const std::vector<uint8_t>& image, TSMBIOS& smbios, std::string& error) {
  smbios.Reset();
  smbios.AreaReader().SetBlock(0, image.data(), image.size());
  smbios.TableReader().SetBlock(0, image.data(), image.size());
  if (!smbios.ReadEntryPoint(0)) {
    smbios.Reset();
    error = "no SMBIOS entry point (\"_SM_\" or \"_SM3_\") at the start of the file";
    return false;
  }
  if (!smbios.TableReader().InRange(smbios.TableAddress())) {
    const uint32_t address = smbios.TableAddress();
    smbios.Reset();
    error = Format("the structure table at %d lies outside the file (%d bytes)", address, image.size());
    return false;
  }
  smbios.DecodeTable();
  return true;
}

bool WriteSMBIOSDumpReport(const std::vector<uint8_t>& image, TStringList& report, std::string& error) {
  TSMBIOS smbios;
  if (!DecodeSMBIOSDump(image, smbios, error)) return false;
  smbios.Report(report, true);
  return true;
}

}  // namespace hxl
