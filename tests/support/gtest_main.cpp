/*
 * Runs the linked GoogleTest cases in an isolated environment.
 */
#include <gtest/gtest.h>

#include "support/TestEnv.h"

int main(int argc, char** argv) {
  // Must precede any test that reads HOME.
  testsupport::isolateEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
