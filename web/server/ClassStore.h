// The lessons of every class the server holds, kept in one SQLite file: for
// each class its join code, a hash of its teacher's secret, its task, whether
// the intake is open, whether the true curve is shown, the teacher's zoom,
// when it was opened, last changed and closed, and every hit its learners
// have sent. Each change is committed before it returns, so a server stopped
// at any moment, even killed, opens the file again with every class's
// picture whole. Nothing else is written: no address, no browser string, no
// name.
//
// A class is open until its teacher closes it or it has been idle for the
// server's idle time; a closed class takes no more hits, and its teacher can
// still read it until it is deleted for good, the server's keep time after it
// closed (Sweep). Both times are decided from what the file holds, so the
// schedule survives restarts.
//
// Hits are keyed by the class, the learner's random id and the learner's own
// sequence number, so a hit sent again (its answer was lost) is counted once.
// Each hit keeps the task it was made for: the picture and the counts are
// those of the current task, and a task set again shows its hits again.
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
#include <string_view>
#include <vector>

#include "exercise/ClassTask.h"
#include "exercise/ExerciseState.h"  // kZanzoCapacity

namespace tanrelo::server {

// A class's row in the file; stable for the class's life.
using ClassId = std::int64_t;

// What the teacher's view shows, and what changes it.
struct LessonState {
  std::optional<lesson::ClassTask> Task;  // none: the first learner's hit sets it
  bool Open = true;                       // the intake: paused when false
  bool Revealed = false;                  // the true curve drawn on the view
  std::int32_t Span = 20;                 // the view's ViewSpan (a zoom span)
  std::int64_t Version = 0;               // grows with every change that changes the view
  std::int32_t Learners = 0;              // learners with a hit for the task
  std::int32_t Points = 0;                // hits for the task
  bool Closed = false;                    // the class has ended: it takes no hits
  friend bool operator==(const LessonState&, const LessonState&) = default;
};

// A class as a request finds it.
struct ClassRecord {
  ClassId Id = 0;
  std::string Code;         // its join code (JoinCode.h)
  bool Closed = false;
  bool Laptop = false;      // the class a laptop's server opens at start
  friend bool operator==(const ClassRecord&, const ClassRecord&) = default;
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
  Closed,     // the class has ended
};

// What a sweep did.
struct Swept {
  int Closed = 0;   // idle classes closed now
  int Deleted = 0;  // closed classes deleted for good, with their hits
};

class ClassStore {
 public:
  // Opens (creating it when missing) the lessons' file; ":memory:" keeps
  // them in memory only. A file of the earlier one-class format is turned
  // into this one, its class kept as the laptop's. Null, with the reason in
  // error, when it cannot.
  static std::unique_ptr<ClassStore> Open(const std::filesystem::path& file, std::string& error);
  ~ClassStore();
  ClassStore(const ClassStore&) = delete;
  ClassStore& operator=(const ClassStore&) = delete;

  // A new class with a fresh join code, its teacher's secret given by its
  // hash (Secrets.h), opened at `now` (Unix seconds).
  ClassRecord OpenClass(const std::string& secretHash, std::int64_t now, bool laptop = false);
  // The class of a join code (open or closed, until it is deleted).
  std::optional<ClassRecord> Find(std::string_view code) const;
  // The newest open laptop class.
  std::optional<ClassRecord> LaptopClass() const;
  // Whether the hash is the class's teacher's, compared in constant time.
  bool IsTeacher(ClassId id, const std::string& secretHash) const;
  // A new secret for the class's teacher (the laptop's, at each start).
  void SetSecret(ClassId id, const std::string& secretHash);
  // Ends the class at `now`: it takes no more hits. Nothing when it has ended.
  void Close(ClassId id, std::int64_t now);
  // Closes the open classes whose last change is `idleSeconds` or more
  // before `now`, and deletes the classes closed `keepSeconds` or more
  // before it, with their hits.
  Swept Sweep(std::int64_t now, std::int64_t idleSeconds, std::int64_t keepSeconds);

  // Every call below takes the id of a class that Open, Find or LaptopClass
  // gave; one deleted meanwhile answers as an empty closed class and
  // changes nothing.
  LessonState State(ClassId id) const;

  // A learner's hit, already tested by the caller (TestClick) for the task
  // it names. With no task set, the hit's task becomes the class's. `yours`
  // is the learner's number of hits for the class's task afterwards. `now`
  // is the class's last activity.
  AddResult AddHit(ClassId id, const std::string& learner, std::int64_t seq, const lesson::ClassTask& task,
                   TRealPoint p, std::int32_t& yours, std::int64_t now = 0);
  std::int32_t HitsOf(ClassId id, const std::string& learner) const;  // for the current task

  // The teacher's actions; `now` is the class's last activity.
  void SetTask(ClassId id, const std::optional<lesson::ClassTask>& task, std::int64_t now = 0);
  void SetOpen(ClassId id, bool open, std::int64_t now = 0);
  void SetRevealed(ClassId id, bool revealed, std::int64_t now = 0);
  void SetSpan(ClassId id, std::int32_t span, std::int64_t now = 0);  // precondition: lesson::IsZoomSpan(span)
  void Clear(ClassId id, std::int64_t now = 0);                       // forgets the current task's hits

  // The current task's hits, in order of arrival.
  std::vector<StoredHit> Hits(ClassId id) const;

 private:
  class Db;
  explicit ClassStore(std::unique_ptr<Db> db);
  std::unique_ptr<Db> db_;
};

}  // namespace tanrelo::server
