// A check that any form's press table keeps: each row is found at itself by
// its name, so that no row hides another; each control name and each
// handler name stands in one row only; and every row has an action.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>

namespace tanrelo::picture_tests {

// Checks the table, with find the form's look-up by name; gives the names.
template <class Control>
std::set<std::string_view> ExpectEachNameAndHandlerOnce(std::span<const Control> table,
                                                        const Control* (*find)(std::string_view)) {
  std::set<std::string_view> names;
  std::set<std::string_view> handlers;
  for (const Control& c : table) {
    SCOPED_TRACE(std::string(c.Name));
    EXPECT_TRUE(names.insert(c.Name).second);
    EXPECT_TRUE(handlers.insert(c.Handler).second);
    EXPECT_EQ(find(c.Name), &c);
    EXPECT_NE(c.Action, nullptr);
  }
  return names;
}

}  // namespace tanrelo::picture_tests
