// TEMPORARY: stands in for exercise/ClassTask.cpp until it is on main; only
// the text of a task and the zoom spans, enough for the lesson store.
#include <charconv>
#include <cstdio>

#include "exercise/ClassTask.h"

namespace tanrelo::lesson {

std::string TaskText(const ClassTask& t) {
  char buf[96];
  if (t.Kind == TaskKind::Foci)
    std::snprintf(buf, sizeof buf, "foci %d,%d %d,%d %s %d", t.A, t.B, t.C, t.D, t.Mode == 1 ? "sum" : "diff", t.Value);
  else
    std::snprintf(buf, sizeof buf, "directrix %d,%d %s=%d e=%d", t.A, t.B, t.Mode == 1 ? "x" : "y", t.C, t.Value);
  return buf;
}

std::optional<ClassTask> ParseTask(std::string_view text) {
  ClassTask t;
  char word[16] = {};
  const std::string s(text);
  if (s.rfind("foci ", 0) == 0) {
    if (std::sscanf(s.c_str(), "foci %d,%d %d,%d %15s %d", &t.A, &t.B, &t.C, &t.D, word, &t.Value) != 6) return {};
    t.Kind = TaskKind::Foci;
    t.Mode = std::string(word) == "sum" ? 1 : 2;
  } else if (s.rfind("directrix ", 0) == 0) {
    char axis = 0;
    if (std::sscanf(s.c_str(), "directrix %d,%d %c=%d e=%d", &t.A, &t.B, &axis, &t.C, &t.Value) != 5) return {};
    t.Kind = TaskKind::Directrix;
    t.Mode = axis == 'x' ? 1 : 2;
  } else {
    return {};
  }
  if (TaskText(t) != s) return {};
  return t;
}

bool IsZoomSpan(std::int32_t viewSpan) { return viewSpan >= 4 && viewSpan <= 36; }

}  // namespace tanrelo::lesson
