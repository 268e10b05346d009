/*
 * Turns raw inventory reports into rows of a SQL store and keeps each machine's derived state in
 * step with them. Import reads a report (or takes one ReadReport already read), matches it to a
 * machine by its identity keys inside one transaction, and records the report, its raw bytes,
 * areas and measurements. It then either diffs the new items against the machine's current ones
 * (Apply) or, for a report collected earlier than the machine's latest, rebuilds that machine from
 * all its stored reports (Rebuild). Prepared statements are made on first use, kept in members and
 * reset after each read. Merge, Split, KeepApart and Reopen settle identity conflicts through the
 * exact markers "merged <id>" and "kept apart <id>", which later steps match as text.
 */
#include "Store.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "CollectTime.h"
#include "History.h"
#include "Schema.h"

namespace hxl::fleet {

// The table is indexed by the enumerator's value, so its order has to follow the declaration order
// of TImportKind.
const char* ImportKindName(TImportKind kind) {
  static const char* const kNames[] = {"new", "changed", "unchanged", "duplicate", "unreadable"};
  return kNames[kind];
}

// Writes one line per field, name TAB value NEWLINE, in the map's sorted key order. Backslash,
// tab, newline and CR are escaped so the separators stay unambiguous, e.g. {"a\tb": "x"} becomes
// a, backslash, t, b, TAB, x, NEWLINE; FieldsOf reads it back.
std::string FieldsText(const std::map<std::string, std::string>& fields) {
  std::string out;
  auto put = [&out](const std::string& s) {
    for (char c : s) {
      if (c == '\\') out += "\\\\";
      else if (c == '\t') out += "\\t";
      else if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else out += c;
    }
  };
  for (const auto& f : fields) {
    put(f.first);
    out += '\t';
    put(f.second);
    out += '\n';
  }
  return out;
}

std::map<std::string, std::string> FieldsOf(const std::string& text) {
  std::map<std::string, std::string> fields;
  // cur points at whichever of name or value the current line is filling; a tab switches it to
  // value.
  std::string name, value, *cur = &name;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A backslash followed by t, n or r gives the control character, and before any other
    // character gives that character. A lone backslash at the very end falls through and is kept
    // literally.
    if (c == '\\' && i + 1 < text.size()) {
      const char n = text[++i];
      *cur += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else if (c == '\t') {
      cur = &value;
    } else if (c == '\n') {
      // A field is stored only at its newline, so text after the last newline is dropped. A
      // repeated name keeps the later value.
      fields[name] = value;
      name.clear();
      value.clear();
      cur = &name;
    } else {
      *cur += c;
    }
  }
  return fields;
}

// Stored reports are zstd frames (they carry their size). Stores written before hold zlib
// streams after an 8-byte little-endian size; both are read.
std::string Compress(const std::string& bytes) {
  // One context for the whole run: making one per report costs more than compressing it.
  static thread_local std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)> cctx(ZSTD_createCCtx(), &ZSTD_freeCCtx);
  // The output is sized to zstd's bound so one call always fits; it is then trimmed to the frame's
  // real size. The last argument of the compress call is the compression level.
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  // A context that could not be created counts as a failure, like a zstd error code.
  const size_t n = cctx ? ZSTD_compressCCtx(cctx.get(), &out[0], out.size(), bytes.data(), bytes.size(), 1) : 0;
  if (!cctx || ZSTD_isError(n)) throw TDbError("cannot compress a report");
  out.resize(n);
  return out;
}

namespace {

// Reads the older layout: an 8-byte little-endian length, then a zlib stream. Returns false on a
// short input, an oversized length or any inflate error.
bool DecompressZlib(const std::string& bytes, std::string& out) {
  if (bytes.size() < 8) return false;
  uint64_t n = 0;
  // Walks from byte 7 down to byte 0, so byte 0 ends up least significant; bytes 10 00 00 00 00 00
  // 00 00 give 16.
  for (int i = 7; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
  // The length comes from the stored data, so it is capped at 2^31 before the buffer is allocated
  // from it.
  if (n > (1ull << 31)) return false;
  out.assign(static_cast<size_t>(n), '\0');
  uLongf size = static_cast<uLongf>(n);
  const int rc = uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(bytes.data() + 8),
                            static_cast<uLong>(bytes.size() - 8));
  // Accepted only when zlib finished and filled exactly the announced length.
  return rc == Z_OK && size == n;
}

}  // namespace

// Inputs that do not open with the zstd frame magic, including anything shorter than 4 bytes, go
// to the zlib reader.
bool Decompress(const std::string& bytes, std::string& out) {
  static const unsigned char kZstdMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kZstdMagic, 4) != 0) return DecompressZlib(bytes, out);
  const unsigned long long n = ZSTD_getFrameContentSize(bytes.data(), bytes.size());
  // The buffer is sized from the frame header, so frames with no recorded size, a bad header or
  // more than 2^31 bytes are refused.
  if (n == ZSTD_CONTENTSIZE_UNKNOWN || n == ZSTD_CONTENTSIZE_ERROR || n > (1ull << 31)) return false;
  out.assign(static_cast<size_t>(n), '\0');
  // A frame of zero bytes is decompressed into a null buffer of capacity 0. The result must match
  // the header's size exactly.
  const size_t got = ZSTD_decompress(n ? &out[0] : nullptr, out.size(), bytes.data(), bytes.size());
  return !ZSTD_isError(got) && got == n;
}

namespace {

// Lower-cases byte by byte through the C locale function; the unsigned cast keeps bytes above 127
// valid arguments. Used for name_lc and for case-insensitive name lookups.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Any state other than present or failed is written as "missing".
const char* StateName(TAreaState s) { return s == asPresent ? "present" : s == asFailed ? "failed" : "missing"; }

// A current item row read back from the store, kept by key so that removals can find its row id
// and changes can compare its name.
struct TStoredItem {
  int64_t id;
  std::string name;
  std::map<std::string, std::string> fields;
};

}  // namespace

// The schema is checked or created before any statement is prepared on the store.
TStore::TStore(std::unique_ptr<TDatabase> db) : db_(std::move(db)) { EnsureSchema(*db_); }

// Read once per TStore and cached, grouped by kind; rows added to junk later are not seen by this
// object.
const TJunkSet& TStore::LoadJunk() {
  if (!junkLoaded_) {
    auto q = db_->Prepare("SELECT kind, value FROM junk");
    while (q->Step()) junk_[q->Text(0)].insert(q->Text(1));
    junkLoaded_ = true;
  }
  return junk_;
}

// The new machine takes the report's machine name; its id comes back through RETURNING.
int64_t TStore::CreateMachine(const TSnapshot& s, const std::string& now) {
  auto q = db_->Prepare("INSERT INTO machine (name, created) VALUES (?, ?) RETURNING id");
  q->BindText(1, s.machineName);
  q->BindText(2, now);
  q->Step();
  return q->Int(0);
}

// Identity keys already among the machine's values in has, as read while matching, are skipped. A
// null has sends every key, and ON CONFLICT DO NOTHING leaves pairs the table already holds
// untouched.
void TStore::AddIdentity(int64_t machine, const std::vector<TIdentityKey>& keys, const TMachineValueSets* has) {
  if (!addIdentity_)
    addIdentity_ = db_->Prepare(
        "INSERT INTO machine_identity (machine_id, kind, value) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
  for (const TIdentityKey& k : keys) {
    if (has) {
      auto kind = has->find(k.kind);
      if (kind != has->end() && kind->second.count(k.value)) continue;  // the machine's already
    }
    addIdentity_->BindInt(1, machine);
    addIdentity_->BindText(2, k.kind);
    addIdentity_->BindText(3, k.value);
    addIdentity_->RunDeferred();
  }
}

// Moves one machine's item, change_log and area_state rows from their state after previous to the
// state of report s. Only areas present in s are read, and an area is skipped when its text
// digest, or else its item digest, is unchanged. Other areas are diffed against the stored current
// items. Returns the number of change_log rows written; a first-seen area writes none.
TStore::TAppliedCounts TStore::Apply(int64_t machine, int64_t report, int64_t previous, const std::string& collected,
                                     const TSnapshot& s) {
  TAppliedCounts counts;
  if (!areaDigest_) {
    areaDigest_ = db_->Prepare(
        "SELECT area, digest, last_report, text_digest, item_start FROM area_state WHERE machine_id = ?");
    setDigest_ = db_->Prepare(
        "INSERT INTO area_state (machine_id, area, digest, text_digest, item_start, item_count) VALUES (?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (machine_id, area) DO UPDATE SET digest = excluded.digest, text_digest = excluded.text_digest,"
        " item_start = excluded.item_start, item_count = excluded.item_count");
    // Every item still held in an area the report holds was seen in it. The items' rows are not
    // rewritten for each report, nor the area's: its last_report is empty while the machine's last
    // report holds it, and set when a report lacks it (the view item_seen joins the three).
    touchArea_ = db_->Prepare("UPDATE area_state SET last_report = ? WHERE machine_id = ? AND area = ?");
    currentItems_ = db_->Prepare(
        "SELECT id, item_key, name, fields FROM item WHERE machine_id = ? AND area = ? AND removed_report IS NULL");
    items_ = std::make_unique<TBulkInsert>(
        *db_, "item",
        std::vector<std::string>{"machine_id", "area", "item_key", "name", "name_lc", "fields", "first_report",
                                 "last_report"},
        "itttttii");
    // A removed item was last seen in the area's last report before this one.
    removeItem_ = db_->Prepare("UPDATE item SET removed_report = ?, last_report = coalesce(?, last_report) WHERE id = ?");
    changeItem_ = db_->Prepare("UPDATE item SET fields = ?, name = ?, name_lc = ?, last_report = ? WHERE id = ?");
    insertChange_ = db_->Prepare(
        "INSERT INTO change_log (machine_id, report_id, collected, area, item_key, name, kind, field, old_value,"
        " new_value) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  }
  // Per area: digest is of its items, text is the digest of its text in the report, and start of
  // -1 means no text digest is stored.
  struct TAreaRow {
    std::string digest, text;  // of its items, of its element's text
    int64_t start = -1;
    bool current = true;       // held by the machine's last report (last_report empty)
  };
  std::map<std::string, TAreaRow> digests;
  areaDigest_->BindInt(1, machine);
  // For an area whose last_report is set, that value is its last holding report. For an area the
  // previous report held, it is previous. With no previous report, the area has no entry.
  std::map<std::string, int64_t> lastSeen;  // area -> the last report that held it
  while (areaDigest_->Step()) {
    TAreaRow& row = digests[areaDigest_->Text(0)];
    row.digest = areaDigest_->Text(1);
    row.current = areaDigest_->IsNull(2);
    if (!row.current)
      lastSeen[areaDigest_->Text(0)] = areaDigest_->Int(2);
    else if (previous)
      lastSeen[areaDigest_->Text(0)] = previous;
    // The text digest is used only when it and item_start are both stored; otherwise text stays
    // empty and never matches.
    if (!areaDigest_->IsNull(3) && !areaDigest_->IsNull(4)) {
      row.text = areaDigest_->Text(3);
      row.start = areaDigest_->Int(4);
    }
  }
  areaDigest_->Reset();
  // A source with an empty digest means the report gave no text digest for the area, and setDigest
  // then writes NULL into the three text columns.
  static const TAreaSource kNoSource;
  auto setDigest = [&](const std::string& area, const std::string& digest, const TAreaSource& src) {
    setDigest_->BindInt(1, machine);
    setDigest_->BindText(2, area);
    setDigest_->BindText(3, digest);
    if (src.digest.empty()) {
      for (int i = 4; i <= 6; ++i) setDigest_->BindNull(i);
    } else {
      setDigest_->BindText(4, src.digest);
      setDigest_->BindInt(5, src.start);
      setDigest_->BindInt(6, src.count);
    }
    setDigest_->RunDeferred();
  };

  for (const auto& a : s.areas) {
    if (a.second != asPresent) continue;  // not collected or failed: nothing is known of its items
    const std::string& area = a.first;
    auto found = s.sources.find(area);
    const TAreaSource& src = found == s.sources.end() ? kNoSource : found->second;
    auto known = digests.find(area);
    // The same text as the last time: the same items (their names do not depend on the area's
    // place in the report), not read at all.
    const bool sameText = known != digests.end() && !src.digest.empty() && known->second.text == src.digest;
    if (sameText) continue;
    std::vector<TItem> after = AreaItems(s, area);
    const std::string digest = AreaDigest(after, area);
    // The items are equal even though the text changed, so only the text columns are refreshed,
    // and only when the report supplies them.
    if (known != digests.end() && known->second.digest == digest) {
      if (!src.digest.empty()) setDigest(area, digest, src);  // other text, the same items
      continue;
    }
    // The first time an area is seen on a machine is its baseline: items, no changes. Items of an
    // area are only ever written with its digest, so without one there are none to read.
    const bool silent = known == digests.end();
    std::vector<TItem> before;
    std::map<std::string, TStoredItem> stored;
    if (!silent) {
      currentItems_->BindInt(1, machine);
      currentItems_->BindText(2, area);
    }
    while (!silent && currentItems_->Step()) {
      TItem it;
      it.area = area;
      it.key = currentItems_->Text(1);
      it.name = currentItems_->Text(2);
      it.fields = FieldsOf(currentItems_->Text(3));
      stored[it.key] = {currentItems_->Int(0), it.name, it.fields};
      before.push_back(std::move(it));
    }
    if (!silent) currentItems_->Reset();
    // The query has no ORDER BY, so the stored items are sorted by key here before they are
    // diffed.
    std::sort(before.begin(), before.end(), [](const TItem& x, const TItem& y) { return x.key < y.key; });
    const std::vector<TChange> changes = DiffItems(before, after, {area});
    std::set<std::string> changedKeys;
    for (const TChange& c : changes) {
      // A removed item gets this report as removed_report. Its last_report becomes the area's last
      // holding report, or stays as it was when lastSeen has none (coalesce with NULL).
      if (c.kind == "removed") {
        removeItem_->BindInt(1, report);
        if (lastSeen.count(area))
          removeItem_->BindInt(2, lastSeen[area]);
        else
          removeItem_->BindNull(2);
        removeItem_->BindInt(3, stored[c.key].id);
        removeItem_->RunDeferred();
      } else if (c.kind == "changed") {
        changedKeys.insert(c.key);
      }
      if (!silent) {
        insertChange_->BindInt(1, machine);
        insertChange_->BindInt(2, report);
        insertChange_->BindText(3, collected);
        insertChange_->BindText(4, c.area);
        insertChange_->BindText(5, c.key);
        insertChange_->BindText(6, c.name);
        insertChange_->BindText(7, c.kind);
        insertChange_->BindText(8, c.field);
        insertChange_->BindText(9, c.oldValue);
        insertChange_->BindText(10, c.newValue);
        insertChange_->RunDeferred();
        ++counts.changes;
      }
    }
    // Keys not stored are queued as new rows whose first and last report are this one. Stored ones
    // are rewritten only when the diff changed them or their name differs; untouched items keep
    // their rows.
    for (const TItem& it : after) {
      auto st = stored.find(it.key);
      if (st == stored.end()) {
        // The bulk insert takes pointers to strings, so every column value, numbers included, is
        // first made a local string.
        const std::string m = std::to_string(machine), r = std::to_string(report), lower = Lower(it.name),
                          fields = FieldsText(it.fields);
        items_->Add({&m, &area, &it.key, &it.name, &lower, &fields, &r, &r});
      } else if (changedKeys.count(it.key) || st->second.name != it.name) {
        changeItem_->BindText(1, FieldsText(it.fields));
        changeItem_->BindText(2, it.name);
        changeItem_->BindText(3, Lower(it.name));
        changeItem_->BindInt(4, report);
        changeItem_->BindInt(5, st->second.id);
        changeItem_->RunDeferred();
      }
    }
    setDigest(area, digest, src);
  }
  // Flushed only after the loop, so the items of all areas go in one statement before the area
  // rows are touched.
  items_->Flush();  // the new items of every area in one statement
  // Fixes last_report for areas that already had a row. An area held again gets NULL; an area that
  // was current but is missing, failed or absent now gets previous. Example: "disks" current, this
  // report lacks it, previous 41, so last_report becomes 41. With no previous report there is
  // nothing to point at, so the row is left alone.
  for (const auto& row : digests) {
    auto state = s.areas.find(row.first);
    const bool held = state != s.areas.end() && state->second == asPresent;
    if (held == row.second.current || (!held && !previous)) continue;
    if (held)
      touchArea_->BindNull(1);
    else
      touchArea_->BindInt(1, previous);  // the last report that held it
    touchArea_->BindInt(2, machine);
    touchArea_->BindText(3, row.first);
    touchArea_->RunDeferred();
  }
  return counts;
}

// Copies the summary from the machine's latest report, ordered by collected and then id, taking
// the free-space minima from its stored measurements. A machine with no reports matches no
// subquery row and keeps its summary.
void TStore::UpdateSummary(int64_t machine) {
  if (!updateSummary_)
    updateSummary_ = db_->Prepare(
      "UPDATE machine SET last_report = r.id, last_collected = r.collected, name = r.machine_name, os = r.os,"
      " cpu = r.cpu, memory_mb = r.memory_mb, free_bytes_min = (SELECT min(v.value) FROM measurement v WHERE"
      " v.report_id = r.id AND v.name || '' = 'FreeSpace'), free_percent_min = (SELECT min(v.value) FROM measurement v"
      " WHERE v.report_id = r.id AND v.name || '' = 'FreePercent') FROM (SELECT id, collected, machine_name, os, cpu,"
      " memory_mb FROM report WHERE machine_id = ? ORDER BY collected DESC, id DESC LIMIT 1) AS r WHERE machine.id = ?");
  updateSummary_->BindInt(1, machine);
  updateSummary_->BindInt(2, machine);
  updateSummary_->Run();
}

// Needs no store, so reports can be read before an import's transaction. The hash is computed
// unless one is given, the collection time comes from the file name or else the file's time, and
// only readable reports get compressed bytes.
TReadReport ReadReport(const std::string& bytes, const std::string& fileName, time_t fileTime, const THintSource& hints,
                       const std::string& hash) {
  TReadReport r;
  r.hash = hash.empty() ? Sha256Hex(bytes) : hash;
  r.fileName = fileName;
  r.size = bytes.size();
  if (!TimeFromFileName(fileName, r.collectedAt)) r.collectedAt = fileTime;
  r.readable = ReadSnapshot(bytes, r.snapshot, r.reason, hints);
  if (r.readable) r.stored = Compress(bytes);
  return r;
}

// The one prepared statement is shared by every call of the returned function. Each call binds it
// with the lower-cased name, collects text digest and item count per area from all unmerged
// machines of that name, and resets it.
THintSource StoreHints(std::shared_ptr<TDatabase> db) {
  std::shared_ptr<TStatement> q = db->Prepare(
      "SELECT s.area, s.text_digest, s.item_count FROM machine m JOIN area_state s ON s.machine_id = m.id"
      " WHERE lower(m.name) = ? AND m.merged_into IS NULL AND s.text_digest IS NOT NULL");
  return [db, q](const std::string& machineName) {
    TAreaHints hints;
    try {
      q->BindText(1, Lower(machineName));
      while (q->Step()) {
        TAreaSource h;
        h.digest = q->Text(1);
        h.count = q->Int(2);
        hints[q->Text(0)].push_back(std::move(h));
      }
    } catch (const TDbError&) {
      // A database error gives an empty result, so no area is skipped on a hint. The reset below
      // runs in both cases.
      hints.clear();  // no hints: every area is read
    }
    q->Reset();
    return hints;
  };
}

// result is filled only on a match. The statement is reset either way so it can be bound again.
bool TStore::FindDuplicate(const std::string& hash, TImportResult& result) {
  if (!hashExists_) hashExists_ = db_->Prepare("SELECT machine_id, id FROM report WHERE hash = ?");
  hashExists_->BindText(1, hash);
  const bool found = hashExists_->Step();
  if (found) {
    result.kind = ikDuplicate;
    result.machine = hashExists_->Int(0);
    result.report = hashExists_->Int(1);
  }
  hashExists_->Reset();
  return found;
}

bool TStore::HasReport(const std::string& hash) {
  TImportResult ignored;
  return FindDuplicate(hash, ignored);
}

// The bytes are hashed before parsing so a known report costs no read; ReadReport then hashes them
// itself.
TImportResult TStore::Import(const std::string& bytes, const std::string& fileName, time_t fileTime) {
  TImportResult result;
  if (FindDuplicate(Sha256Hex(bytes), result)) return result;  // known: not read again
  return Import(ReadReport(bytes, fileName, fileTime));
}

TImportResult TStore::Import(const TReadReport& rr) {
  TImportResult result;
  // A duplicate is told here when the report was not read (the store had it) and, outside a
  // transaction, before waiting for the writer's lock; inside one the check below is the one.
  if ((!rr.readable || !db_->InTransaction()) && FindDuplicate(rr.hash, result)) return result;
  if (!rr.readable) {
    result.kind = ikUnreadable;
    result.reason = rr.reason;
    return result;
  }
  const TSnapshot& s = rr.snapshot;
  const std::string& hash = rr.hash;
  const std::string collected = IsoTime(rr.collectedAt);
  const std::string now = IsoTime(time(nullptr));
  // Junk values are loaded before the transaction starts; they are cached after the first call.
  const TJunkSet& junk = LoadJunk();
  const std::vector<TIdentityKey> keys = UsableIdentity(s.identity, junk);

  TTransaction tx(*db_);
  if (FindDuplicate(hash, result)) return result;  // another importer loaded it meanwhile
  if (!lookupIdentity_) {
    lookupIdentity_ = db_->Prepare(
        "SELECT i.machine_id FROM machine_identity i JOIN machine m ON m.id = i.machine_id"
        " WHERE i.kind = ? AND i.value = ? AND m.merged_into IS NULL");
    machineValues_ = db_->Prepare("SELECT kind, value FROM machine_identity WHERE machine_id = ?");
    lastCollected_ = db_->Prepare("SELECT last_collected, last_report FROM machine WHERE id = ?");
    insertReport_ = db_->Prepare(
        "INSERT INTO report (hash, machine_id, collected, imported, file_name, machine_name, os, cpu, memory_mb, rule,"
        " rule_value, size) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insertRaw_ = db_->Prepare("INSERT INTO report_raw (report_id, raw) VALUES (?, ?)");
    areas_ = std::make_unique<TBulkInsert>(*db_, "report_area",
                                           std::vector<std::string>{"report_id", "area", "state", "error"}, "ittt");
    measurements_ = std::make_unique<TBulkInsert>(
        *db_, "measurement", std::vector<std::string>{"report_id", "area", "item_key", "name", "value"}, "itttr");
  }
  // Each candidate's identity values are kept so that AddIdentity can skip the pairs the chosen
  // machine already has.
  std::map<int64_t, TMachineValueSets> candidateValues;  // the values of the machines matching looked at
  // Matching uses two lookups: key to the unmerged machines holding it, and machine to all its
  // identity values.
  TMatch match = MatchIdentity(
      keys,
      [&](const TIdentityKey& k) {
        std::vector<int64_t> ids;
        lookupIdentity_->BindText(1, k.kind);
        lookupIdentity_->BindText(2, k.value);
        while (lookupIdentity_->Step()) ids.push_back(lookupIdentity_->Int(0));
        lookupIdentity_->Reset();
        return ids;
      },
      [&](int64_t m) {
        TMachineValueSets& values = candidateValues[m];
        values.clear();
        machineValues_->BindInt(1, m);
        while (machineValues_->Step()) values[machineValues_->Text(0)].insert(machineValues_->Text(1));
        machineValues_->Reset();
        return values;
      });
  int64_t machine = match.machine;
  if (match.ambiguous) {
    // Kept with the candidate seen last, and listed for review (identity conflicts).
    auto q = db_->Prepare("SELECT id FROM machine WHERE id = ? OR id = ? ORDER BY last_collected DESC, id DESC LIMIT 1");
    // Only the first and the last candidate are compared: for [7, 12, 30], 12 is never chosen.
    // Without a row, the first candidate is kept.
    q->BindInt(1, match.candidates[0]);
    q->BindInt(2, match.candidates.back());
    machine = q->Step() ? q->Int(0) : match.candidates[0];
    result.conflict = true;
  }
  std::string lastCollected;
  int64_t previous = 0;  // the machine's last report so far
  // A match of 0 means no machine was found, so a new one is made and the rule recorded is "new".
  bool first = machine == 0;
  if (first) {
    machine = CreateMachine(s, now);
    match.rule = "new";
  } else {
    lastCollected_->BindInt(1, machine);
    // previous is read only when last_collected is set; otherwise the report is treated as the
    // machine's first.
    if (lastCollected_->Step() && !lastCollected_->IsNull(0)) {
      lastCollected = lastCollected_->Text(0);
      if (!lastCollected_->IsNull(1)) previous = lastCollected_->Int(1);
    }
    lastCollected_->Reset();
  }
  auto values = candidateValues.find(machine);
  // A new machine was never a candidate, so all its keys are sent.
  AddIdentity(machine, keys, values == candidateValues.end() ? nullptr : &values->second);
  insertReport_->BindText(1, hash);
  insertReport_->BindInt(2, machine);
  insertReport_->BindText(3, collected);
  insertReport_->BindText(4, now);
  insertReport_->BindText(5, rr.fileName);
  insertReport_->BindText(6, s.machineName);
  insertReport_->BindText(7, s.os);
  insertReport_->BindText(8, s.cpu);
  // A negative memory size is stored as NULL.
  if (s.memoryMB >= 0)
    insertReport_->BindInt(9, s.memoryMB);
  else
    insertReport_->BindNull(9);
  insertReport_->BindText(10, match.ambiguous ? match.rule + " (ambiguous)" : match.rule);
  insertReport_->BindText(11, match.value);
  insertReport_->BindInt(12, static_cast<int64_t>(rr.size));
  insertReport_->Step();
  const int64_t report = insertReport_->Int(0);
  insertReport_->Reset();
  insertRaw_->BindInt(1, report);
  insertRaw_->BindBlob(2, rr.stored);
  insertRaw_->RunDeferred();
  // The bulk inserts take text values, so the report id is passed as a string.
  const std::string reportText = std::to_string(report);
  for (const auto& a : s.areas) {
    const std::string state = StateName(a.second);
    auto f = s.failures.find(a.first);
    // The error column is NULL for an area with no recorded failure.
    areas_->Add({&reportText, &a.first, &state, f != s.failures.end() ? &f->second : nullptr});
  }
  areas_->Flush();
  for (const TMeasurement& m : s.measurements) {
    char value[64];
    // Seventeen significant digits write any double so that it reads back as the same value.
    std::snprintf(value, sizeof value, "%.17g", m.value);
    const std::string v = value;
    measurements_->Add({&reportText, &m.area, &m.key, &m.name, &v});
  }
  measurements_->Flush();
  // A new machine that a weaker rule would have matched is listed for review too (one name, other
  // firmware: a second machine, or the same one with a new board).
  if (match.ambiguous || (first && !match.passedOver.empty())) {
    if (!match.ambiguous) {
      // A passed-over new machine is recorded with the machines it was not matched to as
      // candidates.
      match.candidates = match.passedOver;
      match.rule = "new";
    }
    std::string candidates;
    // Candidate ids are joined as "7,30". The lookup below matches this exact text against earlier
    // conflicts, so its order and format must stay as they are.
    for (int64_t c : match.candidates) candidates += (candidates.empty() ? "" : ",") + std::to_string(c);
    // The same candidates by the same rule that a user kept apart before: settled by that decision.
    std::string settled;
    // Only ambiguous matches look for an earlier keep-apart; a passed-over new machine always
    // opens its conflict.
    if (match.ambiguous) {
      auto d = db_->Prepare(
          "SELECT d.id FROM identity_decision d JOIN conflict c ON c.id = d.conflict_id WHERE d.action = 'keep-apart'"
          " AND d.undone IS NULL AND c.rule = ? AND c.candidates = ? ORDER BY d.id DESC LIMIT 1");
      d->BindText(1, match.rule);
      d->BindText(2, candidates);
      if (d->Step()) settled = "kept apart " + d->Text(0);
    }
    auto q = db_->Prepare(
        "INSERT INTO conflict (report_id, machine_id, rule, candidates, reason, resolved) VALUES (?, ?, ?, ?, ?, ?)");
    q->BindInt(1, report);
    q->BindInt(2, machine);
    q->BindText(3, match.rule);
    q->BindText(4, candidates);
    q->BindText(5, match.reason);
    // NULL marks the conflict as open.
    if (settled.empty())
      q->BindNull(6);
    else
      q->BindText(6, settled);
    q->Run();
  }
  size_t changes = 0;
  // Times are compared as text. An earlier report is already inserted, so Rebuild replays it in
  // collection order along with the rest, and its change count is read back from change_log.
  if (!lastCollected.empty() && collected < lastCollected) {
    Rebuild(machine);  // a late report: fitted in where it belongs
    auto q = db_->Prepare("SELECT count(*) FROM change_log WHERE report_id = ?");
    q->BindInt(1, report);
    q->Step();
    changes = static_cast<size_t>(q->Int(0));
  } else {
    // Report times equal to the latest take this path too. The summary is then set straight from
    // the snapshot, not from a query over the reports.
    changes = Apply(machine, report, previous, collected, s).changes;
    // The latest report: the machine's summary is this one's.
    if (!setSummary_)
      setSummary_ = db_->Prepare(
          "UPDATE machine SET last_report = ?, last_collected = ?, name = ?, os = ?, cpu = ?, memory_mb = ?,"
          " free_bytes_min = ?, free_percent_min = ? WHERE id = ?");
    setSummary_->BindInt(1, report);
    setSummary_->BindText(2, collected);
    setSummary_->BindText(3, s.machineName);
    setSummary_->BindText(4, s.os);
    setSummary_->BindText(5, s.cpu);
    if (s.memoryMB >= 0)
      setSummary_->BindInt(6, s.memoryMB);
    else
      setSummary_->BindNull(6);
    // The lowest free space of the fixed volumes (the readings hold those alone).
    double lowest[2] = {-1, -1};
    for (const TMeasurement& m : s.measurements) {
      const int k = m.name == "FreeSpace" ? 0 : m.name == "FreePercent" ? 1 : -1;
      if (k >= 0 && (lowest[k] < 0 || m.value < lowest[k])) lowest[k] = m.value;
    }
    for (int k = 0; k < 2; ++k) {
      if (lowest[k] >= 0)
        setSummary_->BindReal(7 + k, lowest[k]);
      else
        setSummary_->BindNull(7 + k);
    }
    setSummary_->BindInt(9, machine);
    setSummary_->RunDeferred();
  }
  tx.Commit();
  // A new machine is reported as new whatever it changed. Otherwise the count of change_log rows
  // written decides between changed and unchanged.
  result.kind = first ? ikNew : changes ? ikChanged : ikUnchanged;
  result.machine = machine;
  result.report = report;
  result.rule = match.rule;
  return result;
}

// Deletes the machine's derived rows (items, changes, area state, identity) and replays every
// report it owns in order of collected, then id. Each report is decompressed and read without
// hints, and identity and items are reapplied before the summary is updated. The first replayed
// report has previous 0, so it is every area's baseline. A damaged report throws, and the shown
// callers all hold a transaction.
void TStore::Rebuild(int64_t machine) {
  for (const char* sql : {"DELETE FROM item WHERE machine_id = ?", "DELETE FROM change_log WHERE machine_id = ?",
                          "DELETE FROM area_state WHERE machine_id = ?",
                          "DELETE FROM machine_identity WHERE machine_id = ?"}) {
    auto q = db_->Prepare(sql);
    q->BindInt(1, machine);
    q->Run();
  }
  const TJunkSet& junk = LoadJunk();
  std::vector<std::pair<int64_t, std::string>> reports;
  {
    auto q = db_->Prepare("SELECT id, collected FROM report WHERE machine_id = ? ORDER BY collected, id");
    q->BindInt(1, machine);
    while (q->Step()) reports.emplace_back(q->Int(0), q->Text(1));
  }
  int64_t previous = 0;
  for (const auto& r : reports) {
    std::string bytes, error;
    if (!Decompress(RawReport(r.first), bytes)) throw TDbError("stored report " + std::to_string(r.first) + " is damaged");
    TSnapshot s;
    if (!ReadSnapshot(bytes, s, error)) throw TDbError("stored report " + std::to_string(r.first) + ": " + error);
    AddIdentity(machine, UsableIdentity(s.identity, junk));
    Apply(machine, r.first, previous, r.second, s);
    previous = r.first;
  }
  UpdateSummary(machine);
}

// Throws when the report has no raw row.
std::string TStore::RawReport(int64_t report) {
  auto q = db_->Prepare("SELECT raw FROM report_raw WHERE report_id = ?");
  q->BindInt(1, report);
  if (!q->Step()) throw TDbError("no report " + std::to_string(report));
  return q->Blob(0);
}

// Text of digits only, under 18 characters so stoll cannot overflow, is first tried as a machine
// id. If no such id exists it is looked up as a name, case-insensitively among unmerged machines,
// most recently collected first. Returns 0 when nothing matches.
int64_t TStore::FindMachine(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 18) {
    auto q = db_->Prepare("SELECT id FROM machine WHERE id = ?");
    q->BindInt(1, std::stoll(text));
    if (q->Step()) return q->Int(0);
  }
  auto q = db_->Prepare(
      "SELECT id FROM machine WHERE lower(name) = ? AND merged_into IS NULL ORDER BY last_collected DESC, id DESC"
      " LIMIT 1");
  q->BindText(1, Lower(text));
  return q->Step() ? q->Int(0) : 0;
}

// at of 0 means the latest report; otherwise the latest one collected at or before at, compared as
// IsoTime text. Returns 0 when none qualifies.
int64_t TStore::ReportAt(int64_t machine, time_t at) {
  auto q = db_->Prepare(at ? "SELECT id FROM report WHERE machine_id = ? AND collected <= ? ORDER BY collected DESC,"
                             " id DESC LIMIT 1"
                           : "SELECT id FROM report WHERE machine_id = ? ORDER BY collected DESC, id DESC LIMIT 1");
  q->BindInt(1, machine);
  if (at) q->BindText(2, IsoTime(at));
  return q->Step() ? q->Int(0) : 0;
}

// Records the merge and which reports moved, so that Split can move back exactly those. It then
// moves the reports, marks from as merged, settles open conflicts of both machines as "merged
// <id>", and rebuilds both. The empty from keeps no items or identity rows, so identity lookups
// then reach into alone.
int64_t TStore::Merge(int64_t from, int64_t into) {
  if (from == into) throw TDbError("a machine cannot be merged into itself");
  TTransaction tx(*db_);
  auto log = db_->Prepare("INSERT INTO merge_log (kept_id, merged_id, at) VALUES (?, ?, ?) RETURNING id");
  log->BindInt(1, into);
  log->BindInt(2, from);
  log->BindText(3, IsoTime(time(nullptr)));
  log->Step();
  const int64_t id = log->Int(0);
  log->Reset();
  auto moved = db_->Prepare("INSERT INTO merge_report (merge_id, report_id) SELECT ?, id FROM report WHERE machine_id = ?");
  moved->BindInt(1, id);
  moved->BindInt(2, from);
  moved->Run();
  auto move = db_->Prepare("UPDATE report SET machine_id = ? WHERE machine_id = ?");
  move->BindInt(1, into);
  move->BindInt(2, from);
  move->Run();
  auto mark = db_->Prepare("UPDATE machine SET merged_into = ?, last_report = NULL WHERE id = ?");
  mark->BindInt(1, into);
  mark->BindInt(2, from);
  mark->Run();
  auto resolve = db_->Prepare("UPDATE conflict SET resolved = ? WHERE resolved IS NULL AND (machine_id = ? OR machine_id = ?)");
  resolve->BindText(1, "merged " + std::to_string(id));
  resolve->BindInt(2, from);
  resolve->BindInt(3, into);
  resolve->Run();
  Rebuild(from);
  Rebuild(into);
  tx.Commit();
  return id;
}

// Only a merge not yet undone can be split. Just the reports listed for that merge go back;
// reports imported into the kept machine since then stay there. Conflicts carrying the merge's
// marker reopen, and both machines are rebuilt.
void TStore::Split(int64_t mergeId) {
  TTransaction tx(*db_);
  auto q = db_->Prepare("SELECT kept_id, merged_id FROM merge_log WHERE id = ? AND undone IS NULL");
  q->BindInt(1, mergeId);
  if (!q->Step()) throw TDbError("no merge " + std::to_string(mergeId) + " to undo");
  const int64_t kept = q->Int(0), merged = q->Int(1);
  q->Reset();
  auto back = db_->Prepare(
      "UPDATE report SET machine_id = ? WHERE id IN (SELECT report_id FROM merge_report WHERE merge_id = ?)");
  back->BindInt(1, merged);
  back->BindInt(2, mergeId);
  back->Run();
  auto unmark = db_->Prepare("UPDATE machine SET merged_into = NULL WHERE id = ?");
  unmark->BindInt(1, merged);
  unmark->Run();
  auto done = db_->Prepare("UPDATE merge_log SET undone = ? WHERE id = ?");
  done->BindText(1, IsoTime(time(nullptr)));
  done->BindInt(2, mergeId);
  done->Run();
  // The conflicts the merge settled are open again.
  auto reopen = db_->Prepare("UPDATE conflict SET resolved = NULL WHERE resolved = ?");
  reopen->BindText(1, "merged " + std::to_string(mergeId));
  reopen->Run();
  Rebuild(merged);
  Rebuild(kept);
  tx.Commit();
}

// max over no rows still returns a single NULL row, hence the IsNull check; 0 means no open merge
// into the machine.
int64_t TStore::LastMergeInto(int64_t machine) {
  auto q = db_->Prepare("SELECT max(id) FROM merge_log WHERE kept_id = ? AND undone IS NULL");
  q->BindInt(1, machine);
  return q->Step() && !q->IsNull(0) ? q->Int(0) : 0;
}

// Refuses a conflict that is missing or already resolved. Marks it "kept apart <decision>", the
// same marker Import gives later conflicts with the same rule and candidates.
int64_t TStore::KeepApart(int64_t conflict) {
  TTransaction tx(*db_);
  auto open = db_->Prepare("SELECT count(*) FROM conflict WHERE id = ? AND resolved IS NULL");
  open->BindInt(1, conflict);
  if (!(open->Step() && open->Int(0))) throw TDbError("no open conflict " + std::to_string(conflict));
  auto log = db_->Prepare(
      "INSERT INTO identity_decision (conflict_id, action, at) VALUES (?, 'keep-apart', ?) RETURNING id");
  log->BindInt(1, conflict);
  log->BindText(2, IsoTime(time(nullptr)));
  log->Step();
  const int64_t id = log->Int(0);
  log->Reset();
  auto mark = db_->Prepare("UPDATE conflict SET resolved = ? WHERE id = ?");
  mark->BindText(1, "kept apart " + std::to_string(id));
  mark->BindInt(2, conflict);
  mark->Run();
  tx.Commit();
  return id;
}

// Works only when the conflict's resolution is the exact marker of a decision not yet undone, so a
// conflict settled by a merge is refused here. Every conflict carrying that marker is reopened.
void TStore::Reopen(int64_t conflict) {
  TTransaction tx(*db_);
  auto q = db_->Prepare(
      "SELECT d.id FROM identity_decision d JOIN conflict c ON c.id = d.conflict_id WHERE c.id = ?"
      " AND d.undone IS NULL AND c.resolved = 'kept apart ' || d.id");
  q->BindInt(1, conflict);
  if (!q->Step()) throw TDbError("conflict " + std::to_string(conflict) + " was not kept apart (a merge is undone by split)");
  const int64_t decision = q->Int(0);
  q->Reset();
  auto undo = db_->Prepare("UPDATE identity_decision SET undone = ? WHERE id = ?");
  undo->BindText(1, IsoTime(time(nullptr)));
  undo->BindInt(2, decision);
  undo->Run();
  // The conflict, and those of later reports that the decision settled, are open again.
  auto reopen = db_->Prepare("UPDATE conflict SET resolved = NULL WHERE resolved = ?");
  reopen->BindText(1, "kept apart " + std::to_string(decision));
  reopen->Run();
  tx.Commit();
}

}  // namespace hxl::fleet
