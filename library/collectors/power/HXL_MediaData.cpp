#include "HXL_MediaData.h"

#include <algorithm>

#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"

namespace hxl {

std::string MediaDeviceLine(const char* productName, size_t size, uint32_t driverVersion) {
  const size_t limit = std::min<size_t>(size, 32);
  size_t n = 0;
  while (productName && n < limit && productName[n] != '\0') ++n;
  return Format("%s v%d.%d", std::string(productName ? productName : "", n), (driverVersion >> 8) & 0xFFu,
                driverVersion & 0xFFu);
}

bool AddUniqueLine(TStringList& list, const std::string& line) {
  if (std::find(list.begin(), list.end(), line) != list.end()) return false;
  list.Add(line);
  return true;
}

TMediaDevices ScanMediaDevices(const std::vector<TDevice>& devices) {
  TMediaDevices media;
  for (const TDevice& d : devices) {
    if (d.DeviceClass != kMediaDeviceClass) continue;
    const std::string name = d.FriendlyName.empty() ? d.Description : d.FriendlyName;
    const int32_t index = media.Names.Count();
    media.Names.Add(name);
    if (UpperCase(name).find("GAME") != std::string::npos)
      media.GamePortIndex = index;
    else if (!d.Location.empty() && media.SoundCardIndex == -1)
      media.SoundCardIndex = index;
  }
  return media;
}

void WriteMediaLines(const TMediaLists& lists, TStringList& report) {
  struct TListPart {
    const TStringList* list;
    const char* countName;
    const char* itemName;
  };
  struct TSection {
    const char* name;
    TListPart parts[2];
  };
  const TSection sections[] = {
      {"Devices", {{&lists.Devices, "Count", "Device"}, {nullptr, nullptr, nullptr}}},
      {"WAVE", {{&lists.WAVEIn, "WaveInCount", "WaveIn"}, {&lists.WAVEOut, "WaveOutCount", "WaveOut"}}},
      {"MIDI", {{&lists.MIDIIn, "MIDIInCount", "MIDIIn"}, {&lists.MIDIOut, "MIDIOutCount", "MIDIOut"}}},
      {"AUX", {{&lists.AUX, "AUXCount", "AUX"}, {nullptr, nullptr, nullptr}}},
      {"Mixer", {{&lists.Mixer, "MixerCount", "Mixer"}, {nullptr, nullptr, nullptr}}},
  };
  TReportWriter w(report);
  auto element = w.Element("Media", "TMedia");
  for (const TSection& s : sections) {
    auto section = w.Section(s.name);
    for (const TListPart& p : s.parts)
      if (p.list) w.List(p.countName, *p.list, p.itemName);
  }
}

}  // namespace hxl
