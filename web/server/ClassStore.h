// The lesson, kept in one SQLite file on the teacher's laptop: the class's
// task, whether the intake is open, whether the true curve is shown, the
// teacher's zoom, and every hit the class has sent. Each change is committed
// before it returns, so a server stopped at any moment, even killed, opens
// the file again with the class's picture whole. Nothing else is written.
//
// Hits are keyed by the learner's random id and the learner's own sequence
// number, so a hit sent again (its answer was lost) is counted once. Each hit
// keeps the task it was made for: the picture and the counts are those of
// the current task, and a task set again shows its hits again.
//
// Safe to use from many threads: every call holds one lock. A change the
// file cannot take (a full disk) throws std::runtime_error and changes
// nothing, in the file or in what the store answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exercise/ClassTask.h"
#include "exercise/ExerciseState.h"  // kZanzoCapacity

namespace tanrelo::server {

// What the teacher's view shows, and what changes it.
struct LessonState {
  std::optional<lesson::ClassTask> Task;  // none: the first learner's hit sets it
  bool Open = true;                       // the intake: paused when false
  bool Revealed = false;                  // the true curve drawn on the view
  std::int32_t Span = 20;                 // the view's ViewSpan (a zoom span)
  std::int64_t Version = 0;               // grows with every change that changes the view
  std::int32_t Learners = 0;              // learners with a hit for the task
  std::int32_t Points = 0;                // hits for the task
  friend bool operator==(const LessonState&, const LessonState&) = default;
};

struct StoredHit {
  std::int64_t Order = 0;  // the order of arrival among the task's hits, 1 upwards
  std::string Learner;
  std::int64_t Seq = 0;
  std::string Task;  // its task text
  TRealPoint P;      // on the plane
};

enum class AddResult {
  Added,      // stored now
  Already,    // this learner's hit of this number was stored before
  Full,       // the learner has kZanzoCapacity hits for the task
  OtherTask,  // the class works on another task
  Paused,     // the intake is paused
};

class ClassStore {
 public:
  // Opens (creating it when missing) the lesson file; ":memory:" keeps the
  // lesson in memory only. Null, with the reason in error, when it cannot.
  static std::unique_ptr<ClassStore> Open(const std::filesystem::path& file, std::string& error);
  ~ClassStore();
  ClassStore(const ClassStore&) = delete;
  ClassStore& operator=(const ClassStore&) = delete;

  LessonState State() const;

  // A learner's hit, already tested by the caller (TestClick) for the task
  // it names. With no task set, the hit's task becomes the class's. `yours`
  // is the learner's number of hits for the class's task afterwards.
  AddResult AddHit(const std::string& learner, std::int64_t seq, const lesson::ClassTask& task, TRealPoint p,
                   std::int32_t& yours);
  std::int32_t HitsOf(const std::string& learner) const;  // for the current task

  // The teacher's actions.
  void SetTask(const std::optional<lesson::ClassTask>& task);
  void SetOpen(bool open);
  void SetRevealed(bool revealed);
  void SetSpan(std::int32_t span);  // precondition: lesson::IsZoomSpan(span)
  void Clear();                     // forgets the current task's hits

  // The current task's hits, in order of arrival.
  std::vector<StoredHit> Hits() const;

 private:
  class Db;
  explicit ClassStore(std::unique_ptr<Db> db);
  std::unique_ptr<Db> db_;
};

}  // namespace tanrelo::server
