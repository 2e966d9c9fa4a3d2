// The explosion and the hit flash: their pictures, lives, sounds and drawing order.
#include "../../game/effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../game/main.h"
#include "../support/fake_kit.h"

namespace {

const ImageHandle kPictures[4] = {50, 51, 52, 53};

class EffectsTest : public testing::Test {
 protected:
  // Each test starts with no explosion or flash running, a four-picture explosion using handles
  // 50..53, frame 0, and sound handles 8 and 9.
  void SetUp() override {
    fake::Reset();
    explosionSound = 8;
    hitSound = 9;
    explosion = {};
    explosion.images = kPictures;
    explosion.imageCount = 4;
    frameCount = 0;
    hitFlash = {};
  }
};

// The picture is frameCount / 4 modulo 4, whatever frame the explosion started on: frames 6 and 7
// give 1, 8..11 give 2, and 16..19 wrap to 0. The explosion lasts 16 draws and is drawn at (10,
// -3), both coordinates truncated toward zero.
TEST_F(EffectsTest, ExplosionPicturesFollowTheFrameCounter) {
  struct Case {
    uint32_t firstFrame;
    std::vector<int> pictures;
  };
  const Case cases[] = {
      {6, {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0, 0, 0, 1, 1}},
      {8, {2, 2, 2, 2, 3, 3, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstFrame);
    SetUp();
    StartExplosion(10.9f, -3.5f);
    EXPECT_EQ(fake::Trace({"PlaySoundHandle"}), "PlaySoundHandle(8,1,1)");
    std::string expected;
    for (size_t i = 0; i < c.pictures.size(); ++i) {
      frameCount = c.firstFrame + static_cast<uint32_t>(i);
      DrawEffects();
      if (!expected.empty()) expected += ' ';
      expected += "DrawImageAt(10,-3," + std::to_string(50 + c.pictures[i]) + ",1)";
    }
    EXPECT_EQ(fake::Trace({"DrawImageAt"}), expected);
    EXPECT_EQ(explosion.life, 0);
    fake::kit.calls.clear();
    DrawEffects();  // nothing left to draw: no kit call at all
    EXPECT_TRUE(fake::kit.calls.empty());
  }
}

// Each start plays the sound and restarts the 16-draw life at the new place, so the 17th draw
// finds nothing. Frame 0 keeps picture 50.
TEST_F(EffectsTest, ANewExplosionReplacesTheRunningOne) {
  StartExplosion(10.0f, 10.0f);
  DrawEffects();
  StartExplosion(200.0f, 100.0f);
  StartExplosion(300.0f, 150.0f);
  EXPECT_EQ(fake::Count("PlaySoundHandle"), 3);
  fake::kit.calls.clear();
  for (int i = 0; i < 17; ++i) DrawEffects();
  EXPECT_EQ(fake::Count("DrawImageAt"), 16);
  EXPECT_EQ(fake::kit.calls.front(), "DrawImageAt(300,150,50,1)");
}

// The box runs from the truncated corner to the truncated far corner: -3.5 + 32 = 28.5 gives 28,
// not -3 + 32. The flash lasts four draws, and the fifth draws nothing.
TEST_F(EffectsTest, HitFlashTintsItsBoxForFourFrames) {
  struct Case {
    float x;
    float y;
    const char* rectangle;
  };
  const Case cases[] = {
      {10.7f, 20.2f, "DrawRectangle(10,20,42,52,16711935,1)"},
      {-3.5f, 0.0f, "DrawRectangle(-3,0,28,32,16711935,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rectangle);
    SetUp();
    StartHitFlash(c.x, c.y, 32, 32);
    EXPECT_EQ(fake::Trace({"PlaySoundHandle"}), "PlaySoundHandle(9,1,1)");
    fake::kit.calls.clear();
    DrawEffects();
    EXPECT_EQ(fake::Trace({"SetBlending", "MakeColorValue", "DrawRectangle"}),
              std::string("SetBlending(4,0) MakeColorValue(255,0,255) ") + c.rectangle +
                  " SetBlending(0,0)");
    for (int i = 0; i < 4; ++i) DrawEffects();
    EXPECT_EQ(fake::Count("DrawRectangle"), 4);
  }
}

// Within one call the explosion is drawn first and the flash over it.
TEST_F(EffectsTest, FlashIsDrawnOverTheExplosion) {
  StartExplosion(0.0f, 0.0f);
  StartHitFlash(5.0f, 5.0f, 20, 10);
  fake::kit.calls.clear();
  DrawEffects();
  EXPECT_EQ(fake::Trace({"DrawImageAt", "DrawRectangle"}),
            "DrawImageAt(0,0,50,1) DrawRectangle(5,5,25,15,16711935,1)");
}

}  // namespace
