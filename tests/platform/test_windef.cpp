#include "platform/windef.h"

#include <gtest/gtest.h>

// Messages carry pointers in their parameters; on this build they must hold a whole pointer.
TEST(WinDef, MessageParametersHoldAPointer) {
  int value = 0;
  const WPARAM w = reinterpret_cast<WPARAM>(&value);
  const LPARAM l = reinterpret_cast<LPARAM>(&value);
  EXPECT_EQ(reinterpret_cast<int*>(w), &value);
  EXPECT_EQ(reinterpret_cast<int*>(l), &value);
  EXPECT_EQ(sizeof(LONG), 4u);  // files and the unit's fields assume 32 bits
  EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
  EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
}
