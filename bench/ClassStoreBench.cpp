// Figures for the lesson store: what a learner's hit costs the class server
// (AddHit, committed to the file), a hit sent again, and the teacher's state
// and hits read from a lesson of a full class; beside them, one commit of the
// same rows by SQLite alone with the log synced at every commit
// (synchronous=FULL) and without (NORMAL, the store's choice), to show what
// the choice saves.
//
// The files are made in the current folder (run it from a folder on the
// disk the lesson would be on: a folder in memory has nothing to sync).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "ClassStore.h"

namespace tanrelo::server {
namespace {

namespace fs = std::filesystem;

const lesson::ClassTask kEllipse{lesson::TaskKind::Foci, -3, 0, 3, 0, kKyoriModeWa, 10};

// A lesson file of its own, removed with its log after the benchmark.
struct BenchFile {
  explicit BenchFile(const char* name) : path(fs::current_path() / name) { Remove(); }
  ~BenchFile() { Remove(); }
  void Remove() const {
    for (const char* end : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + end);
  }
  fs::path path;
};

// The class the benchmarks work in: the first a fresh store opens.
constexpr ClassId kClass = 1;

std::unique_ptr<ClassStore> OpenStore(const fs::path& file, benchmark::State& state) {
  std::string error;
  auto store = ClassStore::Open(file, error);
  if (!store) state.SkipWithError(error.c_str());
  else if (store->OpenClass("", 0, true).Id != kClass) state.SkipWithError("the first class is not the first");
  return store;
}

// A class of 30 learners adding their hits in turn, each hit a new one.
void BM_AddHit(benchmark::State& state, const char* name) {
  const BenchFile file(name);
  auto store = OpenStore(name[0] == ':' ? fs::path(":memory:") : file.path, state);
  if (!store) return;
  std::int64_t seq = 0;
  std::int32_t yours = 0;
  int round = 0;
  for (auto _ : state) {
    const std::string learner = "learner" + std::to_string(seq % 30) + "-" + std::to_string(round);
    benchmark::DoNotOptimize(store->AddHit(kClass, learner, seq, kEllipse, {1.5f, -2.25f}, yours));
    if (++seq % (30 * kZanzoCapacity) == 0) ++round;  // new learners before the old ones are full
  }
}
BENCHMARK_CAPTURE(BM_AddHit, File, "class_store_bench.sqlite3");
BENCHMARK_CAPTURE(BM_AddHit, Memory, ":memory:");

// A full class: 30 learners with 100 hits each.
std::unique_ptr<ClassStore> FullClass(const fs::path& file, benchmark::State& state) {
  auto store = OpenStore(file, state);
  if (!store) return store;
  std::int32_t yours = 0;
  for (std::int64_t seq = 0; seq < 30 * kZanzoCapacity; ++seq)
    store->AddHit(kClass, "learner" + std::to_string(seq % 30), seq, kEllipse, {1.5f, -2.25f}, yours);
  return store;
}

void BM_AddHitAgain(benchmark::State& state) {
  const BenchFile file("class_store_bench_again.sqlite3");
  auto store = FullClass(file.path, state);
  if (!store) return;
  std::int64_t seq = 0;
  std::int32_t yours = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->AddHit(kClass, "learner" + std::to_string(seq % 30), seq, kEllipse, {0, 0}, yours));
    seq = (seq + 1) % (30 * kZanzoCapacity);
  }
}
BENCHMARK(BM_AddHitAgain);

void BM_StateOfAFullClass(benchmark::State& state) {
  const BenchFile file("class_store_bench_state.sqlite3");
  auto store = FullClass(file.path, state);
  if (!store) return;
  for (auto _ : state) benchmark::DoNotOptimize(store->State(kClass));
}
BENCHMARK(BM_StateOfAFullClass);

void BM_HitsOfAFullClass(benchmark::State& state) {
  const BenchFile file("class_store_bench_hits.sqlite3");
  auto store = FullClass(file.path, state);
  if (!store) return;
  for (auto _ : state) benchmark::DoNotOptimize(store->Hits(kClass));
}
BENCHMARK(BM_HitsOfAFullClass);

// One hit's commit by SQLite alone, in the log mode, at the synchronous
// setting given: an insert and an update in one transaction.
void BM_CommitBySQLite(benchmark::State& state, const char* synchronous) {
  const BenchFile file("class_store_bench_raw.sqlite3");
  sqlite3* db = nullptr;
  sqlite3_open(file.path.c_str(), &db);
  const std::string setup = std::string("PRAGMA journal_mode = WAL; PRAGMA synchronous = ") + synchronous +
                            "; CREATE TABLE hit (learner TEXT, seq INTEGER, x REAL, y REAL, UNIQUE (learner, seq));"
                            "CREATE TABLE lesson (version INTEGER); INSERT INTO lesson VALUES (0);";
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
  std::int64_t seq = 0;
  for (auto _ : state) {
    const std::string sql = "BEGIN; INSERT INTO hit VALUES ('a', " + std::to_string(seq++) +
                            ", 1.5, -2.25); UPDATE lesson SET version = version + 1; COMMIT;";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}
BENCHMARK_CAPTURE(BM_CommitBySQLite, Normal, "NORMAL");
BENCHMARK_CAPTURE(BM_CommitBySQLite, Full, "FULL");

}  // namespace
}  // namespace tanrelo::server

BENCHMARK_MAIN();
