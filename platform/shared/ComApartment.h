// COM for the imaging component's calls on the caller's thread. That thread
// may already have COM in another model; the imaging calls work in either,
// so only an apartment we entered is left again.
#pragma once
#include <objbase.h>

class ComApartment {
 public:
  ComApartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool entered_;
};
