/*
 * Answers the store's questions, each as a TTable of text built from one or more prepared
 * statements. FindMachines and Changes assemble their SQL clause by clause, recording each
 * placeholder's value in the same order as its '?' appears, and then bind them by position. Fill
 * turns rows into text and uses a query that asks for one row more than `limit` to tell whether
 * the table was cut. DiffReports works from the stored report files rather than from the item
 * rows, and Check runs a fixed list of consistency queries, one row per offending id.
 */
#include "Questions.h"

#include <cstdio>

#include "CollectTime.h"
#include "History.h"

namespace hxl::fleet {

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char keeps bytes above 127 valid arguments to tolower.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A LIKE pattern of a user's text: '*' any text, '%' '_' '\' taken literally.
std::string LikePattern(const std::string& text, bool contains) {
  // Pairs with ESCAPE '\' in the SQL. Example, "50%" with contains: "%" then "5", "0", "\%", then
  // a closing "%", giving "%50\%%"; "visual*c" without contains gives "visual%c".
  std::string p = contains ? "%" : "";
  for (char c : Lower(text)) {
    if (c == '%' || c == '_' || c == '\\') p += '\\';
    p += c == '*' ? '%' : c;
  }
  if (contains) p += '%';
  return p;
}

// The rows of a statement, `limit` at most (0: all): one more row than that marks the table cut.
void Fill(TStatement& q, TTable& t, size_t limit = 0) {
  // Stops on the row that arrives when `limit` rows are already kept, so `cut` is set only if the
  // query really had a row more. NULL values become empty text.
  bool first = true;
  while (q.Step()) {
    if (limit && t.rows.size() == limit) {
      t.cut = true;
      break;
    }
    // Names come from the statement only when the caller set no header, and only once there is a
    // row; ReadOnlySql fills them for an empty result.
    if (first && t.columns.empty())
      for (int c = 0; c < q.Columns(); ++c) t.columns.push_back(q.ColumnName(c));
    first = false;
    std::vector<std::string> row;
    for (int c = 0; c < q.Columns(); ++c) row.push_back(q.IsNull(c) ? "" : q.Text(c));
    t.rows.push_back(std::move(row));
  }
}


}  // namespace

TTable FindMachines(TStore& store, const TFilters& f, time_t at, time_t now, size_t limit) {
  // The report each machine is judged by: its last collected by `at`; now, its last, whose values
  // the machine's row keeps (no join).
  std::string sql;
  // Every clause below must push its values right after appending its '?' text, because they are
  // bound by position at the end; numbers travel as text and are parsed back with stoll or stod.
  std::vector<std::pair<char, std::string>> binds;  // 't' text, 'i' integer, 'r' real
  // The inner join drops machines that have no report collected by `at`; ties on `collected` go to
  // the higher report id.
  if (at) {
    sql = "SELECT m.id AS id, r.machine_name AS name, r.collected AS collected, r.os AS os, r.cpu AS cpu,"
          " r.memory_mb AS memory_mb FROM machine m JOIN report r ON r.id = (SELECT r2.id FROM report r2"
          " WHERE r2.machine_id = m.id AND r2.collected <= ? ORDER BY r2.collected DESC, r2.id DESC LIMIT 1)"
          " WHERE m.merged_into IS NULL";
    binds.push_back({'t', IsoTime(at)});
  } else {
    sql = "SELECT m.id AS id, m.name AS name, m.last_collected AS collected, m.os AS os, m.cpu AS cpu,"
          " m.memory_mb AS memory_mb FROM machine m WHERE m.merged_into IS NULL AND m.last_report IS NOT NULL";
  }
  // The columns of the judged report, by the form of the query.
  const std::string rId = at ? "r.id" : "m.last_report", rMemory = at ? "r.memory_mb" : "m.memory_mb",
                    rOs = at ? "r.os" : "m.os", rCpu = at ? "r.cpu" : "m.cpu", rName = at ? "r.machine_name" : "m.name",
                    rCollected = at ? "r.collected" : "m.last_collected";
  // Programs a machine had at the report's time: added by then, not removed by then. A name
  // without '*' is looked up by the name index.
  // "name*" is a range of the name index; other patterns are matched row by row.
  auto isPrefix = [](const std::string& name) {
    // True only for a name whose single '*' is its last character and that has text before it; "*"
    // alone and "a*b" take the LIKE form.
    return !name.empty() && name.find('*') == name.size() - 1 && name.size() > 1;
  };
  auto nameTest = [&](const std::string& name) {
    // The exact form compares name_lc with Lower(name); the prefix form is a half-open range, e.g.
    // "chrome*" gives name_lc >= 'chrome' and below the prefix followed by the highest code point.
    if (name.find('*') == std::string::npos) return std::string(" AND i.name_lc = ?");
    if (isPrefix(name)) return std::string(" AND i.name_lc >= ? AND i.name_lc < ?");
    return std::string(" AND i.name_lc LIKE ? ESCAPE '\\'");
  };
  auto heldAt = [&](const std::string& name) {
    if (!at)  // now: the items not removed. '+' keeps the machines read in name order (a limit stops early)
      return "+m.id IN (SELECT i.machine_id FROM item i WHERE i.area = 'software'" + nameTest(name) +
             " AND i.removed_report IS NULL)";
    // An item counts as held at the judged report if its first report was collected no later and
    // it was either never removed or removed by a later report.
    return "EXISTS (SELECT 1 FROM item i JOIN report fr ON fr.id = i.first_report LEFT JOIN report xr"
           " ON xr.id = i.removed_report WHERE i.machine_id = m.id AND i.area = 'software'" +
           nameTest(name) + " AND fr.collected <= r.collected AND (xr.id IS NULL OR xr.collected > r.collected))";
  };
  // Must push exactly as many values as nameTest wrote placeholders: one, two, or one.
  auto bindName = [&](const std::string& name) {
    if (name.find('*') == std::string::npos) {
      binds.push_back({'t', Lower(name)});
    } else if (isPrefix(name)) {
      const std::string prefix = Lower(name.substr(0, name.size() - 1));
      binds.push_back({'t', prefix});
      binds.push_back({'t', prefix + "\xF4\x8F\xBF\xBF"});  // above every UTF-8 text that starts with it
    } else {
      binds.push_back({'t', LikePattern(name, false)});
    }
  };
  // A negative value turns a filter off (the defaults are -1), so 0 is an active filter.
  if (f.memoryBelowMB >= 0) {
    sql += " AND " + rMemory + " < ?";
    binds.push_back({'i', std::to_string(f.memoryBelowMB)});
  }
  for (const std::string& h : f.has) {
    sql += " AND " + heldAt(h);
    bindName(h);
  }
  for (const std::string& h : f.lacks) {
    // The same held test negated, so "lacks" matches machines with no such item at the judged
    // report.
    sql += " AND NOT " + heldAt(h);
    bindName(h);
  }
  // Readings by their value index: the reports with a volume below the limit.
  // Now: the lowest free space the machine's row keeps.
  if (f.freeBelowBytes >= 0) {
    // Past form: the judged report must have a FreeSpace reading below the value. Present form:
    // the minimum kept on the machine's row.
    sql += at ? " AND " + rId + " IN (SELECT v.report_id FROM measurement v WHERE v.name = 'FreeSpace' AND v.value < ?)"
              : std::string(" AND m.free_bytes_min < ?");
    binds.push_back({'r', std::to_string(f.freeBelowBytes)});
  }
  if (f.freeBelowPercent >= 0) {
    sql += at ? " AND " + rId +
                    " IN (SELECT v.report_id FROM measurement v WHERE v.name = 'FreePercent' AND v.value < ?)"
              : std::string(" AND m.free_percent_min < ?");
    binds.push_back({'r', std::to_string(f.freeBelowPercent)});
  }
  if (!f.os.empty()) {
    sql += " AND lower(" + rOs + ") LIKE ? ESCAPE '\\'";
    binds.push_back({'t', LikePattern(f.os, true)});
  }
  if (!f.cpu.empty()) {
    sql += " AND lower(" + rCpu + ") LIKE ? ESCAPE '\\'";
    binds.push_back({'t', LikePattern(f.cpu, true)});
  }
  if (!f.name.empty()) {
    sql += " AND lower(" + rName + ") LIKE ? ESCAPE '\\'";
    binds.push_back({'t', LikePattern(f.name, true)});
  }
  if (f.notSeenDays >= 0) {
    sql += " AND " + rCollected + " < ?";
    // Cutoff counted back from `at`, or from `now` for the present form; e.g. 30 days is 2592000
    // seconds, and only reports collected strictly earlier match.
    binds.push_back({'t', IsoTime((at ? at : now) - static_cast<time_t>(f.notSeenDays) * 86400)});
  }
  // m.id breaks ties between equal names so the order, and therefore which rows a limit keeps, is
  // stable.
  sql += " ORDER BY lower(" + rName + "), m.id";
  if (limit) {  // one row more than shown tells that the table is cut
    sql += " LIMIT ?";
    // limit + 1, so Fill can see the extra row and set `cut`.
    binds.push_back({'i', std::to_string(limit + 1)});
  }
  auto q = store.Db().Prepare(sql);
  int i = 0;
  for (const auto& b : binds) {
    ++i;
    if (b.first == 't') q->BindText(i, b.second);
    else if (b.first == 'i') q->BindInt(i, std::stoll(b.second));
    else q->BindReal(i, std::stod(b.second));
  }
  TTable t;
  // Set before Fill, so Fill keeps these names instead of taking the statement's.
  t.columns = {"id", "name", "collected", "os", "cpu", "memory_mb"};
  Fill(*q, t, limit);
  return t;
}

// Flattens one machine into area/item/field/value rows. An unknown id gives the header and no
// rows; items are only those not removed, and readings only those of the machine's last report.
TTable ShowMachine(TStore& store, int64_t machine) {
  TTable t;
  t.columns = {"area", "item", "field", "value"};
  auto add = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    t.rows.push_back({a, b, c, d});
  };
  auto m = store.Db().Prepare(
      "SELECT id, name, created, last_collected, os, cpu, memory_mb, merged_into FROM machine WHERE id = ?");
  m->BindInt(1, machine);
  if (!m->Step()) return t;
  add("machine", "", "id", m->Text(0));
  add("machine", "", "name", m->Text(1));
  add("machine", "", "first imported", m->Text(2));
  add("machine", "", "last collected", m->Text(3));
  add("machine", "", "os", m->Text(4));
  add("machine", "", "cpu", m->Text(5));
  add("machine", "", "memory MB", m->Text(6));
  if (!m->IsNull(7)) add("machine", "", "merged into", m->Text(7));
  auto ids = store.Db().Prepare("SELECT kind, value FROM machine_identity WHERE machine_id = ? ORDER BY kind, value");
  ids->BindInt(1, machine);
  while (ids->Step()) add("identity", ids->Text(0), "", ids->Text(1));
  auto reps = store.Db().Prepare(
      "SELECT id, collected, rule, rule_value, file_name FROM report WHERE machine_id = ? ORDER BY collected, id");
  reps->BindInt(1, machine);
  while (reps->Step())
    add("snapshot", reps->Text(1), "matched by " + reps->Text(2) + (reps->Text(3).empty() ? "" : " " + reps->Text(3)),
        reps->Text(4));
  auto items = store.Db().Prepare(
      "SELECT area, name, fields FROM item WHERE machine_id = ? AND removed_report IS NULL ORDER BY area, name_lc, id");
  items->BindInt(1, machine);
  while (items->Step())
    for (const auto& f : FieldsOf(items->Text(2))) add(items->Text(0), items->Text(1), f.first, f.second);
  auto meas = store.Db().Prepare(
      "SELECT v.area, v.item_key, v.name, v.value FROM measurement v JOIN machine m ON m.last_report = v.report_id"
      " WHERE m.id = ? ORDER BY v.area, v.item_key, v.name");
  meas->BindInt(1, machine);
  char num[64];
  while (meas->Step()) {
    // %.15g prints up to 15 significant digits without a fixed exponent, e.g. 123456789012.5 stays
    // "123456789012.5".
    std::snprintf(num, sizeof num, "%.15g", meas->Real(3));
    add("reading", meas->Text(0) + " " + meas->Text(1), meas->Text(2), num);
  }
  return t;
}

// `since` is inclusive; an empty `area` or a zero `machine` means no filter. The binds below
// follow the same order as the clauses, counted with i++.
TTable Changes(TStore& store, time_t since, const std::string& area, int64_t machine, size_t limit) {
  std::string sql =
      "SELECT c.collected AS collected, m.id AS machine_id, m.name AS machine, c.area AS area, c.name AS item,"
      " c.kind AS change, c.field AS field, c.old_value AS old, c.new_value AS new FROM change_log c"
      " JOIN machine m ON m.id = c.machine_id WHERE c.collected >= ?";
  if (!area.empty()) sql += " AND c.area = ?";
  if (machine) sql += " AND c.machine_id = ?";
  sql += " ORDER BY c.collected, c.id";
  if (limit) sql += " LIMIT ?";
  auto q = store.Db().Prepare(sql);
  int i = 1;
  q->BindText(i++, IsoTime(since));
  if (!area.empty()) q->BindText(i++, area);
  if (machine) q->BindInt(i++, machine);
  if (limit) q->BindInt(i++, static_cast<int64_t>(limit + 1));
  TTable t;
  t.columns = {"collected", "machine_id", "machine", "area", "item", "change", "field", "old", "new"};
  Fill(*q, t, limit);
  return t;
}

TTable DiffReports(TStore& store, int64_t fromReport, int64_t toReport) {
  TSnapshot a, b;
  for (auto* p : {&a, &b}) {
    std::string bytes, error;
    const int64_t id = p == &a ? fromReport : toReport;
    // Either report failing to decompress or parse throws, naming the report id that failed.
    if (!Decompress(store.RawReport(id), bytes) || !ReadSnapshot(bytes, *p, error))
      throw TDbError("stored report " + std::to_string(id) + " cannot be read");
  }
  std::set<std::string> both;
  // Only areas marked present in both snapshots are compared, so an area missing or failed in
  // either one yields no changes.
  for (const auto& x : a.areas)
    if (x.second == asPresent && b.areas[x.first] == asPresent) both.insert(x.first);
  TTable t;
  t.columns = {"area", "item", "change", "field", "old", "new"};
  for (const TChange& c : DiffItems(a.items, b.items, both))
    t.rows.push_back({c.area, c.name, c.kind, c.field, c.oldValue, c.newValue});
  return t;
}

// With `settled`, the resolved column is added to both the SELECT and the header and the open-only
// WHERE is dropped; there is no limit.
TTable Conflicts(TStore& store, bool settled) {
  auto q = store.Db().Prepare(std::string(
      "SELECT c.id AS id, r.collected AS collected, r.file_name AS file, c.machine_id AS kept_with, c.rule AS rule,"
      " c.candidates AS candidates, c.reason AS reason") + (settled ? ", c.resolved AS settled" : "") +
      " FROM conflict c JOIN report r ON r.id = c.report_id" + (settled ? "" : " WHERE c.resolved IS NULL") +
      " ORDER BY c.id");
  TTable t;
  t.columns = {"id", "collected", "file", "kept_with", "rule", "candidates", "reason"};
  if (settled) t.columns.push_back("settled");
  Fill(*q, t);
  return t;
}

TTable ReadOnlySql(TDatabase& db, const std::string& sql) {
  TTable t;
  // On PostgreSQL the statement runs inside a read-only transaction that is rolled back
  // afterwards; on SQLite it relies on the connection itself being read-only.
  if (db.IsPostgres()) db.Exec("BEGIN READ ONLY");
  auto q = db.Prepare(sql);
  Fill(*q, t);
  // Fill names columns only from a first row, so a result with no rows gets its header here.
  if (t.columns.empty())
    for (int c = 0; c < q->Columns(); ++c) t.columns.push_back(q->ColumnName(c));
  if (db.IsPostgres()) db.Rollback();
  return t;
}

TTable Check(TStore& store) {
  // Each query returns the ids of the offending rows, and every id becomes one row under its
  // problem text.
  static const struct {
    const char* problem;
    const char* sql;
    const char* sqlite;  // the form SQLite answers faster, when there is one
  } kChecks[] = {
      {"machine without a report",
       "SELECT m.id FROM machine m WHERE m.merged_into IS NULL AND NOT EXISTS (SELECT 1 FROM report r WHERE r.machine_id = m.id)"},
      {"machine whose last report is not its latest",
       "SELECT m.id FROM machine m WHERE m.merged_into IS NULL AND m.last_report IS DISTINCT FROM (SELECT r.id FROM report r"
       " WHERE r.machine_id = m.id ORDER BY r.collected DESC, r.id DESC LIMIT 1)"},
      {"report of no machine", "SELECT r.id FROM report r LEFT JOIN machine m ON m.id = r.machine_id WHERE m.id IS NULL"},
      {"report without its stored file",
       "SELECT r.id FROM report r WHERE NOT EXISTS (SELECT 1 FROM report_raw w WHERE w.report_id = r.id)",
       // The numbers from their own index ('+ 0': not looked up in the table of files one by one).
       "SELECT r.id FROM report r WHERE r.id NOT IN (SELECT w.report_id + 0 FROM report_raw w)"},
      {"report without its areas",
       "SELECT r.id FROM report r WHERE NOT EXISTS (SELECT 1 FROM report_area a WHERE a.report_id = r.id)"},
      {"item of a missing report",
       "SELECT i.id FROM item i LEFT JOIN report r ON r.id = i.last_report WHERE r.id IS NULL"},
      {"item held twice",
       "SELECT min(i.id) FROM item i WHERE i.removed_report IS NULL GROUP BY i.machine_id, i.area, i.item_key"
       " HAVING count(*) > 1"},
      {"change of a missing report",
       "SELECT c.id FROM change_log c LEFT JOIN report r ON r.id = c.report_id WHERE r.id IS NULL"},
      {"machine whose lowest free space is not its last report's",
       "SELECT m.id FROM machine m WHERE m.merged_into IS NULL AND (m.free_bytes_min IS DISTINCT FROM (SELECT"
       " min(v.value) FROM measurement v WHERE v.report_id = m.last_report AND v.name || '' = 'FreeSpace') OR"
       " m.free_percent_min IS DISTINCT FROM (SELECT min(v.value) FROM measurement v WHERE v.report_id ="
       " m.last_report AND v.name || '' = 'FreePercent'))"},
      {"machine with items but no area state",
       "SELECT DISTINCT i.machine_id FROM item i WHERE NOT EXISTS (SELECT 1 FROM area_state s WHERE"
       " s.machine_id = i.machine_id AND s.area = i.area)"},
  };
  TTable t;
  t.columns = {"problem", "id"};
  for (const auto& c : kChecks) {
    // Entries that give only two strings leave `sqlite` null, so they use the portable form on
    // both databases.
    auto q = store.Db().Prepare(c.sqlite && !store.Db().IsPostgres() ? c.sqlite : c.sql);
    while (q->Step()) t.rows.push_back({c.problem, q->Text(0)});
  }
  return t;
}

}  // namespace hxl::fleet
