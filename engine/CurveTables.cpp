// The two builders that turn a channel's control points into its curve
// table in the job list's curve-table block.
#include <vector>

#include "CurveTables.h"
#include "HandleList.h"
#include "JobList.h"

namespace {

// One channel's table in the locked block: bytes for 256 entries, words
// for 4096.
class CurveTable {
 public:
  // Tables lie one after another at the current entry size, so channel 2 starts at byte 512 with
  // 256 entries and at byte 16384 with 4096. A failed lock leaves the base null, which callers
  // must test through valid() before any access.
  CurveTable(HGLOBAL block, int channel, int size)
      : block_(block), base_(static_cast<BYTE*>(GlobalLock(block))), size_(size) {
    if (base_) base_ += channel * size * entryBytes();
  }
  ~CurveTable() {
    if (base_) GlobalUnlock(block_);
  }
  // A copy would unlock the block a second time.
  CurveTable(const CurveTable&) = delete;
  CurveTable& operator=(const CurveTable&) = delete;

  bool valid() const { return base_ != nullptr; }
  int size() const { return size_; }
  int get(int i) const {
    return size_ == CURVE_TABLE_SMALL ? base_[i] : reinterpret_cast<const WORD*>(base_)[i];
  }
  void set(int i, int value) {
    if (size_ == CURVE_TABLE_SMALL) {
      base_[i] = static_cast<BYTE>(value);
    } else {
      reinterpret_cast<WORD*>(base_)[i] = static_cast<WORD>(value);
    }
  }
  // A computed level, clamped to the table's range and truncated; a value
  // that is no number (from points out of order) counts as 0.
  void setLevel(int i, float value) {
    // Written as a negation because a NaN fails every comparison; it has to be gone before the
    // conversion to int, which is undefined for it.
    if (!(value >= 0.0f)) value = 0.0f;
    if (value > size_ - 1) value = static_cast<float>(size_ - 1);
    set(i, static_cast<int>(value));
  }
  void identity() {
    for (int i = 0; i < size_; ++i) set(i, i);
  }

 private:
  int entryBytes() const { return size_ == CURVE_TABLE_SMALL ? 1 : 2; }

  HGLOBAL block_;
  BYTE* base_;
  int size_;
};

bool usable(HGLOBAL block, int channel, int size) {
  return block && channel >= 0 && channel < CHANNEL_COUNT &&
         (size == CURVE_TABLE_SMALL || size == CURVE_TABLE_LARGE);
}

int clampLevel(LONG value, int size) {
  return value < 0 ? 0 : value > size - 1 ? size - 1 : static_cast<int>(value);
}

}  // namespace

// Runs a natural cubic spline through the points: it solves for the second derivative at each
// point, then evaluates the cubic piece by piece for every input.
void CJobList::BuildSplineTable(HGLOBAL block, int channel, const CHandleList* list, int size) {
  if (!usable(block, channel, size)) return;
  CurveTable table(block, channel, size);
  if (!table.valid()) return;
  int count = list ? list->GetCount() : 0;
  if (count < 2) {
    table.identity();
    return;
  }

  std::vector<float> x, y;
  int i = 0;
  for (POSITION pos = list->GetHeadPosition(); pos; ++i) {
    const TWHandle* point = static_cast<const TWHandle*>(list->GetNext(pos));
    // With 24 points, (i + 1) * 12 % 24 is 0 for odd i and 12 for even i, so points 1, 3 and so on
    // to 23 are used.
    if (count <= SPLINE_MAX_POINTS || SelectSplinePoint(i, count)) {
      x.push_back(static_cast<float>(point->x));
      y.push_back(static_cast<float>(point->y));
    }
  }
  int m = static_cast<int>(x.size());

  // The second derivatives at both ends stay 0. With two points the loops below have nothing to
  // solve and the curve is a straight line.
  std::vector<float> h(m), d(m), r(m), second(m, 0.0f);
  for (int k = 0; k < m - 1; ++k) {
    h[k] = x[k + 1] - x[k];
    // Points that share an x would otherwise cause a division by zero.
    if (h[k] == 0.0f) h[k] = 1.0f;
  }
  for (int k = 1; k < m - 1; ++k) {
    d[k] = 2.0f * (x[k + 1] - x[k - 1]);
    if (d[k] == 0.0f) d[k] = 1.0f;
    r[k] = 6.0f * ((y[k + 1] - y[k]) / h[k] - (y[k] - y[k - 1]) / h[k - 1]);
  }
  // Forward elimination of the tridiagonal system; the loop after it substitutes back from the
  // last inner point.
  for (int k = 1; k < m - 2; ++k) {
    r[k + 1] -= r[k] * h[k] / d[k];
    d[k + 1] -= h[k] * h[k] / d[k];
  }
  for (int k = m - 2; k >= 1; --k) second[k] = (r[k] - h[k] * second[k + 1]) / d[k];

  // Inputs ascend, so the search goes on from the last segment found. Past the last point none
  // matches and that segment is extended: points (0, 0) and (128, 64) give 100 at input 200.
  int segment = 0;
  for (int input = 0; input < size; ++input) {
    for (int k = segment; k < m - 1; ++k) {
      if (input <= x[k + 1]) {
        segment = k;
        break;
      }
    }
    int k = segment;
    float t = (input - x[k]) / h[k];
    float u = 1.0f - t;
    // The cubic terms vanish at t = 0 and t = 1, so the curve meets its points.
    float value = t * y[k + 1] + u * y[k] +
                  h[k] * h[k] * ((t * t * t - t) * second[k + 1] + (u * u * u - u) * second[k]) / 6.0f;
    table.setLevel(input, value);
  }
}

void CJobList::BuildSegmentTable(HGLOBAL block, int channel, const CHandleList* list, int size) {
  if (!usable(block, channel, size)) return;
  CurveTable table(block, channel, size);
  if (!table.valid()) return;
  if (!list || list->GetCount() < 2) {
    table.identity();
    return;
  }

  // Reads both end levels from the table and leaves the entry at `to` for the next ramp: levels 0
  // at entry 0 and 100 at entry 4 give 0, 25, 50, 75. When `to` lies before `from`, nothing is
  // written.
  auto ramp = [&table](int from, int to) {
    float start = static_cast<float>(table.get(from));
    float rise = static_cast<float>(table.get(to)) - start;
    float run = static_cast<float>(to - from);
    for (int i = from; i < to; ++i) {
      float value = start + rise * static_cast<float>(i - from) / run;
      table.setLevel(i, value);
    }
  };

  // Points come from files and the curve editor: any that lie outside the
  // table are moved to its edge.
  int previous = 0;
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    const TWHandle* point = static_cast<const TWHandle*>(list->GetNext(pos));
    int x = clampLevel(point->x, size);
    // The point must be stored before the ramp, which takes its end level from the table. Of two
    // points at the same x the later one's level stays.
    table.set(x, clampLevel(point->y, size));
    if (x != previous) ramp(previous, x);
    previous = x;
  }
  if (previous != size - 1) ramp(previous, size - 1);
}

// Scales by the highest levels, not the sizes: from 256 to 4096 entries, 255 becomes 4095 and 128
// becomes 2056. The half is subtracted for negative levels because integer division truncates
// towards zero.
LONG ScaleCurveLevel(LONG level, int from, int to) {
  if (from == to || from < 2) return level;
  const long long scaled = static_cast<long long>(level) * (to - 1);
  const long long half = (from - 1) / 2;
  return static_cast<LONG>(scaled >= 0 ? (scaled + half) / (from - 1) : (scaled - half) / (from - 1));
}

void CopyScaledCurve(const CHandleList& from, int fromSize, int toSize, CHandleList* to) {
  // Filled completely before the target is touched, since both may be the same list.
  CHandleList scaled;
  for (POSITION pos = from.GetHeadPosition(); pos;) {
    const TWHandle* p = static_cast<const TWHandle*>(from.GetNext(pos));
    scaled.AddHandle(ScaleCurveLevel(p->x, fromSize, toSize), ScaleCurveLevel(p->y, fromSize, toSize));
  }
  to->CopyFrom(scaled);
}

void RebuildCurveTables(const ScanSettings* settings) {
  if (!settings || !theJobList || !theJobList->GetCurveTables()) return;
  for (int c = 0; c < CHANNEL_COUNT; ++c) CJobList::BuildChannelTable(theJobList->GetCurveTables(), *settings, c);
}

void SetSampleDepth(ScanSettings* settings, uint16_t bits) {
  if (!settings) return;
  const int from = CurveTableSize(settings->bitsPerSample);
  settings->bitsPerSample = bits;
  const int to = CurveTableSize(bits);
  // A change within one table size, such as 8 bits to 1, leaves points and tables as they are.
  if (from == to) return;
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (CHandleList* list = GetCurveList(*settings, c)) CopyScaledCurve(*list, from, to, list);
  RebuildCurveTables(settings);
}
