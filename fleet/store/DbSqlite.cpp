// The SQLite store: one file, WAL journal, one writer at a time (BEGIN IMMEDIATE, waiting up to
// a minute for another importer).
#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Db.h"

namespace hxl::fleet {

namespace {

// SQLite's message, with the system's reason when a write failed ("No space left on device").
std::string Message(sqlite3* db) {
  std::string msg = std::string("SQLite: ") + sqlite3_errmsg(db);
  const int code = sqlite3_errcode(db);
  const int sys = sqlite3_system_errno(db);
  if ((code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN) && sys) msg += std::string(" (") + std::strerror(sys) + ")";
  return msg;
}

class TSqliteStatement : public TStatement {
 public:
  TSqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
      throw TDbError(std::string("SQLite: ") + sqlite3_errmsg(db));
  }
  ~TSqliteStatement() override { sqlite3_finalize(stmt_); }
  void BindText(int i, const std::string& v) override {
    Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  void BindInt(int i, int64_t v) override { Check(sqlite3_bind_int64(stmt_, i, v)); }
  void BindReal(int i, double v) override { Check(sqlite3_bind_double(stmt_, i, v)); }
  void BindNull(int i) override { Check(sqlite3_bind_null(stmt_, i)); }
  void BindBlob(int i, const std::string& v) override {
    Check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  bool Step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const std::string msg = Message(db_);
    sqlite3_reset(stmt_);
    throw TDbError(msg);
  }
  void Reset() override {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  int Columns() override { return sqlite3_column_count(stmt_); }
  std::string ColumnName(int c) override { return sqlite3_column_name(stmt_, c); }
  bool IsNull(int c) override { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  std::string Text(int c) override {
    const auto* p = sqlite3_column_text(stmt_, c);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, c)))
             : std::string();
  }
  int64_t Int(int c) override { return sqlite3_column_int64(stmt_, c); }
  double Real(int c) override { return sqlite3_column_double(stmt_, c); }
  std::string Blob(int c) override {
    const void* p = sqlite3_column_blob(stmt_, c);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, c)))
             : std::string();
  }
  int64_t Run() override {
    while (Step()) {
    }
    const int64_t n = sqlite3_changes(db_);
    Reset();
    return n;
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw TDbError(Message(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Writes the journal back into the store with a connection of its own, while the importer goes
// on committing: the commits that fill the journal no longer wait for its copying and syncing.
class TCheckpointer {
 public:
  explicit TCheckpointer(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw TDbError("cannot open the store " + file + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 1000);
    thread_ = std::thread(&TCheckpointer::Run, this);
  }
  ~TCheckpointer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close_v2(db_);
  }
  // After a commit on the writer's connection `db` that left `frames` pages in the journal. The
  // journal starts again from its beginning only when every page in it was copied before a write
  // begins; a writer that commits faster than the copying goes would let it grow without end, so
  // past kMostFrames the writer copies what is left itself, as SQLite's own checkpoint does.
  void Committed(sqlite3* db, int frames) {
    if (frames >= kMostFrames) {
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      return;
    }
    if (frames < kFrames) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      due_ = true;
    }
    wake_.notify_one();
  }
  TCheckpointer(const TCheckpointer&) = delete;
  TCheckpointer& operator=(const TCheckpointer&) = delete;

 private:
  static constexpr int kFrames = 1000;  // as SQLite's own automatic checkpoint
  static constexpr int kMostFrames = 16 * kFrames;
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || due_; });
      if (stop_) return;
      due_ = false;
      lock.unlock();
      // Passive: copies what no reader still needs, never waits for the writer. A failure leaves
      // the pages in the journal, where they stay valid; the last connection's close copies them.
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
  }
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false, stop_ = false;
  std::thread thread_;
};

class TSqlite : public TDatabase {
 public:
  TSqlite(const std::string& file, bool readOnly) : file_(file) {
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw TDbError("cannot open the store " + file + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 60000);
    sqlite3_extended_result_codes(db_, 0);
    if (!readOnly) {
      Exec("PRAGMA journal_mode=WAL");
      Exec("PRAGMA synchronous=NORMAL");
    }
    Exec("PRAGMA foreign_keys=ON");
  }
  ~TSqlite() override {
    if (checkpointer_) sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    sqlite3_close_v2(db_);
  }
  bool IsPostgres() const override { return false; }
  std::unique_ptr<TStatement> Prepare(const std::string& sql) override {
    return std::make_unique<TSqliteStatement>(db_, sql);
  }
  void Exec(const std::string& sql) override {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string msg = Message(db_);
      sqlite3_free(err);
      throw TDbError(msg);
    }
  }
  void BeginWrite() override { Exec("BEGIN IMMEDIATE"); }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool InTransaction() override { return !sqlite3_get_autocommit(db_); }
  void MakeReadOnly() override { Exec("PRAGMA query_only=ON"); }
  void CheckpointAside() override {
    if (checkpointer_) return;
    checkpointer_ = std::make_unique<TCheckpointer>(file_);
    // The hook replaces the automatic checkpoint of this connection.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3* db, const char*, int frames) {
          static_cast<TCheckpointer*>(self)->Committed(db, frames);
          return SQLITE_OK;
        },
        checkpointer_.get());
  }
  std::string Describe() const override { return "SQLite store " + file_; }

 private:
  std::string file_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<TCheckpointer> checkpointer_;
};

}  // namespace

std::unique_ptr<TDatabase> OpenSqlite(const std::string& file, bool readOnly) {
  return std::make_unique<TSqlite>(file, readOnly);
}

}  // namespace hxl::fleet
