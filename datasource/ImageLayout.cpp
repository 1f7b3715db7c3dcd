// DG_IMAGE / DAT_IMAGELAYOUT: the frame of the current job in the
// application's units.
#include "Containers.h"
#include "DataSource.h"
#include "EngineBridge.h"

namespace {

const int EDGES = 4;

// Edges are held in the order left, top, right, bottom, which frameOf, setFrame and appEdge must
// all share, since the conversions pair them by index alone.
struct Edges {
  double value[EDGES];
};

Edges frameOf(const TwainParamBlock& b) { return {{double(b.frameLeft), double(b.frameTop), double(b.frameRight), double(b.frameBottom)}}; }

void setFrame(TwainParamBlock& b, const int32_t (&e)[EDGES]) {
  b.frameLeft = static_cast<uint16_t>(e[0]);
  b.frameTop = static_cast<uint16_t>(e[1]);
  b.frameRight = static_cast<uint16_t>(e[2]);
  b.frameBottom = static_cast<uint16_t>(e[3]);
}

TW_FIX32* appEdge(TW_FRAME& f, int i) { return i == 0 ? &f.Left : i == 1 ? &f.Top : i == 2 ? &f.Right : &f.Bottom; }

// Bit 0 of layoutFlags tells the unit of the block's frame: thousandths of an inch when set,
// pixels at the block's resolution when clear.
bool thousandths() { return paramBlock->layoutFlags & 1; }

// Converts the block's frame to the application's units; false for units other than inches and
// pixels, with the layout untouched. At a resolution of 300, a right edge of 8500 thousandths
// becomes 8.5 inches or 2550 pixels.
bool LayoutToApp(TW_IMAGELAYOUT* layout, TW_UINT16 units) {
  TwainParamBlock& b = *paramBlock;
  if (units != TWUN_INCHES && units != TWUN_PIXELS) return false;
  const Edges frame = frameOf(b);
  for (int i = 0; i < EDGES; ++i) {
    const double edge = frame.value[i];
    TW_FIX32& out = *appEdge(layout->Frame, i);
    if (units == TWUN_INCHES) {
      // Pixels at the block's resolution when the frame is not in thousandths.
      const double inches = thousandths() ? edge / 1000.0 : (b.resolution ? edge / b.resolution : 0.0);
      out = FloatToFix32(inches);
    } else {
      const double pixels = thousandths() ? edge / 1000.0 * b.resolution : edge;
      // Pixels are whole numbers, so the fraction is cut off and Frac is 0.
      out = TW_FIX32{static_cast<TW_INT16>(static_cast<int32_t>(pixels)), 0};
    }
  }
  layout->DocumentNumber = b.documentNumber;
  layout->PageNumber = b.pageNumber;
  layout->FrameNumber = b.frameNumber;
  return true;
}

// The inverse of LayoutToApp: at a resolution of 300, 8.5 inches are stored as 8500 thousandths or
// 2550 pixels. Unsupported units return false before the block is changed.
bool LayoutFromApp(TW_IMAGELAYOUT* layout, TW_UINT16 units) {
  TwainParamBlock& b = *paramBlock;
  if (units != TWUN_INCHES && units != TWUN_PIXELS) return false;
  int32_t frame[EDGES];
  for (int i = 0; i < EDGES; ++i) {
    const TW_FIX32 in = *appEdge(layout->Frame, i);
    const double value = Fix32ToFloat(in);
    // A zero resolution cannot turn pixels into thousandths, so the edge becomes 0 instead of
    // dividing by zero. Pixels kept as pixels use Whole alone and ignore Frac.
    double edge;
    if (units == TWUN_INCHES)
      edge = thousandths() ? value * 1000.0 : value * b.resolution;
    else
      edge = thousandths() ? (b.resolution ? value / b.resolution * 1000.0 : 0.0) : in.Whole;
    frame[i] = static_cast<int32_t>(edge);
  }
  // The edges are gathered first and written together, after all four have been converted.
  setFrame(b, frame);
  b.documentNumber = static_cast<uint16_t>(layout->DocumentNumber);
  b.pageNumber = static_cast<uint16_t>(layout->PageNumber);
  b.frameNumber = static_cast<uint16_t>(layout->FrameNumber);
  return true;
}

// The physical sizes are thousandths of an inch whatever layoutFlags says. A width of 8500 gives
// 8.5 inches, 21.59 centimetres or, at a resolution of 300, 2550 pixels.
void physicalInUnits(TW_FIX32* out, TW_UINT16 units, uint16_t thousandthsOfInch) {
  const double inches = thousandthsOfInch / 1000.0;
  switch (units) {
    case TWUN_INCHES:
      *out = FloatToFix32(inches);
      break;
    case TWUN_CENTIMETERS:
      *out = FloatToFix32(inches * 2.54);
      break;
    case TWUN_PIXELS:
      *out = FloatToFix32(inches * paramBlock->resolution);
      break;
    default:
      break;
  }
}

}  // namespace

// Reads paramBlock directly, so a successful CallGetParameter must come first.
void PhysicalWidthInUnits(TW_FIX32* out, TW_UINT16 units) { physicalInUnits(out, units, paramBlock->physicalWidth); }

void PhysicalHeightInUnits(TW_FIX32* out, TW_UINT16 units) {
  physicalInUnits(out, units, paramBlock->physicalHeight);
}

TW_UINT16 HandleImageLayout(DsEntryArgs* args) {
  // RESET leaves the application's structure alone; the others need one.
  const TW_UINT16 msg = args->message;
  if (msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT || msg == MSG_SET)
    requiredData<TW_IMAGELAYOUT>(args);
  // Fetches the parameter block before anything in it is read; the units, resolution and frame
  // used below all come from it.
  if (CallGetParameter() != 0 || !paramBlock) return TWRC_FAILURE;
  // Can be null for RESET and for unknown messages, neither of which reads it.
  auto* layout = static_cast<TW_IMAGELAYOUT*>(args->data);
  TwainParamBlock& b = *paramBlock;
  switch (args->message) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
      return LayoutToApp(layout, b.units) ? TWRC_SUCCESS : fail(TWCC_BADVALUE);
    case MSG_SET:
      // The frame may be changed only while the source is open but not enabled.
      if (sourceState != STATE_4) return fail(TWCC_BADVALUE);
      if (!LayoutFromApp(layout, b.units)) return fail(TWCC_BADVALUE);
      // The engine is called after the block holds the new frame, since it receives only the block
      // and not the application's structure.
      CallSetImageLayout();
      return TWRC_SUCCESS;
    case MSG_RESET:
      if (sourceState != STATE_4) return fail(TWCC_BADPROTOCOL);
      // The frame goes back to the full physical area, starting at the top left corner, and the
      // document, page and frame numbers restart at 1.
      b.frameLeft = 0;
      b.frameTop = 0;
      b.frameRight = b.physicalWidth;
      b.frameBottom = b.physicalHeight;
      b.documentNumber = b.pageNumber = b.frameNumber = 1;
      CallSetImageLayout();
      return TWRC_SUCCESS;
    default:
      return fail(TWCC_BADPROTOCOL);
  }
}
