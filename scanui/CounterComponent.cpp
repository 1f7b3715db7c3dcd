/*
 * Moves one cell's view along the digit strip. Start queues steps, and Step, called once per timer
 * tick, carries them out and leaves a carry for the counter to collect.
 */
#include "CounterComponent.h"

CCounterComponent::CCounterComponent(CCounter* counter, const RECT& rect, int width, int height)
    : cell(rect),
      stripWidth(width),
      stripHeight(height),
      cellHeight(height / 12),
      sourceX(0),
      sourceY(0),
      digit(0),
      stepsLeft(0),
      direction(1),
      carry(0),
      subSteps(0),
      owner(counter) {}

void CCounterComponent::SetDigit(int value) {
  digit = value;
  sourceY = value * cellHeight;
  stepsLeft = 0;
  subSteps = 0;
  carry = 0;
}

// Steps add up, but the direction applies to all that are pending.
void CCounterComponent::Start(BOOL up) {
  ++stepsLeft;
  direction = up ? 1 : 0;
}

void CCounterComponent::Step() {
  if (stepsLeft <= 0) return;
  // Cell 10 repeats the 0, so both rolls across 0 look continuous.
  if (direction == 1 && sourceY >= 10 * cellHeight) sourceY = 0;
  if (direction == 0 && sourceY < 1) sourceY = 10 * cellHeight;
  // Four ticks move the picture and the fifth snaps it. The snap also removes rounding: a cell
  // height of 42 moves 4 x 10 = 40, then lands on 42.
  if (subSteps == 4) {
    subSteps = 0;
    --stepsLeft;
    if (direction == 1) {
      digit = digit == 9 ? 0 : digit + 1;
      if (digit == 0) carry = 1;
    } else {
      digit = digit == 0 ? 9 : digit - 1;
      if (digit == 9) carry = -1;
    }
    sourceY = digit * cellHeight;
  } else {
    sourceY += direction == 1 ? cellHeight / 4 : -(cellHeight / 4);
    ++subSteps;
  }
}
