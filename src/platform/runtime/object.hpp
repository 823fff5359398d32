#pragma once
// Every engine object (scene objects, transforms, components) owns a slot in one table; a Ref<T> names the
// slot and the generation it saw, so a destroyed object reads as null instead of dangling. It sits in
// runtime/ because routines and delayed calls hold their owners this way.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace wobble {

class Object {
 public:
  Object();
  // A copy is a new object with a slot of its own.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  uint32_t RefSlot() const { return slot_; }
  uint32_t RefGeneration() const { return generation_; }
  // Rises with every object made (copies included) and is never reused: an order of objects that, unlike
  // their addresses or slots, is the same in every run that makes them in the same order.
  uint64_t CreationOrder() const { return creationOrder_; }

 private:
  uint32_t slot_;
  uint32_t generation_;
  uint64_t creationOrder_;
};

namespace detail {
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 0;
};
// Objects are created and destroyed on the main thread only.
extern std::vector<ObjectSlot> gObjectSlots;

inline Object* ResolveRef(uint32_t slot, uint32_t generation) {
  if (slot == 0 || slot >= gObjectSlots.size()) return nullptr;
  const ObjectSlot& s = gObjectSlots[slot];
  return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

// A handle that reads as null once its object is gone. T may be incomplete where the Ref is declared.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Assign(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Assign(static_cast<T*>(other.get()));
  }

  T* get() const {
    Object* o = detail::ResolveRef(slot_, generation_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  void reset() { slot_ = generation_ = 0; }
  // True when the Ref once named an object that has since been destroyed.
  bool IsDestroyed() const { return slot_ != 0 && get() == nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  void Assign(T* p) {
    if (!p) return;
    const Object* o = p;
    slot_ = o->RefSlot();
    generation_ = o->RefGeneration();
  }
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// Number of live engine objects (for leak checks in tests).
size_t LiveObjectCount();

}  // namespace wobble
