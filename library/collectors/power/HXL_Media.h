// TMedia: the multimedia hardware: the media device nodes of the device catalogue and the wave,
// MIDI, auxiliary and mixer devices the multimedia system offers.
#pragma once

#include <cstdint>

#include "HXL_Common.h"
#include "HXL_MediaData.h"

namespace hxl {

class TDevices;

class TMedia : public TCollector {
 public:
  // Reads the media device nodes of the device catalogue once.
  TMedia();
  // With the device catalogue its owner gathered (null: one of its own).
  explicit TMedia(const TDevices* catalogue);

  // Adds the multimedia devices not listed yet; repeated gathering keeps the earlier lines.
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  const TStringList& Devices() const { return lists_.Devices; }
  const TStringList& AUX() const { return lists_.AUX; }
  const TStringList& MIDIIn() const { return lists_.MIDIIn; }
  const TStringList& Mixer() const { return lists_.Mixer; }
  const TStringList& WAVEOut() const { return lists_.WAVEOut; }
  const TStringList& WAVEIn() const { return lists_.WAVEIn; }
  const TStringList& MIDIOut() const { return lists_.MIDIOut; }
  int32_t SoundCardIndex() const { return soundCardIndex_; }
  int32_t GamePortIndex() const { return gamePortIndex_; }

 private:
  TMediaLists lists_;
  int32_t soundCardIndex_ = -1;
  int32_t gamePortIndex_ = -1;
};

}  // namespace hxl
