// The lesson store: what a hit is answered, what the teacher's actions
// change, what the file keeps across a reopen and a killed server, and what
// it refuses to take for a lesson.
#include "ClassStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <thread>

#include "exercise/DirectrixState.h"

namespace tanrelo::server {
namespace {

namespace fs = std::filesystem;
using lesson::ClassTask;
using lesson::TaskKind;

// "foci -3,0 3,0 sum 10" and "directrix 0,2 y=-2 e=10".
const ClassTask kEllipse{TaskKind::Foci, -3, 0, 3, 0, kKyoriModeWa, 10};
const ClassTask kParabola{TaskKind::Directrix, 0, 2, -2, 0, directrix::kSenY, 10};

// The class the tests below work in: the first a fresh store opens.
constexpr ClassId kFirst = 1;

// The store in the file, with its first class opened when it has none.
std::unique_ptr<ClassStore> OpenOrFail(const fs::path& file) {
  std::string error;
  auto store = ClassStore::Open(file, error);
  // EXPECT is used instead of ASSERT because gtest's ASSERT macros can only return from a void
  // function. A failed open still returns null here, and each test stops on its own ASSERT_NE.
  EXPECT_NE(store, nullptr) << error;
  // A file that already has a laptop class is used as it stands. Only when LaptopClass is empty is
  // a class opened, with an empty string, time 0 and true, and that class must get the id kFirst.
  // FindsClassesByTheirCodes relies on it being the one LaptopClass returns.
  if (store && !store->LaptopClass()) {
    EXPECT_EQ(store->OpenClass("", 0, true).Id, kFirst);
  }
  return store;
}

// A folder of its own for each test, removed after it.
class LessonFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs a writable buffer ending in six X characters, which it replaces in place with
    // a unique name. That is why the string's own data is passed and then copied into dir_.
    std::string tmpl = (fs::temp_directory_path() / "tanrelo-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // The whole folder goes, together with any side files SQLite left next to the lesson file.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Adds one hit to kFirst and returns the learner's count that AddHit wrote through its out
// parameter. The result goes to the caller's variable. The count starts at -1, so a step that
// expects a count only passes if AddHit actually wrote one.
std::int32_t Yours(ClassStore& store, const std::string& learner, std::int64_t seq, const ClassTask& task,
                   AddResult& result, TRealPoint p = {1.5f, -2.25f}) {
  std::int32_t yours = -1;
  result = store.AddHit(kFirst, learner, seq, task, p, yours);
  return yours;
}

// The steps share one store, so each row's expected numbers follow from every row before it. For
// example, "the learner's next" shows learner a with 2 hits, 3 points in all and 2 learners,
// because b's hit came just before.
TEST(ClassStore, AddHitOutcomes) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  // A fresh class's state compares equal to a default LessonState, so no task, points or learners
  // yet.
  ASSERT_EQ(store->State(kFirst), LessonState{});
  // Builds a "before" action that adds count hits for one learner. Their numbers start at 1000 so
  // they never meet the step's own seq 1. Any answer but Added fails the step.
  const auto fill = [&](const std::string& learner, int count) {
    return [=](ClassStore& s) {
      std::int32_t yours = 0;
      for (int i = 0; i < count; ++i) ASSERT_EQ(s.AddHit(kFirst, learner, 1000 + i, kEllipse, {0, 0}, yours), AddResult::Added);
    };
  };
  // In each row, yours is the learner's count after the step, points is the class's number of hits
  // under the current task, and learners is the number of distinct learners among them.
  const struct {
    const char* what;
    std::function<void(ClassStore&)> before;
    const char* learner;
    std::int64_t seq;
    ClassTask task;
    AddResult result;
    std::int32_t yours, points, learners;
  } steps[] = {
      {"the first hit sets the task", {}, "a", 1, kEllipse, AddResult::Added, 1, 1, 1},
      {"sent again", {}, "a", 1, kEllipse, AddResult::Already, 1, 1, 1},
      {"sent again with another task", {}, "a", 1, kParabola, AddResult::Already, 1, 1, 1},
      {"another learner's same number", {}, "b", 1, kEllipse, AddResult::Added, 1, 2, 2},
      {"the learner's next", {}, "a", 2, kEllipse, AddResult::Added, 2, 3, 2},
      {"another task", {}, "a", 3, kParabola, AddResult::OtherTask, 2, 3, 2},
      {"paused", [](ClassStore& s) { s.SetOpen(kFirst, false); }, "a", 3, kEllipse, AddResult::Paused, 2, 3, 2},
      {"paused, sent again", {}, "b", 1, kEllipse, AddResult::Already, 1, 3, 2},
      {"paused, a new learner", {}, "c", 1, kEllipse, AddResult::Paused, 0, 3, 2},
      {"resumed", [](ClassStore& s) { s.SetOpen(kFirst, true); }, "a", 3, kEllipse, AddResult::Added, 3, 4, 2},
      {"the capacity's last", fill("f", kZanzoCapacity - 1), "f", 1, kEllipse, AddResult::Added, kZanzoCapacity,
       4 + kZanzoCapacity, 3},
      {"full", {}, "f", 2, kEllipse, AddResult::Full, kZanzoCapacity, 4 + kZanzoCapacity, 3},
      {"full, sent again", {}, "f", 1, kEllipse, AddResult::Already, kZanzoCapacity, 4 + kZanzoCapacity, 3},
      {"full is one learner's", {}, "a", 4, kEllipse, AddResult::Added, 4, 5 + kZanzoCapacity, 3},
  };
  // Trace of the capacity rows: before them a has 3 hits and b has 1, so there are 4 points. fill
  // gives f kZanzoCapacity-1 hits and the step's seq 1 makes kZanzoCapacity, so points reach
  // 4+kZanzoCapacity. f's next is Full, but a's seq 4 is still Added, so the limit counts per
  // learner.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The action runs before the hit, so "paused" and "resumed" test the first hit sent after the
    // change.
    if (step.before) step.before(*store);
    AddResult result{};
    EXPECT_EQ(Yours(*store, step.learner, step.seq, step.task, result), step.yours);
    EXPECT_EQ(result, step.result);
    // HitsOf must agree with the count AddHit handed back, including 0 for a learner refused while
    // paused.
    EXPECT_EQ(store->HitsOf(kFirst, step.learner), step.yours);
    const LessonState state = store->State(kFirst);
    // The task stays kEllipse through every row. A hit answered OtherTask never replaces the
    // class's task.
    EXPECT_EQ(state.Task, kEllipse);
    EXPECT_EQ(state.Points, step.points);
    EXPECT_EQ(state.Learners, step.learners);
  }
}

TEST(ClassStore, KeepsTheHitAsSentInOrderOfArrival) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  AddResult r{};
  // Learner 7f3a's seq 12 arrives before its seq 11. The listing must follow arrival, not the
  // learner's numbers.
  Yours(*store, "7f3a", 12, kEllipse, r, {9.60596561f, -10.0f});
  Yours(*store, "c001", 1, kEllipse, r, {-0.1f, 1e-7f});
  Yours(*store, "7f3a", 11, kEllipse, r, {0.0f, -0.0f});
  const auto hits = store->Hits(kFirst);
  ASSERT_EQ(hits.size(), 3u);
  const struct {
    std::int64_t order;
    const char* learner;
    std::int64_t seq;
    float x, y;
  } want[] = {{1, "7f3a", 12, 9.60596561f, -10.0f}, {2, "c001", 1, -0.1f, 1e-7f}, {3, "7f3a", 11, 0.0f, -0.0f}};
  for (std::size_t i = 0; i < hits.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hits[i].Order, want[i].order);
    EXPECT_EQ(hits[i].Learner, want[i].learner);
    EXPECT_EQ(hits[i].Seq, want[i].seq);
    // Each hit carries its task as text, in the same form for all three.
    EXPECT_EQ(hits[i].Task, "foci -3,0 3,0 sum 10");
    EXPECT_EQ(hits[i].P, (TRealPoint{want[i].x, want[i].y}));  // the float, bit for bit
  }
}

TEST(ClassStore, EachTaskShowsItsOwnHits) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  AddResult r{};
  Yours(*store, "a", 1, kEllipse, r);
  Yours(*store, "b", 1, kEllipse, r);
  Yours(*store, "a", 2, kEllipse, r);

  store->SetTask(kFirst, kParabola);
  EXPECT_EQ(store->State(kFirst).Points, 0);
  EXPECT_EQ(store->State(kFirst).Learners, 0);
  EXPECT_TRUE(store->Hits(kFirst).empty());
  EXPECT_EQ(store->HitsOf(kFirst, "a"), 0);
  // a's seq 3 carrying kEllipse is refused with OtherTask. a holds no hits of the new task, so its
  // count reads 0.
  EXPECT_EQ(Yours(*store, "a", 3, kEllipse, r), 0);
  EXPECT_EQ(r, AddResult::OtherTask);
  EXPECT_EQ(Yours(*store, "a", 3, kParabola, r), 1);
  EXPECT_EQ(r, AddResult::Added);
  ASSERT_EQ(store->Hits(kFirst).size(), 1u);
  EXPECT_EQ(store->Hits(kFirst)[0].Task, "directrix 0,2 y=-2 e=10");

  store->SetTask(kFirst, kEllipse);
  const auto hits = store->Hits(kFirst);
  ASSERT_EQ(hits.size(), 3u);
  // The three ellipse hits return in their first arrival order, a1 b1 a2, after the parabola
  // interlude.
  EXPECT_EQ(hits[0].Learner + std::to_string(hits[0].Seq) + hits[1].Learner + std::to_string(hits[1].Seq) +
                hits[2].Learner + std::to_string(hits[2].Seq),
            "a1b1a2");
  EXPECT_EQ(store->State(kFirst).Points, 3);
  EXPECT_EQ(store->State(kFirst).Learners, 2);
  EXPECT_EQ(store->HitsOf(kFirst, "a"), 2);

  // No task: the next hit's task is the class's, with the hits it had.
  store->SetTask(kFirst, std::nullopt);
  EXPECT_EQ(store->State(kFirst).Task, std::nullopt);
  EXPECT_EQ(store->State(kFirst).Points, 0);
  EXPECT_TRUE(store->Hits(kFirst).empty());
  EXPECT_EQ(Yours(*store, "b", 2, kParabola, r), 1);
  EXPECT_EQ(r, AddResult::Added);
  EXPECT_EQ(store->State(kFirst).Task, kParabola);
  EXPECT_EQ(store->State(kFirst).Points, 2);
}

TEST(ClassStore, ClearForgetsOnlyTheTasksHits) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  AddResult r{};
  // a's parabola hit is stored first, under its own task, so Clear can be shown to spare it.
  store->SetTask(kFirst, kParabola);
  Yours(*store, "a", 1, kParabola, r);
  store->SetTask(kFirst, kEllipse);
  Yours(*store, "a", 2, kEllipse, r);
  Yours(*store, "b", 1, kEllipse, r);

  store->Clear(kFirst);
  EXPECT_EQ(store->State(kFirst).Points, 0);
  // Only the hits go; the current task stays in place.
  EXPECT_EQ(store->State(kFirst).Task, kEllipse);  // the task stays
  EXPECT_TRUE(store->Hits(kFirst).empty());
  EXPECT_EQ(Yours(*store, "b", 2, kEllipse, r), 1);
  // Order counts within the listed hits. The first hit after the clear is 1, even though three
  // hits arrived before it.
  EXPECT_EQ(store->Hits(kFirst).at(0).Order, 1);

  store->SetTask(kFirst, kParabola);
  // The parabola hit from before the clear is still there, so Clear removed only the hits of the
  // task that was current.
  EXPECT_EQ(store->State(kFirst).Points, 1);
}

// Version must rise by exactly one for each change the class view would show, and stay put for
// no-ops. No-ops here are resends, refused hits, repeating the same pause, reveal or zoom, and
// setting the task already set.
TEST(ClassStore, VersionGrowsWithEveryChangeTheViewShows) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  AddResult r{};
  const struct {
    const char* what;
    std::function<void(ClassStore&)> act;
    std::int64_t grows;
  } steps[] = {
      {"a hit", [&](ClassStore& s) { Yours(s, "a", 1, kEllipse, r); }, 1},
      {"the same hit again", [&](ClassStore& s) { Yours(s, "a", 1, kEllipse, r); }, 0},
      {"a hit of another task", [&](ClassStore& s) { Yours(s, "a", 2, kParabola, r); }, 0},
      {"pause", [](ClassStore& s) { s.SetOpen(kFirst, false); }, 1},
      {"pause again", [](ClassStore& s) { s.SetOpen(kFirst, false); }, 0},
      {"a hit while paused", [&](ClassStore& s) { Yours(s, "a", 3, kEllipse, r); }, 0},
      {"resume", [](ClassStore& s) { s.SetOpen(kFirst, true); }, 1},
      {"reveal", [](ClassStore& s) { s.SetRevealed(kFirst, true); }, 1},
      {"reveal again", [](ClassStore& s) { s.SetRevealed(kFirst, true); }, 0},
      {"zoom", [](ClassStore& s) { s.SetSpan(kFirst, 36); }, 1},
      {"the same zoom", [](ClassStore& s) { s.SetSpan(kFirst, 36); }, 0},
      {"the same task", [](ClassStore& s) { s.SetTask(kFirst, kEllipse); }, 0},
      {"clear", [](ClassStore& s) { s.Clear(kFirst); }, 1},
      {"clear with nothing to clear", [](ClassStore& s) { s.Clear(kFirst); }, 0},
      {"another task", [](ClassStore& s) { s.SetTask(kFirst, kParabola); }, 1},
      {"no task", [](ClassStore& s) { s.SetTask(kFirst, std::nullopt); }, 1},
      {"the hit that sets the task", [&](ClassStore& s) { Yours(s, "a", 4, kEllipse, r); }, 1},
  };
  // before is read anew each step, so every row checks only its own growth.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const std::int64_t before = store->State(kFirst).Version;
    step.act(*store);
    EXPECT_EQ(store->State(kFirst).Version - before, step.grows);
  }
}

TEST_F(LessonFile, ReopeningKeepsEverythingAndMakesTheFolder) {
  // The folders above the file do not exist yet; opening must create them.
  const fs::path file = dir_ / "state" / "tanrelo" / "lesson.sqlite3";
  LessonState kept;
  std::vector<StoredHit> hits;
  {
    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    AddResult r{};
    Yours(*store, "a", 1, kParabola, r, {0.25f, 3.5f});
    Yours(*store, "b", 7, kParabola, r, {-1.75f, 0.1f});
    store->SetTask(kFirst, kEllipse);
    Yours(*store, "a", 2, kEllipse, r, {4.0f, 0.5f});
    store->SetOpen(kFirst, false);
    store->SetRevealed(kFirst, true);
    store->SetSpan(kFirst, 36);
    kept = store->State(kFirst);
    hits = store->Hits(kFirst);
  }
  // The version of 7 counts each change that bumped it. These are hit a1, which also set the task,
  // then hit b7, the task switch, hit a2, pause, reveal and zoom. The single ellipse hit is a's.
  EXPECT_EQ(kept, (LessonState{kEllipse, false, true, 36, 7, 1, 1}));
  auto store = OpenOrFail(file);
  ASSERT_NE(store, nullptr);
  // Every field of the state survives closing and reopening the file.
  EXPECT_EQ(store->State(kFirst), kept);
  const auto again = store->Hits(kFirst);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].Learner, "a");
  EXPECT_EQ(again[0].P, (TRealPoint{4.0f, 0.5f}));
  store->SetTask(kFirst, kParabola);
  ASSERT_EQ(store->Hits(kFirst).size(), 2u);
  // Index 1 is b's point, since the parabola hits list in arrival order, a's before b's.
  EXPECT_EQ(store->Hits(kFirst)[1].P, (TRealPoint{-1.75f, 0.1f}));
  AddResult r{};
  EXPECT_EQ(Yours(*store, "b", 7, kParabola, r), 1);  // still known after the reopen
  EXPECT_EQ(r, AddResult::Already);
}

TEST_F(LessonFile, ASecondServerOnTheSameLessonIsRefused) {
  const fs::path file = dir_ / "lesson.sqlite3";
  // first stays open for the whole case, so the second Open meets a lesson already held.
  auto first = OpenOrFail(file);
  ASSERT_NE(first, nullptr);
  AddResult r{};
  Yours(*first, "a", 1, kEllipse, r);
  std::string error;
  EXPECT_EQ(ClassStore::Open(file, error), nullptr);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  // The refused open must not disturb the store that holds the file.
  EXPECT_EQ(Yours(*first, "a", 2, kEllipse, r), 2);  // the first goes on
  first.reset();
  // Once the first store is gone, the file opens again with both of a's hits kept.
  auto second = OpenOrFail(file);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->State(kFirst).Points, 2);
}

// A lesson as servers of a single class wrote it: the task, the view's
// settings and three hits, one of another task.
constexpr const char* kFormat1 = R"sql(
CREATE TABLE lesson (id INTEGER PRIMARY KEY CHECK (id = 1), task TEXT, open INTEGER NOT NULL,
  revealed INTEGER NOT NULL, span INTEGER NOT NULL, version INTEGER NOT NULL);
CREATE TABLE hit (arrival INTEGER PRIMARY KEY, learner TEXT NOT NULL, seq INTEGER NOT NULL, task TEXT NOT NULL,
  x REAL NOT NULL, y REAL NOT NULL, UNIQUE (learner, seq));
CREATE INDEX hit_by_task ON hit (task, learner);
INSERT INTO lesson VALUES (1, 'foci -3,0 3,0 sum 10', 0, 1, 36, 9);
INSERT INTO hit VALUES (4, 'a', 1, 'foci -3,0 3,0 sum 10', 1.5, -2.25);
INSERT INTO hit VALUES (7, 'b', 1, 'directrix 0,2 y=-2 e=10', 0.25, 3.5);
INSERT INTO hit VALUES (9, 'a', 2, 'foci -3,0 3,0 sum 10', 4.0, 0.5);
PRAGMA user_version = 1;
)sql";

// Writes a SQLite file with the statements given, outside the store.
void WriteDatabase(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // A plain SQLite connection writes the file, so the store meets it exactly as these statements
  // left it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Reads the whole file as bytes, so a refused open can be checked for not having changed a single
// byte.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(LessonFile, RefusesAFileThatIsNotALessonAndLeavesItAsItWas) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"random bytes",
       [](const fs::path& f) {
         // A fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 random(27);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         std::ofstream(f, std::ios::binary) << bytes;
       },
       "not a database"},
      {"a text file", [](const fs::path& f) { std::ofstream(f) << "order,x,y\n1,0.25,3.50\n"; }, "not a database"},
      {"another program's database",
       [](const fs::path& f) { WriteDatabase(f, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x');"); },
       "another program"},
      {"a lesson of a later format",
       [](const fs::path& f) { WriteDatabase(f, "CREATE TABLE hit (x); PRAGMA user_version = 3;"); }, "later"},
      {"this format's number with other tables",
       [](const fs::path& f) { WriteDatabase(f, "CREATE TABLE hit (x); PRAGMA user_version = 2;"); },
       "not a lesson"},
      {"the one-class format's number with other tables",
       [](const fs::path& f) { WriteDatabase(f, "CREATE TABLE hit (x); PRAGMA user_version = 1;"); },
       "not a lesson"},
      {"a one-class lesson whose task is not a task",
       [](const fs::path& f) { WriteDatabase(f, (std::string(kFormat1) + "UPDATE lesson SET task = 'foci 1,2';").c_str()); },
       "not a task"},
      {"a lesson whose task is not a task",
       [](const fs::path& f) {
         {
           // The store creates a lesson of the current format and is closed at the brace, before
           // SQLite edits the file behind it.
           auto store = OpenOrFail(f);
         }
         // Only the task text is spoiled; the class table and everything else stay in the current
         // format.
         WriteDatabase(f, "UPDATE class SET task = 'foci 1,2';");
       },
       "not a task"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own file, so no case sees another's leftovers.
    const fs::path file = dir_ / ("case" + std::to_string(++n));
    c.make(file);
    const std::string before = Bytes(file);
    // A file that was empty would make the unchanged-bytes check prove nothing.
    ASSERT_FALSE(before.empty());
    std::string error;
    EXPECT_EQ(ClassStore::Open(file, error), nullptr);
    // The error must name the file as well as say why it was refused.
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(Bytes(file), before);
    // No write-ahead log file may be left beside a refused file.
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  }
}

TEST_F(LessonFile, AKilledServerLosesNoAcknowledgedHit) {
  const fs::path file = dir_ / "lesson.sqlite3";
  constexpr int kPerLearner = 50;
  constexpr std::int64_t kMost = 1'000'000;  // the child's end, should the test not kill it
  // The child writes each acknowledged seq to acks[1], and the parent reads them from acks[0].
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Adds hits until it is killed, telling the parent each one the store
    // acknowledged; no test assertion may run here.
    close(acks[0]);
    std::string error;
    auto store = ClassStore::Open(file, error);
    // _exit leaves the child without running the inherited gtest state, exit handlers or
    // destructors. Each exit code marks where the child stopped, and any of them fails the
    // WIFSIGNALED check below.
    if (!store || store->OpenClass("", 0, true).Id != kFirst) _exit(2);
    for (std::int64_t seq = 0; seq < kMost; ++seq) {
      std::int32_t yours = 0;
      // Each learner holds 50 hits. The child exits with 3 on any answer but Added, so these 50
      // must stay within what AddHit takes from one learner.
      const std::string learner = "k" + std::to_string(seq / kPerLearner);
      if (store->AddHit(kFirst, learner, seq, kEllipse, {static_cast<float>(seq), 0.5f}, yours) != AddResult::Added) _exit(3);
      // The ack is written only after AddHit returned Added, so every seq the parent reads was
      // acknowledged by the store.
      if (write(acks[1], &seq, sizeof seq) != sizeof seq) _exit(4);
    }
    _exit(0);
  }
  close(acks[1]);
  std::vector<std::int64_t> acknowledged;
  std::int64_t seq = 0;
  while (acknowledged.size() < 2000 && read(acks[0], &seq, sizeof seq) == sizeof seq) acknowledged.push_back(seq);
  // SIGKILL cannot be caught, so the store gets no chance to finish or close anything.
  ASSERT_EQ(kill(child, SIGKILL), 0);
  while (read(acks[0], &seq, sizeof seq) == sizeof seq) acknowledged.push_back(seq);
  close(acks[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
  // The acks run from 0 without a gap. For example, 2137 acks end at seq 2136.
  ASSERT_EQ(acknowledged.size(), static_cast<std::size_t>(acknowledged.back() + 1));

  {
    // SQLite's integrity check runs on the file before the store opens it again.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
  }
  auto store = OpenOrFail(file);
  ASSERT_NE(store, nullptr);
  const auto hits = store->Hits(kFirst);
  // Every acknowledged hit, once, in its order; at most the one being added
  // when the kill came besides.
  ASSERT_GE(hits.size(), acknowledged.size());
  ASSERT_LE(hits.size(), acknowledged.size() + 1);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const auto s = static_cast<std::int64_t>(i);
    // Seqs were added one after another from 0, so the i-th stored hit must carry seq i. Its
    // learner is k followed by i/50, and its x is i.
    ASSERT_EQ(hits[i].Seq, s);
    ASSERT_EQ(hits[i].Learner, "k" + std::to_string(s / kPerLearner));
    ASSERT_EQ(hits[i].P, (TRealPoint{static_cast<float>(s), 0.5f}));
  }
  const LessonState state = store->State(kFirst);
  EXPECT_EQ(state.Points, static_cast<std::int32_t>(hits.size()));
  // Version equals the count of hits because the first hit both set the task and was added under a
  // single bump.
  EXPECT_EQ(state.Version, static_cast<std::int64_t>(hits.size()));
  std::cout << "killed after " << acknowledged.size() << " acknowledged hits; " << hits.size() << " stored\n";
}

TEST_F(LessonFile, ThreadsAddingAtOnceCountEveryHitOnce) {
  auto store = OpenOrFail(dir_ / "lesson.sqlite3");
  ASSERT_NE(store, nullptr);
  constexpr int kThreads = 4, kHits = 200, kPerLearner = 20;
  std::atomic<int> added = 0, already = 0;
  std::vector<std::thread> threads;
  // Every thread sends the same hits, each starting at its own place, as
  // resends racing their first sending would.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kHits; ++i) {
        // Each thread starts 50 hits further on and wraps around. Thread 1's first hit is h=50 for
        // learner t2, and its 151st is h=(150+50)%200=0.
        const int h = (i + t * kHits / kThreads) % kHits;
        std::int32_t yours = 0;
        // Seq is h itself, so the 200 hits have distinct numbers, spread over the 10 learners t0
        // to t9.
        const AddResult r = store->AddHit(kFirst, "t" + std::to_string(h / kPerLearner), h, kEllipse, {0, 0}, yours);
        (r == AddResult::Added ? added : already)++;
      }
    });
  for (auto& thread : threads) thread.join();
  // Each of the 200 hits is Added by exactly one thread, and the other three threads' sends of it
  // are answered Already.
  EXPECT_EQ(added, kHits);
  EXPECT_EQ(already, kHits * (kThreads - 1));
  const LessonState state = store->State(kFirst);
  EXPECT_EQ(state.Points, kHits);
  EXPECT_EQ(state.Learners, kHits / kPerLearner);
  EXPECT_EQ(state.Version, kHits);
  std::set<std::int64_t> seqs;
  for (const auto& hit : store->Hits(kFirst)) seqs.insert(hit.Seq);
  EXPECT_EQ(seqs.size(), static_cast<std::size_t>(kHits));
}

TEST(ClassStore, ClassesAreApart) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  // The string given to OpenClass is the one IsTeacher later accepts for that class.
  const ClassRecord other = store->OpenClass("other", 0);
  ASSERT_NE(other.Id, kFirst);
  AddResult r{};
  std::int32_t yours = 0;
  // The same learner's number in two classes: two hits, one in each.
  EXPECT_EQ(store->AddHit(kFirst, "a", 1, kEllipse, {1, 2}, yours), AddResult::Added);
  // The same learner and seq in another class is a new hit there, under that class's own task.
  EXPECT_EQ(store->AddHit(other.Id, "a", 1, kParabola, {3, 4}, yours), AddResult::Added);
  // a's count in kFirst is 2, untouched by its hit in the other class.
  EXPECT_EQ(Yours(*store, "a", 2, kEllipse, r), 2);
  EXPECT_EQ(store->State(kFirst).Task, kEllipse);
  EXPECT_EQ(store->State(other.Id).Task, kParabola);
  EXPECT_EQ(store->State(kFirst).Points, 2);
  EXPECT_EQ(store->State(other.Id).Points, 1);
  EXPECT_EQ(store->HitsOf(other.Id, "a"), 1);
  ASSERT_EQ(store->Hits(other.Id).size(), 1u);
  EXPECT_EQ(store->Hits(other.Id)[0].P, (TRealPoint{3, 4}));
  // A teacher's action in one class leaves the other as it was.
  const LessonState before = store->State(other.Id);
  store->SetOpen(kFirst, false);
  store->Clear(kFirst);
  // Close takes the time it happened, here 5.
  store->Close(kFirst, 5);
  EXPECT_EQ(store->State(other.Id), before);
  EXPECT_TRUE(store->State(kFirst).Closed);
  // Each class has its own teacher.
  EXPECT_TRUE(store->IsTeacher(other.Id, "other"));
  EXPECT_FALSE(store->IsTeacher(kFirst, "other"));
  EXPECT_FALSE(store->IsTeacher(other.Id, ""));
  // An id no class has is answered false, not treated as an error.
  EXPECT_FALSE(store->IsTeacher(12345, "other"));
}

TEST(ClassStore, FindsClassesByTheirCodes) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  const auto laptop = store->LaptopClass();
  ASSERT_TRUE(laptop);
  const ClassRecord board = store->OpenClass("h", 100);
  // A class opened this way gets a six-character code that differs from the laptop class's. Its
  // Laptop flag is false.
  EXPECT_EQ(board.Code.size(), 6u);
  EXPECT_NE(board.Code, laptop->Code);
  EXPECT_EQ(store->Find(board.Code), board);
  EXPECT_EQ(store->Find(laptop->Code), laptop);
  EXPECT_FALSE(board.Laptop);
  EXPECT_EQ(store->Find("AAAAAA"), std::nullopt);
  EXPECT_EQ(store->Find(""), std::nullopt);
  // A closed class is still found (its teacher may save it), and is no
  // longer the laptop's open class.
  store->Close(laptop->Id, 200);
  EXPECT_TRUE(store->Find(laptop->Code)->Closed);
  // Once closed, the laptop class no longer counts as the open one.
  EXPECT_EQ(store->LaptopClass(), std::nullopt);
  std::int32_t yours = 0;
  // A closed class refuses hits with Closed.
  EXPECT_EQ(store->AddHit(laptop->Id, "a", 1, kEllipse, {0, 0}, yours), AddResult::Closed);
}

TEST(ClassStore, TheSweepClosesIdleClassesAndDeletesOldOnes) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  constexpr std::int64_t kIdle = 100, kKeep = 1000;
  std::int32_t yours = 0;
  // Opened at 0; a hit at 50 keeps the first awake; the second is closed by
  // its teacher at 60.
  const ClassRecord second = store->OpenClass("s", 0);
  const ClassRecord third = store->OpenClass("t", 0);
  ASSERT_EQ(store->AddHit(kFirst, "a", 1, kEllipse, {0, 0}, yours, 50), AddResult::Added);
  store->Close(second.Id, 60);
  const struct {
    std::int64_t now;
    Swept swept;
    bool firstClosed, secondKept, thirdClosed;
  } steps[] = {
      {99, {0, 0}, false, true, false},     // nothing idle for 100 s yet
      {100, {1, 0}, false, true, true},     // the third, idle since 0
      {149, {0, 0}, false, true, true},     // the first was active at 50
      {150, {1, 0}, true, true, true},      //
      {1059, {0, 0}, true, true, true},     // the second closed at 60
      {1060, {0, 1}, true, false, true},    // ... is deleted 1000 s after
      {1100, {0, 1}, true, false, true},    // the third, closed at 100
      {1150, {0, 1}, true, false, true},    // the first, closed at 150
      {99999, {0, 0}, true, false, true},   // nothing left
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.now);
    const Swept swept = store->Sweep(step.now, kIdle, kKeep);
    EXPECT_EQ(swept.Closed, step.swept.Closed);
    EXPECT_EQ(swept.Deleted, step.swept.Deleted);
    // From 1150 on the first class is deleted, so its closed flag no longer says anything about
    // idleness.
    if (step.now < 1150) {
      EXPECT_EQ(store->State(kFirst).Closed, step.firstClosed);
    }
    EXPECT_EQ(store->Find(second.Code).has_value(), step.secondKept);
  }
  EXPECT_EQ(store->Find(third.Code), std::nullopt);
  // A deleted class's number is never given again.
  EXPECT_GT(store->OpenClass("n", 100000).Id, third.Id);
  // A deleted class answers as an empty closed one and takes nothing.
  EXPECT_EQ(store->State(kFirst), (LessonState{std::nullopt, true, false, 20, 0, 0, 0, true}));
  EXPECT_TRUE(store->Hits(kFirst).empty());
  EXPECT_EQ(store->AddHit(kFirst, "a", 2, kEllipse, {0, 0}, yours), AddResult::Closed);
}

TEST_F(LessonFile, DeletedClassesAreGoneFromTheFileAndTheSweepKeepsItsTimesAcrossAReopen) {
  const fs::path file = dir_ / "lesson.sqlite3";
  std::string code;
  {
    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    const ClassRecord board = store->OpenClass("b", 1000);
    code = board.Code;
    std::int32_t yours = 0;
    // The hit is made at time 1000 and the class is closed at 2000. Both times are written to the
    // file, not kept only in memory.
    ASSERT_EQ(store->AddHit(board.Id, "a", 1, kEllipse, {0, 0}, yours, 1000), AddResult::Added);
    store->Close(board.Id, 2000);
  }
  {
    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    // An idle limit of 1<<30 keeps the sweep from closing anything. With a keep of 1000, a class
    // closed at 2000 survives a sweep at 2999 after a reopen.
    EXPECT_EQ(store->Sweep(2999, 1 << 30, 1000).Deleted, 0);
    ASSERT_TRUE(store->Find(code));
    EXPECT_EQ(store->Hits(store->Find(code)->Id).size(), 1u);
  }
  {
    auto store = OpenOrFail(file);
    ASSERT_NE(store, nullptr);
    // At 3000, exactly 1000 after the closing, another reopened store deletes it. This shows the
    // closing time came back from the file.
    EXPECT_EQ(store->Sweep(3000, 1 << 30, 1000).Deleted, 1);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM class), (SELECT count(*) FROM hit)", -1, &count,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 1);  // the laptop's class
  // The deleted class's hit row is gone from the file too.
  EXPECT_EQ(sqlite3_column_int(count, 1), 0);
  sqlite3_finalize(count);
  sqlite3_close(db);
}

TEST_F(LessonFile, AOneClassLessonBecomesTheLaptopsClassWithEverythingKept) {
  const fs::path file = dir_ / "lesson.sqlite3";
  // A file in the one-class format, with user_version 1, is written first.
  WriteDatabase(file, kFormat1);
  auto store = OpenOrFail(file);
  ASSERT_NE(store, nullptr);
  const auto laptop = store->LaptopClass();
  ASSERT_TRUE(laptop);
  // The one-class lesson becomes the laptop class, with id 1 and a new six-character code.
  EXPECT_EQ(laptop->Id, kFirst);
  EXPECT_EQ(laptop->Code.size(), 6u);
  // The view's settings and version 9 come from the old lesson row. The counts come from a's two
  // ellipse hits, arrivals 4 and 9, which are one learner and two points.
  EXPECT_EQ(store->State(kFirst), (LessonState{kEllipse, false, true, 36, 9, 1, 2, false}));
  const auto hits = store->Hits(kFirst);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].P, (TRealPoint{4.0f, 0.5f}));
  std::int32_t yours = 0;
  // b's seq 1 was stored under the other task but is still known, so the resend is Already.
  EXPECT_EQ(store->AddHit(kFirst, "b", 1, kEllipse, {0, 0}, yours), AddResult::Already);
  store->SetTask(kFirst, kParabola);
  // Switching to the parabola shows b's migrated hit as the only point.
  EXPECT_EQ(store->State(kFirst).Points, 1);
  store.reset();
  auto again = OpenOrFail(file);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->LaptopClass(), laptop);  // turned once
}

TEST_F(LessonFile, AOneClassLessonsFociInTheOtherOrderAreKeptAsTheClassKeepsThem) {
  const fs::path file = dir_ / "lesson.sqlite3";
  WriteDatabase(file, (std::string(kFormat1) +
                       "UPDATE lesson SET task = 'foci 3,0 -3,0 sum 10';"
                       "UPDATE hit SET task = 'foci 3,0 -3,0 sum 10' WHERE task = 'foci -3,0 3,0 sum 10';")
                          .c_str());
  auto store = OpenOrFail(file);
  ASSERT_NE(store, nullptr);
  // The old file's swapped foci read back as kEllipse, in the order the class keeps them.
  EXPECT_EQ(store->State(kFirst).Task, kEllipse);
  EXPECT_EQ(store->State(kFirst).Points, 2);
  store->SetOpen(kFirst, true);  // the lesson was paused
  AddResult r{};
  // a's count is 3, the two migrated hits plus this one, so the stored hits matched the new task
  // after being turned.
  EXPECT_EQ(Yours(*store, "a", 3, kEllipse, r), 3);
  EXPECT_EQ(r, AddResult::Added);
  // The migrated hit's task text is rewritten in the class's order, not left as the old file had
  // it.
  EXPECT_EQ(store->Hits(kFirst)[0].Task, "foci -3,0 3,0 sum 10");
}

TEST(ClassStore, TheFociInEitherOrderAreOneTask) {
  auto store = OpenOrFail(":memory:");
  ASSERT_NE(store, nullptr);
  const ClassTask swapped{TaskKind::Foci, 3, 0, -3, 0, kKyoriModeWa, 10};
  // Setting the foci in the other order stores the same task as kEllipse.
  store->SetTask(kFirst, swapped);
  EXPECT_EQ(store->State(kFirst).Task, kEllipse);
  AddResult r{};
  EXPECT_EQ(Yours(*store, "a", 1, kEllipse, r), 1);
  EXPECT_EQ(r, AddResult::Added);
  EXPECT_EQ(Yours(*store, "a", 2, swapped, r), 2);
  EXPECT_EQ(r, AddResult::Added);
  // A hit sent with the swapped task is stored with the text of kEllipse.
  EXPECT_EQ(store->Hits(kFirst)[1].Task, "foci -3,0 3,0 sum 10");
  // Moving the foci onto the y axis is a different ellipse, so the hit is refused with OtherTask
  // and a's count stays 2.
  const ClassTask mirrored{TaskKind::Foci, 0, 3, 0, -3, kKyoriModeWa, 10};
  EXPECT_EQ(Yours(*store, "a", 3, mirrored, r), 2);
  EXPECT_EQ(r, AddResult::OtherTask);
}

// What the file can hold, column by column: nothing that names a learner or
// a device (no address, no browser string, no name).
TEST_F(LessonFile, TheFileHoldsNoAddressBrowserStringOrName) {
  const fs::path file = dir_ / "lesson.sqlite3";
  { auto store = OpenOrFail(file); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* columns = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT m.name || '.' || c.name FROM sqlite_master m, pragma_table_info(m.name) c "
                               "WHERE m.type = 'table' ORDER BY 1",
                               -1, &columns, nullptr),
            SQLITE_OK);
  std::vector<std::string> all;
  while (sqlite3_step(columns) == SQLITE_ROW) all.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)));
  sqlite3_finalize(columns);
  sqlite3_close(db);
  // Any column added to the store must be added to this list as well, or the test fails.
  EXPECT_EQ(all, (std::vector<std::string>{"class.active", "class.closed", "class.code", "class.id", "class.laptop",
                                           "class.open", "class.opened", "class.revealed", "class.secret_hash",
                                           "class.span", "class.task", "class.version", "hit.arrival", "hit.class",
                                           "hit.learner", "hit.seq", "hit.task", "hit.x", "hit.y",
                                           // SQLite's own: the largest id given so far
                                           "sqlite_sequence.name", "sqlite_sequence.seq"}));
}

}  // namespace
}  // namespace tanrelo::server
