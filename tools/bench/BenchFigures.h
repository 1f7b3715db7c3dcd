// What every benchmark prints: a measurement taken over several warm runs,
// given as its minimum and median, and ratios against a named goal.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

struct BenchFigure {
  double min = 0, median = 0;
};

// Runs `body` once to warm up, then `runs` times; `body` returns the
// milliseconds it measured itself (so set-up between runs stays outside).
template <class Body>
BenchFigure benchRuns(int runs, Body body) {
  body();
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) ms.push_back(body());
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2]};
}

inline double benchMsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

inline void printFigure(const char* what, const BenchFigure& f) {
  std::printf("  %-58s min %9.2f ms  median %9.2f ms\n", what, f.min, f.median);
}

// The ratio of two figures, by minimum and by median, against its goal.
inline void printRatio(const char* name, const BenchFigure& a, const BenchFigure& b, double goal) {
  const double byMin = a.min / b.min, byMedian = a.median / b.median;
  std::printf("  ratio %-40s %.2f (medians %.2f), goal <= %.1f: %s\n", name, byMin, byMedian, goal,
              byMin <= goal ? "met" : "NOT met");
}
