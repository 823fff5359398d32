/*
 * Gives each object a slot in a shared table when it is made and frees the slot when it is
 * destroyed; freed slots are used again before the table grows.
 */
#include "platform/runtime/object.hpp"

namespace wobble {
namespace detail {
std::vector<ObjectSlot> gObjectSlots(1);  // slot 0 is never used: a default Ref is null
}
namespace {
std::vector<uint32_t> gFreeSlots;
size_t gLive = 0;
uint64_t gMade = 0;

uint32_t TakeSlot(Object* o, uint32_t& generation) {
  uint32_t slot;
  if (!gFreeSlots.empty()) {
    slot = gFreeSlots.back();
    gFreeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(detail::gObjectSlots.size());
    detail::gObjectSlots.push_back({});
  }
  auto& s = detail::gObjectSlots[slot];
  s.object = o;
  // Odd while the slot is taken, even while free: the first object gets 1, its end makes 2, the
  // next gets 3, so a Ref holding 1 misses.
  generation = ++s.generation;
  ++gLive;
  return slot;
}
}  // namespace

Object::Object() : creationOrder_(++gMade) {
  slot_ = TakeSlot(this, generation_);
}
Object::Object(const Object&) : creationOrder_(++gMade) {
  slot_ = TakeSlot(this, generation_);
}

Object::~Object() {
  auto& s = detail::gObjectSlots[slot_];
  s.object = nullptr;
  ++s.generation;  // every outstanding Ref now misses
  gFreeSlots.push_back(slot_);
  --gLive;
}

size_t LiveObjectCount() {
  return gLive;
}

}  // namespace wobble
