// The frame's text logic, without windows.h: command-line parameters, file names rebuilt from
// parameters split at blanks, the second start's hand-over payload, and the recent-files list.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace hxl::viewer {

using TFileExists = std::function<bool(const std::string& path)>;
using TSameText = std::function<bool(const std::string& a, const std::string& b)>;

// Splits a command line as the program's parameters are counted: blanks (and control characters)
// separate parameters, double quotes group blanks into a parameter and are removed. Element 0 is
// the program itself.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Removes blanks and control characters at both ends.
std::string TrimBlanks(const std::string& text);

// Rebuilds file names from parameters that may be pieces of a path split at blanks: each
// parameter and one blank are appended to an accumulator; when the trimmed accumulator names an
// existing file it becomes a file name and the accumulator starts again. Pieces that never
// complete a file name stay in the accumulator.
std::vector<std::string> RebuildFileNames(const std::vector<std::string>& params, const TFileExists& fileExists);

// Hand-over of a second start's parameters to the running copy: the second start's current
// folder (so that relative names mean what they meant there), then at most kHandOverMaxParams
// parameters, each cut to kHandOverMaxLength characters; every entry is followed by a zero byte.
constexpr size_t kHandOverMaxParams = 10;
constexpr size_t kHandOverMaxLength = 300;
constexpr size_t kHandOverMaxBytes = (kHandOverMaxParams + 1) * (kHandOverMaxLength + 1);
std::string EncodeHandOver(const std::string& folder, const std::vector<std::string>& params);
// Reads a payload received from another process. False (outputs untouched) when it is not one
// that EncodeHandOver can produce: too long, not terminated, no folder entry, too many or too
// long entries, control characters inside an entry.
bool DecodeHandOver(const void* data, size_t size, std::string& folder, std::vector<std::string>& params);

// `path` as seen from `folder`: absolute paths ("C:\...", "\\server\...") and drive-relative
// ones ("C:name") stay as they are, a path from the root ("\name") takes the folder's drive,
// anything else is appended to the folder. An empty folder leaves the path unchanged.
std::string ResolveAgainst(const std::string& folder, const std::string& path);

// Letter-case-insensitive comparison of ASCII letters (bytes above 127 compare exactly).
bool SameTextAscii(const std::string& a, const std::string& b);

// The recent-files list: newest first, at most Max() entries.
class TRecentList {
 public:
  static constexpr int kDefaultMax = 10;
  explicit TRecentList(TSameText sameText = SameTextAscii) : sameText_(std::move(sameText)) {}

  // Adds a path at the top; a path already listed (letter case ignored) moves to the top; the
  // oldest entries are dropped beyond the maximum.
  void Add(const std::string& path);
  // Removes the entry at `index` (ignored when out of range).
  void Remove(int index);
  void Clear() { items_.clear(); }
  int IndexOf(const std::string& path) const;

  int Max() const { return max_; }
  // Accepts 1..kDefaultMax; other values leave the maximum unchanged. Drops entries beyond it.
  void SetMax(long long max);
  const std::vector<std::string>& Items() const { return items_; }

  // Loads the list from stored values: `count` entries named "H0", "H1", ... read through
  // `readValue` (false when missing). Entries may carry "|" and a number after the path, which
  // is dropped. Missing, empty and repeated entries are skipped.
  void LoadFrom(long long count, const std::function<bool(const std::string& name, std::string& value)>& readValue);

 private:
  void Trim();
  TSameText sameText_;
  std::vector<std::string> items_;
  int max_ = kDefaultMax;
};

// The path part of a stored entry ("path|number" -> "path").
std::string StripEntrySuffix(const std::string& entry);
// Menu caption of entry `index` (from 0): numbered, with an accelerator on the first ten,
// ampersands of the path doubled.
std::string RecentCaption(int index, const std::string& path);

}  // namespace hxl::viewer
