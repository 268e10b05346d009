#include "Schema.h"

#include "Identity.h"

namespace hxl::fleet {

namespace {

// Version 1. Times are UTC ISO-8601 text; item fields are "name<TAB>value" lines (FieldsText).
const char* const kSchemaV1[] = {
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "CREATE TABLE machine (id {ID}, name TEXT NOT NULL, created TEXT NOT NULL, merged_into {BIG},"
    " last_report {BIG}, last_collected TEXT, os TEXT, cpu TEXT, memory_mb {BIG})",
    "CREATE INDEX machine_name ON machine (lower(name))",  // machines named on the command line
    "CREATE TABLE machine_identity (machine_id {BIG} NOT NULL, kind TEXT NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY (kind, value, machine_id))",
    "CREATE INDEX machine_identity_machine ON machine_identity (machine_id)",
    "CREATE TABLE report (id {ID}, hash TEXT NOT NULL UNIQUE, machine_id {BIG} NOT NULL, collected TEXT NOT NULL,"
    " imported TEXT NOT NULL, file_name TEXT NOT NULL, machine_name TEXT NOT NULL, os TEXT NOT NULL, cpu TEXT NOT NULL,"
    " memory_mb {BIG}, rule TEXT NOT NULL, rule_value TEXT NOT NULL, size {BIG} NOT NULL)",
    // The stored files apart from their rows, which the questions read many of.
    "CREATE TABLE report_raw (report_id {BIG} PRIMARY KEY, raw {BLOB} NOT NULL)",
    "CREATE INDEX report_machine ON report (machine_id, collected)",
    "CREATE TABLE report_area (report_id {BIG} NOT NULL, area TEXT NOT NULL, state TEXT NOT NULL, error TEXT,"
    " PRIMARY KEY (report_id, area))",
    "CREATE TABLE item (id {ID}, machine_id {BIG} NOT NULL, area TEXT NOT NULL, item_key TEXT NOT NULL,"
    " name TEXT NOT NULL, name_lc TEXT NOT NULL, fields TEXT NOT NULL, first_report {BIG} NOT NULL,"
    " last_report {BIG} NOT NULL, removed_report {BIG})",
    "CREATE INDEX item_machine ON item (machine_id, area, removed_report, item_key)",
    "CREATE INDEX item_name ON item (area, name_lc, removed_report, machine_id)",  // covers "has"
    "CREATE TABLE area_state (machine_id {BIG} NOT NULL, area TEXT NOT NULL, digest TEXT NOT NULL,"
    " PRIMARY KEY (machine_id, area))",
    "CREATE TABLE change_log (id {ID}, machine_id {BIG} NOT NULL, report_id {BIG} NOT NULL, collected TEXT NOT NULL,"
    " area TEXT NOT NULL, item_key TEXT NOT NULL, name TEXT NOT NULL, kind TEXT NOT NULL, field TEXT NOT NULL,"
    " old_value TEXT NOT NULL, new_value TEXT NOT NULL)",
    "CREATE INDEX change_log_machine ON change_log (machine_id, collected)",
    "CREATE INDEX change_log_time ON change_log (collected)",
    "CREATE TABLE measurement (report_id {BIG} NOT NULL, area TEXT NOT NULL, item_key TEXT NOT NULL,"
    " name TEXT NOT NULL, value REAL NOT NULL)",
    "CREATE INDEX measurement_report ON measurement (report_id, name)",
    "CREATE INDEX measurement_value ON measurement (name, value, report_id)",
    "CREATE TABLE junk (kind TEXT NOT NULL, value TEXT NOT NULL, why TEXT NOT NULL, PRIMARY KEY (kind, value))",
    "CREATE TABLE conflict (id {ID}, report_id {BIG} NOT NULL, machine_id {BIG} NOT NULL, rule TEXT NOT NULL,"
    " candidates TEXT NOT NULL, reason TEXT NOT NULL, resolved TEXT)",
    "CREATE TABLE merge_log (id {ID}, kept_id {BIG} NOT NULL, merged_id {BIG} NOT NULL, at TEXT NOT NULL, undone TEXT)",
    "CREATE TABLE merge_report (merge_id {BIG} NOT NULL, report_id {BIG} NOT NULL)",
};

// Version 2: decisions on conflicts other than a merge (two machines kept apart), each undoable;
// the last report that held an area kept on the area's row, the lowest free space on the machine's, so that an item's row is written when
// it is added, changed or removed, not for every report. item.last_report is exact for removed
// items and the report of the last change for held ones; item_seen gives every item's last report.
const char* const kSchemaV2[] = {
    "CREATE TABLE identity_decision (id {ID}, conflict_id {BIG} NOT NULL, action TEXT NOT NULL, at TEXT NOT NULL,"
    " undone TEXT)",
    "ALTER TABLE area_state ADD COLUMN last_report {BIG}",
    // Left empty by the migration: until a machine's next report, its held items' own last_report
    // (kept up to date by version 1) is the one (item_seen and removals fall back to it).
    // The lowest free space of a fixed volume in the machine's last report, beside its memory: the
    // question "free space below" answered from the machine's row. (`name || ''`: the report's readings
    // by their report index; a bare name picks the value index and walks every report's readings.)
    "ALTER TABLE machine ADD COLUMN free_bytes_min {REAL}",
    "ALTER TABLE machine ADD COLUMN free_percent_min {REAL}",
    // Readings in 8 bytes on PostgreSQL too, where REAL has 4 (free space in bytes lost digits).
    "{PG}ALTER TABLE measurement ALTER COLUMN value TYPE DOUBLE PRECISION",
    "UPDATE machine SET free_bytes_min = (SELECT min(v.value) FROM measurement v WHERE v.report_id ="
    " machine.last_report AND v.name || '' = 'FreeSpace'), free_percent_min = (SELECT min(v.value) FROM measurement v"
    " WHERE v.report_id = machine.last_report AND v.name || '' = 'FreePercent')",
    "CREATE VIEW item_seen AS SELECT i.id, i.machine_id, i.area, i.item_key, i.name, i.fields, i.first_report,"
    " CASE WHEN i.removed_report IS NULL THEN coalesce(s.last_report, i.last_report) ELSE i.last_report END"
    " AS last_report, i.removed_report FROM item i LEFT JOIN area_state s ON s.machine_id = i.machine_id"
    " AND s.area = i.area",
};

// Version 3: the digest of the text each area's items were last read from, and their place and
// number among the report's items: a report whose area has the same text is not read into items.
// Left empty by the migration (the next report of each machine reads every area once).
// An area's last_report is empty while the machine's last report holds it (it was written for each
// report); areas that version 2 left empty take the last report of their held items.
const char* const kSchemaV3[] = {
    "ALTER TABLE area_state ADD COLUMN text_digest TEXT",
    "ALTER TABLE area_state ADD COLUMN item_start {BIG}",
    "ALTER TABLE area_state ADD COLUMN item_count {BIG}",
    "UPDATE area_state SET last_report = (SELECT max(i.last_report) FROM item i WHERE i.machine_id ="
    " area_state.machine_id AND i.area = area_state.area AND i.removed_report IS NULL) WHERE last_report IS NULL",
    "DROP VIEW item_seen",
    "CREATE VIEW item_seen AS SELECT i.id, i.machine_id, i.area, i.item_key, i.name, i.fields, i.first_report,"
    " CASE WHEN i.removed_report IS NULL THEN coalesce(s.last_report, m.last_report) ELSE i.last_report END"
    " AS last_report, i.removed_report FROM item i JOIN machine m ON m.id = i.machine_id LEFT JOIN area_state s"
    " ON s.machine_id = i.machine_id AND s.area = i.area",
    // The stored files' numbers apart from their bytes (SQLite keeps a row's first kilobytes with
    // its key, so telling which reports have a file read every file): for the store's check.
    "{SQLITE}CREATE INDEX IF NOT EXISTS report_raw_report ON report_raw (report_id)",
    // Readings by value for the free-space questions only: an index of every reading took several
    // scattered writes for each report.
    "DROP INDEX IF EXISTS measurement_value",
    "CREATE INDEX IF NOT EXISTS measurement_free ON measurement (value, report_id) WHERE name = 'FreeSpace'",
    "CREATE INDEX IF NOT EXISTS measurement_free_percent ON measurement (value, report_id) WHERE name = 'FreePercent'",
};

bool HasVersionTable(TDatabase& db) {
  // PostgreSQL: its catalog itself (the information_schema views take the server longer to plan
  // than the question that follows).
  auto q = db.Prepare(db.IsPostgres() ? "SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n"
                                        " ON n.oid = c.relnamespace WHERE c.relname = ? AND c.relkind = 'r'"
                                        " AND n.nspname = current_schema()"
                                      : "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
  q->BindText(1, "schema_version");
  return q->Step() && q->Int(0) > 0;
}

}  // namespace

int SchemaVersion(TDatabase& db) {
  if (!HasVersionTable(db)) return 0;
  auto q = db.Prepare("SELECT max(version) FROM schema_version");
  return q->Step() && !q->IsNull(0) ? static_cast<int>(q->Int(0)) : 0;
}

void EnsureSchema(TDatabase& db) {
  int version = SchemaVersion(db);
  if (version == kSchemaVersion) return;
  if (version > kSchemaVersion)
    throw TDbError("the store has schema version " + std::to_string(version) + "; this hxlfleet knows up to " +
                   std::to_string(kSchemaVersion) + " (a newer hxlfleet made it)");
  TTransaction tx(db);
  version = SchemaVersion(db);  // another importer may have created it meanwhile
  if (version == 0) {
    for (const char* sql : kSchemaV1) db.Exec(Dialect(sql, db.IsPostgres()));
    auto junk = db.Prepare("INSERT INTO junk (kind, value, why) VALUES (?, ?, ?)");
    for (const TJunkValue& j : SeedJunkValues()) {
      junk->BindText(1, j.kind);
      junk->BindText(2, NormalIdentityValue(j.kind, j.value));
      junk->BindText(3, j.why);
      junk->Run();
    }
    auto v = db.Prepare("INSERT INTO schema_version (version) VALUES (?)");
    v->BindInt(1, 1);
    v->Run();
    version = 1;
  }
  // Migrations from one version to the next, each in this transaction. They read every machine's
  // rows: a page cache that holds the indexes.
  if (version > 0 && !db.IsPostgres()) db.Exec("PRAGMA cache_size=-262144");
  auto step = [&](int to, const char* const* sql, size_t count) {
    if (version >= to) return;
    for (size_t i = 0; i < count; ++i) {
      std::string text = sql[i];
      if (text.rfind("{PG}", 0) == 0) {  // a statement for PostgreSQL alone
        if (!db.IsPostgres()) continue;
        text.erase(0, 4);
      } else if (text.rfind("{SQLITE}", 0) == 0) {  // for SQLite alone
        if (db.IsPostgres()) continue;
        text.erase(0, 8);
      }
      db.Exec(Dialect(text, db.IsPostgres()));
    }
    auto v = db.Prepare("INSERT INTO schema_version (version) VALUES (?)");
    v->BindInt(1, to);
    v->Run();
    version = to;
  };
  step(2, kSchemaV2, sizeof kSchemaV2 / sizeof kSchemaV2[0]);
  step(3, kSchemaV3, sizeof kSchemaV3 / sizeof kSchemaV3[0]);
  tx.Commit();
}

}  // namespace hxl::fleet
