// hxlfleet: reports of many machines collected into one store (SQLite or PostgreSQL), and the
// questions asked of it.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "CollectTime.h"
#include "Output.h"
#include "Identity.h"
#include "Questions.h"
#include "ReadAhead.h"
#include "Store.h"

namespace fs = std::filesystem;
using namespace hxl::fleet;

namespace {

constexpr uintmax_t kMaxReportBytes = 512u << 20;

struct TFile {
  std::string path;
  time_t collected = 0;  // for the order of loading: earlier reports first
  time_t modified = 0;
  std::string error;
};

bool IsXmlName(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".xml";
}

void AddFile(const fs::path& p, std::vector<TFile>& files) {
  TFile f;
  f.path = p.string();
  struct stat st;
  if (stat(f.path.c_str(), &st) != 0) {
    f.error = std::string("cannot read: ") + std::strerror(errno);
  } else {
    f.modified = st.st_mtime;
  }
  if (!TimeFromFileName(f.path, f.collected)) f.collected = f.modified;
  files.push_back(std::move(f));
}

std::vector<TFile> Gather(const std::vector<std::string>& paths) {
  std::vector<TFile> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && IsXmlName(it->path())) AddFile(it->path(), files);
      if (ec) {
        TFile f;
        f.path = path;
        f.error = "cannot list the folder: " + ec.message();
        files.push_back(f);
      }
    } else {
      AddFile(path, files);
    }
  }
  std::stable_sort(files.begin(), files.end(), [](const TFile& a, const TFile& b) {
    return a.collected != b.collected ? a.collected < b.collected : a.path < b.path;
  });
  return files;
}

bool ReadWhole(const std::string& path, std::string& bytes, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  struct stat st;
  if (!in || fstat(fileno(in.get()), &st) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  if (static_cast<uintmax_t>(st.st_size) > kMaxReportBytes) {
    error = "larger than 512 MB; not a report";
    return false;
  }
  bytes.resize(static_cast<size_t>(st.st_size));
  const size_t got = bytes.empty() ? 0 : std::fread(&bytes[0], 1, bytes.size(), in.get());
  if (std::ferror(in.get())) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  bytes.resize(got);  // a file cut while it was read is judged as it was read
  return true;
}

// Moves a loaded file into `dir`, keeping every name there (a "-2" ... suffix instead).
bool MoveDone(const std::string& path, const std::string& dir, std::string& error) {
  const fs::path from(path);
  fs::path to = fs::path(dir) / from.filename();
  for (int n = 2; fs::exists(to) && n < 10000; ++n)
    to = fs::path(dir) / (from.stem().string() + "-" + std::to_string(n) + from.extension().string());
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec == std::errc::cross_device_link) {
    ec.clear();
    fs::copy_file(from, to, ec);
    if (!ec) fs::remove(from, ec);
  }
  if (ec) error = ec.message();
  return !ec;
}

// Loads the files in batches: one transaction per second of work (at most 500 reports), so that
// commits do not dominate. A store failure rolls back the open batch; every file of it is then
// reported as not kept, and a rerun loads it (the files already committed are duplicates then).
int Import(TStore& store, const std::string& dbLocation, const std::vector<std::string>& paths,
           const std::string& moveDone, bool quiet) {
  if (!moveDone.empty() && !fs::is_directory(moveDone)) {
    std::fprintf(stderr, "hxlfleet: --move-done: %s is not a folder\n", moveDone.c_str());
    return 2;
  }
  // The importer reads the indexes of every machine it loads: a page cache that holds them (a
  // question reads few pages, and starts faster with the small default).
  if (!store.Db().IsPostgres()) store.Db().Exec("PRAGMA cache_size=-65536");
  store.Db().CheckpointAside();
  constexpr size_t kBatchReports = 500;
  constexpr double kBatchSeconds = 1.0;
  std::vector<TFile> files = Gather(paths);
  const bool bar = !quiet && isatty(fileno(stderr));
  std::map<TImportKind, size_t> counts;
  std::vector<std::pair<std::string, std::string>> unreadable;
  std::vector<std::pair<const TFile*, TImportKind>> pending;  // loaded in the open batch
  size_t done = 0;
  int status = 0;
  auto seconds = [] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
  };
  double batchStart = seconds();
  auto commit = [&] {
    if (store.Db().InTransaction()) store.Db().Commit();
    for (const auto& p : pending) {
      ++counts[p.second];
      std::string moveError;
      if (!moveDone.empty() && !MoveDone(p.first->path, moveDone, moveError))
        std::fprintf(stderr, "hxlfleet: %s: loaded, but not moved: %s\n", p.first->path.c_str(), moveError.c_str());
    }
    pending.clear();
    batchStart = seconds();
  };
  // Reading threads, each with a connection of its own that tells the files already stored (not
  // decoded again). Without one a thread decodes every file; the store tells duplicates anyway.
  std::vector<TReadAhead::TKnown> known;
  std::vector<THintSource> hints;
  const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  for (unsigned t = 0; t < threads; ++t) {
    std::shared_ptr<TDatabase> db;
    std::shared_ptr<TStatement> q;
    try {
      db = OpenDatabase(dbLocation, true);
      q = db->Prepare("SELECT 1 FROM report WHERE hash = ?");
    } catch (const TDbError&) {
      known.emplace_back();
      hints.emplace_back();
      continue;
    }
    try {
      hints.push_back(StoreHints(db));
    } catch (const TDbError&) {
      hints.emplace_back();
    }
    known.emplace_back([db, q](const std::string& hash) {
      try {
        q->BindText(1, hash);
        const bool found = q->Step();
        q->Reset();
        return found;
      } catch (const TDbError&) {
        q->Reset();
        return false;
      }
    });
  }
  TReadAhead ahead(
      files.size(),
      [&files](size_t i, std::string& bytes, std::string& error, std::string& name, time_t& fileTime) {
        error = files[i].error;
        name = files[i].path;
        fileTime = files[i].modified;
        return error.empty() && ReadWhole(files[i].path, bytes, error);
      },
      known, hints, 64);
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      const TFile& f = files[i];
      if (bar) DrawProgress(stderr, done, files.size(), f.path);
      TAheadResult read = ahead.Take(i);
      TImportResult r;
      if (read.readOk) {
        if (!store.Db().InTransaction()) store.Db().BeginWrite();
        if (read.known && !store.HasReport(read.report.hash)) {  // gone meanwhile: read it now
          std::string bytes, error;
          if (ReadWhole(f.path, bytes, error))
            read.report = ReadReport(bytes, f.path, f.modified);
          else
            read.report.reason = error;
        }
        r = store.Import(read.report);
      } else {
        r.kind = ikUnreadable;
        r.reason = read.error;
      }
      if (r.kind == ikUnreadable) {
        ++counts[ikUnreadable];
        unreadable.emplace_back(f.path, r.reason);
      } else {
        pending.emplace_back(&f, r.kind);
      }
      ++done;
      if (pending.size() >= kBatchReports || seconds() - batchStart >= kBatchSeconds) commit();
    }
    commit();
  } catch (const TDbError& e) {
    store.Db().Rollback();
    if (bar) EndProgress(stderr);
    std::fprintf(stderr, "hxlfleet: the store failed: %s\n", e.what());
    if (!pending.empty() || done < files.size())
      std::fprintf(stderr, "hxlfleet: nothing of the last %zu files read was kept; %zu of %zu files are in the store or unreadable\n",
                   pending.size() + 1, done - pending.size(), files.size());
    pending.clear();
    status = 1;
  }
  if (bar) EndProgress(stderr);
  std::printf("new %zu, changed %zu, unchanged %zu, duplicate %zu, unreadable %zu\n", counts[ikNew],
              counts[ikChanged], counts[ikUnchanged], counts[ikDuplicate], counts[ikUnreadable]);
  for (const auto& u : unreadable) std::printf("unreadable: %s: %s\n", u.first.c_str(), u.second.c_str());
  if (status == 0 && !unreadable.empty()) status = 3;
  return status;
}

time_t UserTime(const std::string& text, const char* option) {
  time_t t = 0;
  if (!ParseUserTime(text, time(nullptr), t))
    throw CLI::ValidationError(option, "wants a date such as 2026-12-01, 2026-12-01T10:30, or 30d (days ago), not '" +
                                           text + "'");
  return t;
}

// "500MB", "2GB", "10%": the free-space limit in bytes or percent.
void FreeLimit(const std::string& text, TFilters& f) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  const std::string unit = end ? end : "";
  static const std::map<std::string, double> kUnits = {{"%", -1}, {"", 1048576.0}, {"MB", 1048576.0},
                                                        {"GB", 1073741824.0}, {"KB", 1024.0}, {"B", 1}};
  auto u = kUnits.find(unit);
  if (end == text.c_str() || v < 0 || u == kUnits.end())
    throw CLI::ValidationError("--free-below", "wants a size such as 500MB, 2GB or 10%, not '" + text + "'");
  if (u->second < 0)
    f.freeBelowPercent = v;
  else
    f.freeBelowBytes = v * u->second;
}

void AddFilters(CLI::App* cmd, TFilters& f, std::string& freeText) {
  cmd->add_option("--memory-below", f.memoryBelowMB, "physical memory below this many MB");
  cmd->add_option("--has", f.has, "has a program of this name ('*' for any text); repeatable");
  cmd->add_option("--lacks", f.lacks, "lacks a program of this name; repeatable");
  cmd->add_option("--free-below", freeText, "a fixed volume with less free space: 500MB, 2GB or 10%");
  cmd->add_option("--os", f.os, "operating system text contains this");
  cmd->add_option("--cpu", f.cpu, "processor name contains this");
  cmd->add_option("--name", f.name, "machine name contains this");
  cmd->add_option("--not-seen", f.notSeenDays, "no report for this many days");
}

int64_t Machine(TStore& store, const std::string& text) {
  const int64_t m = store.FindMachine(text);
  if (!m) throw CLI::ValidationError("MACHINE", "no machine '" + text + "' in the store");
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  // Reports are read, decoded and parsed in buffers of a few hundred KB, one after another: kept
  // in the heap rather than mapped and unmapped for each (which costs more than the parsing).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  // "export --format F QUESTION ..." is the question with its output format.
  std::vector<std::string> args(argv + 1, argv + argc);
  auto ex = args.begin();  // the command: the first word that is no global option or its value
  auto takesValue = [](const std::string& a) { return a == "--db" || a == "--format" || a == "--limit"; };
  while (ex != args.end() && (takesValue(*ex) || *ex == "--time" || ex->rfind("--db=", 0) == 0 ||
                              ex->rfind("--format=", 0) == 0 || ex->rfind("--limit=", 0) == 0))
    ex += takesValue(*ex) && ex + 1 != args.end() ? 2 : 1;
  if (ex != args.end() && *ex == "export") {
    args.erase(ex);
    if (std::find(args.begin(), args.end(), "--format") == args.end() &&
        std::none_of(args.begin(), args.end(), [](const std::string& a) { return a.rfind("--format=", 0) == 0; }))
      args.insert(args.begin(), {"--format", "csv"});
  }
  std::reverse(args.begin(), args.end());

  CLI::App app{"hxlfleet: Hexlume reports of many machines in one store, and questions about them"};
  app.require_subcommand(1);
  app.fallthrough();  // --db, --format and --time may come after the command too
  std::string dbLocation = "hxlfleet.db", formatText = "table";
  app.add_option("--db", dbLocation, "the store: a SQLite file (default hxlfleet.db) or postgresql://...");
  bool timeIt = false;
  app.add_flag("--time", timeIt, "print the time the command took (store opened to answer written) on standard error");
  app.add_option("--format", formatText, "table (default), csv or json")->check(CLI::IsMember({"table", "csv", "json"}));
  // A terminal table stops at a thousand rows (and says so); csv and json hold every row.
  int64_t limitRows = -1;
  app.add_option("--limit", limitRows, "at most this many rows of machines, find, asof and changes (0: all; default"
                                       " 1000 in a table, all in csv and json)")->check(CLI::NonNegativeNumber);

  std::vector<std::string> paths;
  std::string moveDone;
  bool quiet = false;
  auto* import = app.add_subcommand("import", "load report files and folders (recursively)");
  import->add_option("PATH", paths, "report files or folders")->required();
  import->add_option("--move-done", moveDone, "move each loaded file into this folder");
  import->add_flag("--quiet", quiet, "no progress bar");

  app.add_subcommand("machines", "every machine with its last report");
  std::string machineText, fromText, toText, atText, sinceText, areaText, sqlText;
  auto* show = app.add_subcommand("show", "a machine: identity, snapshots, items, last readings");
  show->add_option("MACHINE", machineText, "number or name")->required();

  TFilters filters;
  std::string freeText;
  auto* find = app.add_subcommand("find", "machines matching filters");
  AddFilters(find, filters, freeText);
  auto* asof = app.add_subcommand("asof", "machines as they were at a date, with the filters of find");
  asof->add_option("DATE", atText, "2026-12-01, 2026-12-01T10:30 or 30d")->required();
  AddFilters(asof, filters, freeText);

  auto* changes = app.add_subcommand("changes", "what changed (added, removed, field old -> new)");
  changes->add_option("--since", sinceText, "from this date (default: everything)");
  changes->add_option("--area", areaText, "one area (software, disks, ...)");
  changes->add_option("--machine", machineText, "one machine");

  auto* diff = app.add_subcommand("diff", "differences between two snapshots of a machine");
  diff->add_option("MACHINE", machineText)->required();
  diff->add_option("--from", fromText, "the snapshot at this date (default: the one before --to)");
  diff->add_option("--to", toText, "the snapshot at this date (default: the latest)");

  auto* sql = app.add_subcommand("sql", "one read-only SQL statement");
  sql->add_option("STATEMENT", sqlText)->required();

  auto* report = app.add_subcommand("report", "write a stored report back out (to standard output)");
  report->add_option("MACHINE", machineText)->required();
  report->add_option("--at", atText, "the snapshot at this date (default: the latest)");

  auto* identity = app.add_subcommand("identity", "identity review");
  identity->require_subcommand(1);
  bool settledToo = false;
  auto* conflicts =
      identity->add_subcommand("conflicts", "reports whose identity matched several machines, or was told apart");
  conflicts->add_flag("--all", settledToo, "the settled ones too, and how (merged N, kept apart N)");
  std::vector<int64_t> conflictIds;
  auto* keepApart = identity->add_subcommand(
      "keep-apart", "settle conflicts without a merge: the machines are distinct (undo: identity reopen)");
  keepApart->add_option("CONFLICT", conflictIds, "conflict numbers (identity conflicts)")->required();
  auto* reopen = identity->add_subcommand("reopen", "undo keep-apart: the conflict is open again");
  reopen->add_option("CONFLICT", conflictIds, "conflict numbers")->required();
  std::vector<std::string> junkArgs;
  auto* junk = identity->add_subcommand("junk", "the values that identify no machine: list, or add KIND VALUE [WHY]");
  junk->add_option("ARGS", junkArgs, "nothing to list; add uuid|serial|mac|mac-prefix|name VALUE [WHY]");
  std::string fromMachine, intoMachine, mergeText;
  auto* merge = identity->add_subcommand("merge", "merge machine FROM into INTO (reversible with split)");
  merge->add_option("FROM", fromMachine)->required();
  merge->add_option("INTO", intoMachine)->required();
  auto* split = identity->add_subcommand("split", "undo a merge: its number, or the last merge into a machine");
  split->add_option("MERGE", mergeText)->required();

  app.add_subcommand("check", "consistency of the store (rows only when something is wrong)");

  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  TFormat format = fmTable;
  ParseFormat(formatText, format);
  const size_t limit = limitRows >= 0 ? static_cast<size_t>(limitRows) : format == fmTable ? 1000 : 0;
  // Wall time, and the processor time of this process (all its threads, user and system), which
  // tells on a busy machine what the command itself cost.
  struct TTimer {
    bool on;
    timespec start, cpuStart;
    explicit TTimer(bool enabled) : on(enabled) {
      clock_gettime(CLOCK_MONOTONIC, &start);
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    }
    static double Ms(const timespec& a, const timespec& b) {
      return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
    }
    ~TTimer() {
      if (!on) return;
      timespec end, cpuEnd;
      clock_gettime(CLOCK_MONOTONIC, &end);
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
      std::fflush(stdout);
      std::fprintf(stderr, "time: %.1f ms, cpu %.1f ms\n", Ms(start, end), Ms(cpuStart, cpuEnd));
    }
  } timer(timeIt);
  try {
    if (!freeText.empty()) FreeLimit(freeText, filters);
    const bool readOnly = app.got_subcommand("sql");
    TStore store(OpenDatabase(dbLocation, false));
    if (app.got_subcommand(import)) return Import(store, dbLocation, paths, moveDone, quiet);
    TTable table;
    const time_t now = time(nullptr);
    if (app.got_subcommand("machines")) {
      table = FindMachines(store, TFilters(), 0, now, limit);
    } else if (app.got_subcommand(show)) {
      table = ShowMachine(store, Machine(store, machineText));
    } else if (app.got_subcommand(find)) {
      table = FindMachines(store, filters, 0, now, limit);
    } else if (app.got_subcommand(asof)) {
      table = FindMachines(store, filters, UserTime(atText, "DATE"), now, limit);
    } else if (app.got_subcommand(changes)) {
      table = Changes(store, sinceText.empty() ? 0 : UserTime(sinceText, "--since"), areaText,
                      machineText.empty() ? 0 : Machine(store, machineText), limit);
    } else if (app.got_subcommand(diff)) {
      const int64_t m = Machine(store, machineText);
      const int64_t to = store.ReportAt(m, toText.empty() ? 0 : UserTime(toText, "--to"));
      int64_t from = 0;
      if (!fromText.empty()) {
        from = store.ReportAt(m, UserTime(fromText, "--from"));
      } else if (to) {  // the snapshot before `to`
        auto q = store.Db().Prepare(
            "SELECT r.id FROM report r, report t WHERE t.id = ? AND r.machine_id = t.machine_id AND"
            " (r.collected < t.collected OR (r.collected = t.collected AND r.id < t.id))"
            " ORDER BY r.collected DESC, r.id DESC LIMIT 1");
        q->BindInt(1, to);
        if (q->Step()) from = q->Int(0);
      }
      if (!from || !to) {
        std::fprintf(stderr, "hxlfleet: %s has no two snapshots to compare there\n", machineText.c_str());
        return 1;
      }
      table = DiffReports(store, from, to);
    } else if (readOnly) {
      auto db = OpenDatabase(dbLocation, true);
      db->MakeReadOnly();
      table = ReadOnlySql(*db, sqlText);
    } else if (app.got_subcommand(report)) {
      const int64_t m = Machine(store, machineText);
      const int64_t r = store.ReportAt(m, atText.empty() ? 0 : UserTime(atText, "--at"));
      if (!r) {
        std::fprintf(stderr, "hxlfleet: %s has no snapshot at or before %s\n", machineText.c_str(), atText.c_str());
        return 1;
      }
      std::string bytes;
      if (!Decompress(store.RawReport(r), bytes)) {
        std::fprintf(stderr, "hxlfleet: the stored report %lld is damaged\n", static_cast<long long>(r));
        return 1;
      }
      return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0 ? 0 : 1;
    } else if (app.got_subcommand(identity)) {
      if (identity->got_subcommand(conflicts)) {
        table = Conflicts(store, settledToo);
      } else if (identity->got_subcommand(keepApart)) {
        for (int64_t c : conflictIds) {
          const int64_t d = store.KeepApart(c);
          std::printf("conflict %lld kept apart (decision %lld; undo: hxlfleet identity reopen %lld)\n",
                      static_cast<long long>(c), static_cast<long long>(d), static_cast<long long>(c));
        }
        return 0;
      } else if (identity->got_subcommand(reopen)) {
        for (int64_t c : conflictIds) {
          store.Reopen(c);
          std::printf("conflict %lld is open again\n", static_cast<long long>(c));
        }
        return 0;
      } else if (identity->got_subcommand(junk)) {
        if (junkArgs.empty()) {
          table = ReadOnlySql(store.Db(), "SELECT kind, value, why FROM junk ORDER BY kind, value");
        } else {
          static const std::set<std::string> kKinds = {"uuid", "serial", "mac", "mac-prefix", "name"};
          if (junkArgs[0] != "add" || junkArgs.size() < 3 || junkArgs.size() > 4 || !kKinds.count(junkArgs[1]))
            throw CLI::ValidationError("junk", "wants: add uuid|serial|mac|mac-prefix|name VALUE [WHY]");
          // Reports already loaded keep their machines; the value counts from the next import on.
          auto q = store.Db().Prepare("INSERT INTO junk (kind, value, why) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
          q->BindText(1, junkArgs[1]);
          q->BindText(2, NormalIdentityValue(junkArgs[1], junkArgs[2]));
          q->BindText(3, junkArgs.size() > 3 ? junkArgs[3] : "added by hand");
          q->Run();
          auto drop = store.Db().Prepare("DELETE FROM machine_identity WHERE kind = ? AND value = ?");
          drop->BindText(1, junkArgs[1]);
          drop->BindText(2, NormalIdentityValue(junkArgs[1], junkArgs[2]));
          std::printf("%s %s is junk now; %lld machine values dropped\n", junkArgs[1].c_str(),
                      NormalIdentityValue(junkArgs[1], junkArgs[2]).c_str(), static_cast<long long>(drop->Run()));
          return 0;
        }
      } else if (identity->got_subcommand(merge)) {
        const int64_t id = store.Merge(Machine(store, fromMachine), Machine(store, intoMachine));
        std::printf("merge %lld: machine %s into %s (undo: hxlfleet identity split %lld)\n", static_cast<long long>(id),
                    fromMachine.c_str(), intoMachine.c_str(), static_cast<long long>(id));
        return 0;
      } else {
        int64_t id = 0;
        if (mergeText.find_first_not_of("0123456789") == std::string::npos && !mergeText.empty())
          id = std::stoll(mergeText);
        auto q = store.Db().Prepare("SELECT count(*) FROM merge_log WHERE id = ? AND undone IS NULL");
        q->BindInt(1, id);
        if (!(q->Step() && q->Int(0))) id = store.LastMergeInto(Machine(store, mergeText));
        store.Split(id);
        std::printf("merge %lld undone\n", static_cast<long long>(id));
        return 0;
      }
    } else if (app.got_subcommand("check")) {
      table = Check(store);
      WriteTable(table, format, stdout);
      return table.rows.empty() ? 0 : 1;
    }
    WriteTable(table, format, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const CLI::ValidationError& e) {
    std::fprintf(stderr, "hxlfleet: %s\n", e.what());
    return 2;
  } catch (const TDbError& e) {
    std::fprintf(stderr, "hxlfleet: %s\n", e.what());
    return 1;
  }
}
