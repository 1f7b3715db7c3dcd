// One cell of the rolling-digit counter: which part of the digit strip it
// shows, and the roll it is making.
#pragma once
#include <windows.h>

#include "Object.h"

class CCounter;

class CCounterComponent : public CObject {
 public:
  CCounterComponent(CCounter* owner, const RECT& cell, int stripWidth, int stripHeight);

  // Shows a digit at rest, ending any roll.
  void SetDigit(int value);
  // One more step of one digit, up (TRUE) or down.
  void Start(BOOL up);
  // One timer tick: a quarter-cell move, or at the fourth the snap to the
  // next digit (with a carry when the digit wrapped).
  void Step();
  BOOL Idle() const { return stepsLeft <= 0; }

  RECT cell;
  int stripWidth;
  int stripHeight;
  int cellHeight;
  int sourceX;
  int sourceY;
  int digit;
  int stepsLeft;
  int direction;  // 1 up, 0 down
  int carry;      // +1 after 9 -> 0, -1 after 0 -> 9
  int subSteps;
  CCounter* owner;
};
