// Join codes and secrets: what a learner may type, and what the server
// compares.
#include "JoinCode.h"
#include "Secrets.h"

#include <gtest/gtest.h>

#include <set>

namespace tanrelo::server {
namespace {

// The alphabet has 22 letters, and none of the characters listed here (digits and letters that
// look alike, and lower case) may appear in it.
TEST(JoinCode, TheAlphabetHasNoLookAlikes) {
  EXPECT_EQ(kJoinAlphabet.size(), 22u);
  for (const char c : std::string_view("0OQ1IL2Z5S8BUVabc")) {
    SCOPED_TRACE(c);
    EXPECT_EQ(kJoinAlphabet.find(c), std::string_view::npos);
  }
}

TEST(JoinCode, NewCodesAreCodesAndUseTheWholeAlphabet) {
  std::set<char> seen;
  std::set<std::string> codes;
  for (int i = 0; i < 2000; ++i) {
    const std::string code = NewJoinCode();
    ASSERT_TRUE(IsJoinCode(code)) << code;
    codes.insert(code);
    seen.insert(code.begin(), code.end());
  }
  // 2000 codes of six letters give 12000 letters, about 545 of each of the 22 if drawn evenly, so
  // a letter NewJoinCode never picks would leave seen short.
  EXPECT_EQ(seen.size(), kJoinAlphabet.size());
  // 22 to the sixth is about 1.13e8; 2000 draws expect about 2000²/(2·1.13e8), roughly 0.02
  // repeats, so ten or more mean the draws are far from even.
  EXPECT_GE(codes.size(), 1990u);  // 2000 draws from 1.1e8 codes: a repeat or two at most
}

// Spaces and hyphens anywhere are dropped and letters upper-cased; a wrong length, a look-alike
// such as 0 or O, a byte outside the alphabet or a trailing newline gives no code.
TEST(JoinCode, WhatALearnerTypesIsReadAsTheCode) {
  const struct {
    const char* typed;
    const char* code;  // nullptr: not a code
  } rows[] = {
      {"K7MPRX", "K7MPRX"},     {"k7mprx", "K7MPRX"},   {" k7m-prx ", "K7MPRX"}, {"K7M PRX", "K7MPRX"},
      {"K-7-M-P-R-X", "K7MPRX"}, {"K7MPR", nullptr},    {"K7MPRXA", nullptr},    {"K7MPR0", nullptr},
      {"K7MPRO", nullptr},       {"", nullptr},         {"      ", nullptr},     {"K7MPR\xef\xbc\xb8", nullptr},
      {"K7MPRX\n", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    const auto code = NormaliseJoinCode(row.typed);
    if (row.code) {
      ASSERT_TRUE(code);
      EXPECT_EQ(*code, row.code);
    } else {
      EXPECT_FALSE(code);
    }
  }
}

TEST(Secrets, AreComparedWhole) {
  const std::string secret = NewSecret();
  ASSERT_EQ(secret.size(), 32u);
  EXPECT_NE(NewSecret(), secret);
  // HashSecret is pinned to one fixed digest of a known input, so any change in how secrets are
  // hashed fails here.
  EXPECT_EQ(HashSecret("abc"), "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212");
  const struct {
    std::string given, known;
    bool same;
  } rows[] = {
      {secret, secret, true},
      {secret + "0", secret, false},
      {secret.substr(1), secret, false},
      {"", secret, false},
      {"", "", false},  // no secret set opens nothing
      {"pass", "pass", true},
      {"Pass", "pass", false},
  };
  // Comparison is of the whole secret and case-sensitive: one character more or less, or another
  // case, is a different secret.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.given + " / " + row.known);
    EXPECT_EQ(SameSecret(row.given, row.known), row.same);
  }
  EXPECT_FALSE(SameHash("", ""));
}

}  // namespace
}  // namespace tanrelo::server
