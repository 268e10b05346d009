// The questions the store answers, each a table of text.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "Store.h"

namespace hxl::fleet {

struct TTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  bool cut = false;  // more rows matched than the limit asked for
};

struct TFilters {
  long long memoryBelowMB = -1;
  std::vector<std::string> has, lacks;  // program names ('*' matches any text)
  double freeBelowBytes = -1, freeBelowPercent = -1;
  std::string os, cpu, name;           // parts of the text, letter case ignored
  long long notSeenDays = -1;
};

// Machines as they were at `at` (their last report collected by then), filtered; `now` for
// "not seen". at = 0: as they are now. `limit` rows at most (0: all), in name order.
TTable FindMachines(TStore& store, const TFilters& filters, time_t at, time_t now, size_t limit = 0);
TTable ShowMachine(TStore& store, int64_t machine);
// In the order they were collected; `limit` rows at most (0: all).
TTable Changes(TStore& store, time_t since, const std::string& area, int64_t machine, size_t limit = 0);
// Differences between two reports of one machine (areas both hold).
TTable DiffReports(TStore& store, int64_t fromReport, int64_t toReport);
// Open conflicts; with `settled`, those settled too, with how (merged N, kept apart N).
TTable Conflicts(TStore& store, bool settled = false);
// One statement of the user's, on a read-only connection.
TTable ReadOnlySql(TDatabase& db, const std::string& sql);
// Consistency of the store: one row per problem found.
TTable Check(TStore& store);

}  // namespace hxl::fleet
