// Pure part of the multimedia collector: device lines, the media device nodes of the device
// catalogue with the sound card and game port among them, and the report element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "HXL_Common.h"
#include "HXL_DevicesData.h"

namespace hxl {

// Index of the media class in the device-class table.
constexpr uint8_t kMediaDeviceClass = 30;

// "<product> v<major>.<minor>": the product name ends at the first zero byte or after `size`
// bytes (at most 32); major and minor are the high and low byte of the driver version word.
std::string MediaDeviceLine(const char* productName, size_t size, uint32_t driverVersion);

// Appends the line unless the list already holds an equal one; true when it was appended.
bool AddUniqueLine(TStringList& list, const std::string& line);

// The media devices of a sorted catalogue, in its order, with the index of the game port (the
// last whose upper-cased name holds "GAME") and of the sound card (the first other one with a
// location text); -1 where there is none.
struct TMediaDevices {
  TStringList Names;
  int32_t SoundCardIndex = -1;
  int32_t GamePortIndex = -1;
};
TMediaDevices ScanMediaDevices(const std::vector<TDevice>& devices);

struct TMediaLists {
  TStringList Devices, AUX, MIDIIn, Mixer, WAVEOut, WAVEIn, MIDIOut;
};
// The Media element (without header and footer).
void WriteMediaLines(const TMediaLists& lists, TStringList& report);

}  // namespace hxl
