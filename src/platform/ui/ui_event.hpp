#pragma once
// A list of listeners that a widget calls back (a button's onClick, a slider's onValueChanged, ...).
#include <functional>
#include <utility>
#include <vector>

namespace wobble::ui {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // Listeners added or removed by a listener take effect from the next call.
  void Invoke(Args... args) const {
    const auto copy = listeners_;
    for (const auto& e : copy)
      if (e.fn) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace wobble::ui
