// The one record of everything the game draws and moves: the ship, its shots, the
// enemies and the formation's cells, the enemy bullets and the three effects.
#pragma once

#include "../platform/kit.h"

// How a record takes a hit.
constexpr int kNeverCollides = 0;  // passed over by the shot test
constexpr int kOneHit = 1;         // life becomes 0
constexpr int kHitPoints = 2;      // loses one life a hit, flashing while it lives
constexpr int kNeverDamaged = 3;   // stops what hits it and keeps its life

struct Actor {
  float x;  // left edge of the picture, screen pixels
  float y;  // top edge
  const ImageHandle* images;
  int imageCount;
  int life;  // 0: free slot or idle record
  int width;
  int height;
  int hitWidth;  // the hit box, centred in the picture
  int hitHeight;
  int damageMode;
  int aux0;  // meaning by kind: see the owner of each record
  int aux1;
  int aux2;
};

// A hit box: left and top lie inside the box, right and bottom are the first pixels
// outside it.
struct HitBox {
  int left;
  int right;
  int top;
  int bottom;
};

// The hit box measured from the picture's top-left corner: hitWidth x hitHeight,
// centred in the picture, each half truncated toward zero.
inline HitBox HitBoxInPicture(const Actor& r) {
  return {(r.width - r.hitWidth) / 2, (r.width + r.hitWidth) / 2, (r.height - r.hitHeight) / 2,
          (r.height + r.hitHeight) / 2};
}

// A value one set-up writes into a field of a record, or none when it is left out.
template <typename T>
struct FieldValue {
  FieldValue() = default;
  FieldValue(T written) : value(written), given(true) {}  // implicit, so a set-up says `.life = 0`
  T value{};
  bool given = false;
};

// The fields one set-up of a record writes, named in the record's order. A field left
// out keeps what it held: a shot keeps its place when a stage starts, an enemy its
// size when it is spawned.
struct ActorFields {
  FieldValue<float> x{};
  FieldValue<float> y{};
  FieldValue<const ImageHandle*> images{};
  FieldValue<int> imageCount{};
  FieldValue<int> life{};
  FieldValue<int> width{};
  FieldValue<int> height{};
  FieldValue<int> hitWidth{};
  FieldValue<int> hitHeight{};
  FieldValue<int> damageMode{};
  FieldValue<int> aux0{};
  FieldValue<int> aux1{};
  FieldValue<int> aux2{};
};

inline void SetFields(Actor& actor, const ActorFields& fields) {
  auto set = [](auto& field, const auto& value) {
    if (value.given) field = value.value;
  };
  set(actor.x, fields.x);
  set(actor.y, fields.y);
  set(actor.images, fields.images);
  set(actor.imageCount, fields.imageCount);
  set(actor.life, fields.life);
  set(actor.width, fields.width);
  set(actor.height, fields.height);
  set(actor.hitWidth, fields.hitWidth);
  set(actor.hitHeight, fields.hitHeight);
  set(actor.damageMode, fields.damageMode);
  set(actor.aux0, fields.aux0);
  set(actor.aux1, fields.aux1);
  set(actor.aux2, fields.aux2);
}
