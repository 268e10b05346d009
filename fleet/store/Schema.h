// The store's tables, the same for SQLite and PostgreSQL, and their version.
#pragma once
#include "Db.h"

namespace hxl::fleet {

constexpr int kSchemaVersion = 3;

// Creates the tables in an empty store, migrates an older one, refuses a newer one. Safe when
// several importers start at once (the writer lock is held while it looks and creates).
void EnsureSchema(TDatabase& db);

// The version a store has, 0 when it has none (an empty database).
int SchemaVersion(TDatabase& db);

}  // namespace hxl::fleet
