/*
 * Keeps loaded images in a map from positive handles to the objects that own them. Adding and
 * removing take the lock themselves, while a lookup relies on its caller holding it, because a
 * removal destroys the image behind the pointer.
 */
#include "ImageStore.h"

#include "Dib.h"

namespace accu {

Image::~Image() {
  if (dib) GlobalFree(dib);
  if (palette) DeleteObject(palette);
}

int Image::width() const {
  DibView v(dib);
  return v.valid() ? v.width() : 0;
}

int Image::height() const {
  DibView v(dib);
  return v.valid() ? v.height() : 0;
}

void Image::resetWork() { work = RECT{0, 0, width(), height()}; }

ImageStore& ImageStore::instance() {
  static ImageStore store;
  return store;
}

int32_t ImageStore::add(HGLOBAL dib) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto image = std::make_unique<Image>();
  image->dib = dib;
  // Needs the DIB in place first, since the rectangle is taken from its size.
  image->resetWork();
  const int32_t handle = next_++;
  if (next_ <= 0) next_ = 1;
  images_[handle] = std::move(image);
  return handle;
}

Image* ImageStore::find(int32_t handle) {
  auto found = images_.find(handle);
  return found == images_.end() ? nullptr : found->second.get();
}

bool ImageStore::remove(int32_t handle) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return images_.erase(handle) > 0;
}

}  // namespace accu
