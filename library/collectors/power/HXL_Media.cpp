#include "HXL_Media.h"

#include <windows.h>
#include <mmsystem.h>

#include "HXL_Devices.h"
#include "Qorvex_SystemLibraries.h"

namespace hxl {

namespace {

// One kind of multimedia device: its count and capability calls, read into the kind's list;
// nothing where the system has no multimedia library.
template <typename Caps>
void AddDevices(UINT (WINAPI* count)(), MMRESULT (WINAPI* caps)(UINT_PTR, Caps*, UINT), TStringList& list) {
  if (!count || !caps) return;
  const UINT n = count();
  for (UINT i = 0; i < n; ++i) {
    Caps c = {};
    if (caps(i, &c, sizeof c) != MMSYSERR_NOERROR) continue;
    AddUniqueLine(list, MediaDeviceLine(c.szPname, sizeof c.szPname, c.vDriverVersion));
  }
}

}  // namespace

TMedia::TMedia() : TMedia(nullptr) {}

TMedia::TMedia(const TDevices* catalogue) {
  SetExceptionModes(ModeSet(emExceptionStack));
  const TDeviceCatalogue devices(catalogue);
  TMediaDevices media = ScanMediaDevices(devices.Devices());
  lists_.Devices = media.Names;
  soundCardIndex_ = media.SoundCardIndex;
  gamePortIndex_ = media.GamePortIndex;
}

void TMedia::GetInfo() {
  const TMultimediaAPI& mm = Multimedia();
  AddDevices<WAVEOUTCAPSA>(mm.waveOutGetNumDevs, mm.waveOutGetDevCapsA, lists_.WAVEOut);
  AddDevices<WAVEINCAPSA>(mm.waveInGetNumDevs, mm.waveInGetDevCapsA, lists_.WAVEIn);
  AddDevices<MIDIOUTCAPSA>(mm.midiOutGetNumDevs, mm.midiOutGetDevCapsA, lists_.MIDIOut);
  AddDevices<MIDIINCAPSA>(mm.midiInGetNumDevs, mm.midiInGetDevCapsA, lists_.MIDIIn);
  AddDevices<AUXCAPSA>(mm.auxGetNumDevs, mm.auxGetDevCapsA, lists_.AUX);
  AddDevices<MIXERCAPSA>(mm.mixerGetNumDevs, mm.mixerGetDevCapsA, lists_.Mixer);
}

void TMedia::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteMediaLines(lists_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
