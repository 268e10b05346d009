// A report as the fleet store sees it: read with the viewer's document model (the same decoding
// of every encoding the writer declares), then reduced to what the store keeps of a snapshot:
// the areas it holds, the items of each area with their fields, the volatile readings, and the
// values that identify the machine.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hxl::viewer {
class TReportDocument;
}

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

// Where an area's items come from in a report: the digest of its collector element's text, and the
// place of its items among the report's (`start`: the items of the areas before it by name; the
// numbers that tell apart two items of one key count from the report's first item). The same text
// at the same place gives the same items. `digest` is empty for areas that are always read (those
// with readings that move by themselves: their text changes with every report).
struct TAreaSource {
  std::string digest;
  int64_t start = 0, count = 0;
  bool read = true;  // false: its items were left unread (AreaItems reads them)
};

// The areas the store holds of the machine a report probably comes from (by its name): each
// area's text digest and item count. An area whose text is one of these is not read into items
// while the report is read; the store reads it only if its own machine's text differs.
using TAreaHints = std::map<std::string, std::vector<TAreaSource>>;
using THintSource = std::function<TAreaHints(const std::string& machineName)>;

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
  std::map<std::string, TAreaSource> sources;  // per present area
  // The document, kept while an area's items are unread.
  std::shared_ptr<const viewer::TReportDocument> document;
};

// The items of one area, sorted by key: those read, or read now from the document when they were
// left unread.
std::vector<TItem> AreaItems(const TSnapshot& snapshot, const std::string& area);

// The areas the store keeps as items, in display order.
const std::vector<std::string>& ItemAreas();
bool IsItemArea(const std::string& area);

// Decodes raw report bytes as the viewer does and reduces them. False with a reason a user can
// act on ("not a report: ...", "not well-formed XML at line 3, column 7: ...", "empty file").
// With `hints`, areas whose text is as a hint says are left unread (see TAreaHints).
bool ReadSnapshot(const std::string& raw, TSnapshot& snapshot, std::string& error, const THintSource& hints = {});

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
