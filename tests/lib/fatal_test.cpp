#include "lib/fatal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(FatalDeathTest, AnEscapedExceptionOnAnyThreadEndsTheProcessWith101) {
  EXPECT_EXIT(
      {
        movra::install_terminate_handler();
        std::thread([] { throw std::runtime_error("disk on fire"); }).join();
      },
      testing::ExitedWithCode(101), "panicked at .*\nan exception escaped: disk on fire");
}

} // namespace
