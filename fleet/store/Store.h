// The fleet store: reports loaded into machines, snapshots, items, changes and measurements.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Db.h"
#include "FleetReport.h"
#include "Identity.h"

namespace hxl::fleet {

enum TImportKind { ikNew, ikChanged, ikUnchanged, ikDuplicate, ikUnreadable };
const char* ImportKindName(TImportKind kind);

struct TImportResult {
  TImportKind kind = ikUnreadable;
  std::string reason;  // why a file is unreadable
  int64_t machine = 0, report = 0;
  std::string rule;    // the identity rule that matched ("new" for a new machine)
  bool conflict = false;
};

// Item fields as stored: "name<TAB>value" lines, with '\', tab and line ends escaped.
std::string FieldsText(const std::map<std::string, std::string>& fields);
std::map<std::string, std::string> FieldsOf(const std::string& text);

std::string Compress(const std::string& bytes);
// False when the bytes are not what Compress made.
bool Decompress(const std::string& bytes, std::string& out);

// A report read and made ready for the store, apart from any store: its content hash, what it
// holds, and its compressed bytes. Made on any thread (the importer reads ahead on others).
struct TReadReport {
  std::string hash;
  std::string fileName;
  time_t collectedAt = 0;
  size_t size = 0;
  bool readable = false;
  std::string reason;  // why it is unreadable
  TSnapshot snapshot;
  std::string stored;  // Compress(bytes)
};
// `hints` (StoreHints) spares reading areas as the store holds them; `hash` is the bytes' content
// hash when it is known already.
TReadReport ReadReport(const std::string& bytes, const std::string& fileName, time_t fileTime,
                       const THintSource& hints = {}, const std::string& hash = "");
// The area hints of a store, read over a connection of the caller's (one thread at a time).
THintSource StoreHints(std::shared_ptr<TDatabase> db);

class TStore {
 public:
  explicit TStore(std::unique_ptr<TDatabase> db);
  TDatabase& Db() { return *db_; }

  // Loads one report (its bytes, its file name, the file's modification time). A failure of the
  // store throws TDbError with nothing of the report kept; a bad report is an ikUnreadable result.
  TImportResult Import(const std::string& bytes, const std::string& fileName, time_t fileTime);
  // The same for a report read already (by ReadReport).
  TImportResult Import(const TReadReport& report);
  // True when a report of this content hash is in the store (a duplicate).
  bool HasReport(const std::string& hash);

  // The machine a user names: its number, or its name (letter case ignored; the most recently
  // seen when several share it). 0 when none.
  int64_t FindMachine(const std::string& text);
  // The report of a machine collected at or before `at` (the latest when at is 0); 0 when none.
  int64_t ReportAt(int64_t machine, time_t at);
  // The stored bytes of a report, as the file was.
  std::string RawReport(int64_t report);

  // Identity review: merge `from` into `into` (its reports, identities and history), reversibly;
  // split undoes a merge (by the number `merge` gives). Both return the merge number.
  int64_t Merge(int64_t from, int64_t into);
  void Split(int64_t mergeId);
  // The last merge into a machine that is not undone, 0 when none.
  int64_t LastMergeInto(int64_t machine);
  // A conflict settled without a merge: the report's machine and the candidates are machines of
  // their own. Recorded (the decision's number is returned) and undone by Reopen. Later reports
  // that match the same candidates by the same rule are listed as settled by this decision.
  int64_t KeepApart(int64_t conflict);
  void Reopen(int64_t conflict);

  // Recomputes a machine's items and change log from its stored reports in collection order.
  void Rebuild(int64_t machine);

 private:
  struct TAppliedCounts {
    size_t changes = 0;
  };
  int64_t CreateMachine(const TSnapshot& s, const std::string& now);
  using TMachineValueSets = std::map<std::string, std::set<std::string>>;
  // Adds the keys a machine does not have (`has`: those it has, when known).
  void AddIdentity(int64_t machine, const std::vector<TIdentityKey>& keys, const TMachineValueSets* has = nullptr);
  // Brings a machine's items and change log to the report after `previous` (0: its first).
  TAppliedCounts Apply(int64_t machine, int64_t report, int64_t previous, const std::string& collected,
                       const TSnapshot& s);
  void UpdateSummary(int64_t machine);
  bool FindDuplicate(const std::string& hash, TImportResult& result);
  const TJunkSet& LoadJunk();

  std::unique_ptr<TDatabase> db_;
  std::unique_ptr<TStatement> hashExists_, insertReport_, lookupIdentity_,
      machineValues_, addIdentity_, areaDigest_, setDigest_, touchArea_, currentItems_, removeItem_,
      changeItem_, touchItem_, insertChange_, lastCollected_, updateSummary_, setSummary_, insertRaw_;
  std::unique_ptr<TBulkInsert> items_, areas_, measurements_;
  TJunkSet junk_;
  bool junkLoaded_ = false;
};

}  // namespace hxl::fleet
