// A report as the fleet store sees it: read with the viewer's document model (the same decoding
// of every encoding the writer declares), then reduced to what the store keeps of a snapshot:
// the areas it holds, the items of each area with their fields, the volatile readings, and the
// values that identify the machine.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hxl::fleet {

// One thing of an area (a program, a disk, an adapter ...). `key` says which thing it is across
// snapshots; `fields` are its stable values, compared between snapshots.
struct TItem {
  std::string area;
  std::string key;
  std::string name;  // what the questions search by (a program's name without its version)
  std::map<std::string, std::string> fields;
};

// A value that moves by itself (free space, free memory, uptime, processes): kept per snapshot,
// never a change.
struct TMeasurement {
  std::string area, key, name;
  double value = 0;
};

enum TAreaState { asMissing = 0, asPresent = 1, asFailed = 2 };

struct TIdentityValues {
  std::string uuid, serial, name;
  std::vector<std::string> macs;
};

struct TSnapshot {
  std::string machineName;  // the header's machine attribute
  std::string os;           // the header's os attribute
  std::map<std::string, TAreaState> areas;  // every area of the table: present, failed or missing
  std::map<std::string, std::string> failures;  // area -> the library's error text
  std::vector<TItem> items;                 // sorted by area, then key
  std::vector<TMeasurement> measurements;
  TIdentityValues identity;
  // Summary for the questions.
  std::string cpu;
  int64_t memoryMB = -1;
};

// The areas the store keeps as items, in display order.
const std::vector<std::string>& ItemAreas();
bool IsItemArea(const std::string& area);

// Decodes raw report bytes as the viewer does and reduces them. False with a reason a user can
// act on ("not a report: ...", "not well-formed XML at line 3, column 7: ...", "empty file").
bool ReadSnapshot(const std::string& raw, TSnapshot& snapshot, std::string& error);

// The version a program's display name carries ("Mozilla Firefox 3.6.13 (en-US)" ->
// "Mozilla Firefox (en-US)", "3.6.13"): the report names programs by their display name alone, and
// many put their version there, so an upgrade would otherwise read as a removal and an addition.
void SplitProgramVersion(const std::string& displayName, std::string& name, std::string& version);

// A normalised MAC address ("00:1A:2B:3C:4D:5E") or "" when the text is not one.
std::string NormalMac(const std::string& text);
// A normalised firmware UUID (32 upper-case hexadecimal digits) or "" when it is not one.
std::string NormalUuid(const std::string& text);

// Seconds of an uptime text as the library writes it ("2 Days, 5 Hours, 3 Minutes, 1 Seconds."),
// or -1.
double UptimeSeconds(const std::string& text);

}  // namespace hxl::fleet
