/*
 * Runs the life of scene objects: creation, activation, per-frame calls, destruction, copying and
 * scene changes, all on one shared EngineState. Activity flows down the tree through
 * RefreshActive, which wakes, enables or disables components; enabling puts a component in the
 * call lists and in the queue for Start. Destruction and scene loads are queued and carried out at
 * the end of the frame, destruction first. Lifecycle methods may change these structures while
 * they are walked, so the loops that call them go by index or over a separate batch.
 */
#include "platform/scene/engine.hpp"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/scheduler.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {
namespace {

// Components that get one per-frame method, in the order they were enabled. Removal leaves a hole that the
// next run compacts, so lists can change while they are walked.
struct CallList {
  // Null marks a hole. A listed component's listIndex_ for this list is its position here.
  std::vector<Component*> items;
  size_t holes = 0;
};

struct DelayedDestroy {
  Ref<Object> object;
  // In scaled game time, so a time scale of 0 also holds the destruction back.
  double at;
};

struct SceneEntry {
  std::string name;
  int buildIndex;
  SceneManager::Builder builder;
};

// Kept apart from EngineState, so registrations outlive Engine::Reset.
std::vector<SceneEntry>& SceneRegistry() {
  static std::vector<SceneEntry> registry;
  return registry;
}

// The pointer leads into the registry's vector; a later Register may invalidate it.
const SceneEntry* FindScene(std::string_view name) {
  for (const auto& e : SceneRegistry())
    if (e.name == name) return &e;
  return nullptr;
}

// The queues hold Refs and check them when used. The call lists hold raw pointers, so a component
// must leave them before it is freed; Disable and the destructor see to that.
struct EngineState {
  std::unique_ptr<Scene> active = std::make_unique<Scene>("Untitled", -1);
  std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  CallList lists[3];
  std::vector<Ref<Component>> pendingStarts;
  std::vector<Ref<Object>> pendingDestroy;
  std::vector<DelayedDestroy> delayedDestroy;
  // Worked off from the front, one at a time.
  std::vector<std::shared_ptr<AsyncOperation>> loads;
  std::vector<std::pair<int, std::function<void(Scene&)>>> loadedSubscribers;
  int nextSubscriberId = 1;
};

EngineState& S() {
  static EngineState state;
  return state;
}

// The position is the `which` used for lists and listIndex_: 0 fixed, 1 update, 2 late.
constexpr uint8_t kListBits[3] = {kCallFixedUpdate, kCallUpdate, kCallLateUpdate};

const char* TypeName(const Component& c) {
  return c.type() ? c.type()->name.c_str() : "Component";
}

// Logs a std::exception and carries on, so one failing callback does not keep the other components
// from theirs. Other thrown types pass through.
template <class Fn>
void Guarded(Component& c, const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Logger::Error(std::string("exception in ") + TypeName(c) + "." + what + " on \"" +
                  (c.gameObject() ? c.gameObject()->name() : std::string()) + "\": " + e.what());
  }
}

}  // namespace

// ---------------------------------------------------------------- per-frame lists

void Engine::ListRemove(int which, Component& c) {
  int& index = c.listIndex_[which];
  auto& l = S().lists[which];
  // The slot must still hold this component, so a stale index cannot remove another one.
  if (index >= 0 && static_cast<size_t>(index) < l.items.size() && l.items[index] == &c) {
    // Blanked instead of erased, so the positions of the others stay valid during a walk.
    l.items[index] = nullptr;
    ++l.holes;
  }
  index = -1;
}

// Closes the holes and keeps the order: [A, null, B] becomes [A, B], and B's index goes from 2 to
// 1. It moves items, so it must not run while the same list is being walked.
void Engine::Compact(int which) {
  auto& l = S().lists[which];
  if (l.holes == 0) return;
  size_t w = 0;
  for (Component* c : l.items) {
    if (!c) continue;
    c->listIndex_[which] = static_cast<int>(w);
    l.items[w++] = c;
  }
  l.items.resize(w);
  l.holes = 0;
}

void Engine::RunList(int which, void (Component::*method)(), const char* what) {
  Compact(which);
  auto& items = S().lists[which].items;
  // Fixed before the walk: a component enabled by one of these calls is appended past n and gets
  // its first call in the next run.
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = items[i];
    // A component that is enabled but has not had its Start yet is passed over.
    if (c && c->started_) Guarded(*c, what, [&] { (c->*method)(); });
  }
}

void Engine::RunFixedUpdates() {
  RunList(0, &Component::FixedUpdate, "FixedUpdate");
}
void Engine::RunUpdates() {
  RunList(1, &Component::Update, "Update");
}
void Engine::RunLateUpdates() {
  RunList(2, &Component::LateUpdate, "LateUpdate");
}

void Engine::RunPendingStarts() {
  auto& pending = S().pendingStarts;
  // Components enabled by a Start also start before the first update.
  for (int round = 0; round < 16 && !pending.empty(); ++round) {
    std::vector<Ref<Component>> batch;
    // The queue is emptied first, so whatever these Starts enable lands in the next round. After
    // 16 rounds the rest waits for the next call, which stops components that keep enabling new
    // ones from hanging the frame.
    batch.swap(pending);
    for (auto& r : batch) {
      Component* c = r.get();
      if (!c) continue;
      // Cleared even if Start is skipped, so a component disabled before its turn is queued again
      // when it is next enabled.
      c->startPending_ = false;
      if (c->live_ && !c->started_) {
        // Set before the call, so Start runs once even if it throws.
        c->started_ = true;
        Guarded(*c, "Start", [&] { c->Start(); });
      }
    }
  }
}

// ---------------------------------------------------------------- lifecycle

void Engine::Enable(Component& c) {
  // Everything is recorded before OnEnable runs. If OnEnable disables the component again, Disable
  // finds it live and can take it out of the lists.
  c.live_ = true;
  for (int which = 0; which < 3; ++which) {
    if (c.type_ && (c.type_->callbacks & kListBits[which]) && c.listIndex_[which] < 0) {
      auto& l = S().lists[which];
      c.listIndex_[which] = static_cast<int>(l.items.size());
      l.items.push_back(&c);
    }
  }
  // Disabling leaves the queue entry in place, so startPending_ prevents a second one when the
  // component is enabled again before Start.
  if (!c.started_ && !c.startPending_) {
    c.startPending_ = true;
    S().pendingStarts.emplace_back(&c);
  }
  Guarded(c, "OnEnable", [&] { c.OnEnable(); });
}

void Engine::Disable(Component& c) {
  // Cleared first, so disabling the component again from OnDisable does nothing more.
  c.live_ = false;
  for (int which = 0; which < 3; ++which) ListRemove(which, c);
  Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

// The call lists hold plain pointers; a component freed while still listed would leave one
// dangling.
Component::~Component() {
  for (int which = 0; which < 3; ++which)
    if (listIndex_[which] >= 0) Engine::ListRemove(which, *this);
}

SceneObject* Engine::CreateObject(std::string name, Transform* parent) {
  std::unique_ptr<SceneObject> o(new SceneObject(std::move(name)));
  SceneObject* raw = o.get();
  if (parent) {
    SceneObject* p = parent->gameObject();
    raw->parent_ = p;
    p->children_.push_back(std::move(o));
    raw->transform_.MarkDirty();
    // Comes after linking, because RefreshActive treats an object with neither parent nor scene as
    // inactive.
    raw->RefreshActive(p->activeInHierarchy_);
  } else {
    raw->scene_ = S().active.get();
    S().active->roots_.push_back(std::move(o));
    raw->RefreshActive(true);
  }
  return raw;
}

// Without parent or scene the object never counts as active, so its components are not woken. The
// caller owns it.
std::unique_ptr<SceneObject> Engine::CreateDetached(std::string name) {
  return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

// Returns null if the type has no default constructor. On an inactive object Awake waits until
// RefreshActive first activates it.
Component* Engine::AddComponent(SceneObject& o, const ComponentType& type) {
  if (!type.create) {
    Logger::Info("cannot create component " + type.name + ": it has no default constructor");
    return nullptr;
  }
  Component* c = type.create();
  // Owner and type are filled in after construction, so Awake is the first callback that can use
  // them.
  c->owner_ = &o;
  c->type_ = &type;
  o.components_.emplace_back(c);
  if (o.activeInHierarchy_) {
    c->awoken_ = true;
    Guarded(*c, "Awake", [&] { c->Awake(); });
    // Tested again because Awake may have disabled the component, deactivated the object, or
    // caused the component to be enabled already.
    if (c->enabled_ && !c->live_ && o.activeInHierarchy_) Enable(*c);
  }
  return c;
}

// Recomputes the object's activity and passes it down. If nothing changed it stops here, since the
// children depend only on this result.
void SceneObject::RefreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive && (parent_ || scene_);
  if (now == activeInHierarchy_) return;
  // Stored before the callbacks, so they read the new state and a nested change is noticed.
  activeInHierarchy_ = now;
  if (now) {
    // Size and activity are read again each round: a callback may add components or deactivate the
    // object, which ends the loop.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
      Component* c = components_[i].get();
      if (!c->awoken_) {
        c->awoken_ = true;
        Guarded(*c, "Awake", [&] { c->Awake(); });
      }
      if (c->enabled_ && !c->live_ && activeInHierarchy_) Engine::Enable(*c);
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->live_) Engine::Disable(*c);
      // Done for components that were not live too, since a disabled one can have routines.
      // Delayed calls are kept.
      Scheduler::StopRoutinesOf(c);
    }
  }
  // Passes the member and not `now`, as a callback may have changed it meanwhile.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

void Engine::SetActive(SceneObject& o, bool active) {
  if (o.activeSelf_ == active) return;
  o.activeSelf_ = active;
  // A root has no parent to hold it back, so it counts as having an active one.
  o.RefreshActive(o.parent_ ? o.parent_->activeInHierarchy_ : true);
}

void Engine::SetEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  // Stored even on an inactive object; RefreshActive applies it on activation.
  c.enabled_ = enabled;
  SceneObject* o = c.owner_;
  if (!o || !o->activeInHierarchy_) return;
  if (enabled && !c.live_) {
    // Happens when one component's Awake enables a later one on the same object that has not been
    // woken yet. Awake must still come before OnEnable.
    if (!c.awoken_) {
      c.awoken_ = true;
      Guarded(c, "Awake", [&] { c.Awake(); });
    }
    if (c.enabled_ && !c.live_) Enable(c);
  } else if (!enabled && c.live_) {
    Disable(c);
  }
}

// ---------------------------------------------------------------- destruction

void Engine::DestroyLater(SceneObject* o, float delay) {
  if (!o) return;
  if (delay > 0)
    S().delayedDestroy.push_back({Ref<Object>(o), Time::timeAsDouble() + delay});
  else if (!o->destroyPending_) {
    // Keeps repeated calls from queuing the object twice.
    o->destroyPending_ = true;
    S().pendingDestroy.emplace_back(o);
  }
}

void Engine::DestroyLater(Component* c, float delay) {
  if (!c) return;
  if (delay > 0)
    S().delayedDestroy.push_back({Ref<Object>(c), Time::timeAsDouble() + delay});
  else
    S().pendingDestroy.emplace_back(c);
}

// Sends the notices for a whole subtree but frees nothing. The subtree is disabled first, so
// OnDisable comes before OnDestroy, which then runs from parent to children.
void Engine::NotifyDestroyTree(SceneObject& o) {
  o.destroyPending_ = true;
  o.RefreshActive(false);
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    Scheduler::StopRoutinesOf(c);
    // Deactivation leaves delayed calls running, so they have to be dropped here.
    Scheduler::CancelInvokesOf(c);
    // Only components that had Awake get OnDestroy. Clearing the flag first keeps it to one call
    // if the tree is notified again.
    if (c->awoken_) {
      c->awoken_ = false;
      Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i) NotifyDestroyTree(*o.children_[i]);
}

// Takes the object out of its parent or scene and hands ownership to the caller; dropping the
// result frees it with its subtree. Null when it has neither, as with a template's root.
std::unique_ptr<SceneObject> Engine::Detach(SceneObject& o) {
  std::vector<std::unique_ptr<SceneObject>>* owner = nullptr;
  if (o.parent_)
    owner = &o.parent_->children_;
  else if (o.scene_)
    owner = &o.scene_->roots_;
  if (!owner) return nullptr;
  auto it = std::find_if(owner->begin(), owner->end(), [&](const auto& p) { return p.get() == &o; });
  if (it == owner->end()) return nullptr;
  // Moved out before the erase, which then removes only an empty pointer.
  std::unique_ptr<SceneObject> out = std::move(*it);
  owner->erase(it);
  o.parent_ = nullptr;
  o.scene_ = nullptr;
  return out;
}

void Engine::DestroyNow(SceneObject* o) {
  if (!o) return;
  // The object is still linked here, so callbacks can reach its parent and scene.
  NotifyDestroyTree(*o);
  // Frees the object when this function returns.
  std::unique_ptr<SceneObject> owned = Detach(*o);
  if (!owned) Logger::Info("cannot destroy \"" + o->name_ + "\": it belongs to a template");
}

void Engine::DestroyNow(Component* c) {
  if (!c || !c->owner_) return;
  if (c->live_) Disable(*c);
  Scheduler::StopRoutinesOf(c);
  Scheduler::CancelInvokesOf(c);
  if (c->awoken_) {
    c->awoken_ = false;
    Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  // Looked up only after the callbacks, which may have changed the list. The erase frees the
  // component, so `c` must not be used afterwards.
  auto& comps = c->owner_->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
}

void Engine::FlushDestroyed() {
  auto& st = S();
  const double now = Time::timeAsDouble();
  for (size_t i = 0; i < st.delayedDestroy.size();) {
    if (st.delayedDestroy[i].at <= now) {
      if (Object* o = st.delayedDestroy[i].object.get()) st.pendingDestroy.emplace_back(o);
      // The next entry moves into position i, so i does not advance.
      st.delayedDestroy.erase(st.delayedDestroy.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // OnDestroy may destroy more; those go in the same flush.
  for (size_t i = 0; i < st.pendingDestroy.size(); ++i) {
    Object* o = st.pendingDestroy[i].get();
    // Already gone, for example a child queued after its parent.
    if (!o) continue;
    if (auto* so = dynamic_cast<SceneObject*>(o))
      DestroyNow(so);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyNow(c);
  }
  st.pendingDestroy.clear();
}

// ---------------------------------------------------------------- copies

void Engine::CloneInto(const SceneObject& src, SceneObject& dst, ObjectRemap& map,
                       std::vector<Component*>& cloned) {
  dst.tag_ = src.tag_;
  dst.layer_ = src.layer_;
  dst.activeSelf_ = src.activeSelf_;
  dst.transform_.localPosition_ = src.transform_.localPosition_;
  dst.transform_.localRotation_ = src.transform_.localRotation_;
  dst.transform_.localScale_ = src.transform_.localScale_;
  // Records which copy stands for which original, so that Clone can redirect references within the
  // tree.
  map.Add(&src, &dst);
  map.Add(&src.transform_, &dst.transform_);
  for (const auto& c : src.components_) {
    const ComponentType* type = c->type_;
    if (!type || !type->clone) {
      Logger::Info("cannot copy component " + std::string(TypeName(*c)) + " of \"" + src.name_ + "\"");
      continue;
    }
    Component* copy = type->clone(*c);
    // Component's copy constructor carries over only enabled_, so the copy starts unwoken,
    // unlisted and without an owner.
    copy->owner_ = &dst;
    copy->type_ = type;
    dst.components_.emplace_back(copy);
    map.Add(c.get(), copy);
    cloned.push_back(copy);
  }
  dst.children_.reserve(src.children_.size());
  for (const auto& child : src.children_) {
    std::unique_ptr<SceneObject> c(new SceneObject(child->name_));
    // Linked without RefreshActive, so nothing wakes while the tree is half built.
    c->parent_ = &dst;
    SceneObject& ref = *c;
    dst.children_.push_back(std::move(c));
    CloneInto(*child, ref, map, cloned);
  }
}

// Copies the tree, remaps its references, attaches it, places it and only then activates it.
// `rotation` counts only together with `position`; without it the rotation is identity. With a
// parent and no position the copy keeps its local placement.
SceneObject* Engine::Clone(const SceneObject& original, Transform* parent, const Vec3* position,
                           const Quat* rotation) {
  ObjectRemap map;
  std::vector<Component*> cloned;
  std::unique_ptr<SceneObject> copy(new SceneObject(original.name_ + "(Clone)"));
  CloneInto(original, *copy, map, cloned);
  // A second pass, because a field may refer to an object that is copied later in the tree.
  for (Component* c : cloned) {
    if (!c->type_->fields) continue;
    for (const FieldInfo& f : c->type_->fields->fields)
      if (f.remap) f.remap(*c, f.member, map);
  }
  SceneObject* raw = copy.get();
  if (parent) {
    raw->parent_ = parent->gameObject();
    parent->gameObject()->children_.push_back(std::move(copy));
  } else {
    raw->scene_ = S().active.get();
    S().active->roots_.push_back(std::move(copy));
  }
  raw->transform_.MarkDirty();
  if (position) {
    raw->transform_.SetPositionAndRotation(*position, rotation ? *rotation : Math::Identity());
  } else if (!parent) {
    // The original may sit under a parent, where its local values would be wrong for a root, so
    // the world placement is taken.
    raw->transform_.SetPositionAndRotation(original.transform_.position(), original.transform_.rotation());
  }
  // Last, so that Awake sees remapped fields and the final position.
  raw->RefreshActive(parent ? parent->gameObject()->activeInHierarchy_ : true);
  return raw;
}

// ---------------------------------------------------------------- scenes

Scene& Engine::ActiveScene() {
  return *S().active;
}
Scene& Engine::PersistentScene() {
  return *S().persistent;
}

void Engine::UnloadScene(std::unique_ptr<Scene>& scene) {
  if (!scene) return;
  std::vector<SceneObject*> roots = scene->GetRootGameObjects();
  // All roots get their notices while the scene still exists; reset then frees them together.
  for (SceneObject* r : roots) NotifyDestroyTree(*r);
  scene.reset();
}

void Engine::ActivateScene(const std::string& name) {
  auto& st = S();
  const SceneEntry* entry = FindScene(name);
  // The old scene is gone before the new one is built, so the two never exist side by side.
  UnloadScene(st.active);
  st.active = std::make_unique<Scene>(name, entry ? entry->buildIndex : -1);
  if (entry && entry->builder) entry->builder(*st.active);
  // A copy, so a subscriber may subscribe or unsubscribe during the walk; the change counts from
  // the next load.
  auto subscribers = st.loadedSubscribers;
  for (auto& [id, fn] : subscribers)
    if (fn) fn(*st.active);
}

void Engine::AdvanceSceneLoads() {
  auto& loads = S().loads;
  if (loads.empty()) return;
  std::shared_ptr<AsyncOperation> op = loads.front();
  op->framesLoading_++;
  // Progress goes 0.3, 0.6, 0.9 over three frames, then waits at 0.9 until activation is allowed,
  // holding up the loads behind it.
  op->progress_ = std::min(0.9f, 0.3f * static_cast<float>(op->framesLoading_));
  if (op->progress_ < 0.9f || !op->allowSceneActivation) return;
  // Leaves the queue before activation, with `op` keeping it alive. A load requested by the new
  // scene waits for a later advance.
  loads.erase(loads.begin());
  ActivateScene(op->sceneName_);
  // Reported only after builder and subscribers have run, so whoever waits on it finds the scene
  // complete.
  op->progress_ = 1.0f;
  op->done_ = true;
}

void Engine::Reset() {
  auto& st = S();
  // Unloading comes first because its notices may still queue work, which the clearing below then
  // drops.
  UnloadScene(st.active);
  UnloadScene(st.persistent);
  st.active = std::make_unique<Scene>("Untitled", -1);
  st.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  for (auto& l : st.lists) {
    l.items.clear();
    l.holes = 0;
  }
  st.pendingStarts.clear();
  st.pendingDestroy.clear();
  st.delayedDestroy.clear();
  st.loads.clear();
  st.loadedSubscribers.clear();
  Scheduler::Reset();
}

namespace {

// The scene's share of each frame. It comes first of all systems, so that a reset unloads the scenes, with
// their notices, before the others clear their state.
class SceneFrames final : public FrameSystem {
 public:
  void RunPendingStarts() override { Engine::RunPendingStarts(); }
  void FixedUpdate() override { Engine::RunFixedUpdates(); }
  void Update() override { Engine::RunUpdates(); }
  void LateUpdate() override { Engine::RunLateUpdates(); }
  void EndFrame() override {
    // Objects queued this frame are destroyed before a scene change can start.
    Engine::FlushDestroyed();
    Engine::AdvanceSceneLoads();
  }
  void Reset() override { Engine::Reset(); }
};

SceneFrames gSceneFrames;
// Must stay below gSceneFrames: statics in one file are initialised in order. The lowest possible
// int puts it first.
[[maybe_unused]] const bool gSceneFramesAdded = [] {
  FrameSystems::Add(&gSceneFrames, std::numeric_limits<int>::min());
  return true;
}();

}  // namespace

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

namespace SceneManager {

void Register(std::string name, int buildIndex, Builder builder) {
  auto& reg = SceneRegistry();
  // An existing name gets the new index and builder in place.
  for (auto& e : reg) {
    if (e.name == name) {
      e.buildIndex = buildIndex;
      e.builder = std::move(builder);
      return;
    }
  }
  reg.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool IsRegistered(std::string_view name) {
  return FindScene(name) != nullptr;
}

std::string NameOfBuildIndex(int buildIndex) {
  for (const auto& e : SceneRegistry())
    if (e.buildIndex == buildIndex) return e.name;
  // Empty means no scene has that index; if several share it, the first registered wins.
  return {};
}

Scene& GetActiveScene() {
  return Engine::ActiveScene();
}
Scene& PersistentScene() {
  return Engine::PersistentScene();
}

}  // namespace SceneManager

std::shared_ptr<AsyncOperation> Engine::QueueLoad(std::string_view name, bool immediate) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName_ = std::string(name);
  if (!FindScene(name)) {
    Logger::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
    // Marked done although nothing was loaded, so code waiting for it does not wait forever.
    op->done_ = true;
    return op;
  }
  if (immediate) op->framesLoading_ = 2;  // the next advance, at the end of this frame, activates it
  // Loads are worked off in order, so an immediate one still waits for those ahead of it.
  S().loads.push_back(op);
  return op;
}

int Engine::SubscribeSceneLoaded(std::function<void(Scene&)> fn) {
  // Ids start at 1 and Reset does not restart them, so an old id cannot remove a newer subscriber.
  const int id = S().nextSubscriberId++;
  S().loadedSubscribers.emplace_back(id, std::move(fn));
  return id;
}

void Engine::UnsubscribeSceneLoaded(int id) {
  auto& subs = S().loadedSubscribers;
  subs.erase(std::remove_if(subs.begin(), subs.end(), [&](const auto& p) { return p.first == id; }),
             subs.end());
}

void Engine::MakePersistent(SceneObject* o) {
  if (!o) return;
  if (o->parent_) {
    Logger::Info("DontDestroyOnLoad only works for root objects: \"" + o->name_ + "\"");
    return;
  }
  // Nothing to do for an object that is already persistent or belongs to no scene.
  if (o->scene_ == S().persistent.get() || !o->scene_) return;
  std::unique_ptr<SceneObject> owned = Detach(*o);
  if (!owned) return;
  // Detach cleared scene_, so it is set again here. Activity does not change, so no callbacks run.
  owned->scene_ = S().persistent.get();
  S().persistent->roots_.push_back(std::move(owned));
}

void Engine::VisitAll(bool includeInactive, const std::function<bool(SceneObject&)>& fn) {
  for (Scene* scene : {S().active.get(), S().persistent.get()}) {
    for (size_t i = 0; i < scene->roots_.size(); ++i) {
      // Carries a false from `fn` out of the tree walk, which ends the search over the other roots
      // and the persistent scene as well.
      bool keepGoing = true;
      scene->roots_[i]->VisitTree(includeInactive, [&](const SceneObject& o) {
        keepGoing = fn(const_cast<SceneObject&>(o));
        return keepGoing;
      });
      if (!keepGoing) return;
    }
  }
}

namespace SceneManager {
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) {
  return Engine::QueueLoad(name, false);
}
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) {
  std::string name = NameOfBuildIndex(buildIndex);
  // An unknown index becomes a name such as "#7", so the error from QueueLoad shows which index
  // was asked for.
  return Engine::QueueLoad(name.empty() ? "#" + std::to_string(buildIndex) : name, false);
}
void LoadScene(std::string_view name) {
  // Only queues the load: the caller's code after this still runs in the old scene.
  Engine::QueueLoad(name, true);
}
void LoadScene(int buildIndex) {
  std::string name = NameOfBuildIndex(buildIndex);
  Engine::QueueLoad(name.empty() ? "#" + std::to_string(buildIndex) : name, true);
}
int SubscribeSceneLoaded(std::function<void(Scene&)> fn) {
  return Engine::SubscribeSceneLoaded(std::move(fn));
}
void UnsubscribeSceneLoaded(int id) {
  Engine::UnsubscribeSceneLoaded(id);
}
void DontDestroyOnLoad(SceneObject* object) {
  Engine::MakePersistent(object);
}
}  // namespace SceneManager

}  // namespace wobble
