// The system libraries that only some areas or only the overview window use, bound by name when
// first used rather than imported: a host that never asks for printers, multimedia devices,
// component objects, the shell or a save dialog does not pay for loading them (the spooler and
// the common dialogs alone take most of a process's start under some systems). Each table is
// bound once for the process, under a lock; a function the system lacks is null, and so is every
// function of a library it lacks. The libraries stay loaded until this library unloads.
#pragma once
#ifdef _WIN32

#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winspool.h>

namespace hxl {

// ole32.dll: the component library.
struct TOleAPI {
  decltype(&CoInitialize) CoInitialize = nullptr;
  decltype(&CoUninitialize) CoUninitialize = nullptr;
  decltype(&CoCreateInstance) CoCreateInstance = nullptr;
  decltype(&CLSIDFromProgID) CLSIDFromProgID = nullptr;
  decltype(&CoTaskMemFree) CoTaskMemFree = nullptr;
};
const TOleAPI& Ole();

// oleaut32.dll: automation.
struct TOleAutomationAPI {
  decltype(&GetActiveObject) GetActiveObject = nullptr;
  decltype(&VariantInit) VariantInit = nullptr;
  decltype(&VariantClear) VariantClear = nullptr;
  decltype(&VariantChangeType) VariantChangeType = nullptr;
  decltype(&SysStringLen) SysStringLen = nullptr;
};
const TOleAutomationAPI& OleAutomation();

// winmm.dll: the multimedia device lists.
struct TMultimediaAPI {
  decltype(&waveOutGetNumDevs) waveOutGetNumDevs = nullptr;
  decltype(&waveOutGetDevCapsA) waveOutGetDevCapsA = nullptr;
  decltype(&waveInGetNumDevs) waveInGetNumDevs = nullptr;
  decltype(&waveInGetDevCapsA) waveInGetDevCapsA = nullptr;
  decltype(&midiOutGetNumDevs) midiOutGetNumDevs = nullptr;
  decltype(&midiOutGetDevCapsA) midiOutGetDevCapsA = nullptr;
  decltype(&midiInGetNumDevs) midiInGetNumDevs = nullptr;
  decltype(&midiInGetDevCapsA) midiInGetDevCapsA = nullptr;
  decltype(&auxGetNumDevs) auxGetNumDevs = nullptr;
  decltype(&auxGetDevCapsA) auxGetDevCapsA = nullptr;
  decltype(&mixerGetNumDevs) mixerGetNumDevs = nullptr;
  decltype(&mixerGetDevCapsA) mixerGetDevCapsA = nullptr;
};
const TMultimediaAPI& Multimedia();

// winspool.drv: the printers. GetDefaultPrinterA came with Windows 2000.
struct TSpoolerAPI {
  decltype(&EnumPrintersA) EnumPrintersA = nullptr;
  BOOL(WINAPI* GetDefaultPrinterA)(LPSTR, LPDWORD) = nullptr;
};
const TSpoolerAPI& Spooler();

// shell32.dll: special folders, file icons, opening a document. The folder functions and the
// file information came with NT 4.0 and 95 (none on NT 3.51); the wide forms are failing stubs on
// the 95 family, and SHGetFolderPathW came with 2000.
struct TShellAPI {
  decltype(&SHGetSpecialFolderLocation) SHGetSpecialFolderLocation = nullptr;
  BOOL(WINAPI* SHGetPathFromIDListA)(LPCITEMIDLIST, LPSTR) = nullptr;
  BOOL(WINAPI* SHGetPathFromIDListW)(LPCITEMIDLIST, LPWSTR) = nullptr;
  HRESULT(WINAPI* SHGetFolderPathW)(HWND, int, HANDLE, DWORD, LPWSTR) = nullptr;
  decltype(&SHGetFileInfoA) SHGetFileInfoA = nullptr;
  decltype(&ShellExecuteA) ShellExecuteA = nullptr;
};
const TShellAPI& Shell();

// comdlg32.dll: the overview window's save and printer-setup dialogs.
struct TCommonDialogsAPI {
  decltype(&GetSaveFileNameA) GetSaveFileNameA = nullptr;
  decltype(&PrintDlgA) PrintDlgA = nullptr;
};
const TCommonDialogsAPI& CommonDialogs();

// comctl32.dll: the overview window's controls and images. Loading it registers the controls'
// window classes, which under some systems starts the desktop's own process first: a report
// never needs it.
struct TCommonControlsAPI {
  decltype(&InitCommonControls) InitCommonControls = nullptr;
  decltype(&ImageList_Create) ImageList_Create = nullptr;
  decltype(&ImageList_AddMasked) ImageList_AddMasked = nullptr;
  decltype(&ImageList_Destroy) ImageList_Destroy = nullptr;
};
const TCommonControlsAPI& CommonControls();

}  // namespace hxl

#endif  // _WIN32
