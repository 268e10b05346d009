// The PostgreSQL store. Writers take one advisory lock inside their transaction, so importers on
// several machines load one report at a time each and never create a machine twice.
#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "Db.h"

namespace hxl::fleet {

namespace {

constexpr long long kWriterLock = 0x48584C464C454554LL;  // "HXLFLEET"

struct TResult {
  PGresult* r = nullptr;
  ~TResult() { PQclear(r); }
  void Reset(PGresult* n) {
    PQclear(r);
    r = n;
  }
};

[[noreturn]] void Fail(PGconn* conn, const std::string& what) {
  const bool lost = PQstatus(conn) == CONNECTION_BAD;
  std::string msg = PQerrorMessage(conn);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  if (lost) throw TDbError("the PostgreSQL server closed the connection (" + msg + ")", true);
  throw TDbError("PostgreSQL: " + what + (msg.empty() ? "" : ": " + msg));
}

void Check(PGconn* conn, PGresult* r, const std::string& what) {
  const ExecStatusType s = PQresultStatus(r);
  if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return;
  std::string msg = PQresultErrorMessage(r);
  PQclear(r);
  if (PQstatus(conn) == CONNECTION_BAD) Fail(conn, what);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  throw TDbError("PostgreSQL: " + msg);
}

// '?' placeholders to $1, $2, ..., and '?N' (a value used twice) to $N, outside quoted text.
std::string Numbered(const std::string& sql, int& count) {
  std::string out;
  char quote = 0;
  count = 0;
  int next = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      int n = 0;
      while (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])) && n < 1000)
        n = n * 10 + (sql[++i] - '0');
      if (!n) n = ++next;
      if (n > count) count = n;
      out += "$" + std::to_string(n);
    } else {
      out += c;
    }
  }
  return out;
}

// Writes sent without waiting (libpq's pipeline mode): a report's inserts and updates go to the
// server together, one round trip instead of one each. Anything that waits for an answer first
// collects theirs, and a failure among them throws there.
class TPipeline {
 public:
  explicit TPipeline(PGconn*& conn) : conn_(conn) {}
  void Send(const char* name, int count, const char* const* values, const int* lengths, const int* formats) {
    if (!pending_ && !PQenterPipelineMode(conn_)) Fail(conn_, "pipeline");
    if (!PQsendQueryPrepared(conn_, name, count, values, lengths, formats, 0)) {
      ++pending_;
      Finish();
      Fail(conn_, "query");
    }
    ++pending_;
  }
  // Collects the answers of what was sent; the first failure among them throws.
  void Finish() {
    if (!pending_) return;
    std::string failure;
    bool lost = false;
    if (!PQpipelineSync(conn_)) {
      lost = PQstatus(conn_) == CONNECTION_BAD;
      failure = PQerrorMessage(conn_);
    } else {
      // Each query: its results, then a null; then the sync's result.
      for (int left = pending_; left >= 0;) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
          if (PQstatus(conn_) == CONNECTION_BAD) {
            lost = true;
            if (failure.empty()) failure = PQerrorMessage(conn_);
            break;
          }
          --left;
          continue;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
          PQclear(r);
          break;
        }
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_ABORTED && failure.empty())
          failure = PQresultErrorMessage(r);
        PQclear(r);
      }
    }
    pending_ = 0;
    PQexitPipelineMode(conn_);
    if (lost || PQstatus(conn_) == CONNECTION_BAD) {
      while (!failure.empty() && (failure.back() == '\n' || failure.back() == ' ')) failure.pop_back();
      throw TDbError("the PostgreSQL server closed the connection (" + failure + ")", true);
    }
    if (!failure.empty()) {
      while (!failure.empty() && (failure.back() == '\n' || failure.back() == ' ')) failure.pop_back();
      throw TDbError("PostgreSQL: " + failure);
    }
  }
  bool Pending() const { return pending_ > 0; }
  // Drops what was sent (a rollback follows); never throws.
  void Abandon() {
    try {
      Finish();
    } catch (const TDbError&) {
    }
  }

 private:
  PGconn*& conn_;
  int pending_ = 0;
};

class TPgStatement : public TStatement {
 public:
  TPgStatement(PGconn* conn, TPipeline& pipeline, const std::string& sql, int serial)
      : conn_(conn), pipeline_(pipeline), name_("s" + std::to_string(serial)) {
    pipeline_.Finish();
    int count = 0;
    const std::string text = Numbered(sql, count);
    params_.resize(static_cast<size_t>(count));
    binary_.assign(static_cast<size_t>(count), 0);
    PGresult* r = PQprepare(conn, name_.c_str(), text.c_str(), 0, nullptr);
    if (!r) Fail(conn, "prepare");
    Check(conn, r, "prepare");
    PQclear(r);
  }
  ~TPgStatement() override {
    // Writes still under way are left to whoever waits next (their failure must not get lost).
    if (!pipeline_.Pending() && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
      PGresult* r = PQexec(conn_, ("DEALLOCATE " + name_).c_str());
      PQclear(r);
    }
  }
  void BindText(int i, const std::string& v) override { Set(i, v, 0); }
  void BindInt(int i, int64_t v) override { Set(i, std::to_string(v), 0); }
  void BindReal(int i, double v) override {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    Set(i, text, 0);
  }
  void BindNull(int i) override {
    At(i).reset();
    binary_[static_cast<size_t>(i - 1)] = 0;
  }
  void BindBlob(int i, const std::string& v) override { Set(i, v, 1); }
  bool Step() override {
    if (!ran_) {
      pipeline_.Finish();
      std::vector<const char*> values;
      std::vector<int> lengths;
      Values(values, lengths);
      PGresult* r = PQexecPrepared(conn_, name_.c_str(), static_cast<int>(params_.size()), values.data(),
                                   lengths.data(), binary_.data(), 0);
      if (!r) Fail(conn_, "query");
      Check(conn_, r, "query");
      result_.Reset(r);
      ran_ = true;
      row_ = -1;
    }
    ++row_;
    return row_ < PQntuples(result_.r);
  }
  void Reset() override {
    result_.Reset(nullptr);
    ran_ = false;
    for (auto& p : params_) p.reset();
  }
  int Columns() override { return result_.r ? PQnfields(result_.r) : 0; }
  std::string ColumnName(int c) override { return PQfname(result_.r, c); }
  bool IsNull(int c) override { return PQgetisnull(result_.r, row_, c) != 0; }
  std::string Text(int c) override {
    return std::string(PQgetvalue(result_.r, row_, c), static_cast<size_t>(PQgetlength(result_.r, row_, c)));
  }
  int64_t Int(int c) override { return std::strtoll(PQgetvalue(result_.r, row_, c), nullptr, 10); }
  double Real(int c) override { return std::strtod(PQgetvalue(result_.r, row_, c), nullptr); }
  std::string Blob(int c) override {
    size_t n = 0;
    unsigned char* p = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_.r, row_, c)), &n);
    if (!p) throw TDbError("PostgreSQL: cannot decode stored bytes");
    std::string out(reinterpret_cast<char*>(p), n);
    PQfreemem(p);
    return out;
  }
  void RunDeferred() override {
    std::vector<const char*> values;
    std::vector<int> lengths;
    Values(values, lengths);
    pipeline_.Send(name_.c_str(), static_cast<int>(params_.size()), values.data(), lengths.data(), binary_.data());
    Reset();
  }
  int64_t Run() override {
    Step();
    const char* n = PQcmdTuples(result_.r);
    const int64_t changed = (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
    Reset();
    return changed;
  }

 private:
  void Values(std::vector<const char*>& values, std::vector<int>& lengths) {
    for (const auto& p : params_) {
      values.push_back(p ? p->data() : nullptr);
      lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
  }
  std::optional<std::string>& At(int i) {
    if (i < 1 || static_cast<size_t>(i) > params_.size()) throw TDbError("PostgreSQL: no parameter " + std::to_string(i));
    return params_[static_cast<size_t>(i - 1)];
  }
  void Set(int i, const std::string& v, int binary) {
    At(i) = v;
    binary_[static_cast<size_t>(i - 1)] = binary;
  }
  PGconn* conn_;
  TPipeline& pipeline_;
  std::string name_;
  std::vector<std::optional<std::string>> params_;
  std::vector<int> binary_;
  TResult result_;
  bool ran_ = false;
  int row_ = -1;
};

class TPostgres : public TDatabase {
 public:
  explicit TPostgres(const std::string& uri) {
    conn_ = PQconnectdb(uri.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
      while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
      PQfinish(conn_);
      conn_ = nullptr;
      throw TDbError("cannot connect to the PostgreSQL store: " + msg);
    }
    // The server's notices (a shutdown under way) would reach the terminal; failures say it themselves.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    Exec("SET client_min_messages=warning; SET client_encoding='UTF8'");  // one round trip
  }
  ~TPostgres() override {
    pipeline_.Abandon();
    PQfinish(conn_);
  }
  bool IsPostgres() const override { return true; }
  std::unique_ptr<TStatement> Prepare(const std::string& sql) override {
    return std::make_unique<TPgStatement>(conn_, pipeline_, sql, ++serial_);
  }
  void Exec(const std::string& sql) override {
    pipeline_.Finish();
    PGresult* r = PQexec(conn_, sql.c_str());
    if (!r) Fail(conn_, "command");
    Check(conn_, r, "command");
    PQclear(r);
  }
  void BeginWrite() override {
    Exec("BEGIN");
    Exec("SELECT pg_advisory_xact_lock(" + std::to_string(kWriterLock) + ")");
  }
  void Commit() override {
    pipeline_.Finish();
    PGresult* r = PQexec(conn_, "COMMIT");
    if (!r) Fail(conn_, "commit");
    Check(conn_, r, "commit");
    // A transaction that failed on the server ends in a rollback that COMMIT reports as done.
    const std::string tag = PQcmdStatus(r);
    PQclear(r);
    if (tag != "COMMIT") throw TDbError("PostgreSQL: the transaction was rolled back, not committed");
  }
  void Rollback() override {
    pipeline_.Abandon();
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
  }
  bool InTransaction() override {
    pipeline_.Finish();
    return PQtransactionStatus(conn_) != PQTRANS_IDLE;
  }
  void MakeReadOnly() override { Exec("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"); }
  std::string Describe() const override {
    return std::string("PostgreSQL store ") + PQdb(conn_) + " on " + (PQhost(conn_) ? PQhost(conn_) : "");
  }

 private:
  PGconn* conn_ = nullptr;
  TPipeline pipeline_{conn_};
  int serial_ = 0;
};

}  // namespace

std::unique_ptr<TDatabase> OpenSqlite(const std::string& file, bool readOnly);

std::unique_ptr<TDatabase> OpenDatabase(const std::string& location, bool readOnly) {
  if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0) {
    auto db = std::make_unique<TPostgres>(location);
    if (readOnly) db->MakeReadOnly();
    return db;
  }
  return OpenSqlite(location, readOnly);
}

TBulkInsert::TBulkInsert(TDatabase& db, const std::string& table, const std::vector<std::string>& columns,
                         const std::string& types)
    : db_(db), types_(types) {
  std::string names, values;
  for (size_t c = 0; c < columns.size(); ++c) {
    names += (c ? ", " : "") + columns[c];
    if (db.IsPostgres())
      values += std::string(c ? ", " : "") + "?::" + (types[c] == 'i' ? "bigint" : types[c] == 'r' ? "float8" : "text") + "[]";
    else
      values += c ? ", ?" : "?";
  }
  stmt_ = db.Prepare("INSERT INTO " + table + " (" + names + ") " +
                     (db.IsPostgres() ? "SELECT * FROM unnest(" + values + ")" : "VALUES (" + values + ")"));
  arrays_.resize(columns.size());
}

void TBulkInsert::Add(const std::vector<const std::string*>& values) {
  if (!db_.IsPostgres()) {
    for (size_t c = 0; c < values.size(); ++c) {
      const int i = static_cast<int>(c + 1);
      if (!values[c]) stmt_->BindNull(i);
      else if (types_[c] == 'i') stmt_->BindInt(i, std::strtoll(values[c]->c_str(), nullptr, 10));
      else if (types_[c] == 'r') stmt_->BindReal(i, std::strtod(values[c]->c_str(), nullptr));
      else stmt_->BindText(i, *values[c]);
    }
    stmt_->Run();
    return;
  }
  for (size_t c = 0; c < values.size(); ++c) {
    std::string& a = arrays_[c];
    a += rows_ ? ',' : '{';
    if (!values[c]) {
      a += "NULL";
      continue;
    }
    a += '"';
    for (char ch : *values[c]) {
      if (ch == '"' || ch == '\\') a += '\\';
      a += ch;
    }
    a += '"';
  }
  ++rows_;
}

void TBulkInsert::Flush() {
  if (!db_.IsPostgres() || rows_ == 0) return;
  for (size_t c = 0; c < arrays_.size(); ++c) {
    stmt_->BindText(static_cast<int>(c + 1), arrays_[c] + "}");
    arrays_[c].clear();
  }
  rows_ = 0;
  stmt_->RunDeferred();
}

std::string Dialect(const std::string& sql, bool postgres) {
  static const struct {
    const char* word;
    const char* sqlite;
    const char* postgres;
  } kWords[] = {
      {"{ID}", "INTEGER PRIMARY KEY", "BIGSERIAL PRIMARY KEY"},
      {"{BLOB}", "BLOB", "BYTEA"},
      {"{BIG}", "INTEGER", "BIGINT"},
      {"{REAL}", "REAL", "DOUBLE PRECISION"},
  };
  std::string out = sql;
  for (const auto& w : kWords) {
    size_t at;
    while ((at = out.find(w.word)) != std::string::npos)
      out.replace(at, std::string(w.word).size(), postgres ? w.postgres : w.sqlite);
  }
  return out;
}

}  // namespace hxl::fleet
