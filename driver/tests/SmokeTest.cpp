/*
 * Compiles both driver headers and pins the read record at 22 bytes.
 */
#include <gtest/gtest.h>
#include "DriverParams.h"
#include "VxdRequests.h"
TEST(Smoke, Runs) { EXPECT_EQ(sizeof(DriverReadParams), 22u); }
