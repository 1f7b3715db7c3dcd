// Temporary wrapper objects for handles the library does not own (a
// control's window, the DC of a WM_DRAWITEM, the pen a SelectObject gave
// back). Each handle gets one wrapper that stays valid for as long as its
// handle lives; wrappers of dead handles are swept now and then as new
// ones are made, so no idle-time clean-up is needed.
#pragma once
#include <memory>
#include <unordered_map>

template <class Wrapper, class Handle>
class TemporaryHandleMap {
 public:
  // field: the wrapper's handle member; alive: whether a handle still
  // names a live object of the wrapper's kind.
  TemporaryHandleMap(Handle Wrapper::*field, bool (*alive)(Handle)) : field_(field), alive_(alive) {}
  ~TemporaryHandleMap() {
    // Leave the handles alone: a temporary never owned its handle.
    for (auto& entry : map_) entry.second.get()->*field_ = nullptr;
  }

  Wrapper* wrap(Handle handle) {
    if (!handle) return nullptr;
    auto found = map_.find(handle);
    if (found != map_.end()) return found->second.get();
    if (++madeSinceSweep_ >= kSweepEvery) sweep();
    auto wrapper = std::make_unique<Wrapper>();
    wrapper.get()->*field_ = handle;
    Wrapper* result = wrapper.get();
    map_.emplace(handle, std::move(wrapper));
    return result;
  }

  void forget(Handle handle) {
    auto found = map_.find(handle);
    if (found == map_.end()) return;
    found->second.get()->*field_ = nullptr;
    map_.erase(found);
  }

 private:
  static constexpr unsigned kSweepEvery = 64;

  void sweep() {
    madeSinceSweep_ = 0;
    for (auto it = map_.begin(); it != map_.end();) {
      if (alive_(it->first)) {
        ++it;
      } else {
        it->second.get()->*field_ = nullptr;
        it = map_.erase(it);
      }
    }
  }

  Handle Wrapper::*field_;
  bool (*alive_)(Handle);
  std::unordered_map<Handle, std::unique_ptr<Wrapper>> map_;
  unsigned madeSinceSweep_ = 0;
};
