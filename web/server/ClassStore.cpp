// The lesson in one SQLite file, through one connection behind one lock.
//
// The file is written in write-ahead-log mode with synchronous=NORMAL: a
// commit is appended to the log (lesson.sqlite3-wal) by a write() before it
// returns, and the log is synced only when it is copied back into the file.
// Once write() returns, the data belongs to the kernel, so a server killed
// at any moment (even by SIGKILL) loses no committed change, and SQLite's
// log replay on the next open leaves the file whole. What this mode gives up
// is the last commits before a power cut or a kernel crash (the file still
// opens whole, a few hits older), and what it saves is an fsync on every
// hit, several times the cost of the rest of the hit
// (bench/ClassStoreBench.cpp measures both).
//
// The connection holds the file exclusively while it is open, so the
// settings and counts kept in memory are always the file's, and a second
// server given the same lesson is refused; the kernel releases the lock of
// a killed server.
//
// The file's format is PRAGMA user_version. A file that is not a lesson
// (not SQLite, SQLite with other tables, a later format) is refused before
// anything is written to it.
#include "ClassStore.h"

#include <sqlite3.h>

#include <cassert>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tanrelo::server {
namespace {

namespace fs = std::filesystem;

// The lesson file's format, as PRAGMA user_version.
constexpr int kLessonFormat = 1;

// `lesson` holds one row: what the teacher's view shows besides the hits.
// `hit` holds every hit ever sent, of every task; `arrival` is its order of
// arrival (the rowid, so it only grows while the hit with the largest one
// is kept, and never falls below a kept hit's).
constexpr const char* kSchema = R"sql(
CREATE TABLE lesson (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  task TEXT,
  open INTEGER NOT NULL,
  revealed INTEGER NOT NULL,
  span INTEGER NOT NULL,
  version INTEGER NOT NULL
);
CREATE TABLE hit (
  arrival INTEGER PRIMARY KEY,
  learner TEXT NOT NULL,
  seq INTEGER NOT NULL,
  task TEXT NOT NULL,
  x REAL NOT NULL,
  y REAL NOT NULL,
  UNIQUE (learner, seq)
);
CREATE INDEX hit_by_task ON hit (task, learner);
)sql";

struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// One use of a prepared statement: binds, steps, and leaves it reset.
class Use {
 public:
  Use(sqlite3* db, const Statement& s) : db_(db), s_(s.get()) {}
  ~Use() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  Use& Bind(int i, std::int64_t v) { return Check(sqlite3_bind_int64(s_, i, v)); }
  Use& Bind(int i, double v) { return Check(sqlite3_bind_double(s_, i, v)); }
  Use& Bind(int i, const std::string& v) {
    return Check(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  Use& BindNull(int i) { return Check(sqlite3_bind_null(s_, i)); }

  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(sqlite3_errmsg(db_));
  }
  std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
  double Real(int col) const { return sqlite3_column_double(s_, col); }
  bool IsNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
  std::string Text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string();
  }

 private:
  Use& Check(int rc) {
    if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    return *this;
  }
  sqlite3* db_;
  sqlite3_stmt* s_;
};

}  // namespace

class ClassStore::Db {
 public:
  explicit Db(sqlite3* db) : db_(db) {}
  // Closes once the statements below are finalized; with the log mode, the
  // log is copied back into the file and removed.
  ~Db() { sqlite3_close_v2(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // The settings as the file holds them, and the counts of the task's hits,
  // kept here so that the state, asked after every change, reads nothing.
  struct Settings {
    std::optional<lesson::ClassTask> Task;
    std::string TaskText;  // empty when there is no task
    bool Open = true;
    bool Revealed = false;
    std::int32_t Span = LessonState{}.Span;
    std::int64_t Version = 0;
    std::int32_t Learners = 0;
    std::int32_t Points = 0;
  };

  // Checks that the file is a lesson (making one of an empty file), sets the
  // log mode and reads the settings. Throws with the reason otherwise.
  void Prepare(const fs::path& file, bool memory);

  // Whether the last failure was the file being held by another connection.
  bool Busy() const { return (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_BUSY; }

  mutable std::mutex Lock;
  Settings Current;

  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw std::runtime_error(text);
    }
  }

  Use Run(const Statement& s) const { return Use(db_, s); }

  bool Exists(const std::string& learner, std::int64_t seq) const {
    return Run(findHit_).Bind(1, learner).Bind(2, seq).Step();
  }
  std::int32_t CountOf(const std::string& learner, const std::string& taskText) const {
    Use u = Run(countOf_);
    u.Bind(1, taskText).Bind(2, learner).Step();
    return static_cast<std::int32_t>(u.Int(0));
  }

  // Counts the hits of the settings' task.
  void Count(Settings& s) const {
    s.Learners = s.Points = 0;
    if (!s.Task) return;
    Use u = Run(counts_);
    u.Bind(1, s.TaskText).Step();
    s.Points = static_cast<std::int32_t>(u.Int(0));
    s.Learners = static_cast<std::int32_t>(u.Int(1));
  }

  // A change of the settings, with what else must go with it, in one
  // transaction; the settings held here change only once it is committed.
  template <typename Also>
  void Change(const Settings& next, Also&& also) {
    Exec("BEGIN IMMEDIATE");
    try {
      also();
      {
        Use u = Run(writeSettings_);
        if (next.Task)
          u.Bind(1, next.TaskText);
        else
          u.BindNull(1);
        u.Bind(2, std::int64_t{next.Open}).Bind(3, std::int64_t{next.Revealed}).Bind(4, std::int64_t{next.Span});
        u.Bind(5, next.Version).Step();
      }
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    Current = next;
  }
  void Change(const Settings& next) {
    Change(next, [] {});
  }

  void Insert(const std::string& learner, std::int64_t seq, const std::string& taskText, TRealPoint p) {
    Run(insertHit_)
        .Bind(1, learner)
        .Bind(2, seq)
        .Bind(3, taskText)
        .Bind(4, static_cast<double>(p.X))
        .Bind(5, static_cast<double>(p.Y))
        .Step();
  }
  bool AnyHit(const std::string& taskText) const { return Run(anyHit_).Bind(1, taskText).Step(); }
  void Forget(const std::string& taskText) { Run(clear_).Bind(1, taskText).Step(); }
  std::vector<StoredHit> HitsOf(const std::string& taskText) const {
    std::vector<StoredHit> hits;
    Use u = Run(hits_);
    u.Bind(1, taskText);
    while (u.Step()) {
      StoredHit h;
      h.Order = static_cast<std::int64_t>(hits.size()) + 1;
      h.Learner = u.Text(0);
      h.Seq = u.Int(1);
      h.Task = taskText;
      h.P = {static_cast<float>(u.Real(2)), static_cast<float>(u.Real(3))};
      hits.push_back(std::move(h));
    }
    return hits;
  }

 private:
  sqlite3* const db_;
  Statement findHit_, anyHit_, countOf_, counts_, insertHit_, writeSettings_, readSettings_, clear_, hits_;

  Statement Prepared(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    return Statement(s);
  }
  std::int64_t Number(const char* sql) {
    Statement s = Prepared(sql);
    Use u = Run(s);
    return u.Step() ? u.Int(0) : 0;
  }
};

void ClassStore::Db::Prepare(const fs::path& file, bool memory) {
  // The file is this connection's alone from its first read until it is
  // closed: the settings and counts held in memory are then the file's, and
  // a second server given the same lesson is refused at once.
  Exec("PRAGMA locking_mode = EXCLUSIVE");
  // Read before anything is written: a file that is not a database fails
  // here, and one of another program is recognised by its tables.
  const std::int64_t format = Number("PRAGMA user_version");
  const std::int64_t tables = Number("SELECT count(*) FROM sqlite_master");
  const std::string name = file.string();
  if (format > kLessonFormat)
    throw std::runtime_error(name + " is a lesson of a later Tanrelo (format " + std::to_string(format) +
                             ", this one reads " + std::to_string(kLessonFormat) + ")");
  if (format == kLessonFormat) {
    if (Number("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('lesson', 'hit')") != 2 ||
        Number("SELECT count(*) FROM lesson WHERE id = 1") != 1)
      throw std::runtime_error(name + " is not a lesson: its tables are not a lesson's");
  } else if (format != 0 || tables != 0) {
    throw std::runtime_error(name + " is not a lesson: it is a database of another program");
  }

  if (!memory) {
    Statement mode = Prepared("PRAGMA journal_mode = WAL");
    Use u = Run(mode);
    if (!u.Step() || u.Text(0) != "wal")
      throw std::runtime_error(name + ": its folder does not allow the write-ahead log");
  }
  Exec("PRAGMA synchronous = NORMAL");

  if (format == 0) {
    Exec("BEGIN IMMEDIATE");
    try {
      Exec(kSchema);
      const Settings fresh;
      Exec(("INSERT INTO lesson (id, task, open, revealed, span, version) VALUES (1, NULL, " +
            std::to_string(int{fresh.Open}) + ", " + std::to_string(int{fresh.Revealed}) + ", " +
            std::to_string(fresh.Span) + ", 0)")
               .c_str());
      Exec(("PRAGMA user_version = " + std::to_string(kLessonFormat)).c_str());
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  findHit_ = Prepared("SELECT 1 FROM hit WHERE learner = ?1 AND seq = ?2");
  anyHit_ = Prepared("SELECT 1 FROM hit WHERE task = ?1 LIMIT 1");
  countOf_ = Prepared("SELECT count(*) FROM hit WHERE task = ?1 AND learner = ?2");
  counts_ = Prepared("SELECT count(*), count(DISTINCT learner) FROM hit WHERE task = ?1");
  insertHit_ = Prepared("INSERT INTO hit (learner, seq, task, x, y) VALUES (?1, ?2, ?3, ?4, ?5)");
  writeSettings_ = Prepared("UPDATE lesson SET task = ?1, open = ?2, revealed = ?3, span = ?4, version = ?5");
  readSettings_ = Prepared("SELECT task, open, revealed, span, version FROM lesson WHERE id = 1");
  clear_ = Prepared("DELETE FROM hit WHERE task = ?1");
  hits_ = Prepared("SELECT learner, seq, x, y FROM hit WHERE task = ?1 ORDER BY arrival");

  {
    Use u = Run(readSettings_);
    if (!u.Step()) throw std::runtime_error(name + " is not a lesson: it has no settings");
    if (!u.IsNull(0)) {
      Current.TaskText = u.Text(0);
      Current.Task = lesson::ParseTask(Current.TaskText);
      if (!Current.Task)
        throw std::runtime_error(name + " is not a lesson: its task \"" + Current.TaskText + "\" is not a task");
    }
    Current.Open = u.Int(1) != 0;
    Current.Revealed = u.Int(2) != 0;
    Current.Span = static_cast<std::int32_t>(u.Int(3));
    Current.Version = u.Int(4);
  }
  Count(Current);
  // Takes the file's lock now rather than at the first hit.
  Exec("BEGIN EXCLUSIVE");
  Exec("COMMIT");
}

ClassStore::ClassStore(std::unique_ptr<Db> db) : db_(std::move(db)) {}
ClassStore::~ClassStore() = default;

std::unique_ptr<ClassStore> ClassStore::Open(const fs::path& file, std::string& error) {
  const bool memory = file == ":memory:";
  if (!memory && file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      error = "cannot make the lesson's folder " + file.parent_path().string() + ": " + ec.message();
      return nullptr;
    }
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  auto db = std::make_unique<Db>(raw);  // closes the handle even when the open failed
  try {
    if (rc != SQLITE_OK) throw std::runtime_error(file.string() + ": " + sqlite3_errstr(rc));
    db->Prepare(file, memory);
  } catch (const std::exception& e) {
    error = e.what();
    const std::string name = file.string();
    if (db->Busy()) error = name + " is in use by another program (another tanrelo-server?)";
    // SQLite's own reasons name no file; say which.
    if (error.rfind(name, 0) != 0) error = name + " cannot be opened as a lesson: " + error;
    return nullptr;
  }
  return std::unique_ptr<ClassStore>(new ClassStore(std::move(db)));
}

LessonState ClassStore::State() const {
  const std::lock_guard guard(db_->Lock);
  const Db::Settings& s = db_->Current;
  LessonState state;
  state.Task = s.Task;
  state.Open = s.Open;
  state.Revealed = s.Revealed;
  state.Span = s.Span;
  state.Version = s.Version;
  state.Learners = s.Learners;
  state.Points = s.Points;
  return state;
}

AddResult ClassStore::AddHit(const std::string& learner, std::int64_t seq, const lesson::ClassTask& task, TRealPoint p,
                             std::int32_t& yours) {
  const std::lock_guard guard(db_->Lock);
  const Db::Settings& now = db_->Current;
  const auto countNow = [&] { return now.Task ? db_->CountOf(learner, now.TaskText) : 0; };
  // A hit sent again is answered as the first time it came, whatever
  // happened since.
  if (db_->Exists(learner, seq)) {
    yours = countNow();
    return AddResult::Already;
  }
  if (!now.Open) {
    yours = countNow();
    return AddResult::Paused;
  }
  Db::Settings next = now;
  const std::string text = lesson::TaskText(task);
  if (!next.Task) {
    next.Task = task;
    next.TaskText = text;
    db_->Count(next);  // the hits it had, should it have been the class's before
  } else if (next.TaskText != text) {
    yours = countNow();
    return AddResult::OtherTask;
  }
  const std::int32_t had = db_->CountOf(learner, text);
  if (had >= kZanzoCapacity) {
    yours = had;
    return AddResult::Full;
  }
  ++next.Version;
  ++next.Points;
  if (had == 0) ++next.Learners;
  db_->Change(next, [&] { db_->Insert(learner, seq, text, p); });
  yours = had + 1;
  return AddResult::Added;
}

std::int32_t ClassStore::HitsOf(const std::string& learner) const {
  const std::lock_guard guard(db_->Lock);
  return db_->Current.Task ? db_->CountOf(learner, db_->Current.TaskText) : 0;
}

void ClassStore::SetTask(const std::optional<lesson::ClassTask>& task) {
  const std::lock_guard guard(db_->Lock);
  if (task == db_->Current.Task) return;
  Db::Settings next = db_->Current;
  next.Task = task;
  next.TaskText = task ? lesson::TaskText(*task) : std::string();
  ++next.Version;
  db_->Count(next);
  db_->Change(next);
}

void ClassStore::SetOpen(bool open) {
  const std::lock_guard guard(db_->Lock);
  if (open == db_->Current.Open) return;
  Db::Settings next = db_->Current;
  next.Open = open;
  ++next.Version;
  db_->Change(next);
}

void ClassStore::SetRevealed(bool revealed) {
  const std::lock_guard guard(db_->Lock);
  if (revealed == db_->Current.Revealed) return;
  Db::Settings next = db_->Current;
  next.Revealed = revealed;
  ++next.Version;
  db_->Change(next);
}

void ClassStore::SetSpan(std::int32_t span) {
  assert(lesson::IsZoomSpan(span));
  const std::lock_guard guard(db_->Lock);
  if (span == db_->Current.Span) return;
  Db::Settings next = db_->Current;
  next.Span = span;
  ++next.Version;
  db_->Change(next);
}

void ClassStore::Clear() {
  const std::lock_guard guard(db_->Lock);
  const Db::Settings& now = db_->Current;
  if (!now.Task || !db_->AnyHit(now.TaskText)) return;
  Db::Settings next = now;
  ++next.Version;
  next.Learners = next.Points = 0;
  db_->Change(next, [&] { db_->Forget(next.TaskText); });
}

std::vector<StoredHit> ClassStore::Hits() const {
  const std::lock_guard guard(db_->Lock);
  if (!db_->Current.Task) return {};
  return db_->HitsOf(db_->Current.TaskText);
}

}  // namespace tanrelo::server
