# Sources of the library, relative to this folder.
#   HXLC_PURE_SOURCES: no windows.h; built into the DLL and natively for tests and fuzzing.
#   HXLC_WIN_SOURCES:  the calls into Windows; the DLL only.
# A unit with decoding logic keeps it in a pure file of its own next to its Windows file.
set(HXLC_PURE_SOURCES
  common/HXL_Common.cpp
  common/HXL_ReportWriter.cpp
  common/Qorvex_Version.cpp
  common/Qorvex_Text.cpp
  common/Qorvex_ObjectTypes.cpp
  common/Qorvex_Datetime.cpp
  common/Qorvex_StrUtils.cpp
  collectors/os/HXL_TimeZoneData.cpp
  collectors/os/HXL_LocaleData.cpp
  collectors/memory/HXL_MemoryData.cpp
  collectors/os/HXL_OSText.cpp
  collectors/cpu/HXL_CPUTables.cpp
  collectors/cpu/HXL_CPUDecode.cpp
  collectors/cpu/HXL_CPUReport.cpp
  collectors/cpu/HXL_CPUDump.cpp
  collectors/smbios/HXL_DMABlock.cpp
  collectors/smbios/HXL_SMBIOSTables.cpp
  collectors/smbios/HXL_SMBIOSDecode.cpp
  collectors/smbios/HXL_SMBIOSReport.cpp
  collectors/smbios/HXL_SMBIOSDump.cpp
  collectors/devices/Qorvex_NTDDK.cpp
  collectors/devices/HXL_DevicesData.cpp
  gui/HXL_DialogModel.cpp
  gui/controls/ListText.cpp
  gui/HXL_OverviewImages.cpp
  collectors/disk/HXL_DiskData.cpp
  collectors/storage/Qorvex_WinIOCTLData.cpp
  collectors/storage/HXL_StorageData.cpp
  collectors/machine/HXL_MachineData.cpp
  collectors/power/HXL_APMData.cpp
  collectors/power/HXL_MediaData.cpp
  collectors/usb/Qorvex_USBData.cpp
  collectors/usb/HXL_USBData.cpp
  collectors/startup/HXL_StartupData.cpp
  collectors/processes/HXL_ProcessesData.cpp
  collectors/engines/HXL_EnginesData.cpp
  collectors/software/HXL_SoftwareData.cpp
  collectors/display/HXL_DisplayData.cpp
  collectors/display/HXL_MonitorData.cpp
  collectors/network/HXL_NetworkData.cpp
)
set(HXLC_WIN_SOURCES
  common/HXL_ReportFile.cpp
  common/Qorvex_Routines.cpp
  common/Qorvex_Library.cpp
  common/Qorvex_Native.cpp
  common/Qorvex_SystemLibraries.cpp
  common/Qorvex_Registry.cpp
  common/Qorvex_Threads.cpp
  collectors/os/HXL_TimeZone.cpp
  collectors/os/HXL_LocaleInfo.cpp
  collectors/memory/HXL_Memory.cpp
  common/Qorvex_Connection.cpp
  collectors/os/HXL_OS.cpp
  collectors/cpu/HXL_CPU.cpp
  collectors/smbios/HXL_DMA.cpp
  collectors/smbios/HXL_SMBIOS.cpp
  collectors/devices/HXL_Devices.cpp
  collectors/disk/HXL_Disk.cpp
  collectors/storage/Qorvex_WinIOCTL.cpp
  collectors/storage/HXL_Storage.cpp
  collectors/machine/HXL_Machine.cpp
  collectors/power/HXL_APM.cpp
  collectors/power/HXL_Media.cpp
  collectors/usb/Qorvex_USB.cpp
  collectors/usb/HXL_USB.cpp
  collectors/startup/HXL_Startup.cpp
  collectors/processes/Qorvex_AdvAPI.cpp
  collectors/processes/HXL_Processes.cpp
  collectors/engines/HXL_ComObject.cpp
  collectors/engines/Qorvex_WnASPI32.cpp
  collectors/engines/HXL_Engines.cpp
  collectors/software/HXL_Software.cpp
  collectors/software/HXL_Printers.cpp
  collectors/display/HXL_Display.cpp
  collectors/display/HXL_Monitor.cpp
  collectors/network/HXL_Network.cpp
  aggregate/HXL_Console.cpp
  aggregate/HXL_Boundary.cpp
  aggregate/HXL_Gathering.cpp
  gui/controls/Forms.cpp
  gui/controls/ControlsAnsi.cpp
  gui/HXL_OverviewModel.cpp
  gui/HXL_DetailDlg.cpp
  gui/HXL_ResourcesDlg.cpp
  gui/HXL_Splash.cpp
  gui/HXL_Overview.cpp
  gui/HXL_OverviewParts.cpp
  gui/HXL_GUI.cpp
)
# The library entry and exports (not part of test programs that link the units statically).
set(HXLC_ENTRY_SOURCES
  exports/HXLC.cpp
  exports/HXL_NoTls.c
  exports/HXL_RuntimeImports.c
  exports/HXL_RuntimeCleanup.cpp
)
# The processor unit's pure part with the common code it needs: the command-line host links it
# statically to write the processor area of recorded CPUID dumps.
set(HXL_CPU_DUMP_SOURCES
  common/HXL_Common.cpp
  common/HXL_ReportWriter.cpp
  common/Qorvex_Version.cpp
  common/Qorvex_Text.cpp
  common/HXL_ReportFile.cpp
  collectors/cpu/HXL_CPUTables.cpp
  collectors/cpu/HXL_CPUDecode.cpp
  collectors/cpu/HXL_CPUReport.cpp
  collectors/cpu/HXL_CPUDump.cpp
)
# The SMBIOS unit's pure part with the common code it needs, and the machine unit's: the
# command-line host links them statically to write the machine area (Machine, SMBIOS and BIOS
# elements) of tables recorded with "dmidecode --dump-bin".
set(HXL_SMBIOS_DUMP_SOURCES
  common/HXL_Common.cpp
  common/HXL_ReportWriter.cpp
  common/Qorvex_Version.cpp
  common/Qorvex_Text.cpp
  common/HXL_ReportFile.cpp
  collectors/smbios/HXL_DMABlock.cpp
  collectors/smbios/HXL_SMBIOSTables.cpp
  collectors/smbios/HXL_SMBIOSDecode.cpp
  collectors/smbios/HXL_SMBIOSReport.cpp
  collectors/smbios/HXL_SMBIOSDump.cpp
  common/Qorvex_Datetime.cpp
  collectors/machine/HXL_MachineData.cpp
)
# The layers, each using only those before it: common, one folder per area under collectors/ (its
# gathering, pure decoding and tables together), aggregate (the table of areas, the aggregate
# collector and its gathering), gui (the overview window), exports (the library's entry).
set(HXLC_INCLUDE_DIRS common
  collectors/cpu collectors/os collectors/memory collectors/smbios collectors/devices collectors/disk
  collectors/storage collectors/machine collectors/power collectors/usb collectors/startup
  collectors/processes collectors/engines collectors/software collectors/display collectors/network
  aggregate gui exports)
list(APPEND HXLC_INCLUDE_DIRS gui/controls)
