/*
 * Keeps a cache of peak bytes for a stretch of sound and draws it as a row of vertical bars. Init
 * sizes the cache from the time span and sample format, then ReadWaveData fills it block by block,
 * with WaveDataPos marking the next peak to write. The painting overloads reduce a music piece,
 * video layer or clip to one set of arguments, which WalkColumns turns into bars for a bitmap or a
 * QPainter. Times are in milliseconds of the cached sound, and StartTime belongs to peak 0.
 */
#include "Units/timeline/TimeLineWavePaint.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/VlmAudioUtils.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"

namespace wavepaint {

int32_t PeakRateFor(int32_t SampleRate, int32_t Current) {
  // The listed rates give one peak per 10 ms, which is 100 samples per channel; any other rate
  // keeps the peak rate already set.
  switch (SampleRate) {
    case 44100: return 441;
    case 48000: return 480;
    case 96000: return 960;
    default: return Current;
  }
}

// The values of one 16-bit sample per channel that make a peak, at least 1.
int32_t GroupSize(int32_t SampleRate, int32_t PeakRate, int32_t Channels) {
  // Stereo at 44100 with 441 peaks a second gives 100 x 2 = 200 values. The lower bounds avoid a
  // division by zero and an empty group.
  const int64_t PerChannel = Round(static_cast<double>(SampleRate) / std::max(PeakRate, 1));
  return static_cast<int32_t>(std::clamp<int64_t>(PerChannel * Channels, 1, std::numeric_limits<int32_t>::max()));
}

// One peak byte from the largest absolute sample value.
inline uint8_t PeakByte(int32_t Value) {
  // Full scale 32767 becomes 255 and 16384 becomes 128.
  return static_cast<uint8_t>(std::min<int64_t>(Round(Value / 32767.0 * 255.0), 255));
}

// What the drawing needs besides the cache.
struct TWaveDrawArgs {
  // The painting methods fill this struct by position, so moving a field means changing each of
  // those lists; neighbours of the same type would swap without a compile error.
  int64_t TimeLeft, TimeRight;
  int32_t X, Y, W, H;
  bool DoubleMode;
  int64_t CutBegin, CutEnd;
  // The volume is a percentage that can only lower the bars, since 100 and above change nothing.
  // The fader lengths are in milliseconds.
  int32_t VolumeTrack, FaderInLength, FaderOutLength;
  // Both volume maps are optional and return percentages. Main is read at the time since CutBegin
  // plus Offset, Track at the sound's own time.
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
  const int64_t Size = static_cast<int64_t>(D.WaveData.size());
  if (Size == 0 || A.W <= 0 || A.H < 0 || D.PixelsPerSecond <= 0) return;
  // Written as a negated comparison so that a NaN scale is refused as well. A fitted walk uses
  // neither the scale nor the gain and skips this test.
  if (!A.FitWidth && (!(A.PixsSec > 0) || !std::isfinite(A.PixsSec) || !std::isfinite(A.Gain))) return;
  if (A.FitWidth && A.TimeRight <= A.TimeLeft) return;
  // In double mode a bar grows up and down from the middle, so it has half the height to each
  // side.
  const int32_t Amp = A.DoubleMode ? A.H / 2 : A.H;
  const int32_t Mid = A.Y + A.H / 2;
  const int32_t Bottom = A.Y + A.H;

  const int64_t CutLen = A.CutEnd - A.CutBegin;
  int64_t Fi = A.FaderInLength, Fo = A.FaderOutLength;
  // Fades that do not fit into the cut share it equally: a cut of 1000 with fades of 800 and 600
  // uses 500 for both.
  if (CutLen < Fi + Fo) Fi = Fo = CutLen / 2;
  int64_t U = A.CutEnd - Fo;
  // When the main volume map runs out before the cut does, the fade-out ends with the map. With
  // CutBegin 2000, CutEnd 12000, a map of 8000 and Offset 3000, only 5000 ms remain, so the fade
  // ends at 7000 and starts Fo earlier.
  if (A.Main && A.Main->MaxDuration() - A.Offset < CutLen) U = A.Main->MaxDuration() + A.CutBegin - A.Offset - Fo;

  const double Pps = D.PixelsPerSecond;
  // G and L are the range's ends as peak indexes: at 441 peaks a second, 1000 ms after StartTime
  // is index 441. G is negative when the range starts before the cache.
  const double G = (A.TimeLeft - D.StartTime) / 1000.0 * Pps;
  const double L = std::ceil((A.TimeRight - D.StartTime) / 1000.0 * Pps);
  if (!std::isfinite(G) || !std::isfinite(L)) return;
  // Converting a double outside the int64 range is undefined, so both ends are clamped first; up
  // to 9e15 a double still holds whole numbers exactly.
  const int64_t Gi = Trunc(std::clamp(G, -9e15, 9e15));
  const int64_t Last = std::min<int64_t>(static_cast<int64_t>(std::clamp(L, -9e15, 9e15)), Size - 1);
  // Rd is the number of peaks per column. 441 peaks at 50 pixels a second give 8.82; fitting 10
  // seconds into 200 columns gives 22.05. Below 1, a peak is wider than a column.
  double Rd;
  if (A.FitWidth)
    Rd = Pps / (A.W / ((A.TimeRight - A.TimeLeft) / 1000.0));
  else
    Rd = static_cast<float>(Pps / A.PixsSec);
  if (!(Rd > 0) || !std::isfinite(Rd)) return;
  // The first column reaches back to a whole multiple of Rd. With Gi 100 and Rd 8.82, 11 whole
  // steps give 97, so its value covers peaks 97 to 100.
  int64_t I0;
  if (A.FitWidth) {
    I0 = Trunc(Trunc(Gi / Rd) * Rd);
  } else {
    const float Rf = static_cast<float>(Rd);
    I0 = Trunc(static_cast<float>(Trunc(static_cast<float>(Gi) / Rf)) * Rf);
  }
  if (Last < I0) return;

  // WaveDataPos can run past the end of the cache while reading, so the vector's size has to limit
  // it too.
  const int64_t Valid = std::min<int64_t>(Size, D.WaveDataPos);
  const uint8_t* Peaks = D.WaveData.data();
  double O = static_cast<double>(Gi);
  float Xf = static_cast<float>(A.X);
  int64_t Xi = A.X;  // the column of a fitted walk
  int32_t C = A.X;
  int32_t PrevC = A.X;
  int64_t PrevPeak = I0 - 1;
  const double Gain = A.FitWidth ? 1.0 : A.Gain;
  for (int64_t I = I0; I <= Last;) {
    // The column is complete at the first peak at or past its boundary O.
    const int64_t Ic = std::max<int64_t>(I, static_cast<int64_t>(std::ceil(O)));
    if (Ic > Last) break;
    // Its value: the largest peak since the last one not yet extracted (those reset the column).
    uint8_t Mx = 0;
    // Indexes before the cache leave Mx at 0: no bar is drawn, but the column position still
    // advances, so later peaks keep their place.
    if (Ic < Valid)
      for (int64_t K = std::max<int64_t>(I, 0); K <= Ic; ++K) Mx = std::max(Mx, Peaks[K]);
    // For a gain of 0 or more the largest scaled peak is the scaled largest peak.
    double V = Gain >= 0 ? std::trunc(std::min(Mx * Gain, 1e9)) : 0.0;
    // The peak's time within the sound, which the fades and volume maps below are looked up with.
    const int64_t T = Round(Ic / Pps * 1000.0) + D.StartTime;
    if (A.VolumeTrack < 100) V = std::max<double>(Round(V * A.VolumeTrack / 100.0), 0);
    // Rises linearly from the cut's start: 250 ms into a fade of 1000, a quarter of the value is
    // left. T is rounded, so a peak 1 ms early still takes part in the fade.
    if (Fi > 0 && T >= A.CutBegin - 1) V = Round(V * std::min(static_cast<double>(T - A.CutBegin) / Fi, 1.0));
    // Falls linearly from U and stays at 0 once Fo has passed, so nothing shows after the end of
    // the fade.
    if (Fo > 0 && T >= U - 1) V = Round(V * std::max(1.0 - static_cast<double>(T - U) / Fo, 0.0));
    if (A.Main) V = Round(A.Main->GetVolume(T - A.CutBegin + A.Offset) * V / 100.0);
    if (A.Track) V = Round(A.Track->GetVolume(T) * V / 100.0);
    // Rounding up gives even the faintest positive value one row: 128 with 40 rows available
    // becomes 21. The clamp holds back values that the gain or a volume map raised above 255.
    const int32_t Hgt = static_cast<int32_t>(std::clamp<double>(std::ceil(V / 255.0 * Amp), 0, Amp));
    const int32_t Col = A.FitWidth ? static_cast<int32_t>(Xi) : C;
    if (Hgt > 0) {
      // Single bars stand on row Y + H, which is included; ItemArea takes one row off its height
      // to make room for it. At Rd 0.25 a peak advances four columns, and the filling loop paints
      // all of them at that peak's height.
      if (A.DoubleMode)
        Bar(Col, Mid - Hgt, Mid + Hgt);
      else if (A.FillGaps && !A.FitWidth)
        for (int32_t K = PrevC + 1; K <= Col; ++K) Bar(K, Bottom - Hgt + 1, Bottom + 1);
      else
        Bar(Col, Bottom - Hgt + 1, Bottom + 1);
    }
    PrevC = Col;
    if (A.FitWidth) {
      if (++Xi >= int64_t{A.X} + A.W) break;
    } else {
      // With several peaks to a column the position moves by exactly one pixel; otherwise it moves
      // by the width of the peaks consumed. Xf keeps the fraction, so widths such as 2.5 pixels do
      // not drift.
      if (Rd >= 1)
        Xf += 1.0f;
      else
        Xf += static_cast<float>((Ic - PrevPeak) / Rd);
      if (Xf >= static_cast<float>(A.X) + static_cast<float>(A.W)) break;
      C = static_cast<int32_t>(Trunc(Xf));
    }
    PrevPeak = Ic;
    O += A.FitWidth ? Rd : static_cast<double>(static_cast<float>(Rd));
    // Moving past Ic puts each peak into at most one column and guarantees that the loop ends.
    I = Ic + 1;
  }
}

void PaintOnBitmap(const TWavePaintData& D, TBitmap32& B, TColor32 Color, const TWaveDrawArgs& A) {
  // The walker's bottom row is exclusive, so the line starts one row above it and runs upwards.
  WalkColumns(D, A, [&](int32_t Col, int32_t Top, int32_t Bottom) { B.LineTS(Col, Bottom - 1, Col, Top - 1, Color); });
}

// The drawn rectangle of an item: X, Y, W, H and how far its left end was cut off, in ms.
struct TItemArea {
  int32_t X, Y, W, H;
  int64_t LeftShift, RightCut;
  bool Ok;
};

// Clips the item to the buffer's width and converts the hidden pixels to time. An item at -98 with
// a border of 2 starts at -96; at 50 pixels a second that hides 1920 ms on the left. Ok stays
// false when nothing can be drawn, and callers must test it before using the rest.
TItemArea ItemArea(const TBitmap32& B, const TRect& R, int32_t Border, double PixsSec) {
  TItemArea A{};
  if (R.Width() < 2 || !(PixsSec > 0) || !std::isfinite(PixsSec)) return A;
  // The sums with the border are done in 64 bits because item edges may lie near the int32 limits.
  const int64_t X0 = int64_t{R.Left} + Border;
  const int64_t X = std::max<int64_t>(X0, 0);
  const int64_t Right = std::min<int64_t>(B.Width(), int64_t{R.Right} - Border);
  A.X = static_cast<int32_t>(X);
  A.Y = R.Top + Border;
  A.W = static_cast<int32_t>(Right - X);
  A.H = R.Bottom - R.Top - 2 * Border - 1;
  A.LeftShift = X0 < 0 ? Round((X - X0) / PixsSec * 1000.0) : 0;
  A.RightCut = int64_t{R.Right} - Border > Right ? Round((int64_t{R.Right} - Border - Right) / PixsSec * 1000.0) : 0;
  A.Ok = A.W > 0 && A.H >= 0;
  return A;
}

}  // namespace wavepaint

using namespace wavepaint;

void TWavePaintData::Clear() {
  StartTime = EndTime = 0;
  // These defaults agree with one another: 44100 / 441 on one channel gives the 100 samples per
  // peak set below.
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

void TWavePaintData::Assign(const TWavePaintData* Source) {
  Clear();
  if (Source) *this = *Source;
}

int64_t TWavePaintData::PeakCount() const {
  // The cap bounds the cache's memory however long the sound is, so peaks past it are not kept. A
  // span of 10000 ms at 441 gives 4410 peaks.
  const int64_t Span = std::min(EndTime - StartTime, WaveMaxCacheMs);
  if (Span <= 0) return 0;
  return Round(Span / 1000.0 * PixelsPerSecond);
}

void TWavePaintData::Init() {
  // The peak rate must be settled first, since the group size and the peak count both derive from
  // it. Peaks read earlier are erased.
  PixelsPerSecond = PeakRateFor(SamplaRate, PixelsPerSecond);
  SamplesPerPixels = GroupSize(SamplaRate, PixelsPerSecond, Channels);
  WaveData.assign(static_cast<size_t>(PeakCount()), 0);
  WaveDataPos = 0;
}

// Unlike Init, this keeps the peak rate and the peaks already read; added room is filled with 0.
void TWavePaintData::UpdateLenWaveData() {
  SamplesPerPixels = GroupSize(SamplaRate, PixelsPerSecond, Channels);
  WaveData.resize(static_cast<size_t>(PeakCount()), 0);
  const int64_t LastIndex = static_cast<int64_t>(WaveData.size()) - 1;
  // After shrinking, reading resumes at the last remaining peak, or at 0 in an empty cache.
  if (WaveDataPos > LastIndex) WaveDataPos = static_cast<int32_t>(std::max<int64_t>(LastIndex, 0));
}

// Sound arrives in blocks that need not end on a peak. Value and CountSamples carry the unfinished
// peak from one call to the next, so the caller must pass the same pair back unchanged. An odd
// last byte is ignored.
void TWavePaintData::ReadWaveData(const uint8_t* Data, int32_t Count, int32_t& Value, int32_t& CountSamples) {
  if (!Data || Count < 2) return;
  const int32_t N = Count / 2;
  const int64_t Size = static_cast<int64_t>(WaveData.size());
  int32_t V = Value, Cnt = CountSamples, Pos = WaveDataPos;
  const int32_t Group = SamplesPerPixels;
  for (int32_t K = 0; K < N; ++K) {
    // Samples are put together from bytes, low byte first, so Data needs no alignment and the
    // host's byte order does not matter.
    const int16_t S = static_cast<int16_t>(static_cast<uint16_t>(Data[2 * K]) | (static_cast<uint16_t>(Data[2 * K + 1]) << 8));
    // Widened before the sign change, because 32768 does not fit into 16 bits.
    const int32_t A = S < 0 ? -static_cast<int32_t>(S) : S;
    V = std::max(V, A);
    // The test precedes the count, so the sample that closes a peak still belongs to it. With a
    // group of 100 and a count starting at 0, samples 101, 201 and 301 close peaks.
    if (Cnt >= Group) {
      if (Pos >= 0 && Pos < Size) WaveData[static_cast<size_t>(Pos)] = PeakByte(V);
      V = 0;
      Cnt = 0;
      // Peaks beyond the cache are dropped but still counted, up to the int32 limit.
      if (Pos < std::numeric_limits<int32_t>::max()) ++Pos;
    }
    ++Cnt;
  }
  Value = V;
  CountSamples = Cnt;
  WaveDataPos = Pos;
}

bool TWavePaintData::EqualsTrack(const QString& AFileName, int64_t CutBegin, int64_t CutEnd) const {
  // The cache must cover the whole cut. A cut that ends later still matches when
  // EndTimeIsEndDecode is set. File names are compared without regard to case.
  return CutBegin >= StartTime && (CutEnd <= EndTime || EndTimeIsEndDecode) &&
         AFileName.compare(FileName, Qt::CaseInsensitive) == 0;
}

bool TWavePaintData::EqualsTrack(const TMusicTrack* Track) const {
  // A null item counts as a match; the overloads below do the same.
  return !Track || EqualsTrack(Track->FileName, Track->CutBegin, Track->CutEnd);
}

bool TWavePaintData::EqualsTrack(const TFrame* Frame) const {
  return !Frame || EqualsTrack(Frame->WavePaintData->FileName, Frame->CutLeft(), Frame->CutRight());
}

bool TWavePaintData::EqualsTrack(const TVideoLayerTrack* Layer) const {
  // Video cuts are stored in thousandths of a millisecond and are brought to the cache's unit
  // here.
  return !Layer || EqualsTrack(Layer->WavePaintData->FileName, Layer->VideoCutBgn / 1000, Layer->VideoCutEnd / 1000);
}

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
  const QColor Color = QColor::fromRgba(WaveColor);
  Buffer.save();
  // Bars are whole pixel columns, so smoothing is switched off for sharp edges; save and restore
  // keep that from the caller's later drawing. Without gap filling, columns between widely spaced
  // peaks stay empty.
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
  // A shorter maximum duration brings the fade-out forward: a cut from 1000 to 9000 with a maximum
  // of 5000 fades out at 6000.
  const int64_t FadeEnd = Track.MaxDurationForWaveData > 0 && Track.MaxDurationForWaveData < Len
                              ? Track.CutBegin + Track.MaxDurationForWaveData
                              : Track.CutEnd;
  // The range starts later by the part hidden on the left, so the first visible column shows the
  // sound that belongs there.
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
  if (ChangeCutting) {
    // During a trim the video cut follows the edge by the distance it has moved: from 2000, with
    // CutBegin gone from 5000 to 5500, drawing starts at 2500. Both ends stay within the media.
    Left = std::max<int64_t>(Left + Track.CutBegin - Track.FOldCutLeft, 0);
    Right = std::min<int64_t>(Right + Track.CutEnd - Track.FOldCutRight, Track.VideoMaxDuration / 1000);
  }
  const int64_t MaxMs = Track.VideoMaxDuration / 1000;
  const int64_t FadeEnd = MaxMs > 0 && MaxMs < Track.CutEnd - Track.CutBegin ? Track.CutBegin + MaxMs : Track.CutEnd;
  // The right end is passed without the hidden part taken off; the walk stops after W columns in
  // any case.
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
  // While the new cut lies inside the old one, the old range is still drawn, but the fades and the
  // volume already follow the new cut.
  if (ChangeCutting && Left >= Frame.FOldCutLeft && Right <= Frame.FOldCutRight) {
    Left = Frame.FOldCutLeft;
    Right = Frame.FOldCutRight;
  }
  // Widened first so that the difference of two int32 times cannot overflow.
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
  // A fitted walk takes its scale from W and the time range, so the 1.0 passed for pixels per
  // second has no effect.
  PaintOnBitmap(*this, Buffer, WaveColor,
                {TimeLeft, TimeRight, X, Y, W, H, DoubleMode, CutBegin, CutEnd, VolumeTrack, FaderInLength,
                 FaderOutLength, VolumeControlMain, VolumeControlTrack, VolumeControlTimeOffset, 1.0, 1.0, true,
                 false});
}
