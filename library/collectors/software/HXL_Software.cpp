#include "HXL_Software.h"

#include <windows.h>

#include "Qorvex_Handles.h"
#include "Qorvex_Registry.h"

namespace hxl {

namespace {
const char kUninstall[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
}

TSoftware::TSoftware() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TSoftware::GetInfo() {
  data_.Clear();
  TStringList subkeys;
  {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kUninstall)) return;
    reg.GetKeyNames(subkeys);
  }
  for (const std::string& subkey : subkeys) {
    RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\" + subkey);
    std::string name, version, uninstall;
    // A value of another type than text gives an empty line; the program is still listed.
    if (!key || !QueryText(key.Get(), "DisplayName", name)) continue;
    QueryText(key.Get(), "DisplayVersion", version);
    QueryText(key.Get(), "UninstallString", uninstall);
    data_.AddProgram(name, version, uninstall);
  }
}

void TSoftware::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteSoftwareElement(data_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
