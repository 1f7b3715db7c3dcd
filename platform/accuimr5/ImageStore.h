// The images the library holds, by handle, with each one's working
// rectangle and, once a window shows it, its view.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace accu {

struct ViewState {
  HWND window = nullptr;
  int zoom = 100;  // 100: the whole image fills the window
};

struct Image {
  HGLOBAL dib = nullptr;
  RECT work = {};  // left, top, right, bottom in image pixels
  ViewState view;
  HPALETTE palette = nullptr;  // realised into callers' DCs
  ~Image();
  void resetWork();
  int width() const;
  int height() const;
};

class ImageStore {
 public:
  static ImageStore& instance();
  // Takes the DIB over; the new handle.
  int32_t add(HGLOBAL dib);
  // Null for an unknown handle. Callers hold the lock while they use it.
  Image* find(int32_t handle);
  bool remove(int32_t handle);
  std::recursive_mutex& lock() { return lock_; }

 private:
  std::recursive_mutex lock_;
  std::map<int32_t, std::unique_ptr<Image>> images_;
  int32_t next_ = 1;
};

}  // namespace accu
