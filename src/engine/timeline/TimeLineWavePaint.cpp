/*
 * Extracts audio files into compact peak caches and paints those caches as waveforms.
 * ExtractWaveFile decodes sound and folds it into a TWavePaintData, one byte per short group of
 * samples; WalkColumns later turns a time range of those bytes into one bar per pixel column, with
 * volume, fades and gain applied at paint time. The list workers run a loop in which the UI thread
 * picks an item, the worker thread decodes into a private cache, and hand-overs posted back to the
 * UI thread update the item. Items and lists are touched on the UI thread alone, so the two sides
 * share little more than a job, an answer slot under a lock and a few atomic flags. The peaks sit
 * in reference-counted blocks that are copied when a shared one is written, which keeps
 * whole-cache assignments cheap.
 */
#include "engine/timeline/TimeLineWavePaint.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unordered_set>

#include "engine/project/ProjectLoadCache.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/WorkerRuns.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/MixKernels.h"
#include "platform/raster/Bitmap32.h"

namespace wavepaint {

// For the three listed rates a peak spans 100 samples per channel, for instance 48000 / 480. With
// another rate the caller's current peak rate stays in force.
int32_t PeakRateFor(int32_t SampleRate, int32_t Current) {
  switch (SampleRate) {
    case 44100: return 441;
    case 48000: return 480;
    case 96000: return 960;
    default: return Current;
  }
}

// The values of one 16-bit sample per channel that make a peak, at least 1.
int32_t GroupSize(int32_t SampleRate, int32_t PeakRate, int32_t Channels) {
  // Stereo at 44100 with 441 peaks per second gives 100 * 2 = 200 values. The lower bound of 1
  // matters because the result is used as a divisor and as a group length.
  const int64_t PerChannel = Round(static_cast<double>(SampleRate) / std::max(PeakRate, 1));
  return static_cast<int32_t>(std::clamp<int64_t>(PerChannel * Channels, 1, std::numeric_limits<int32_t>::max()));
}

// One peak byte from the largest absolute sample value.
inline uint8_t PeakByte(int32_t Value) {
  // The absolute value of -32768 is 32768, which scales to just over 255, so the cap keeps the
  // byte in range. Half scale, 16384, becomes 128.
  return static_cast<uint8_t>(std::min<int64_t>(Round(Value / 32767.0 * 255.0), 255));
}

// What the drawing needs besides the cache.
struct TWaveDrawArgs {
  // TimeLeft and TimeRight are the painted range and CutBegin and CutEnd the range the fades refer
  // to, all in ms on the same scale as the cache's StartTime. The callers fill this struct by
  // position, so a reordered field would silently shift their arguments.
  int64_t TimeLeft, TimeRight;
  int32_t X, Y, W, H;
  bool DoubleMode;
  int64_t CutBegin, CutEnd;
  int32_t VolumeTrack, FaderInLength, FaderOutLength;
  const TVolumeMapControl* Main;
  const TVolumeMapControl* Track;
  int64_t Offset;
  double PixsSec, Gain;
  bool FitWidth;  // the whole range fitted into W, one pixel per column, no gain
  bool FillGaps;  // a bitmap without DoubleMode fills every column since the previous one
};

// Walks the peaks of the range column by column and hands every bar to Bar(column, top, bottom),
// bottom excluded; bars never leave rows Y .. Y + H.
template <class TBar>
void WalkColumns(const TWavePaintData& D, const TWaveDrawArgs& A, TBar Bar) {
  // Works in three steps: find the fade limits, find the peak range and the number of peaks per
  // column, then walk the peaks with a fractional column boundary. Both the bitmap and the
  // QPainter paths go through here, so a change in rounding shows in both.
  const int64_t Size = static_cast<int64_t>(D.WaveData.size());
  if (Size == 0 || A.W <= 0 || A.H < 0 || D.PixelsPerSecond <= 0) return;
  if (!A.FitWidth && (!(A.PixsSec > 0) || !std::isfinite(A.PixsSec) || !std::isfinite(A.Gain))) return;
  if (A.FitWidth && A.TimeRight <= A.TimeLeft) return;
  // In double mode the bar grows both ways from the middle row, so a full peak takes half the
  // height on each side.
  const int32_t Amp = A.DoubleMode ? A.H / 2 : A.H;
  const int32_t Mid = A.Y + A.H / 2;
  const int32_t Bottom = A.Y + A.H;

  const int64_t CutLen = A.CutEnd - A.CutBegin;
  int64_t Fi = A.FaderInLength, Fo = A.FaderOutLength;
  // Fades that would overlap are both cut to half the length: a 3000 ms cut with two 2000 ms fades
  // gets 1500 ms each.
  if (CutLen < Fi + Fo) Fi = Fo = CutLen / 2;
  // U is the time at which the fade-out begins. When the main volume map ends before the cut does,
  // the fade-out is tied to the map's end: with a cut of 0..10000, a map of 6000, no offset and a
  // 2000 ms fade, U moves from 8000 to 4000.
  int64_t U = A.CutEnd - Fo;
  if (A.Main && A.Main->MaxDuration() - A.Offset < CutLen) U = A.Main->MaxDuration() + A.CutBegin - A.Offset - Fo;

  const double Pps = D.PixelsPerSecond;
  // G and L are the range ends as peak indexes. At 441 peaks per second, a TimeLeft 1000 ms after
  // StartTime gives G = 441. G is negative when the painted range begins before the cache does.
  const double G = (A.TimeLeft - D.StartTime) / 1000.0 * Pps;
  const double L = std::ceil((A.TimeRight - D.StartTime) / 1000.0 * Pps);
  if (!std::isfinite(G) || !std::isfinite(L)) return;
  // The clamp comes before the conversion because turning a double outside the int64 range into an
  // integer is undefined.
  const int64_t Gi = Trunc(std::clamp(G, -9e15, 9e15));
  const int64_t Last = std::min<int64_t>(static_cast<int64_t>(std::clamp(L, -9e15, 9e15)), Size - 1);
  // Rd is the number of peaks per pixel column. Fitting 10 s at 441 peaks per second into 441
  // columns gives 44.1 columns per second and so Rd = 10. Below 1, one peak covers several
  // columns.
  double Rd;
  if (A.FitWidth)
    Rd = Pps / (A.W / ((A.TimeRight - A.TimeLeft) / 1000.0));
  else
    Rd = static_cast<float>(Pps / A.PixsSec);
  if (!(Rd > 0) || !std::isfinite(Rd)) return;
  int64_t I0;
  if (A.FitWidth) {
    // Reading starts at a multiple of Rd while the first boundary O stays at Gi. With Gi = 1005
    // and Rd = 10, I0 is 1000, the first column takes peaks 1000..1005 and the next one
    // 1006..1015.
    I0 = Trunc(Trunc(Gi / Rd) * Rd);
  } else {
    // The scaled walk does this in float, as Rd was narrowed to float above; mixing in double here
    // could move the start by one peak at some zoom levels.
    const float Rf = static_cast<float>(Rd);
    I0 = Trunc(static_cast<float>(Trunc(static_cast<float>(Gi) / Rf)) * Rf);
  }
  if (Last < I0) return;

  // WaveDataPos can run past the end of the peaks, because ReadWaveData goes on counting when the
  // cache is full, so the smaller of the two bounds the reads.
  const int64_t Valid = std::min<int64_t>(Size, D.WaveDataPos);
  const uint8_t* Peaks = D.WaveData.data();
  double O = static_cast<double>(Gi);
  float Xf = static_cast<float>(A.X);
  int64_t Xi = A.X;  // the column of a fitted walk
  int32_t C = A.X;
  int32_t PrevC = A.X;
  // Set one before the first peak so that the first step of a zoomed-in walk measures a distance
  // of at least one peak.
  int64_t PrevPeak = I0 - 1;
  const double Gain = A.FitWidth ? 1.0 : A.Gain;
  for (int64_t I = I0; I <= Last;) {
    // The column is complete at the first peak at or past its boundary O.
    const int64_t Ic = std::max<int64_t>(I, static_cast<int64_t>(std::ceil(O)));
    // A last column whose boundary lies past the range is left out.
    if (Ic > Last) break;
    // Its value: the largest peak since the last one not yet extracted (those reset the column).
    uint8_t Mx = 0;
    // A column that ends past the extracted peaks stays at 0 as a whole. Negative indexes, from a
    // range that starts before the cache, add nothing but still move the column forward.
    if (Ic < Valid)
      for (int64_t K = std::max<int64_t>(I, 0); K <= Ic; ++K) Mx = std::max(Mx, Peaks[K]);
    // For a gain of 0 or more the largest scaled peak is the scaled largest peak.
    double V = Gain >= 0 ? std::trunc(std::min(Mx * Gain, 1e9)) : 0.0;
    // The time of the column's last peak in source ms; the fades and both volume maps are looked
    // up with it.
    const int64_t T = Round(Ic / Pps * 1000.0) + D.StartTime;
    // The track volume is a percentage, and 100 or more leaves the bar as it is.
    if (A.VolumeTrack < 100) V = std::max<double>(Round(V * A.VolumeTrack / 100.0), 0);
    // Linear fade-in: 500 ms into a 2000 ms fade the bar keeps a quarter of its height. The 1 ms
    // of slack takes in a peak whose rounded time falls just before the cut; its factor is
    // slightly negative, and the height clamp below turns that into no bar.
    if (Fi > 0 && T >= A.CutBegin - 1) V = Round(V * std::min(static_cast<double>(T - A.CutBegin) / Fi, 1.0));
    if (Fo > 0 && T >= U - 1) V = Round(V * std::max(1.0 - static_cast<double>(T - U) / Fo, 0.0));
    // The main map counts from the start of the cut plus an offset, while the item's own map is
    // asked with the source time itself. Both give percentages.
    if (A.Main) V = Round(A.Main->GetVolume(T - A.CutBegin + A.Offset) * V / 100.0);
    if (A.Track) V = Round(A.Track->GetVolume(T) * V / 100.0);
    // Rounding up keeps quiet sound visible: V = 1 with 50 rows is 0.2 of a row and still draws
    // one. The clamp also catches negative values and gain above full scale.
    const int32_t Hgt = static_cast<int32_t>(std::clamp<double>(std::ceil(V / 255.0 * Amp), 0, Amp));
    const int32_t Col = A.FitWidth ? static_cast<int32_t>(Xi) : C;
    if (Hgt > 0) {
      if (A.DoubleMode)
        Bar(Col, Mid - Hgt, Mid + Hgt);
      else if (A.FillGaps && !A.FitWidth)
        for (int32_t K = PrevC + 1; K <= Col; ++K) Bar(K, Bottom - Hgt + 1, Bottom + 1);
      else
        Bar(Col, Bottom - Hgt + 1, Bottom + 1);
    }
    // Moves on even when nothing was drawn, so a loud peak after a silent one doesn't spread back
    // over the silent columns.
    PrevC = Col;
    if (A.FitWidth) {
      if (++Xi >= int64_t{A.X} + A.W) break;
    } else {
      // With at least one peak per column each step is one column. When zoomed in, the step is the
      // peaks passed divided by Rd: one peak at Rd = 0.25 moves 4 columns.
      if (Rd >= 1)
        Xf += 1.0f;
      else
        Xf += static_cast<float>((Ic - PrevPeak) / Rd);
      // The right edge ends the walk, so callers may pass a TimeRight that lies beyond the visible
      // part.
      if (Xf >= static_cast<float>(A.X) + static_cast<float>(A.W)) break;
      C = static_cast<int32_t>(Trunc(Xf));
    }
    PrevPeak = Ic;
    // The boundary advances by the same float-narrowed Rd that placed I0. O keeps its fraction, so
    // columns of 2.5 peaks alternate between 2 and 3 peaks without drifting.
    O += A.FitWidth ? Rd : static_cast<double>(static_cast<float>(Rd));
    I = Ic + 1;
  }
}

void PaintOnBitmap(const TWavePaintData& D, TBitmap32& B, TColor32 Color, const TWaveDrawArgs& A) {
  // Bottom is excluded from a bar, so the line starts at Bottom - 1 and its end point lies one row
  // above the top row.
  WalkColumns(D, A, [&](int32_t Col, int32_t Top, int32_t Bottom) { B.LineTS(Col, Bottom - 1, Col, Top - 1, Color); });
}

// The drawn rectangle of an item: X, Y, W, H and how far its left end was cut off, in ms.
struct TItemArea {
  int32_t X, Y, W, H;
  int64_t LeftShift, RightCut;
  bool Ok;
};

// Clips an item's rectangle to the bitmap and turns the clipped pixels into time. Too narrow a
// rectangle or an unusable scale returns the zeroed struct, whose Ok is false, before any division
// by PixsSec.
TItemArea ItemArea(const TBitmap32& B, const TRect& R, int32_t Border, double PixsSec) {
  TItemArea A{};
  if (R.Width() < 2 || !(PixsSec > 0) || !std::isfinite(PixsSec)) return A;
  const int64_t X0 = int64_t{R.Left} + Border;
  const int64_t X = std::max<int64_t>(X0, 0);
  const int64_t Right = std::min<int64_t>(B.Width(), int64_t{R.Right} - Border);
  A.X = static_cast<int32_t>(X);
  A.Y = R.Top + Border;
  A.W = static_cast<int32_t>(Right - X);
  A.H = R.Bottom - R.Top - 2 * Border - 1;
  // An item that starts 50 pixels left of the bitmap at 100 pixels per second has lost 500 ms; the
  // callers add this to their left time so the wave stays in place while scrolling.
  A.LeftShift = X0 < 0 ? Round((X - X0) / PixsSec * 1000.0) : 0;
  A.RightCut = int64_t{R.Right} - Border > Right ? Round((int64_t{R.Right} - Border - Right) / PixsSec * 1000.0) : 0;
  A.Ok = A.W > 0 && A.H >= 0;
  return A;
}

}  // namespace wavepaint

using namespace wavepaint;

// Copying shares the block and raises its holder count. Relaxed order is enough, since Other holds
// the block for the whole call and nothing is read through the new count.
TWavePeaks::TWavePeaks(const TWavePeaks& Other) noexcept : FBlock(Other.FBlock) {
  if (FBlock) FBlock->Holders.fetch_add(1, std::memory_order_relaxed);
}

TWavePeaks& TWavePeaks::operator=(const TWavePeaks& Other) noexcept {
  if (Other.FBlock != FBlock) {
    // The new block is taken before the old one is released. Objects that already share a block
    // skip both steps.
    if (Other.FBlock) Other.FBlock->Holders.fetch_add(1, std::memory_order_relaxed);
    Release();
    FBlock = Other.FBlock;
  }
  return *this;
}

TWavePeaks& TWavePeaks::operator=(TWavePeaks&& Other) noexcept {
  // A move passes the holder on without touching the count; the self-check keeps a self-move from
  // releasing its own block.
  if (this != &Other) {
    Release();
    FBlock = Other.FBlock;
    Other.FBlock = nullptr;
  }
  return *this;
}

void TWavePeaks::Release() {
  // The last holder frees the block, after every other holder's last use of it.
  if (FBlock && FBlock->Holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FBlock;
  FBlock = nullptr;
}

// Gives write access to a block nobody else holds: it creates one if there is none and copies a
// shared one first. Each write must go through this, or the change would appear in the other
// holders, possibly while another thread reads them.
std::vector<uint8_t>& TWavePeaks::Own() {
  if (!FBlock) {
    FBlock = new TBlock;
  } else if (FBlock->Holders.load(std::memory_order_acquire) != 1) {
    auto* Copy = new TBlock;
    Copy->Bytes = FBlock->Bytes;
    Release();
    FBlock = Copy;
  }
  return FBlock->Bytes;
}

void TWavePeaks::assign(size_t Count, uint8_t Value) {
  if (FBlock && FBlock->Holders.load(std::memory_order_acquire) == 1) {
    FBlock->Bytes.assign(Count, Value);
    return;
  }
  // A shared block is left to its other holders without being copied.
  Release();
  FBlock = new TBlock;
  FBlock->Bytes.assign(Count, Value);
}

void TWavePeaks::resize(size_t Count, uint8_t Value) {
  // An unchanged size returns without calling Own, so a shared block stays shared.
  if (Count != size()) Own().resize(Count, Value);
}

bool TWavePeaks::operator==(const TWavePeaks& Other) const {
  // Holders of one block are equal without comparing bytes.
  return FBlock == Other.FBlock || std::equal(begin(), end(), Other.begin(), Other.end());
}

void TWavePaintData::Clear() {
  // The defaults agree with each other: mono at 44100 with 441 peaks per second is 100 values per
  // peak, as PeakRateFor and GroupSize would give.
  StartTime = EndTime = 0;
  PixelsPerSecond = 441;
  SamplaRate = 44100;
  SamplesPerPixels = 100;
  Channels = 1;
  WaveDataPos = 0;
  WaveData.clear();
  FileName.clear();
  IsErrorOpen = false;
  EndTimeIsEndDecode = false;
}

// A null source leaves a cleared cache. The source must be another object, since the clearing
// comes first. The peaks are shared with the source until one side writes.
void TWavePaintData::Assign(const TWavePaintData* Source) {
  Clear();
  if (Source) *this = *Source;
}

int64_t TWavePaintData::PeakCount() const {
  // 10 s at 441 peaks per second needs 4410 peaks. The cap bounds the allocation when a file
  // reports an absurd duration, and an empty or reversed range needs none.
  const int64_t Span = std::min(EndTime - StartTime, WaveMaxCacheMs);
  if (Span <= 0) return 0;
  return Round(Span / 1000.0 * PixelsPerSecond);
}

// Sizes the cache anew and zeroes the peaks. The sample rate, channels and both times must be set
// before, and the order inside matters: the group size and the peak count both use the new peak
// rate.
void TWavePaintData::Init() {
  PixelsPerSecond = PeakRateFor(SamplaRate, PixelsPerSecond);
  SamplesPerPixels = GroupSize(SamplaRate, PixelsPerSecond, Channels);
  WaveData.assign(static_cast<size_t>(PeakCount()), 0);
  WaveDataPos = 0;
}

// Refits the length after StartTime or EndTime changed and, unlike Init, keeps the peaks already
// stored.
void TWavePaintData::UpdateLenWaveData() {
  SamplesPerPixels = GroupSize(SamplaRate, PixelsPerSecond, Channels);
  WaveData.resize(static_cast<size_t>(PeakCount()), 0);
  const int64_t LastIndex = static_cast<int64_t>(WaveData.size()) - 1;
  // After shrinking, the write position goes back to the last slot: position 2205 in a cache cut
  // to 1000 peaks becomes 999.
  if (WaveDataPos > LastIndex) WaveDataPos = static_cast<int32_t>(std::max<int64_t>(LastIndex, 0));
}

// Folds a block of 16-bit samples into peaks. Count is in bytes, and a trailing odd byte is
// ignored. Value and CountSamples carry the unfinished group from call to call, so the caller must
// pass the same two variables for one stream and start them at 0.
void TWavePaintData::ReadWaveData(const uint8_t* Data, int32_t Count, int32_t& Value, int32_t& CountSamples) {
  if (!Data || Count < 2) return;
  const int32_t N = Count / 2;
  const int64_t Size = static_cast<int64_t>(WaveData.size());
  int32_t V = Value, Cnt = CountSamples, Pos = WaveDataPos;
  const int32_t Group = SamplesPerPixels;
  uint8_t* Out = Size > 0 ? WaveData.data() : nullptr;
  for (int32_t K = 0; K < N;) {
    // With groups of 200, the first peak is stored by value 201 and includes it; the count
    // restarts at 1, so the second is stored by value 401. A last group that no further value
    // follows is not stored.
    if (Cnt >= Group) {
      // This value completes the group: it belongs to the stored peak, and the next group starts.
      V = std::max(V, MixKernels::AbsS16Sample(Data + 2 * K++));
      if (Pos >= 0 && Pos < Size) Out[Pos] = PeakByte(V);
      V = 0;
      Cnt = 1;
      // The position goes on counting past the end of the cache although nothing is written there,
      // so readers have to limit it by the size.
      if (Pos < std::numeric_limits<int32_t>::max()) ++Pos;
      continue;
    }
    // The values up to the one that completes the group only raise the maximum.
    const int32_t M = std::min(Group - Cnt, N - K);
    V = std::max(V, MixKernels::MaxAbsS16Row(Data + 2 * static_cast<size_t>(K), static_cast<size_t>(M)));
    Cnt += M;
    K += M;
  }
  Value = V;
  CountSamples = Cnt;
  WaveDataPos = Pos;
}

// Tells whether the cache covers a cut of the file. A cut end past EndTime is accepted once the
// decoder has reached the end of the sound, because decoding again would give no more. It compares
// times, not WaveDataPos, so a cache that is still filling can already count as covering.
bool TWavePaintData::EqualsTrack(const QString& AFileName, int64_t CutBegin, int64_t CutEnd) const {
  return CutBegin >= StartTime && (CutEnd <= EndTime || EndTimeIsEndDecode) &&
         AFileName.compare(FileName, Qt::CaseInsensitive) == 0;
}

bool TWavePaintData::EqualsTrack(const TMusicTrack* Track) const {
  // No item means nothing to cover, so the answer is true; the other item overloads do the same.
  return !Track || EqualsTrack(Track->FileName, Track->CutBegin, Track->CutEnd);
}

bool TWavePaintData::EqualsTrack(const TFrame* Frame) const {
  return !Frame || EqualsTrack(Frame->WavePaintData->FileName, Frame->CutLeft(), Frame->CutRight());
}

bool TWavePaintData::EqualsTrack(const TVideoLayerTrack* Layer) const {
  // Layer cuts are in microseconds and the cache works in ms.
  return !Layer || EqualsTrack(Layer->WavePaintData->FileName, Layer->VideoCutBgn / 1000, Layer->VideoCutEnd / 1000);
}

// The bitmap version sets FillGaps, so a zoomed-in wave in single mode is drawn as solid steps
// rather than separate lines.
void TWavePaintData::PaintWaveData(TBitmap32& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                                   int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                                   int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength,
                                   int32_t FaderOutLength, const TVolumeMapControl* VolumeControlMain,
                                   const TVolumeMapControl* VolumeControlTrack, int64_t VolumeControlTimeOffset,
                                   double PixsSec, double GainVolume) const {
  PaintOnBitmap(*this, Buffer, WaveColor,
                {TimeLeft, TimeRight, X, Y, W, H, DoubleMode, CutBegin, CutEnd, VolumeTrack, FaderInLength,
                 FaderOutLength, VolumeControlMain, VolumeControlTrack, VolumeControlTimeOffset, PixsSec,
                 GainVolume, false, true});
}

void TWavePaintData::PaintWaveData(QPainter& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                                   int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                                   int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength,
                                   int32_t FaderOutLength, const TVolumeMapControl* VolumeControlMain,
                                   const TVolumeMapControl* VolumeControlTrack, int64_t VolumeControlTimeOffset,
                                   double PixsSec, double GainVolume) const {
  // fromRgba keeps the alpha of the colour, which fromRgb would drop.
  const QColor Color = QColor::fromRgba(WaveColor);
  Buffer.save();
  // Without antialiasing each one-pixel fill stays in its own column; save and restore keep the
  // caller's render hint.
  Buffer.setRenderHint(QPainter::Antialiasing, false);
  WalkColumns(*this,
              {TimeLeft, TimeRight, X, Y, W, H, DoubleMode, CutBegin, CutEnd, VolumeTrack, FaderInLength,
               FaderOutLength, VolumeControlMain, VolumeControlTrack, VolumeControlTimeOffset, PixsSec, GainVolume,
               false, false},
              [&](int32_t Col, int32_t Top, int32_t Bottom) { Buffer.fillRect(Col, Top, 1, Bottom - Top, Color); });
  Buffer.restore();
}

void TWavePaintData::PaintWaveData(TBitmap32& Buffer, const TMusicTrack& Track, TColor32 WaveColor,
                                   const TRect& DstRect, int32_t Border, bool DoubleMode,
                                   const TVolumeMapControl* VolumeControlMain, int64_t VolumeControlTimeOffset,
                                   double PixsSec, double GainVolume) const {
  const TItemArea A = ItemArea(Buffer, DstRect, Border, PixsSec);
  if (!A.Ok) return;
  const int64_t Len = Track.CutEnd - Track.CutBegin;
  // The fade-out ends at the playable duration when that is known and shorter than the cut. A cut
  // of 1000..9000 with 5000 ms playable fades out towards 6000.
  const int64_t FadeEnd = Track.MaxDurationForWaveData > 0 && Track.MaxDurationForWaveData < Len
                              ? Track.CutBegin + Track.MaxDurationForWaveData
                              : Track.CutEnd;
  PaintWaveData(Buffer, WaveColor, Track.CutBegin + A.LeftShift, Track.CutEnd - A.RightCut, A.X, A.Y, A.W, A.H,
                DoubleMode, Track.CutBegin, FadeEnd, Track.VolumeTrack,
                static_cast<int32_t>(Track.GetActualFaderIn()), static_cast<int32_t>(Track.GetActualFaderOut()),
                VolumeControlMain, Track.VolumeMapControl.get(), VolumeControlTimeOffset, PixsSec, GainVolume);
}

void TWavePaintData::PaintWaveData(TBitmap32& Buffer, const TVideoLayerTrack& Track, TColor32 WaveColor,
                                   const TRect& DstRect, int32_t Border, bool DoubleMode,
                                   const TVolumeMapControl* VolumeControlMain, int64_t VolumeControlTimeOffset,
                                   double PixsSec, bool ChangeCutting, double GainVolume) const {
  const TItemArea A = ItemArea(Buffer, DstRect, Border, PixsSec);
  if (!A.Ok) return;
  int64_t Left = Track.VideoCutBgn / 1000, Right = Track.VideoCutEnd / 1000;
  // While an edge is being dragged the source range follows it: a source start of 5000 with the
  // left cut moved from 200 to 700 paints from 5500. The result is held between 0 and the length
  // of the video.
  if (ChangeCutting) {
    Left = std::max<int64_t>(Left + Track.CutBegin - Track.FOldCutLeft, 0);
    Right = std::min<int64_t>(Right + Track.CutEnd - Track.FOldCutRight, Track.VideoMaxDuration / 1000);
  }
  const int64_t MaxMs = Track.VideoMaxDuration / 1000;
  const int64_t FadeEnd = MaxMs > 0 && MaxMs < Track.CutEnd - Track.CutBegin ? Track.CutBegin + MaxMs : Track.CutEnd;
  // Right is passed without RightCut; the walk ends at the right edge of the area instead.
  PaintWaveData(Buffer, WaveColor, Left + A.LeftShift, Right, A.X, A.Y, A.W, A.H, DoubleMode, Track.CutBegin,
                FadeEnd, Track.AudioVolume, static_cast<int32_t>(Track.GetActualFaderIn()),
                static_cast<int32_t>(Track.GetActualFaderOut()), VolumeControlMain, Track.VolumeMapControl.get(),
                VolumeControlTimeOffset, PixsSec, GainVolume);
}

void TWavePaintData::PaintWaveData(TBitmap32& Buffer, const TFrame& Frame, TColor32 WaveColor, const TRect& DstRect,
                                   int32_t Border, bool DoubleMode, const TVolumeMapControl* VolumeControlMain,
                                   int64_t VolumeControlTimeOffset, double PixsSec, bool ChangeCutting) const {
  const TItemArea A = ItemArea(Buffer, DstRect, Border, PixsSec);
  if (!A.Ok) return;
  int64_t Left = Frame.CutLeft(), Right = Frame.CutRight();
  // While both cuts lie inside the old ones the old range is painted, but the fades below still
  // follow the current cuts.
  if (ChangeCutting && Left >= Frame.FOldCutLeft && Right <= Frame.FOldCutRight) {
    Left = Frame.FOldCutLeft;
    Right = Frame.FOldCutRight;
  }
  const int64_t Len = int64_t{Frame.CutRight()} - Frame.CutLeft();
  const int64_t FadeEnd = Frame.MaxDuration() > 0 && Frame.MaxDuration() < Len
                              ? int64_t{Frame.CutLeft()} + Frame.MaxDuration()
                              : Frame.CutRight();
  PaintWaveData(Buffer, WaveColor, Left + A.LeftShift, Right, A.X, A.Y, A.W, A.H, DoubleMode, Frame.CutLeft(),
                FadeEnd, Frame.AudioVolume, Frame.GetActualAudioFaderIn(), Frame.GetActualAudioFaderOut(),
                VolumeControlMain, Frame.VolumeMapControl.get(), VolumeControlTimeOffset, PixsSec, Frame.GainVolume);
}

void TWavePaintData::PaintWaveDataPB(TBitmap32& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                                     int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                                     int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength,
                                     int32_t FaderOutLength, const TVolumeMapControl* VolumeControlMain,
                                     const TVolumeMapControl* VolumeControlTrack,
                                     int64_t VolumeControlTimeOffset) const {
  PaintOnBitmap(*this, Buffer, WaveColor,
                {TimeLeft, TimeRight, X, Y, W, H, DoubleMode, CutBegin, CutEnd, VolumeTrack, FaderInLength,
                 FaderOutLength, VolumeControlMain, VolumeControlTrack, VolumeControlTimeOffset, 1.0, 1.0, true,
                 false});
}

// ---------------------------------------------------------------------------------------------
// Background extraction

std::atomic<bool> TracksExtracting{false};
// These two flags pace the decoding: each kind of list worker raises its own while it extracts,
// and the other kind then pauses more often. Nothing else depends on them.
std::atomic<bool> ClipsExtracting{false};

namespace wavepaint {

// Only regular files are opened: a FIFO or a device would block the open.
bool IsRegularFile(const QString& FileName) {
  if (FileName.isEmpty()) return false;
  struct stat St {};
  // stat follows symbolic links, so a link to a regular file is accepted. A missing file fails
  // here too.
  return ::stat(QFile::encodeName(FileName).constData(), &St) == 0 && S_ISREG(St.st_mode);
}

// Measured in position within the sound, not in elapsed time: a fast decode hands over many times
// a second.
constexpr int64_t HandOverEveryUs = 10'000'000;

// Feeds Frames sample frames of silence into the peaks.
void FoldSilence(TWavePaintData& W, int64_t Frames, int32_t Channels, int32_t& Value, int32_t& CountSamples) {
  // One zeroed buffer of 65536 bytes serves all calls. The size is even, so no chunk splits a
  // sample; splitting a frame between channels is harmless because values are counted one by one.
  static const std::vector<uint8_t> Zeros(1 << 16, 0);
  int64_t Bytes = Frames * Channels * 2;
  while (Bytes > 0) {
    const int32_t N = static_cast<int32_t>(std::min<int64_t>(Bytes, static_cast<int64_t>(Zeros.size())));
    W.ReadWaveData(Zeros.data(), N, Value, CountSamples);
    Bytes -= N;
  }
}

// Lengthens the private cache so that Values more sample values fit (up to the 24-hour cap).
void GrowFor(TWavePaintData& W, int64_t Values, int32_t CountSamples) {
  // The group comes from W, so Init must have run before.
  const int64_t Group = std::max(W.SamplesPerPixels, 1);
  // The peaks these values complete (a peak is stored by the value after its group).
  const int64_t Needed = W.WaveDataPos + (CountSamples + Values - 1) / Group;
  if (Needed <= static_cast<int64_t>(W.WaveData.size()) || W.PixelsPerSecond <= 0) return;
  // Rounds up so that the later rounding in PeakCount doesn't lose the last peak: 442 peaks at 441
  // per second give 1003 ms, and 1003 ms gives 442 peaks again.
  const int64_t EndMs = W.StartTime + (Needed * 1000 + W.PixelsPerSecond - 1) / W.PixelsPerSecond;
  if (EndMs <= W.EndTime || W.EndTime - W.StartTime >= WaveMaxCacheMs) return;
  W.EndTime = std::min(EndMs, W.StartTime + WaveMaxCacheMs);
  W.UpdateLenWaveData();
}

}  // namespace wavepaint

// Decodes one file into W on the calling thread. False means the file was refused before any sound
// was read, and W is then unchanged apart from its error flag. True also covers an aborted run, so
// the caller has to check its own stop flag before using the result as complete.
bool ExtractWaveFile(TFFDecoder& Decoder, TWavePaintData& W, const TWaveExtractRequest& Request,
                     const std::function<bool()>& Abort, const std::function<void()>& HandOver) {
  using namespace wavepaint;
  // Set in advance so that each early return leaves the file marked as failed; the flag is cleared
  // once the file has passed the checks.
  if (Request.MarkFailures) W.IsErrorOpen = true;
  Decoder.CloseFile();
  if (!IsRegularFile(Request.FileName)) return false;
  // Each worker opens with its own decoder, side by side with the others: an open shares nothing
  // with another one, and a list worker (idle class) must not hold up the one-file worker's open.
  if (!Decoder.LoadFile(Request.FileName)) return false;
  const int64_t FileDurationUs = Decoder.FileStreamInfo().Duration;
  // The duration is in microseconds, so this means longer than 9000 seconds, or two and a half
  // hours.
  const bool LongFile = FileDurationUs / 1000000 > 9000;
  const int32_t Stream = Decoder.FirstAudioStreamIndex();
  const TAudioStreamInfo Info = Decoder.FirstAudioStreamInfo();
  // Checked before these numbers set the group size and the buffer arithmetic. A file without an
  // audio stream passes and ends up with an empty result.
  if (Stream >= 0 && (Info.Channels < 1 || Info.Channels > 64 || Info.SampleRate < 1 || Info.SampleRate > 768000)) {
    Decoder.CloseFile();
    return false;  // refused: stays failed
  }
  W.IsErrorOpen = false;
  // Mono and stereo are both decoded as stereo at 44100, so such files give 200 values per peak.
  int32_t Channels = 2, Rate = 44100;
  if (Stream >= 0 && Info.Channels > 2) {
    // Such a stream keeps its layout; the peak rate follows only the three usual rates.
    Channels = Info.Channels;
    Rate = (Info.SampleRate == 44100 || Info.SampleRate == 48000 || Info.SampleRate == 96000) ? Info.SampleRate : 44100;
  }
  Decoder.SetDesireAudioChannels(Channels);
  Decoder.SetDesireAudioSampleRate(Rate);
  Decoder.SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
  W.Channels = Channels;
  W.SamplaRate = Rate;
  if (!Request.KeepTimes) {
    W.StartTime = 0;
    W.EndTime = Round(std::max<int64_t>(FileDurationUs, 0) / 1000.0);
    // The audio stream's own duration is preferred to the file's, which may include a longer
    // picture.
    if (Stream >= 0 && Info.DurationScaled > 0) W.EndTime = Round(Info.DurationScaled / 1000.0);
  }
  // The private cache was copied from an item and may still carry the flag from an earlier decode.
  W.EndTimeIsEndDecode = false;
  int64_t SeekTargetMs = -1;
  if (Request.SeekMs > 1000 && Stream >= 0) {
    // Aims 100 ms before the wanted time so that the sound there is decoded in full; a precise
    // seek is tried first, then one to any frame. If both fail, the target stays -1 and the peaks
    // start at 0.
    const int64_t TargetUs = (Request.SeekMs - 100) * 1000;
    if (Decoder.Seek(TargetUs, {}) || Decoder.Seek(TargetUs, {sfAny})) SeekTargetMs = Request.SeekMs - 100;
  }
  // Comes after the channels, rate and times are known, since Init derives the peak rate, group
  // size and length from them.
  W.Init();
  W.FileName = Request.FileName;
  int32_t Value = 0, CountSamples = 0;
  // Starts at the seek position; otherwise a decode that begins deep in the file would hand over
  // at its first block.
  int64_t LastHandOverUs = std::max<int64_t>(Request.SeekMs, 0) * 1000;
  int64_t Buffers = 0;
  bool First = true;
  int64_t DropFrames = 0;  // sound before StartTime still to skip
  while (!(Abort && Abort())) {
    if (!Decoder.DecodeAudio(Stream)) {
      // The end of the sound (or a file without any): what was decoded covers the file.
      W.EndTimeIsEndDecode = true;
      break;
    }
    const TWaveInfo& Wave = Decoder.WaveInfo();
    const int64_t PosUs = Wave.PTS;
    const uint8_t* Data = Wave.Buffer;
    int64_t Frames = Wave.Samples;
    if (First) {
      First = false;
      if (!Request.KeepTimes && SeekTargetMs >= 0) {
        // With SeekMs = 5000 the target is 4900. A first block at 4880 moves StartTime to 4880;
        // one at 4950 leaves it at 4900, and the missing 50 ms become 2205 frames of silence at
        // 44100. Init runs again because the length depends on StartTime.
        W.StartTime = std::min(SeekTargetMs, PosUs / 1000);
        W.Init();
      }
      // Peak 0 lies at StartTime: sound before it is dropped, a gap up to the first block is silence.
      const int64_t StartUs = W.StartTime * 1000;
      const int64_t Offset = Round(static_cast<double>(PosUs - StartUs) * Rate / 1e6);
      if (Offset > 0) {
        // A wild first timestamp can't ask for more silence than the longest cache holds.
        const int64_t Gap = std::min<int64_t>(Offset, WaveMaxCacheMs / 1000 * Rate);
        GrowFor(W, Gap * Channels, CountSamples);
        FoldSilence(W, Gap, Channels, Value, CountSamples);
      } else if (Offset < 0) {
        DropFrames = -Offset;
      }
    }
    // The surplus may span several blocks, so the remainder is carried over; a block dropped whole
    // goes on with 0 frames.
    if (DropFrames > 0) {
      const int64_t Drop = std::min(DropFrames, Frames);
      Data += Drop * Channels * 2;
      Frames -= Drop;
      DropFrames -= Drop;
    }
    // A file can hold more sound than its header says. With KeepTimes the range belongs to the
    // caller, so the cache stays as long as requested and later peaks are dropped.
    if (!Request.KeepTimes) GrowFor(W, Frames * Channels, CountSamples);
    W.ReadWaveData(Data, static_cast<int32_t>(Frames * Channels * 2), Value, CountSamples);
    // Frames > 0 leaves out a first block that was dropped whole before StartTime, which is no
    // failure.
    if (Buffers == 0 && W.WaveDataPos == 0 && CountSamples == 0 && Request.MarkFailures && Frames > 0) {
      W.IsErrorOpen = true;  // the first block yielded nothing
      break;
    }
    if (PosUs - LastHandOverUs > HandOverEveryUs) {
      LastHandOverUs = PosUs;
      // The pause lets the UI thread take the hand-over in; without one there is nothing to wait for.
      if (HandOver) {
        HandOver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    // Tested after the block is folded in. The new EndTime is past EndMs, so EqualsTrack accepts
    // the cache for a cut that ends at EndMs.
    if (Request.StopAtEnd && PosUs / 1000 > Request.EndMs) {
      W.EndTime = PosUs / 1000;
      W.UpdateLenWaveData();
      break;
    }
    ++Buffers;
    switch (Request.Throttle) {
      case TWaveExtractRequest::thTrack:
      case TWaveExtractRequest::thClip: {
        const bool Other = Request.Throttle == TWaveExtractRequest::thTrack ? ClipsExtracting.load() : TracksExtracting.load();
        // Pauses every third block while the other kind of worker is busy, otherwise every tenth
        // for a long file; a short file decoded alone runs without pauses.
        if ((LongFile || Other) && Buffers % (Other ? 3 : 10) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
      }
      case TWaveExtractRequest::thOneFile:
        if (Buffers % 31 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
    }
  }
  Decoder.CloseFile();
  return true;
}

// ---- Private copies ----

TFrameParams::TFrameParams()
    : VolumeMapControl(std::make_unique<TVolumeMapControl>()), FWavePaintData(std::make_unique<TWavePaintData>()) {}
TFrameParams::~TFrameParams() = default;

// Resets everything first, so a null frame leaves an empty copy rather than the previous clip's
// values.
void TFrameParams::Assign(const TFrame* Frame) {
  FWavePaintData->Clear();
  VolumeMapControl->Clear();
  FCutLeft = FCutRight = 0;
  FFileName.clear();
  if (!Frame) return;
  FCutLeft = Frame->CutLeft();
  FCutRight = Frame->CutRight();
  FFileName = Frame->WavePaintData->FileName;
  FWavePaintData->Assign(Frame->WavePaintData.get());
  VolumeMapControl->Assign(Frame->VolumeMapControl.get());
}

TVideoLayerParams::TVideoLayerParams()
    : VolumeMapControl(std::make_unique<TVolumeMapControl>()), FWavePaintData(std::make_unique<TWavePaintData>()) {}
TVideoLayerParams::~TVideoLayerParams() = default;

// As for a clip, but the cuts are converted from microseconds to ms.
void TVideoLayerParams::Assign(const TVideoLayerTrack* Layer) {
  FWavePaintData->Clear();
  VolumeMapControl->Clear();
  FCutLeft = FCutRight = 0;
  FFileName.clear();
  if (!Layer) return;
  FCutLeft = Layer->VideoCutBgn / 1000;
  FCutRight = Layer->VideoCutEnd / 1000;
  FFileName = Layer->WavePaintData->FileName;
  FWavePaintData->Assign(Layer->WavePaintData.get());
  VolumeMapControl->Assign(Layer->VolumeMapControl.get());
}

// ---- The long-running workers ----

struct TWaveHandOver {
  // A hand-over carries the new peaks alone: Bytes go to index From, and Size tells how long the
  // whole peak array is now.
  TWavePaintData Header;  // every field but the peaks
  size_t Size = 0;        // the length of the peaks
  int32_t From = 0;
  std::vector<uint8_t> Bytes;
  bool Final = false;
};

// Called, if set, on the worker thread just before each hand-over of a list worker is posted.
std::function<void()> WaveHandOverHook;

struct TWaveListWorker::TJob {
  // The job is shared by the worker thread, FRunning and the queued hand-overs, so it lives until
  // the last of them lets go. Request and Start are filled before the worker receives it and left
  // alone afterwards; Cancel may change while it runs and is therefore atomic.
  uint64_t Serial = 0;      // the item's serial: looked up in the lists on the UI thread
  TWaveExtractRequest Request;
  TWavePaintData Start;     // the private cache as copied from the item
  std::atomic<bool> Cancel{false};
  // Set by the worker thread before it posts the last hand-over: whether the file was opened
  // (ExtractWaveFile's answer), and its stamp as the decode began.
  bool Opened = false;
  TProjectFileStamp Stamp;
};

// The finished results of a sharing worker, by file name.
struct TWaveListWorker::TKeptFiles {
  // Used from the UI thread alone, which is why it needs no lock.
  struct TEntry {
    TProjectFileStamp Stamp;  // the file as its decode began
    bool Opened = false;      // false: refused before it was read (an item of it is only marked failed)
    TWavePaintData Result;
  };
  std::unordered_map<QString, TEntry> Files;
};

// Remembers file stamps for the length of one walk, so that many items of the same file cost one
// look at the disk.
struct TWaveListWorker::TStampsSeen {
  std::unordered_map<QString, TProjectFileStamp> Files;
};

TWaveListWorker::TWaveListWorker(QWidget* AParentControl, TWaveExtractRequest::TThrottle AThrottle, bool ASeeks,
                                 bool ASharesFiles)
    : ParentControl(AParentControl),
      FThrottle(AThrottle),
      FSeeks(ASeeks),
      FSharesFiles(ASharesFiles),
      FKept(ASharesFiles ? std::make_unique<TKeptFiles>() : nullptr),
      FFDecoder(std::make_unique<TFFDecoder>()),
      FContext(std::make_unique<QObject>()) {
  if (!TFFDecoder::AVLibLoaded()) TFFDecoder::LoadAVLib(QStringLiteral("LibAV2/"));
  // Lets a blocking open or read end early. FCancel is null between jobs, hence the test before it
  // is used.
  FFDecoder->SetInterrupt([this] { return fStop.load() || (FCancel && FCancel->load()); });
}

TWaveListWorker::~TWaveListWorker() {
  Stop();
  Wait();
}

void TWaveListWorker::Start() {
  // A worker starts once: a second call while the thread exists does nothing, and after Stop it
  // can't be started again.
  if (FThread.joinable() || fStop) return;
  FThread = std::thread([this] {
    // Waveforms take only what nobody else wants.
    IdleThisWorkerThread();
    Execute();
  });
}

void TWaveListWorker::Stop() {
  {
    // The flag is set under the lock so that Execute can't miss the wake-up between testing its
    // condition and going to sleep.
    std::lock_guard Guard(FLock);
    fStop = true;
  }
  FWake.notify_all();
}

// Call Stop first, since Execute ends on fStop alone. The context is released after the join
// because the thread posts to it until its end.
void TWaveListWorker::Wait() {
  if (FThread.joinable()) FThread.join();
  // Steps still queued for the UI thread are dropped with their context.
  FContext.reset();
}

// Each round asks the UI thread for work, sleeps until the answer arrives, then decodes. The
// thread doesn't look at the lists itself, as they can change at any moment on the UI thread.
void TWaveListWorker::Execute() {
  while (!fStop) {
    std::shared_ptr<TJob> Job;
    {
      std::unique_lock Guard(FLock);
      // Cleared before the question is posted; clearing afterwards could erase an answer that had
      // already come.
      FAnswered = false;
      FAnswer.reset();
    }
    PostToMainThread(FContext.get(), [this] { FindNextWork(); });
    {
      std::unique_lock Guard(FLock);
      // Waiting for fStop as well avoids a deadlock: the UI thread may be inside Wait and unable
      // to run FindNextWork.
      FWake.wait(Guard, [this] { return FAnswered || fStop.load(); });
      Job = std::move(FAnswer);
    }
    if (fStop) break;
    if (!Job) {
      std::unique_lock Guard(FLock);
      // With nothing to do, the lists are looked at again after 400 ms; Stop cuts the sleep short.
      FWake.wait_for(Guard, std::chrono::milliseconds(400), [this] { return fStop.load(); });
      continue;
    }
    std::atomic<bool>& Busy = FThrottle == TWaveExtractRequest::thTrack ? TracksExtracting : ClipsExtracting;
    try {
      TWavePaintData W;
      W.Assign(&Job->Start);
      FCancel = &Job->Cancel;
      // Restarts with the job, matching the emptied FStaging on the other side.
      FSentPos = 0;
      Busy = true;
      const auto Abort = [this, &Job] { return fStop.load() || Job->Cancel.load(); };
      // Read before the decode: a file that changes while it runs is decoded again when next asked for.
      if (FSharesFiles) Job->Stamp = ProjectFileStampOf(Job->Request.FileName);
      ++FExtractions;
      Job->Opened = ExtractWaveFile(*FFDecoder, W, Job->Request, Abort, [&] { PostHandOver(Job, W, false); });
      Busy = false;
      FCancel = nullptr;
      // A stopped or cancelled decode sends no final hand-over, so a partial result can't be
      // taken, or kept for other items, as the whole file.
      if (!fStop && !Job->Cancel) PostHandOver(Job, W, true);
    } catch (...) {
      // One round's failure ends only that round.
      Busy = false;
      FCancel = nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TWaveListWorker::PostHandOver(const std::shared_ptr<TJob>& Job, const TWavePaintData& W, bool Final) {
  auto Data = std::make_shared<TWaveHandOver>();
  // The header is copied field by field rather than assigned, because an assignment would share
  // the peak block and the worker's next write would then copy all of it.
  Data->Header.StartTime = W.StartTime;
  Data->Header.EndTime = W.EndTime;
  Data->Header.PixelsPerSecond = W.PixelsPerSecond;
  Data->Header.SamplesPerPixels = W.SamplesPerPixels;
  Data->Header.Channels = W.Channels;
  Data->Header.SamplaRate = W.SamplaRate;
  Data->Header.WaveDataPos = W.WaveDataPos;
  Data->Header.IsErrorOpen = W.IsErrorOpen;
  Data->Header.EndTimeIsEndDecode = W.EndTimeIsEndDecode;
  Data->Header.FileName = W.FileName;
  Data->Size = W.WaveData.size();
  const int32_t Upto = static_cast<int32_t>(std::min<int64_t>(W.WaveDataPos, static_cast<int64_t>(W.WaveData.size())));
  // Sends the peaks finished since the last hand-over: after 4410 were sent and 8820 are ready,
  // 4410..8819 go out. The minimum covers a position that moved back when the cache was trimmed.
  Data->From = std::min(FSentPos, Upto);
  Data->Bytes.assign(W.WaveData.begin() + Data->From, W.WaveData.begin() + Upto);
  FSentPos = Upto;
  Data->Final = Final;
  if (WaveHandOverHook) WaveHandOverHook();
  PostToMainThread(FContext.get(), [this, Job, Data] { DeliverWork(Job, Data); });
}

bool TWaveListWorker::NeedsWork(TObject* Item) const {
  // A failed item is not tried again while its cache carries the error flag.
  const TWavePaintData* Cache = ItemCache(Item);
  return Cache && !ItemFile(Item).isEmpty() && !Cache->IsErrorOpen && !Covers(*Cache, Item);
}

TObject* TWaveListWorker::FindListed(uint64_t Serial) const {
  // Jobs remember a serial instead of a pointer, since the item may be deleted between two steps
  // and a pointer to it would dangle.
  return EachItem([this, Serial](TObject* I) { return ItemSerial(I) == Serial; });
}

TObject* TWaveListWorker::JobItem(const std::shared_ptr<TJob>& Job) {
  TObject* Item = FindListed(Job->Serial);
  // The item must still name the file being decoded; otherwise foreign peaks would be written into
  // it.
  if (Item && ItemFile(Item) == Job->Request.FileName) return Item;
  // Gone or changed: the worker stops at its next look, and nothing more reaches an item.
  Job->Cancel = true;
  return nullptr;
}

// Runs on the UI thread as the answer to Execute: closes the previous round, hands kept results to
// matching items, and makes a job for the first item that still needs one.
void TWaveListWorker::FindNextWork() {
  std::shared_ptr<TJob> Job;
  try {
    // FRunning is still set here if the last round ended without its final hand-over reaching an
    // item.
    if (FRunning) JobItem(FRunning);
    FRunning.reset();
    if (!IsPauseExtract && !fStop) {
      // Items that ended without covering wait until their file or cuts change; items that left the
      // lists are forgotten.
      std::unordered_map<uint64_t, TWaitKey> Still;
      if (!FWaiting.empty())
        EachItem([&](TObject* I) {
          const auto It = FWaiting.find(ItemSerial(I));
          if (It == FWaiting.end()) return false;
          int64_t B, E;
          bool Full;
          ItemCuts(I, B, E, Full);
          if (ItemFile(I) == It->second.FileName && B == It->second.CutBegin && E == It->second.CutEnd)
            Still.insert(*It);
          // Returning false keeps the walk going, so each item in the lists is checked against the
          // waiting ones.
          return false;
        });
      FWaiting = std::move(Still);
      // Items of files already decoded take the kept result as the walk meets them. A walk that
      // finds no work lets go of the results of files no item names.
      TStampsSeen Stamps;
      const bool Sharing = FKept && ProjectLoadCachesEnabled();
      if (FKept && !Sharing) FKept->Files.clear();
      // The file names are gathered only when there are kept results that might be dropped.
      const bool Collect = Sharing && !FKept->Files.empty();
      std::unordered_set<QString> Named;
      bool Took = false;
      TObject* Item = EachItem([&](TObject* I) {
        if (Collect) Named.insert(ItemFile(I));
        if (!NeedsWork(I) || FWaiting.count(ItemSerial(I)) != 0) return false;
        if (Sharing && TakeKept(I, Stamps)) {
          Took = true;
          return false;
        }
        return true;
      });
      // The names are complete only if the walk reached the end. A walk that stopped at an item
      // must not drop anything, as later items might still name the file.
      if (!Item && Collect)
        for (auto It = FKept->Files.begin(); It != FKept->Files.end();)
          It = Named.count(It->first) ? std::next(It) : FKept->Files.erase(It);
      if (Took && ParentControl) ParentControl->update();
      if (Item) {
        TakeCopy(Item);
        Job = std::make_shared<TJob>();
        Job->Serial = ItemSerial(Item);
        int64_t CutBegin, CutEnd;
        bool LoadFull;
        ItemCuts(Item, CutBegin, CutEnd, LoadFull);
        Job->Request.FileName = ItemFile(Item);
        // Workers that seek start near the cut; the others decode from the beginning.
        Job->Request.SeekMs = FSeeks ? CutBegin : 0;
        Job->Request.StopAtEnd = !LoadFull;
        Job->Request.EndMs = CutEnd;
        Job->Request.Throttle = FThrottle;
        Job->Start.Assign(ItemCache(Item));
        FRunning = Job;
        // The staging copy starts empty and no serial counts as applied, so the job's first
        // hand-over replaces the item's cache instead of adding to it.
        FStaging.Clear();
        FAppliedSerial = 0;
      }
    }
  } catch (...) {
    Job.reset();
  }
  if (!Job) ++FIdleRounds;
  {
    // An answer is given in every case, also after an exception or when there is no work;
    // otherwise the worker would sleep until Stop.
    std::lock_guard Guard(FLock);
    FAnswer = Job;
    FAnswered = true;
  }
  FWake.notify_all();
}

void TWaveListWorker::DeliverWork(const std::shared_ptr<TJob>& Job, const std::shared_ptr<TWaveHandOver>& Data) {
  // Hand-overs of an earlier job may still be queued after a new one has begun; they are dropped.
  if (Job != FRunning) return;
  try {
    // The staging copy follows the worker's private cache at the cost of what was added.
    FStaging.StartTime = Data->Header.StartTime;
    FStaging.EndTime = Data->Header.EndTime;
    FStaging.PixelsPerSecond = Data->Header.PixelsPerSecond;
    FStaging.SamplesPerPixels = Data->Header.SamplesPerPixels;
    FStaging.Channels = Data->Header.Channels;
    FStaging.SamplaRate = Data->Header.SamplaRate;
    FStaging.WaveDataPos = Data->Header.WaveDataPos;
    FStaging.IsErrorOpen = Data->Header.IsErrorOpen;
    FStaging.EndTimeIsEndDecode = Data->Header.EndTimeIsEndDecode;
    FStaging.FileName = Data->Header.FileName;
    FStaging.WaveData.resize(Data->Size, 0);
    // The bounds test comes before the copy, so a piece that doesn't fit the staged length is
    // skipped.
    if (!Data->Bytes.empty() && Data->From + Data->Bytes.size() <= FStaging.WaveData.size())
      std::copy(Data->Bytes.begin(), Data->Bytes.end(), FStaging.WaveData.begin() + Data->From);
    if (Data->Final && FKept && ProjectLoadCachesEnabled()) {
      // The whole file's result, for the other items of the file (kept whether or not this item is still there).
      TKeptFiles::TEntry& Kept = FKept->Files[Job->Request.FileName];
      Kept.Stamp = Job->Stamp;
      Kept.Opened = Job->Opened;
      // A file refused before it was read leaves the item's own cache: nothing of it is kept.
      Kept.Result.Assign(Job->Opened ? &FStaging : nullptr);
    }
    TObject* Item = JobItem(Job);
    if (!Item) return;
    TWavePaintData* Cache = ItemCache(Item);
    // EndTime is usually known from the start of a decode, so early hand-overs can already cover
    // the item, and the wave grows on screen while decoding goes on.
    const bool Covering = Covers(FStaging, Item);
    if (Cache && (Covering || FStaging.IsErrorOpen)) {
      const int32_t Upto = static_cast<int32_t>(
          std::min<int64_t>(FStaging.WaveDataPos, static_cast<int64_t>(FStaging.WaveData.size())));
      // Adding to the item's peaks is correct only if its cache is still the one this job last
      // wrote. A different size, file or start time means it was replaced, and the whole staging
      // copy is assigned instead.
      const bool Ours = FAppliedSerial == Job->Serial && Cache->WaveData.size() == FAppliedSize &&
                        Cache->FileName == FStaging.FileName && Cache->StartTime == FStaging.StartTime &&
                        FAppliedPos <= Upto;
      // The last hand-over of a sharing worker gives the item the peaks the kept result holds.
      if (Ours && !(Data->Final && FKept)) {
        // Only what was added since the last hand-over is copied.
        TWavePeaks Peaks = std::move(Cache->WaveData);
        Peaks.resize(FStaging.WaveData.size(), 0);
        std::copy(FStaging.WaveData.begin() + FAppliedPos, FStaging.WaveData.begin() + Upto, Peaks.begin() + FAppliedPos);
        Cache->EndTime = FStaging.EndTime;
        Cache->PixelsPerSecond = FStaging.PixelsPerSecond;
        Cache->SamplesPerPixels = FStaging.SamplesPerPixels;
        Cache->Channels = FStaging.Channels;
        Cache->SamplaRate = FStaging.SamplaRate;
        Cache->WaveDataPos = FStaging.WaveDataPos;
        Cache->IsErrorOpen = FStaging.IsErrorOpen;
        Cache->EndTimeIsEndDecode = FStaging.EndTimeIsEndDecode;
        Cache->WaveData = std::move(Peaks);
      } else {
        // Shares the staging block. On the final hand-over of a sharing worker the item and the
        // kept result thus hold the same peaks in memory.
        Cache->Assign(&FStaging);
      }
      FAppliedSerial = Job->Serial;
      FAppliedSize = Cache->WaveData.size();
      FAppliedPos = Upto;
      if (ParentControl) ParentControl->update();
    }
    if (Data->Final) {
      // The decode ended but the cut is still not covered. Without this entry the item would be
      // chosen again in the next round and decoded over and over.
      if (!Covering && !FStaging.IsErrorOpen) {
        int64_t B, E;
        bool Full;
        ItemCuts(Item, B, E, Full);
        FWaiting[Job->Serial] = TWaitKey{ItemFile(Item), B, E};
      }
      FRunning.reset();
      FStaging.Clear();
    }
  } catch (...) {
    // A failed hand-over leaves the item as it was.
  }
}

// Settles an item from a kept result and returns true if no decode is needed. The caller has
// already checked with NeedsWork that the item has a cache.
bool TWaveListWorker::TakeKept(TObject* Item, TStampsSeen& Stamps) {
  const QString File = ItemFile(Item);
  const auto It = FKept->Files.find(File);
  if (It == FKept->Files.end()) return false;
  auto Seen = Stamps.Files.find(File);
  // The first item of a file reads its stamp, and later ones in the same walk reuse it.
  if (Seen == Stamps.Files.end()) Seen = Stamps.Files.emplace(File, ProjectFileStampOf(File)).first;
  if (!(Seen->second == It->second.Stamp)) {
    FKept->Files.erase(It);  // the file changed since: it is decoded again
    return false;
  }
  // What the last hand-over of a decode of this item would do.
  const TKeptFiles::TEntry& Kept = It->second;
  TWavePaintData* Cache = ItemCache(Item);
  if (!Kept.Opened) {
    // Sets the flag alone: the kept result of a refused file is empty, and assigning it would wipe
    // the cache's file name, from which clips and layers learn their file.
    Cache->IsErrorOpen = true;
  } else if (Kept.Result.IsErrorOpen || Covers(Kept.Result, Item)) {
    Cache->Assign(&Kept.Result);
  } else {
    int64_t B, E;
    bool Full;
    ItemCuts(Item, B, E, Full);
    FWaiting[ItemSerial(Item)] = TWaitKey{File, B, E};
  }
  return true;
}

// Tracks.

TThreadExtractWaves::TThreadExtractWaves(QWidget* ParentControl, TTrackList* ATrackListMusic,
                                         TTrackList* ATrackListRecords)
    : TWaveListWorker(ParentControl, TWaveExtractRequest::thTrack, true),
      TrackListMusic(ATrackListMusic),
      TrackListRecords(ATrackListRecords),
      WorkTrack(std::make_unique<TMusicTrack>(nullptr)) {}

// Stops here and not only in the base destructor, because the queued UI steps call this class's
// overrides. By the time the base destructor runs, those are gone; its own Stop and Wait then find
// nothing left to do.
TThreadExtractWaves::~TThreadExtractWaves() {
  Stop();
  Wait();
}

// Music comes before records, and the walk ends at the first item Visit accepts, so the order of
// the lists is the order of extraction.
TObject* TThreadExtractWaves::EachItem(const std::function<bool(TObject*)>& Visit) const {
  if (!TrackListMusic || !TrackListRecords) return nullptr;
  for (TTrackList* List : {TrackListMusic, TrackListRecords})
    for (int32_t I = 0; I < List->Count(); ++I)
      if (TMusicTrack* T = List->GetTrack(I); T && Visit(T)) return T;
  return nullptr;
}

uint64_t TThreadExtractWaves::ItemSerial(const TObject* Item) const {
  // The cast relies on the pointers coming from this class's own EachItem; the other accessors
  // depend on the same rule.
  return static_cast<const TMusicTrack*>(Item)->Serial();
}

QString TThreadExtractWaves::ItemFile(const TObject* Item) const {
  return static_cast<const TMusicTrack*>(Item)->FileName;
}

void TThreadExtractWaves::ItemCuts(const TObject* Item, int64_t& CutBegin, int64_t& CutEnd, bool& LoadFull) const {
  const auto* T = static_cast<const TMusicTrack*>(Item);
  CutBegin = T->CutBegin;
  CutEnd = T->CutEnd;
  // Without LoadFull the decode stops after the cut end. Such a result depends on the item's cuts,
  // and this worker doesn't share results between items.
  LoadFull = T->LoadFull;
}

TWavePaintData* TThreadExtractWaves::ItemCache(TObject* Item) const {
  return static_cast<TMusicTrack*>(Item)->WavePaintData.get();
}

bool TThreadExtractWaves::Covers(const TWavePaintData& W, const TObject* Item) const {
  return W.EqualsTrack(static_cast<const TMusicTrack*>(Item));
}

void TThreadExtractWaves::TakeCopy(TObject* Item) {
  WorkTrack->Assign(static_cast<TMusicTrack*>(Item));
}

// Clips.

TThreadExtractFrameWaves::TThreadExtractFrameWaves(QWidget* ParentControl, TFrameList* AFrameList)
    : TWaveListWorker(ParentControl, TWaveExtractRequest::thClip, false, true),
      FrameList(AFrameList),
      WorkFrame(std::make_unique<TFrameParams>()) {}

// Ends the thread while this class's overrides still exist, as in the track worker.
TThreadExtractFrameWaves::~TThreadExtractFrameWaves() {
  Stop();
  Wait();
}

TObject* TThreadExtractFrameWaves::EachItem(const std::function<bool(TObject*)>& Visit) const {
  if (!FrameList) return nullptr;
  for (int32_t I = 0; I < FrameList->Count(); ++I)
    if (TFrame* F = FrameList->GetFrame(I); F && Visit(F)) return F;
  return nullptr;
}

uint64_t TThreadExtractFrameWaves::ItemSerial(const TObject* Item) const {
  return static_cast<const TFrame*>(Item)->Serial();
}

QString TThreadExtractFrameWaves::ItemFile(const TObject* Item) const {
  // A clip's file name lives in its peak cache, so clearing the cache also takes the clip out of
  // the extraction.
  return static_cast<const TFrame*>(Item)->WavePaintData->FileName;
}

void TThreadExtractFrameWaves::ItemCuts(const TObject* Item, int64_t& CutBegin, int64_t& CutEnd, bool& LoadFull) const {
  const auto* F = static_cast<const TFrame*>(Item);
  CutBegin = F->CutLeft();
  CutEnd = F->CutRight();
  // Clips are decoded whole and without seeking, so one result serves any cut of the file and can
  // be shared between clips.
  LoadFull = true;
}

TWavePaintData* TThreadExtractFrameWaves::ItemCache(TObject* Item) const {
  return static_cast<TFrame*>(Item)->WavePaintData.get();
}

bool TThreadExtractFrameWaves::Covers(const TWavePaintData& W, const TObject* Item) const {
  const auto* F = static_cast<const TFrame*>(Item);
  return W.EqualsTrack(ItemFile(F), F->CutLeft(), F->CutRight());
}

void TThreadExtractFrameWaves::TakeCopy(TObject* Item) {
  WorkFrame->Assign(static_cast<TFrame*>(Item));
}

// Overlay videos.

TThreadExtractVideoLayerWaves::TThreadExtractVideoLayerWaves(QWidget* ParentControl, TlayersList* ALayerList)
    : TWaveListWorker(ParentControl, TWaveExtractRequest::thClip, false, true),
      LayerList(ALayerList),
      WorkLayer(std::make_unique<TVideoLayerParams>()) {}

// The thread must end before the overrides below are gone.
TThreadExtractVideoLayerWaves::~TThreadExtractVideoLayerWaves() {
  Stop();
  Wait();
}

TObject* TThreadExtractVideoLayerWaves::EachItem(const std::function<bool(TObject*)>& Visit) const {
  if (!LayerList) return nullptr;
  for (int32_t I = 0; I < LayerList->Count(); ++I)
    if (TVideoLayerTrack* L = LayerList->GetVideoLayer(I); L && Visit(L)) return L;
  return nullptr;
}

uint64_t TThreadExtractVideoLayerWaves::ItemSerial(const TObject* Item) const {
  return static_cast<const TVideoLayerTrack*>(Item)->Serial();
}

QString TThreadExtractVideoLayerWaves::ItemFile(const TObject* Item) const {
  return static_cast<const TVideoLayerTrack*>(Item)->WavePaintData->FileName;
}

void TThreadExtractVideoLayerWaves::ItemCuts(const TObject* Item, int64_t& CutBegin, int64_t& CutEnd,
                                             bool& LoadFull) const {
  const auto* L = static_cast<const TVideoLayerTrack*>(Item);
  // Division drops the fraction, so 1999 microseconds count as 1 ms. Covers divides in the same
  // way, so both see equal cuts.
  CutBegin = L->VideoCutBgn / 1000;
  CutEnd = L->VideoCutEnd / 1000;
  LoadFull = true;
}

TWavePaintData* TThreadExtractVideoLayerWaves::ItemCache(TObject* Item) const {
  return static_cast<TVideoLayerTrack*>(Item)->WavePaintData.get();
}

bool TThreadExtractVideoLayerWaves::Covers(const TWavePaintData& W, const TObject* Item) const {
  const auto* L = static_cast<const TVideoLayerTrack*>(Item);
  return W.EqualsTrack(ItemFile(L), L->VideoCutBgn / 1000, L->VideoCutEnd / 1000);
}

void TThreadExtractVideoLayerWaves::TakeCopy(TObject* Item) {
  WorkLayer->Assign(static_cast<TVideoLayerTrack*>(Item));
}

// ---- The one-file worker ----

TThreadExtractWaveForTrack::TThreadExtractWaveForTrack(QWidget* AParentControl)
    : ParentControl(AParentControl), FFDecoder(std::make_unique<TFFDecoder>()), FContext(std::make_unique<QObject>()) {
  if (!TFFDecoder::AVLibLoaded()) TFFDecoder::LoadAVLib(QStringLiteral("LibAV2/"));
  FFDecoder->SetInterrupt([this] { return fStop.load(); });
}

TThreadExtractWaveForTrack::~TThreadExtractWaveForTrack() {
  Stop();
  Wait();
}

// Runs on the UI thread. The caller sets the file name and the times in WavePaintData before,
// because Init sizes the cache from them.
void TThreadExtractWaveForTrack::Start() {
  if (FThread.joinable() || fStop) return;
  // The first step runs here, on the UI thread: the public cache is sized for the request.
  IsComplete = false;
  WavePaintData.Init();
  // From here on the thread works on this private copy, and WavePaintData changes on the UI thread
  // alone. The first write separates their peaks.
  TempWavePaintData.Assign(&WavePaintData);
  FThread = std::thread([this] { Execute(); });
}

// No wake-up is needed as in the list workers: this thread doesn't wait for an answer, and the
// flag is read between blocks and by the decoder's interrupt.
void TThreadExtractWaveForTrack::Stop() { fStop = true; }

void TThreadExtractWaveForTrack::Wait() {
  if (FThread.joinable()) FThread.join();
  // Drops hand-overs still in the queue, even the last one, since they refer to this object.
  FContext.reset();
}

void TThreadExtractWaveForTrack::Execute() {
  try {
    if (!wavepaint::IsRegularFile(TempWavePaintData.FileName) || fStop) return;
    TWaveExtractRequest Request;
    Request.FileName = TempWavePaintData.FileName;
    Request.SeekMs = TempWavePaintData.StartTime;
    // The requested range is kept as given: peak 0 stays at StartTime, with silence added or sound
    // dropped to fit, whatever the file's own duration.
    Request.KeepTimes = true;
    Request.StopAtEnd = true;
    Request.EndMs = TempWavePaintData.EndTime;
    Request.MarkFailures = false;
    Request.Throttle = TWaveExtractRequest::thOneFile;
    const auto Snapshot = [this] {
      // Each snapshot shares the peak block with the private cache; the worker's next write then
      // makes its own copy, so the UI thread reads a block that no longer changes.
      auto Data = std::make_shared<TWavePaintData>();
      Data->Assign(&TempWavePaintData);
      PostToMainThread(FContext.get(), [this, Data] { HandOver(Data); });
    };
    ExtractWaveFile(*FFDecoder, TempWavePaintData, Request, [this] { return fStop.load(); }, Snapshot);
    // Posted without looking at the returned value, so a file that couldn't be opened also leads
    // to a hand-over, with its peaks at zero.
    if (!fStop) Snapshot();
  } catch (...) {
    // Nothing is handed over.
  }
}

void TThreadExtractWaveForTrack::HandOver(const std::shared_ptr<TWavePaintData>& Data) {
  try {
    // Intermediate hand-overs pass through here too, so IsComplete is true from the first one on
    // and OnFinishExtract can run several times for one file.
    IsComplete = true;
    WavePaintData.Assign(Data.get());
    if (OnFinishExtract) OnFinishExtract(this);
    if (ParentControl) ParentControl->update();
  } catch (...) {
    // A failed hand-over is dropped.
  }
}
