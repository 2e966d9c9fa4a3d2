// The little-endian readers of the decoders' header checks: bytes in file order,
// the top byte never sign-extended.
#include "little_endian.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LittleEndian, ReadsTheLowByteFirst) {
  const struct {
    uint8_t bytes[4];
    uint32_t little16;
    uint32_t little32;
  } cases[] = {
      {{0x78, 0x56, 0x34, 0x12}, 0x5678, 0x12345678},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF, 0xFFFFFFFF},
      {{0x00, 0x80, 0x00, 0x80}, 0x8000, 0x80008000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::ReadLittle16(c.bytes), c.little16);
    EXPECT_EQ(kit::ReadLittle32(c.bytes), c.little32);
  }
}

}  // namespace
