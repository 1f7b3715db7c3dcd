/*
 * Keeps the engine state that the entries share, built on the first call of engine(), and
 * translates language numbers for the recogniser.
 */
#include "EngineState.h"

namespace caldev {

EngineState& engine() {
  static EngineState state;
  return state;
}

const char* recognizerLanguage(int32_t engineLanguage) {
  struct Entry {
    int32_t engine;
    const char* code;
  };
  // British English and Brazilian Portuguese share their language's pack.
  static const Entry table[] = {
      {0, "eng"}, {3, "eng"}, {10, "dan"}, {6, "nld"}, {1, "fra"},  {13, "fin"}, {2, "deu"},
      {5, "ita"}, {9, "nor"}, {12, "por"}, {15, "por"}, {4, "spa"}, {8, "swe"},
  };
  // A number not in the table, such as 7, gives null.
  for (const Entry& entry : table)
    if (entry.engine == engineLanguage) return entry.code;
  return nullptr;
}

}  // namespace caldev
