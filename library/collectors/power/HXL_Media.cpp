#include "HXL_Media.h"

#include <windows.h>
#include <mmsystem.h>

#include "HXL_Devices.h"

namespace hxl {

namespace {

// One kind of multimedia device: its count and capability calls, read into the kind's list.
template <typename Caps>
void AddDevices(UINT (WINAPI* count)(), MMRESULT (WINAPI* caps)(UINT_PTR, Caps*, UINT), TStringList& list) {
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
  AddDevices<WAVEOUTCAPSA>(waveOutGetNumDevs, waveOutGetDevCapsA, lists_.WAVEOut);
  AddDevices<WAVEINCAPSA>(waveInGetNumDevs, waveInGetDevCapsA, lists_.WAVEIn);
  AddDevices<MIDIOUTCAPSA>(midiOutGetNumDevs, midiOutGetDevCapsA, lists_.MIDIOut);
  AddDevices<MIDIINCAPSA>(midiInGetNumDevs, midiInGetDevCapsA, lists_.MIDIIn);
  AddDevices<AUXCAPSA>(auxGetNumDevs, auxGetDevCapsA, lists_.AUX);
  AddDevices<MIXERCAPSA>(mixerGetNumDevs, mixerGetDevCapsA, lists_.Mixer);
}

void TMedia::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteMediaLines(lists_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
