// Enlarges lines above the optical resolution: each pair of neighbouring
// source lines gives the rows between them by linear interpolation, and
// each row is widened the same way across.
#pragma once
#include <cstdint>
#include <vector>

class CLineConverter;

class CLineEnlarger {
 public:
  explicit CLineEnlarger(CLineConverter& converter);
  ~CLineEnlarger() = default;

  // Writes up to maxLines destination lines; gives the number written.
  int Fetch(uint8_t* destination, int maxLines);
  // The converter's block is used up: its last line is held for the next.
  // A held line still to be paired with a block attached since is no sign
  // of that (a chunk that filled up in between leaves it so).
  bool IsHolding() const;

  bool PreparePair();
  void InterpolateRows(int k);
  void StretchRow(uint8_t* destination, int row) const;

 private:
  const uint8_t* currentLine() const;

  bool held = false;
  std::vector<uint8_t> pair;  // line A, then line B
  uint8_t* lineA;
  uint8_t* lineB;
  std::vector<uint8_t> rows;
  CLineConverter& converter;
};
