#include "LearnerRequest.h"

#include <array>
#include <limits>

#include <nlohmann/json.hpp>

namespace tanrelo::server {

namespace {

enum class Member : std::size_t { Learner, Seq, Task, X, Y, Span, None };
constexpr std::array<std::string_view, 6> kMemberNames{"learner", "seq", "task", "x", "y", "span"};

// Reads the body event by event, so that a member given twice, a member of
// another name, a nested value or a number of the wrong kind stops the
// reading at once instead of being folded into a value.
class HitReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  LearnerHit hit;
  std::string task;
  std::array<bool, kMemberNames.size()> seen{};

  bool Complete() const {
    for (const bool s : seen) {
      if (!s) return false;
    }
    return ended_;
  }

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }

  bool start_object(std::size_t) override {
    if (started_) return false;  // nothing nests in a hit
    started_ = true;
    return true;
  }
  bool end_object() override {
    ended_ = true;
    return member_ == Member::None;
  }

  bool key(string_t& name) override {
    member_ = Member::None;
    for (std::size_t i = 0; i < kMemberNames.size(); ++i) {
      if (name == kMemberNames[i]) {
        if (seen[i]) return false;
        seen[i] = true;
        member_ = static_cast<Member>(i);
        return true;
      }
    }
    return false;
  }

  bool string(string_t& value) override {
    switch (Take()) {
      case Member::Learner: hit.Learner = value; return true;
      case Member::Task: task = value; return true;
      default: return false;
    }
  }

  bool number_integer(number_integer_t value) override { return Integer(value); }
  bool number_unsigned(number_unsigned_t value) override {
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) return false;
    return Integer(static_cast<std::int64_t>(value));
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  Member Take() {
    const Member m = member_;
    member_ = Member::None;
    return m;
  }

  bool Integer(std::int64_t value) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    const bool fits = value >= kMin && value <= kMax;
    const auto narrow = fits ? static_cast<std::int32_t>(value) : 0;
    switch (Take()) {
      case Member::Seq:
        if (value < 0 || value > kMax) return false;
        hit.Seq = value;
        return true;
      case Member::X: hit.X = narrow; return fits;
      case Member::Y: hit.Y = narrow; return fits;
      case Member::Span: hit.Span = narrow; return fits;
      default: return false;
    }
  }

  bool started_ = false;
  bool ended_ = false;
  Member member_ = Member::None;
};

}  // namespace

bool IsLearnerId(std::string_view text) {
  if (text.size() != 32) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<LearnerHit> ParseLearnerHit(std::string_view body) {
  // The parser skips a byte order mark, which the page never sends, and
  // takes a NUL byte for the end of the input: whatever followed it would be
  // ignored. JSON has no NUL outside a string and none unescaped in one.
  if (body.size() > kMaxLearnerBody || body.starts_with("\xEF\xBB\xBF") ||
      body.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  HitReader reader;
  // Strict: the whole body is the one object, comments are not JSON.
  if (!nlohmann::json::sax_parse(body.begin(), body.end(), &reader, nlohmann::json::input_format_t::json, true, false)) {
    return std::nullopt;
  }
  if (!reader.Complete() || !IsLearnerId(reader.hit.Learner)) return std::nullopt;
  const auto task = lesson::ParseTask(reader.task);
  if (!task) return std::nullopt;
  reader.hit.Task = *task;
  return reader.hit;
}

}  // namespace tanrelo::server
