#include "Qorvex_SystemLibraries.h"

#include "Qorvex_Library.h"

namespace hxl {

namespace {

TOptionalLibrary g_ole("ole32.dll");
TOptionalLibrary g_oleAutomation("oleaut32.dll");
TOptionalLibrary g_multimedia("winmm.dll");
TOptionalLibrary g_spooler("winspool.drv");
TOptionalLibrary g_shell("shell32.dll");
TOptionalLibrary g_commonDialogs("comdlg32.dll");
TOptionalLibrary g_commonControls("comctl32.dll");

TBoundTable<TOleAPI> g_oleTable;
TBoundTable<TOleAutomationAPI> g_oleAutomationTable;
TBoundTable<TMultimediaAPI> g_multimediaTable;
TBoundTable<TSpoolerAPI> g_spoolerTable;
TBoundTable<TShellAPI> g_shellTable;
TBoundTable<TCommonDialogsAPI> g_commonDialogsTable;
TBoundTable<TCommonControlsAPI> g_commonControlsTable;

}  // namespace

// Each field is bound by its own name: HXL_BIND(library, table, Name).
#define HXL_BIND(library, table, name) table.name = library.Proc<decltype(table.name)>(#name)

const TOleAPI& Ole() {
  return g_oleTable.Get([](TOleAPI& t) {
    HXL_BIND(g_ole, t, CoInitialize);
    HXL_BIND(g_ole, t, CoUninitialize);
    HXL_BIND(g_ole, t, CoCreateInstance);
    HXL_BIND(g_ole, t, CLSIDFromProgID);
    HXL_BIND(g_ole, t, CoTaskMemFree);
  });
}

const TOleAutomationAPI& OleAutomation() {
  return g_oleAutomationTable.Get([](TOleAutomationAPI& t) {
    HXL_BIND(g_oleAutomation, t, GetActiveObject);
    HXL_BIND(g_oleAutomation, t, VariantInit);
    HXL_BIND(g_oleAutomation, t, VariantClear);
    HXL_BIND(g_oleAutomation, t, VariantChangeType);
    HXL_BIND(g_oleAutomation, t, SysStringLen);
  });
}

const TMultimediaAPI& Multimedia() {
  return g_multimediaTable.Get([](TMultimediaAPI& t) {
    HXL_BIND(g_multimedia, t, waveOutGetNumDevs);
    HXL_BIND(g_multimedia, t, waveOutGetDevCapsA);
    HXL_BIND(g_multimedia, t, waveInGetNumDevs);
    HXL_BIND(g_multimedia, t, waveInGetDevCapsA);
    HXL_BIND(g_multimedia, t, midiOutGetNumDevs);
    HXL_BIND(g_multimedia, t, midiOutGetDevCapsA);
    HXL_BIND(g_multimedia, t, midiInGetNumDevs);
    HXL_BIND(g_multimedia, t, midiInGetDevCapsA);
    HXL_BIND(g_multimedia, t, auxGetNumDevs);
    HXL_BIND(g_multimedia, t, auxGetDevCapsA);
    HXL_BIND(g_multimedia, t, mixerGetNumDevs);
    HXL_BIND(g_multimedia, t, mixerGetDevCapsA);
  });
}

const TSpoolerAPI& Spooler() {
  return g_spoolerTable.Get([](TSpoolerAPI& t) {
    HXL_BIND(g_spooler, t, EnumPrintersA);
    HXL_BIND(g_spooler, t, GetDefaultPrinterA);
  });
}

const TShellAPI& Shell() {
  return g_shellTable.Get([](TShellAPI& t) {
    HXL_BIND(g_shell, t, SHGetSpecialFolderLocation);
    HXL_BIND(g_shell, t, SHGetPathFromIDListA);
    HXL_BIND(g_shell, t, SHGetPathFromIDListW);
    HXL_BIND(g_shell, t, SHGetFolderPathW);
    HXL_BIND(g_shell, t, SHGetFileInfoA);
    HXL_BIND(g_shell, t, ShellExecuteA);
  });
}

const TCommonDialogsAPI& CommonDialogs() {
  return g_commonDialogsTable.Get([](TCommonDialogsAPI& t) {
    HXL_BIND(g_commonDialogs, t, GetSaveFileNameA);
    HXL_BIND(g_commonDialogs, t, PrintDlgA);
  });
}

const TCommonControlsAPI& CommonControls() {
  return g_commonControlsTable.Get([](TCommonControlsAPI& t) {
    HXL_BIND(g_commonControls, t, InitCommonControls);
    HXL_BIND(g_commonControls, t, ImageList_Create);
    HXL_BIND(g_commonControls, t, ImageList_AddMasked);
    HXL_BIND(g_commonControls, t, ImageList_Destroy);
  });
}

#undef HXL_BIND

}  // namespace hxl
