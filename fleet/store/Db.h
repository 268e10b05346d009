// One interface over the two stores: SQLite (a file) and PostgreSQL (a server). Statements are
// written once with '?' placeholders and always prepared; values are bound, never spliced in.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace hxl::fleet {

// A failure of the store. `lost` when the connection itself is gone (the server stopped).
struct TDbError : std::runtime_error {
  explicit TDbError(const std::string& what, bool lostConnection = false)
      : std::runtime_error(what), lost(lostConnection) {}
  bool lost;
};

class TStatement {
 public:
  virtual ~TStatement() = default;
  virtual void BindText(int index, const std::string& value) = 0;  // index from 1
  virtual void BindInt(int index, int64_t value) = 0;
  virtual void BindReal(int index, double value) = 0;
  virtual void BindNull(int index) = 0;
  virtual void BindBlob(int index, const std::string& bytes) = 0;
  // Runs the statement (first call) or moves to the next row; false when there is none.
  virtual bool Step() = 0;
  // Ends the current run: the statement can be bound and stepped again.
  virtual void Reset() = 0;
  virtual int Columns() = 0;
  virtual std::string ColumnName(int column) = 0;  // column from 0
  virtual bool IsNull(int column) = 0;
  virtual std::string Text(int column) = 0;
  virtual int64_t Int(int column) = 0;
  virtual double Real(int column) = 0;
  virtual std::string Blob(int column) = 0;
  // Runs to the end (for statements without rows); returns the rows changed.
  virtual int64_t Run() = 0;
  // A write whose outcome nothing waits for: run now, or sent on and finished before the next
  // statement whose rows are read, the next command or the commit, where a failure of it throws.
  // The values are taken at once; the statement can be bound again straight away.
  virtual void RunDeferred() { Run(); }
};

class TDatabase {
 public:
  virtual ~TDatabase() = default;
  virtual bool IsPostgres() const = 0;
  virtual std::unique_ptr<TStatement> Prepare(const std::string& sql) = 0;
  // Statements of the program's own text only (schema, transactions).
  virtual void Exec(const std::string& sql) = 0;
  // A write transaction that importers on other connections wait for (one writer at a time).
  virtual void BeginWrite() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;  // never throws
  virtual bool InTransaction() = 0;
  // Read-only from here on for this connection (the sql question).
  virtual void MakeReadOnly() = 0;
  // From here on the journal is written back into the store on a thread of its own, not within
  // the commits that fill it (an importer's long run of commits). Nothing where there is none.
  virtual void CheckpointAside() {}
  virtual std::string Describe() const = 0;  // "SQLite file x.db" / "PostgreSQL ..."
};

// Opens "postgresql://..." / "postgres://..." or a file name (SQLite; created when missing unless
// `readOnly`).
std::unique_ptr<TDatabase> OpenDatabase(const std::string& location, bool readOnly);

// The schema's dialect words: {ID} the auto-numbered key, {BLOB} bytes, {BIG} 64-bit integers,
// {REAL} 8-byte floating point.
std::string Dialect(const std::string& sql, bool postgres);

// Rows for one table, inserted together: on PostgreSQL one statement over arrays (one round trip
// for all of them), on SQLite one prepared insert per row. Column types: 'i' 64-bit integer,
// 't' text, 'r' real.
class TBulkInsert {
 public:
  TBulkInsert(TDatabase& db, const std::string& table, const std::vector<std::string>& columns, const std::string& types);
  // The values of one row in column order; a null pointer is NULL.
  void Add(const std::vector<const std::string*>& values);
  void Flush();

 private:
  TDatabase& db_;
  std::string types_;
  std::unique_ptr<TStatement> stmt_;
  std::vector<std::string> arrays_;  // PostgreSQL: the array literal of each column, being built
  size_t rows_ = 0;
};

// Rolls back unless committed. Inside a transaction already open (an import batch) it joins
// that one: the outer owner commits or rolls back.
class TTransaction {
 public:
  explicit TTransaction(TDatabase& db) : db_(db), owned_(!db.InTransaction()) {
    if (owned_) db_.BeginWrite();
  }
  ~TTransaction() {
    if (owned_ && !done_) db_.Rollback();
  }
  void Commit() {
    if (owned_) db_.Commit();
    done_ = true;
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

 private:
  TDatabase& db_;
  bool owned_;
  bool done_ = false;
};

}  // namespace hxl::fleet
