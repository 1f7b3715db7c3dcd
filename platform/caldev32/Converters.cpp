/*
 * Looks converters up in the constant table by handle or id; an unknown number gives null, which
 * callers must check.
 */
#include "Converters.h"

namespace caldev {

const Converter* converterByHandle(int32_t handle) {
  for (const Converter& converter : kConverters)
    if (converter.handle == handle) return &converter;
  return nullptr;
}

const Converter* converterById(int32_t id) {
  for (const Converter& converter : kConverters)
    if (converter.id == id) return &converter;
  return nullptr;
}

}  // namespace caldev
