/*
 * Starts the main form on screen and checks it activates with a ViewSpan of 20.
 */
#include <gtest/gtest.h>
#include <QTest>
#include "window/Quorvelsrc.h"

TEST(FormSmoke, Starts) {
  tanrelo::TQuorvel_Form form;
  form.resize(1100, 800);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(form.Activated());
  EXPECT_EQ(form.Model().State.ViewSpan, 20);
}
