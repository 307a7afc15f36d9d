// The body of a learner's hit: exactly six members, each once, integers as
// integers, and nothing the page does not send.
#include "LearnerRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tanrelo::server {
namespace {

// The learner id that Body writes by default: 32 lower-case hex digits, the form IsLearnerId
// takes.
constexpr std::string_view kId = "0123456789abcdef0123456789abcdef";

// A body with its members in the page's order; each argument is a member's
// JSON value as written.
std::string Body(std::string_view learner = "\"0123456789abcdef0123456789abcdef\"", std::string_view seq = "7",
                 std::string_view task = "\"foci -3,0 3,0 sum 10\"", std::string_view x = "495",
                 std::string_view y = "330", std::string_view span = "20") {
  // Values go in raw, so a row can put a number, null, an object or a broken string where a member
  // belongs; the defaults alone make a body ParseLearnerHit accepts.
  return "{\"learner\":" + std::string(learner) + ",\"seq\":" + std::string(seq) + ",\"task\":" + std::string(task) +
         ",\"x\":" + std::string(x) + ",\"y\":" + std::string(y) + ",\"span\":" + std::string(span) + "}";
}

TEST(LearnerHit, ReadsAWellFormedBody) {
  const auto hit = ParseLearnerHit(Body());
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->Learner, kId);
  EXPECT_EQ(hit->Seq, 7);
  // The task text reads as its fields: the kind, the two foci, then the word sum as 1 and the
  // total 10.
  EXPECT_EQ(hit->Task, (lesson::ClassTask{lesson::TaskKind::Foci, -3, 0, 3, 0, 1, 10}));
  EXPECT_EQ(hit->X, 495);
  EXPECT_EQ(hit->Y, 330);
  EXPECT_EQ(hit->Span, 20);
}

TEST(LearnerHit, AcceptsWhatJsonAllowsOfTheSameMembers) {
  const struct {
    std::string_view name;
    std::string body;
    std::int64_t seq;
    std::int32_t x;
  } rows[] = {
      {"any order, white space",
       " {\n \"span\" : 20 , \"y\":330,\"x\":495,\t\"task\":\"foci -3,0 3,0 sum 10\",\"seq\":7,\"learner\":\"" +
           std::string(kId) + "\"}\r\n",
       7, 495},
      {"the largest seq", Body(std::string("\"") + std::string(kId) + "\"", "2147483647"), 2147483647, 495},
      {"seq 0", Body(std::string("\"") + std::string(kId) + "\"", "0"), 0, 495},
      // Ranges of the pixel are the test of the click's to refuse.
      {"a pixel off the area", Body(std::string("\"") + std::string(kId) + "\"", "1", "\"foci -3,0 3,0 sum 10\"", "-2147483648"), 1,
       -2147483647 - 1},
      {"an escaped letter", Body("\"\\u0030123456789abcdef0123456789abcdef\""), 7, 495},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto hit = ParseLearnerHit(row.body);
    ASSERT_TRUE(hit.has_value()) << row.body;
    EXPECT_EQ(hit->Learner, kId);
    EXPECT_EQ(hit->Seq, row.seq);
    EXPECT_EQ(hit->X, row.x);
  }
}

// Each row differs from a valid body in one way, and each must give no hit: anything but one
// object of exactly these six members, an integer written other than as plain decimal in its
// range, a learner id of another form, a task ParseTask refuses, or bytes before or after the
// object.
TEST(LearnerHit, RefusesEveryOtherBody) {
  // The learner id as a JSON string, for rows that change a later member.
  const std::string id = "\"" + std::string(kId) + "\"";
  const std::string valid = Body();
  const struct {
    std::string_view name;
    std::string body;
  } rows[] = {
      {"empty", ""},
      {"not JSON", "learner=1"},
      {"an array", "[" + valid + "]"},
      {"an empty object", "{}"},
      {"a member missing", "{\"learner\":" + id + ",\"seq\":7,\"task\":\"foci -3,0 3,0 sum 10\",\"x\":1,\"y\":2}"},
      {"a seventh member", valid.substr(0, valid.size() - 1) + ",\"z\":1}"},
      {"a member twice", valid.substr(0, valid.size() - 1) + ",\"x\":495}"},
      {"a member twice, same value", valid.substr(0, valid.size() - 1) + ",\"seq\":7}"},
      {"a member of another case", Body().replace(Body().find("\"span\""), 6, "\"Span\"")},
      {"a float", Body(id, "7", "\"foci -3,0 3,0 sum 10\"", "495.0")},
      {"an exponent", Body(id, "7", "\"foci -3,0 3,0 sum 10\"", "495", "33e1")},
      {"a bool", Body(id, "true")},
      {"null", Body(id, "7", "null")},
      {"a string of digits", Body(id, "\"7\"")},
      {"a string of digits for x", Body(id, "7", "\"foci -3,0 3,0 sum 10\"", "\"495\"")},
      {"a number for the learner", Body("1234")},
      {"a nested object", Body(id, "{\"n\":7}")},
      {"a nested array", Body(id, "7", "\"foci -3,0 3,0 sum 10\"", "[495]")},
      {"a negative seq", Body(id, "-1")},
      {"a seq over 2^31-1", Body(id, "2147483648")},
      {"a seq over 2^64", Body(id, "18446744073709551616")},
      {"x beyond 32 bits", Body(id, "7", "\"foci -3,0 3,0 sum 10\"", "2147483648")},
      {"span beyond 32 bits", Body(id, "7", "\"foci -3,0 3,0 sum 10\"", "1", "2", "-2147483649")},
      {"a leading zero", Body(id, "07")},
      {"a plus sign", Body(id, "+7")},
      {"an upper-case learner", Body("\"0123456789ABCDEF0123456789abcdef\"")},
      {"a short learner", Body("\"0123456789abcdef0123456789abcde\"")},
      {"a long learner", Body("\"0123456789abcdef0123456789abcdef0\"")},
      {"a learner of other letters", Body("\"0123456789abcdeg0123456789abcdef\"")},
      {"a task ParseTask refuses", Body(id, "7", "\"foci -3,0 3,0 sum 100\"")},
      {"a task with a trailing space", Body(id, "7", "\"foci -3,0 3,0 sum 10 \"")},
      {"trailing bytes", valid + "x"},
      {"two objects", valid + valid},
      {"a comment", "/**/" + valid},
      {"a byte order mark", "\xEF\xBB\xBF" + valid},
      {"a bad UTF-8 byte", Body("\"0123456789abcdef0123456789abcdef\xFF\"")},
      {"a NUL after the body", valid + std::string(1, '\0')},
      {"bytes after a NUL", valid + std::string(1, '\0') + "{}"},
      {"cut short", valid.substr(0, valid.size() - 1)},
      {"a body over 512 bytes", valid + std::string(kMaxLearnerBody, ' ')},
  };
  // The over-size row appends only spaces, which JSON allows after an object, so kMaxLearnerBody
  // alone refuses it; the NUL rows check that the whole length is read, not only up to the first
  // zero byte.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(ParseLearnerHit(row.body).has_value()) << row.body;
  }
}

TEST(LearnerHit, IsLearnerIdTakesThirtyTwoLowerCaseHexDigits) {
  EXPECT_TRUE(IsLearnerId(kId));
  // Any 32 lower-case hex digits pass, not only kId; f is the highest digit.
  EXPECT_TRUE(IsLearnerId(std::string(32, 'f')));
  // The last bad id is 32 bytes ending in a NUL, so its length passes and only the test of each
  // character refuses it.
  for (const std::string_view bad : {std::string_view(""), std::string_view("0123456789abcdef0123456789abcdeF"),
                                     std::string_view("0123456789abcdef0123456789abcde"),
                                     std::string_view("0123456789abcdef0123456789abcdef0"),
                                     std::string_view("0123456789abcdef 123456789abcdef"),
                                     std::string_view("0123456789abcdef0123456789abcde\0", 32)}) {
    EXPECT_FALSE(IsLearnerId(bad)) << bad;
  }
}

}  // namespace
}  // namespace tanrelo::server
