#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace felt::test {

// Local-time tests run in India time (UTC+5:30, no daylight saving) whatever
// the machine's zone, so the expected texts are fixed.
class IndiaTime : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "IST-5:30", 1);
    ::tzset();
  }
};

}  // namespace felt::test
