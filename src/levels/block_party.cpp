/*
 * Sends copies of the authored blocks along a path, one after another, until the round is decided.
 * A coroutine picks a kind, places and starts the copy, then pauses; the copy's path follower
 * reports the last waypoint, which destroys it. Blocks still under way when the round is decided
 * are halted by their own component.
 */
#include "levels/block_party.hpp"

#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/path_follower.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {
namespace {

constexpr float kBlockSpeed = 7;
constexpr float kLongestPause = 5;

}  // namespace

void BlockParty::StartSpawningBlocks() {
  if (spawning_) return;
  // Returns before spawning_ is set, so a later call can still start the round once kinds are
  // there.
  if (_Blocks.empty()) {
    Logger::Info("block round: no block kinds to send");
    return;
  }
  spawning_ = true;
  StartCoroutine(StartSpawning());
}

int BlockParty::NextBlockIndex() {
  const int kinds = static_cast<int>(_Blocks.size());
  // LastIndex starts at 0, so with three kinds the first block is kind 1 or 2.
  int index = Random::Range(0, kinds);
  // A single kind cannot differ from itself.
  while (kinds > 1 && index == LastIndex) index = Random::Range(0, kinds);
  LastIndex = index;
  return index;
}

Routine BlockParty::StartSpawning() {
  co_await WaitForNextFrame();
  // The round is checked after each pause, so no block is sent once it is decided, even if that
  // happened during the wait.
  while (!RoundDecided()) {
    SendBlock(NextBlockIndex());
    co_await WaitForSeconds(Random::Range(kLongestPause, DelayBetweenBlocks));
  }
}

SceneObject* BlockParty::SendBlock(int index) {
  const SceneObject* kind = _Blocks[index].get();
  if (!kind) {
    Logger::Info("block round: block kind " + std::to_string(index) + " is missing");
    return nullptr;
  }
  Transform* parent = _BlocksContainer ? _BlocksContainer.get() : &transform();
  SceneObject* copy = Instantiate(*kind, parent);
  // The copy takes the kind's local place and turn, but its scale is always set to 0.7 along z,
  // whatever the kind has.
  copy->transform().SetLocalPosition(kind->transform().localPosition());
  copy->transform().SetLocalRotation(kind->transform().localRotation());
  copy->transform().SetLocalScale(Vec3(1, 1, 0.7f));
  copy->SetActive(true);
  ++sent_;
  PathFollower* follower = copy->GetComponent<PathFollower>();
  if (!follower) {
    Logger::Info("block round: block " + copy->name() + " has no path follower");
    return copy;
  }
  follower->speed = kBlockSpeed;
  follower->path = _Path;
  follower->StartMoving();
  // The listener may fire after the level or the block is gone, so it holds Refs and tests both
  // instead of keeping raw pointers.
  Ref<BlockParty> self = this;
  Ref<SceneObject> sent = copy;
  follower->AddLastPointListener([self, sent] {
    if (self && sent) self->SetEndAction(sent.get());
  });
  return copy;
}

void BlockParty::SetEndAction(SceneObject* block) {
  if (block) Destroy(block);
}

void Block::Start() {
  move = GetComponent<PathFollower>();
}

void Block::Update() {
  // The flag makes this act once: the first update after the decision stops the block, and later
  // ones return at once.
  if (stoped || !RoundDecided()) return;
  if (move) move->Stop();
  stoped = true;
}

WOBBLE_REGISTER_COMPONENT(BlockParty, WOBBLE_FIELD(_Blocks), WOBBLE_FIELD(_Path),
                          WOBBLE_FIELD(DelayBetweenBlocks), WOBBLE_FIELD(_BlocksContainer))
WOBBLE_REGISTER_COMPONENT(Block)

}  // namespace wobble
