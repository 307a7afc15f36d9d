// The classes' lessons in one SQLite file, through one connection behind one
// lock.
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
// One server writes the file while it is open: it holds an flock(2) on it
// (apart from SQLite's own locks), so the settings and counts kept in memory
// are always the file's, and a second server given the same lessons is
// refused; the kernel releases the lock of a killed server. Other programs
// may read it meanwhile, so the sqlite3 shell's .backup copies it whole
// while the server runs.
//
// The file's format is PRAGMA user_version. A file that is not a lesson
// (not SQLite, SQLite with other tables, a later format) is refused before
// anything is written to it; one of format 1 (a single class, before a
// server held many) is turned into format 2 in one transaction.
#include "ClassStore.h"

#include "JoinCode.h"
#include "Secrets.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cassert>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tanrelo::server {
namespace {

namespace fs = std::filesystem;

// The lesson file's format, as PRAGMA user_version: 1 held one class, 2
// holds many.
constexpr int kLessonFormat = 2;

// `class` holds one row for each class: its code, its teacher's secret as
// a hash, what the teacher's view shows besides the hits, and its times in
// Unix seconds (opened, last change, closed: NULL while it is open). Its id
// is never used again once the class is deleted (AUTOINCREMENT), so nothing
// kept of a deleted class by its id can be taken for a new one's.
// `hit` holds every hit ever sent to a class, of every task; `arrival` is
// its order of arrival (the rowid, so it only grows while the hit with the
// largest one is kept, and never falls below a kept hit's).
constexpr const char* kSchema = R"sql(
CREATE TABLE class (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT NOT NULL UNIQUE,
  secret_hash TEXT NOT NULL,
  laptop INTEGER NOT NULL,
  task TEXT,
  open INTEGER NOT NULL,
  revealed INTEGER NOT NULL,
  span INTEGER NOT NULL,
  version INTEGER NOT NULL,
  opened INTEGER NOT NULL,
  active INTEGER NOT NULL,
  closed INTEGER
);
CREATE TABLE hit (
  arrival INTEGER PRIMARY KEY,
  class INTEGER NOT NULL REFERENCES class (id),
  learner TEXT NOT NULL,
  seq INTEGER NOT NULL,
  task TEXT NOT NULL,
  x REAL NOT NULL,
  y REAL NOT NULL,
  UNIQUE (class, learner, seq)
);
CREATE INDEX hit_by_task ON hit (class, task, learner);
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

  // sqlite3_step's own answer, for a caller that tells a refusal apart.
  int StepCode() { return sqlite3_step(s_); }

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
  // log is copied back into the file and removed. The file's lock goes last:
  // closing another descriptor of the file would drop SQLite's own locks.
  ~Db() {
    Statements = {};
    sqlite3_close_v2(db_);
    if (lock_ >= 0) ::close(lock_);
  }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // A class's settings as the file holds them, and the counts of its task's
  // hits, kept here so that the state, asked after every change, reads
  // nothing.
  struct Settings {
    ClassRecord Record;
    std::string SecretHash;
    std::optional<lesson::ClassTask> Task;
    std::string TaskText;  // empty when there is no task
    bool Open = true;
    bool Revealed = false;
    std::int32_t Span = LessonState{}.Span;
    std::int64_t Version = 0;
    std::int64_t Opened = 0, Active = 0;
    std::optional<std::int64_t> ClosedAt;
    std::int32_t Learners = 0;
    std::int32_t Points = 0;
  };

  // Takes the file for this server alone; throws when another holds it.
  void Lock(const fs::path& file) {
    lock_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock_ < 0) throw std::system_error(errno, std::generic_category(), file.string());
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
      busy_ = true;
      throw std::runtime_error(file.string() + " is in use by another program (another tanrelo-server?)");
    }
  }

  // Checks that the file is a lesson (making one of an empty file, turning
  // one of format 1 into this format), sets the log mode and reads every
  // class's settings. Throws with the reason otherwise.
  void Prepare(const fs::path& file, bool memory);

  // Whether the last failure was the file being held by another server.
  bool Busy() const { return busy_ || (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_BUSY; }

  mutable std::mutex Mutex;
  std::map<ClassId, Settings> Classes;

  // The class's settings; null when there is no such class.
  Settings* Find(ClassId id) {
    const auto found = Classes.find(id);
    return found == Classes.end() ? nullptr : &found->second;
  }
  const Settings* Find(ClassId id) const { return const_cast<Db*>(this)->Find(id); }

  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw std::runtime_error(text);
    }
  }

  Use Run(const Statement& s) const { return Use(db_, s); }

  // Runs `work` in one transaction; rolls back and rethrows when it throws.
  template <typename Work>
  void Transaction(Work&& work) {
    Exec("BEGIN IMMEDIATE");
    try {
      work();
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  bool Exists(ClassId id, const std::string& learner, std::int64_t seq) const {
    return Run(Statements.findHit).Bind(1, id).Bind(2, learner).Bind(3, seq).Step();
  }
  std::int32_t CountOf(ClassId id, const std::string& learner, const std::string& taskText) const {
    Use u = Run(Statements.countOf);
    u.Bind(1, id).Bind(2, taskText).Bind(3, learner).Step();
    return static_cast<std::int32_t>(u.Int(0));
  }

  // Counts the hits of the settings' task.
  void Count(Settings& s) const {
    s.Learners = s.Points = 0;
    if (!s.Task) return;
    Use u = Run(Statements.counts);
    u.Bind(1, s.Record.Id).Bind(2, s.TaskText).Step();
    s.Points = static_cast<std::int32_t>(u.Int(0));
    s.Learners = static_cast<std::int32_t>(u.Int(1));
  }

  // A change of a class's settings, with what else must go with it, in one
  // transaction; the settings held here change only once it is committed.
  template <typename Also>
  void Change(const Settings& next, Also&& also) {
    Transaction([&] {
      also();
      Use u = Run(Statements.writeSettings);
      if (next.Task)
        u.Bind(1, next.TaskText);
      else
        u.BindNull(1);
      u.Bind(2, std::int64_t{next.Open}).Bind(3, std::int64_t{next.Revealed}).Bind(4, std::int64_t{next.Span});
      u.Bind(5, next.Version).Bind(6, next.Active).Bind(7, next.SecretHash);
      if (next.ClosedAt)
        u.Bind(8, *next.ClosedAt);
      else
        u.BindNull(8);
      u.Bind(9, next.Record.Id).Step();
    });
    Classes[next.Record.Id] = next;
  }
  void Change(const Settings& next) {
    Change(next, [] {});
  }

  // A new class's row; false when its code is taken.
  bool InsertClass(const Settings& s) {
    Use u = Run(Statements.insertClass);
    u.Bind(1, s.Record.Code).Bind(2, s.SecretHash).Bind(3, std::int64_t{s.Record.Laptop});
    u.Bind(4, std::int64_t{s.Open}).Bind(5, std::int64_t{s.Revealed}).Bind(6, std::int64_t{s.Span});
    u.Bind(7, s.Version).Bind(8, s.Opened);
    const int rc = u.StepCode();
    if (rc == SQLITE_CONSTRAINT) return false;
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    return true;
  }
  ClassId LastRow() const { return sqlite3_last_insert_rowid(db_); }

  void DeleteClass(ClassId id) {
    Run(Statements.deleteHits).Bind(1, id).Step();
    Run(Statements.deleteClass).Bind(1, id).Step();
  }

  void Insert(ClassId id, const std::string& learner, std::int64_t seq, const std::string& taskText, TRealPoint p) {
    Run(Statements.insertHit)
        .Bind(1, id)
        .Bind(2, learner)
        .Bind(3, seq)
        .Bind(4, taskText)
        .Bind(5, static_cast<double>(p.X))
        .Bind(6, static_cast<double>(p.Y))
        .Step();
  }
  bool AnyHit(ClassId id, const std::string& taskText) const {
    return Run(Statements.anyHit).Bind(1, id).Bind(2, taskText).Step();
  }
  void Forget(ClassId id, const std::string& taskText) { Run(Statements.clear).Bind(1, id).Bind(2, taskText).Step(); }
  std::vector<StoredHit> HitsOf(ClassId id, const std::string& taskText) const {
    std::vector<StoredHit> hits;
    Use u = Run(Statements.hits);
    u.Bind(1, id).Bind(2, taskText);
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
  int lock_ = -1;
  bool busy_ = false;
  struct {
    Statement findHit, anyHit, countOf, counts, insertHit, insertClass, writeSettings, clear, hits, deleteHits,
        deleteClass;
  } Statements;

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
  void MakeTables() {
    Exec(kSchema);
    Exec(("PRAGMA user_version = " + std::to_string(kLessonFormat)).c_str());
  }
  void FromFormat1(const std::string& name);
  void ReadClasses(const std::string& name);
};

// Format 1 held one lesson row and its hits: they become one laptop class,
// with a fresh code and no teacher yet (the laptop's server gives it a
// secret at each start).
void ClassStore::Db::FromFormat1(const std::string& name) {
  if (Number("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('lesson', 'hit')") != 2 ||
      Number("SELECT count(*) FROM lesson WHERE id = 1") != 1)
    throw std::runtime_error(name + " is not a lesson: its tables are not a lesson's");
  const std::string code = NewJoinCode();
  if (code.empty()) throw std::runtime_error("no random numbers for a join code");
  Transaction([&] {
    Exec("ALTER TABLE lesson RENAME TO old_lesson; ALTER TABLE hit RENAME TO old_hit; DROP INDEX hit_by_task;");
    MakeTables();
    Statement move = Prepared(
        "INSERT INTO class (id, code, secret_hash, laptop, task, open, revealed, span, version, opened, active, "
        "closed) SELECT 1, ?1, '', 1, task, open, revealed, span, version, 0, 0, NULL FROM old_lesson WHERE id = 1");
    Run(move).Bind(1, code).Step();
    Exec("INSERT INTO hit (arrival, class, learner, seq, task, x, y) "
         "SELECT arrival, 1, learner, seq, task, x, y FROM old_hit ORDER BY arrival;"
         "DROP TABLE old_hit; DROP TABLE old_lesson;");
    // Tasks are kept in the class's form now (two foci in order), as the
    // page sends them; a hit's task that does not read is left as it was,
    // with no class to show it.
    std::vector<std::string> texts;
    {
      Statement all = Prepared("SELECT task FROM class WHERE task IS NOT NULL UNION SELECT task FROM hit");
      Use u = Run(all);
      while (u.Step()) texts.push_back(u.Text(0));
    }
    Statement classTask = Prepared("UPDATE class SET task = ?2 WHERE task = ?1");
    Statement hitTask = Prepared("UPDATE hit SET task = ?2 WHERE task = ?1");
    for (const std::string& text : texts) {
      const auto task = lesson::ParseTask(text);
      if (!task) continue;
      const std::string kept = lesson::TaskText(lesson::Canonical(*task));
      if (kept == text) continue;
      Run(classTask).Bind(1, text).Bind(2, kept).Step();
      Run(hitTask).Bind(1, text).Bind(2, kept).Step();
    }
  });
}

void ClassStore::Db::ReadClasses(const std::string& name) {
  Statement all = Prepared(
      "SELECT id, code, secret_hash, laptop, task, open, revealed, span, version, opened, active, closed FROM class");
  Use u = Run(all);
  while (u.Step()) {
    Settings s;
    s.Record.Id = u.Int(0);
    s.Record.Code = u.Text(1);
    s.SecretHash = u.Text(2);
    s.Record.Laptop = u.Int(3) != 0;
    if (!u.IsNull(4)) {
      s.TaskText = u.Text(4);
      s.Task = lesson::ParseTask(s.TaskText);
      if (!s.Task)
        throw std::runtime_error(name + " is not a lesson: its task \"" + s.TaskText + "\" is not a task");
    }
    s.Open = u.Int(5) != 0;
    s.Revealed = u.Int(6) != 0;
    s.Span = static_cast<std::int32_t>(u.Int(7));
    s.Version = u.Int(8);
    s.Opened = u.Int(9);
    s.Active = u.Int(10);
    if (!u.IsNull(11)) s.ClosedAt = u.Int(11);
    s.Record.Closed = s.ClosedAt.has_value();
    Classes[s.Record.Id] = s;
  }
  for (auto& [id, s] : Classes) Count(s);
}

void ClassStore::Db::Prepare(const fs::path& file, bool memory) {
  // Read before anything is written: a file that is not a database fails
  // here, and one of another program is recognised by its tables.
  const std::int64_t format = Number("PRAGMA user_version");
  const std::int64_t tables = Number("SELECT count(*) FROM sqlite_master");
  const std::string name = file.string();
  if (format > kLessonFormat)
    throw std::runtime_error(name + " is a lesson of a later Tanrelo (format " + std::to_string(format) +
                             ", this one reads " + std::to_string(kLessonFormat) + ")");
  if (format == kLessonFormat) {
    if (Number("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('class', 'hit')") != 2)
      throw std::runtime_error(name + " is not a lesson: its tables are not a lesson's");
  } else if (format == 1) {
    // Checked in full before the file changes, below.
    if (Number("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('lesson', 'hit')") != 2)
      throw std::runtime_error(name + " is not a lesson: its tables are not a lesson's");
  } else if (format != 0 || tables != 0) {
    throw std::runtime_error(name + " is not a lesson: it is a database of another program");
  }
  if (format == 1) {
    // Its task must read before it is moved.
    Statement task = Prepared("SELECT task FROM lesson WHERE id = 1");
    Use u = Run(task);
    if (u.Step() && !u.IsNull(0) && !lesson::ParseTask(u.Text(0)))
      throw std::runtime_error(name + " is not a lesson: its task \"" + u.Text(0) + "\" is not a task");
  }

  if (!memory) {
    Statement mode = Prepared("PRAGMA journal_mode = WAL");
    Use u = Run(mode);
    if (!u.Step() || u.Text(0) != "wal")
      throw std::runtime_error(name + ": its folder does not allow the write-ahead log");
  }
  Exec("PRAGMA synchronous = NORMAL");
  // A deleted class's rows are overwritten, not left readable in the
  // file's free pages.
  Exec("PRAGMA secure_delete = ON");

  if (format == 0) Transaction([&] { MakeTables(); });
  if (format == 1) FromFormat1(name);

  Statements.findHit = Prepared("SELECT 1 FROM hit WHERE class = ?1 AND learner = ?2 AND seq = ?3");
  Statements.anyHit = Prepared("SELECT 1 FROM hit WHERE class = ?1 AND task = ?2 LIMIT 1");
  Statements.countOf = Prepared("SELECT count(*) FROM hit WHERE class = ?1 AND task = ?2 AND learner = ?3");
  Statements.counts = Prepared("SELECT count(*), count(DISTINCT learner) FROM hit WHERE class = ?1 AND task = ?2");
  Statements.insertHit =
      Prepared("INSERT INTO hit (class, learner, seq, task, x, y) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  Statements.insertClass = Prepared(
      "INSERT INTO class (code, secret_hash, laptop, task, open, revealed, span, version, opened, active, closed) "
      "VALUES (?1, ?2, ?3, NULL, ?4, ?5, ?6, ?7, ?8, ?8, NULL)");
  Statements.writeSettings = Prepared(
      "UPDATE class SET task = ?1, open = ?2, revealed = ?3, span = ?4, version = ?5, active = ?6, "
      "secret_hash = ?7, closed = ?8 WHERE id = ?9");
  Statements.clear = Prepared("DELETE FROM hit WHERE class = ?1 AND task = ?2");
  Statements.hits = Prepared("SELECT learner, seq, x, y FROM hit WHERE class = ?1 AND task = ?2 ORDER BY arrival");
  Statements.deleteHits = Prepared("DELETE FROM hit WHERE class = ?1");
  Statements.deleteClass = Prepared("DELETE FROM class WHERE id = ?1");

  ReadClasses(name);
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
    if (!memory) db->Lock(file);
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

ClassRecord ClassStore::OpenClass(const std::string& secretHash, std::int64_t now, bool laptop) {
  const std::lock_guard guard(db_->Mutex);
  Db::Settings s;
  s.SecretHash = secretHash;
  s.Record.Laptop = laptop;
  s.Opened = s.Active = now;
  // A code taken by a kept class is drawn again; with a thousand classes
  // kept, one draw in a hundred thousand is.
  for (;;) {
    s.Record.Code = NewJoinCode();
    if (s.Record.Code.empty()) throw std::runtime_error("no random numbers for a join code");
    bool added = false;
    db_->Transaction([&] { added = db_->InsertClass(s); });
    if (added) break;
  }
  s.Record.Id = db_->LastRow();
  db_->Classes[s.Record.Id] = s;
  return s.Record;
}

std::optional<ClassRecord> ClassStore::Find(std::string_view code) const {
  const std::lock_guard guard(db_->Mutex);
  for (const auto& [id, s] : db_->Classes)
    if (s.Record.Code == code) return s.Record;
  return std::nullopt;
}

std::optional<ClassRecord> ClassStore::LaptopClass() const {
  const std::lock_guard guard(db_->Mutex);
  for (auto it = db_->Classes.rbegin(); it != db_->Classes.rend(); ++it)
    if (it->second.Record.Laptop && !it->second.Record.Closed) return it->second.Record;
  return std::nullopt;
}

bool ClassStore::IsTeacher(ClassId id, const std::string& secretHash) const {
  const std::lock_guard guard(db_->Mutex);
  const Db::Settings* s = db_->Find(id);
  return s && SameHash(secretHash, s->SecretHash);
}

void ClassStore::SetSecret(ClassId id, const std::string& secretHash) {
  const std::lock_guard guard(db_->Mutex);
  const Db::Settings* s = db_->Find(id);
  if (!s) return;
  Db::Settings next = *s;
  next.SecretHash = secretHash;
  db_->Change(next);
}

void ClassStore::Close(ClassId id, std::int64_t now) {
  const std::lock_guard guard(db_->Mutex);
  const Db::Settings* s = db_->Find(id);
  if (!s || s->ClosedAt) return;
  Db::Settings next = *s;
  next.ClosedAt = now;
  next.Record.Closed = true;
  ++next.Version;
  db_->Change(next);
}

Swept ClassStore::Sweep(std::int64_t now, std::int64_t idleSeconds, std::int64_t keepSeconds) {
  const std::lock_guard guard(db_->Mutex);
  Swept swept;
  std::vector<ClassId> gone;
  for (auto& [id, s] : db_->Classes) {
    if (!s.ClosedAt && now - s.Active >= idleSeconds) {
      Db::Settings next = s;
      next.ClosedAt = now;
      next.Record.Closed = true;
      ++next.Version;
      db_->Change(next);
      ++swept.Closed;
    } else if (s.ClosedAt && now - *s.ClosedAt >= keepSeconds) {
      gone.push_back(id);
    }
  }
  for (const ClassId id : gone) {
    db_->Transaction([&] { db_->DeleteClass(id); });
    db_->Classes.erase(id);
    ++swept.Deleted;
  }
  return swept;
}

LessonState ClassStore::State(ClassId id) const {
  const std::lock_guard guard(db_->Mutex);
  const Db::Settings* s = db_->Find(id);
  LessonState state;
  if (!s) {
    state.Closed = true;
    return state;
  }
  state.Task = s->Task;
  state.Open = s->Open;
  state.Revealed = s->Revealed;
  state.Span = s->Span;
  state.Version = s->Version;
  state.Learners = s->Learners;
  state.Points = s->Points;
  state.Closed = s->ClosedAt.has_value();
  return state;
}

AddResult ClassStore::AddHit(ClassId id, const std::string& learner, std::int64_t seq, const lesson::ClassTask& task,
                             TRealPoint p, std::int32_t& yours, std::int64_t now) {
  const std::lock_guard guard(db_->Mutex);
  yours = 0;
  const Db::Settings* found = db_->Find(id);
  if (!found) return AddResult::Closed;
  const Db::Settings& s = *found;
  const auto countNow = [&] { return s.Task ? db_->CountOf(id, learner, s.TaskText) : 0; };
  // A hit sent again is answered as the first time it came, whatever
  // happened since.
  if (db_->Exists(id, learner, seq)) {
    yours = countNow();
    return AddResult::Already;
  }
  if (s.ClosedAt) {
    yours = countNow();
    return AddResult::Closed;
  }
  if (!s.Open) {
    yours = countNow();
    return AddResult::Paused;
  }
  Db::Settings next = s;
  // The same curve is one task, whichever focus was typed first.
  const std::string text = lesson::TaskText(lesson::Canonical(task));
  if (!next.Task) {
    next.Task = lesson::Canonical(task);
    next.TaskText = text;
    db_->Count(next);  // the hits it had, should it have been the class's before
  } else if (next.TaskText != text) {
    yours = countNow();
    return AddResult::OtherTask;
  }
  const std::int32_t had = db_->CountOf(id, learner, text);
  if (had >= kZanzoCapacity) {
    yours = had;
    return AddResult::Full;
  }
  ++next.Version;
  ++next.Points;
  if (had == 0) ++next.Learners;
  next.Active = now;
  db_->Change(next, [&] { db_->Insert(id, learner, seq, text, p); });
  yours = had + 1;
  return AddResult::Added;
}

std::int32_t ClassStore::HitsOf(ClassId id, const std::string& learner) const {
  const std::lock_guard guard(db_->Mutex);
  const Db::Settings* s = db_->Find(id);
  return s && s->Task ? db_->CountOf(id, learner, s->TaskText) : 0;
}

namespace {

// Runs a teacher's action on the class's settings: `change` edits a copy
// and says whether anything changed; only then is it written, with the
// version grown and the class active now.
template <typename Db, typename Edit>
void Act(Db& db, ClassId id, std::int64_t now, Edit&& change) {
  const auto* s = db.Find(id);
  if (!s) return;
  auto next = *s;
  if (!change(next)) return;
  ++next.Version;
  next.Active = now;
  db.Change(next);
}

}  // namespace

void ClassStore::SetTask(ClassId id, const std::optional<lesson::ClassTask>& task, std::int64_t now) {
  const std::lock_guard guard(db_->Mutex);
  const auto same = task ? std::optional(lesson::Canonical(*task)) : std::nullopt;
  Act(*db_, id, now, [&](Db::Settings& next) {
    if (same == next.Task) return false;
    next.Task = same;
    next.TaskText = same ? lesson::TaskText(*same) : std::string();
    db_->Count(next);
    return true;
  });
}

void ClassStore::SetOpen(ClassId id, bool open, std::int64_t now) {
  const std::lock_guard guard(db_->Mutex);
  Act(*db_, id, now, [&](Db::Settings& next) { return std::exchange(next.Open, open) != open; });
}

void ClassStore::SetRevealed(ClassId id, bool revealed, std::int64_t now) {
  const std::lock_guard guard(db_->Mutex);
  Act(*db_, id, now, [&](Db::Settings& next) { return std::exchange(next.Revealed, revealed) != revealed; });
}

void ClassStore::SetSpan(ClassId id, std::int32_t span, std::int64_t now) {
  assert(lesson::IsZoomSpan(span));
  const std::lock_guard guard(db_->Mutex);
  Act(*db_, id, now, [&](Db::Settings& next) { return std::exchange(next.Span, span) != span; });
}

void ClassStore::Clear(ClassId id, std::int64_t now) {
  const std::lock_guard guard(db_->Mutex);
  const Db::Settings* s = db_->Find(id);
  if (!s || !s->Task || !db_->AnyHit(id, s->TaskText)) return;
  Db::Settings next = *s;
  ++next.Version;
  next.Learners = next.Points = 0;
  next.Active = now;
  db_->Change(next, [&] { db_->Forget(id, next.TaskText); });
}

std::vector<StoredHit> ClassStore::Hits(ClassId id) const {
  const std::lock_guard guard(db_->Mutex);
  const Db::Settings* s = db_->Find(id);
  if (!s || !s->Task) return {};
  return db_->HitsOf(id, s->TaskText);
}

}  // namespace tanrelo::server
