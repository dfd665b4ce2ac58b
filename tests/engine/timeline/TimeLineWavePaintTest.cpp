// The waveform cache: folding samples into peaks, sizing, coverage and drawing; the thumbnail
// strip record and its frames list.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineFramesPaint.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"

namespace {

std::vector<uint8_t> TwpSamples(const std::vector<int16_t>& V) {
  std::vector<uint8_t> B(V.size() * 2);
  std::memcpy(B.data(), V.data(), B.size());
  return B;
}

// A cache of Count extracted peaks of value Peak at 441 peaks a second.
TWavePaintData TwpFull(int32_t Count, uint8_t Peak) {
  TWavePaintData W;
  W.FileName = QStringLiteral("a.wav");
  W.WaveData.assign(static_cast<size_t>(Count), Peak);
  W.WaveDataPos = Count;
  W.EndTime = Count * 1000 / 441;
  return W;
}

// Heights of the drawn bars per column (rows counted from the bottom line Bottom).
std::vector<int> TwpColumnHeights(const TBitmap32& B, int X, int W, int Top, int Bottom) {
  std::vector<int> H;
  for (int x = X; x < X + W; ++x) {
    int h = 0;
    for (int y = Top; y <= Bottom; ++y) h += B.PixelS(x, y) != 0 ? 1 : 0;
    H.push_back(h);
  }
  return H;
}

}  // namespace

TEST(TimeLineWaveData, InitAndFolding) {
  TWavePaintData W;
  W.SamplaRate = 32000;
  W.Channels = 2;
  W.EndTime = 1000;
  W.Init();
  EXPECT_EQ(W.PixelsPerSecond, 441);
  EXPECT_EQ(W.SamplesPerPixels, 73 * 2);
  EXPECT_EQ(W.WaveData.size(), 441u);
  W.SamplaRate = 48000;
  W.Channels = 1;
  W.Init();
  EXPECT_EQ(W.PixelsPerSecond, 480);
  EXPECT_EQ(W.SamplesPerPixels, 100);

  W.SamplesPerPixels = 2;
  W.WaveData.assign(3, 0);
  W.WaveDataPos = 0;
  int32_t Value = 0, Count = 0;
  // The first peak takes three values, the next ones two: [-32768, 1, 2] [3, 16384] [0, 0] ...
  std::vector<uint8_t> Bytes = TwpSamples({-32768, 1, 2, 3, 16384, 0, 0, 5, 5, 5});
  Bytes.push_back(0x7F);  // an odd byte: no half value
  W.ReadWaveData(Bytes.data(), 5, Value, Count);  // 2.5 values: the first two only
  W.ReadWaveData(Bytes.data() + 4, static_cast<int32_t>(Bytes.size()) - 4, Value, Count);
  EXPECT_EQ(W.WaveData[0], 255);
  EXPECT_EQ(W.WaveData[1], 128);  // 16384 / 32767 * 255 = 127.5 -> 128
  EXPECT_EQ(W.WaveData[2], 0);
  EXPECT_EQ(W.WaveDataPos, 4);  // grows past the array
  EXPECT_EQ(Value, 5);
  EXPECT_EQ(Count, 2);

  // Spans: negative gives an empty cache, more than a day is capped.
  W.StartTime = 5000;
  W.EndTime = 0;
  W.Init();
  EXPECT_TRUE(W.WaveData.empty());
  W.StartTime = 0;
  W.EndTime = int64_t{1} << 50;
  W.UpdateLenWaveData();
  EXPECT_EQ(W.WaveData.size(), static_cast<size_t>(24LL * 3600 * 480));
}

TEST(TimeLineWaveData, UpdateLenAndCoverage) {
  TWavePaintData W = TwpFull(441, 9);
  W.WaveDataPos = 441;
  W.EndTime = 500;
  W.UpdateLenWaveData();
  EXPECT_EQ(W.WaveData.size(), 220u);  // 220.5 -> 220
  EXPECT_EQ(W.WaveDataPos, 219);
  EXPECT_EQ(W.WaveData[100], 9);

  W.StartTime = 100;
  W.EndTime = 900;
  TTrackList L;
  TMusicTrack T(&L);
  T.FileName = QStringLiteral("A.WAV");
  T.CutBegin = 100;
  T.CutEnd = 900;
  EXPECT_TRUE(W.EqualsTrack(&T));
  T.CutEnd = 901;
  EXPECT_FALSE(W.EqualsTrack(&T));
  W.EndTimeIsEndDecode = true;
  EXPECT_TRUE(W.EqualsTrack(&T));
  T.CutBegin = 99;
  EXPECT_FALSE(W.EqualsTrack(&T));
  EXPECT_TRUE(W.EqualsTrack(static_cast<const TMusicTrack*>(nullptr)));

  TFrame F(nullptr);
  F.WavePaintData->FileName = QStringLiteral("a.wav");
  F.SetCutLeft(100);
  EXPECT_TRUE(W.EqualsTrack(&F));
  TVideoLayerTrack V(nullptr);
  V.WavePaintData->FileName = QStringLiteral("b.wav");
  V.VideoCutBgn = 200000;
  V.VideoCutEnd = 800999;
  EXPECT_FALSE(W.EqualsTrack(&V));
  V.WavePaintData->FileName = QStringLiteral("a.wav");
  EXPECT_TRUE(W.EqualsTrack(&V));

  TWavePaintData Copy;
  Copy.Assign(&W);
  EXPECT_EQ(Copy.WaveData, W.WaveData);
  EXPECT_EQ(Copy.FileName, W.FileName);
  Copy.Assign(nullptr);
  EXPECT_TRUE(Copy.IsEmpty());
}

TEST(TimeLineWaveData, CopiesSharePeaksUntilOneChanges) {
  TWavePaintData W;
  W.WaveData.assign(5, 7);
  TWavePaintData A, B;
  A.Assign(&W);
  B = A;
  EXPECT_TRUE(A.WaveData.SharesWith(W.WaveData));
  EXPECT_TRUE(B.WaveData.SharesWith(W.WaveData));
  // Each way of changing one copy leaves the others as they were.
  const std::pair<const char*, std::function<void(TWavePeaks&)>> Changes[] = {
      {"element", [](TWavePeaks& P) { P[2] = 9; }},
      {"pointer", [](TWavePeaks& P) { P.data()[0] = 9; }},
      {"range", [](TWavePeaks& P) { std::fill(P.begin(), P.end(), 9); }},
      {"resize", [](TWavePeaks& P) { P.resize(8, 9); }},
      {"assign", [](TWavePeaks& P) { P.assign(3, 9); }},
      {"clear", [](TWavePeaks& P) { P.clear(); }},
  };
  for (const auto& [Name, Change] : Changes) {
    SCOPED_TRACE(Name);
    TWavePeaks Copy = W.WaveData;
    Change(Copy);
    EXPECT_FALSE(Copy.SharesWith(W.WaveData));
    EXPECT_FALSE(Copy == W.WaveData);
    EXPECT_EQ(std::vector<uint8_t>(W.WaveData.begin(), W.WaveData.end()), std::vector<uint8_t>(5, 7));
    EXPECT_TRUE(A.WaveData == W.WaveData);
  }
  // The last holder may change its block in place.
  A.WaveData.clear();
  B.WaveData.clear();
  const uint8_t* Block = static_cast<const TWavePaintData&>(W).WaveData.data();
  W.WaveData[0] = 1;
  EXPECT_EQ(static_cast<const TWavePaintData&>(W).WaveData.data(), Block);
  EXPECT_EQ(W.WaveData[0], 1);
}

TEST(TimeLineWaveData, PaintColumns) {
  const TColor32 Green = 0xFF00FF00;
  // r = 441 / 44.1 = 10 peaks per column; 1 px = 22.68 ms.
  TWavePaintData W = TwpFull(441, 255);
  TBitmap32 B;
  B.SetSize(60, 12);
  B.Clear(0);
  W.WaveDataPos = 200;  // peaks from 200 on are not yet extracted
  W.PaintWaveData(B, Green, 0, 1000, 0, 0, 44, 10, false, 0, 1000, 100, 0, 0, nullptr, nullptr, 0, 44.1, 1);
  std::vector<int> H = TwpColumnHeights(B, 0, 60, 0, 10);
  EXPECT_EQ(H[0], 0);   // the first column of the bottom mode stays empty
  EXPECT_EQ(H[1], 10);
  EXPECT_EQ(H[18], 10);
  EXPECT_EQ(H[21], 0);  // unextracted
  EXPECT_EQ(H[50], 0);  // beyond W

  // Fades whose sum exceeds the cut length: in over the first half, out over the second.
  B.Clear(0);
  W.WaveDataPos = 441;
  W.PaintWaveData(B, Green, 0, 1000, 0, 0, 44, 10, true, 0, 1000, 100, 800, 800, nullptr, nullptr, 0, 44.1, 1);
  H = TwpColumnHeights(B, 0, 60, 0, 10);
  EXPECT_LT(H[2], H[20]);
  EXPECT_LT(H[42], H[22]);
  EXPECT_EQ(H[22], 10);

  // Envelopes scale the bars: the main one at timeline time, the item's at source time.
  TVolumeMapControl Half;
  Half.AddPoint({0, 50}, false);
  B.Clear(0);
  W.PaintWaveData(B, Green, 0, 1000, 0, 0, 44, 10, true, 0, 1000, 100, 0, 0, &Half, nullptr, 0, 44.1, 1);
  EXPECT_EQ(TwpColumnHeights(B, 0, 60, 0, 10)[10], 6);  // ceil(128 / 255 * 5) = 3 each side

  // r < 1: one peak spans several pixels; TimeRight past the data stops at the last peak.
  TWavePaintData S = TwpFull(10, 200);
  B.Clear(0);
  S.PaintWaveData(B, Green, 0, 5000, 0, 0, 60, 10, false, 0, 5000, 100, 0, 0, nullptr, nullptr, 0, 882, 1);
  H = TwpColumnHeights(B, 0, 60, 0, 10);
  EXPECT_EQ(H[0], 0);
  EXPECT_GT(H[1], 0);
  EXPECT_GT(H[18], 0);
  EXPECT_EQ(H[25], 0);

  // Nothing for a speed that is not positive or a gain that is not finite.
  B.Clear(0);
  W.PaintWaveData(B, Green, 0, 1000, 0, 0, 44, 10, true, 0, 1000, 100, 0, 0, nullptr, nullptr, 0, 0, 1);
  W.PaintWaveData(B, Green, 0, 1000, 0, 0, 44, 10, true, 0, 1000, 100, 0, 0, nullptr, nullptr, 0, 44.1, NAN);
  W.PaintWaveData(B, Green, 1000, 0, 0, 0, 44, 10, true, 0, 1000, 100, 0, 0, nullptr, nullptr, 0, 44.1, 1);
  H = TwpColumnHeights(B, 0, 60, 0, 11);
  EXPECT_EQ(std::count(H.begin(), H.end(), 0), 60);
}

TEST(TimeLineWaveData, BarsStayInsideTheirArea) {
  TWavePaintData W = TwpFull(441 * 3, 255);
  for (bool Double : {false, true}) {
    TBitmap32 B;
    B.SetSize(120, 40);
    B.Clear(0);
    const int X = 10, Y = 10, Wd = 90, Hg = 20;
    W.PaintWaveData(B, 0xFFFFFFFF, 0, 3000, X, Y, Wd, Hg, Double, 1, 2999, 100, 1, 1, nullptr, nullptr, 0, 30, 2);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x)
        if (x < X || x >= X + Wd || y < Y || y > Y + Hg) {
          ASSERT_EQ(B.PixelS(x, y), 0u) << x << "," << y;
        }
  }
  // An item rectangle left of 0 with a border: nothing outside the rectangle inside its border.
  TTrackList L;
  TMusicTrack T(&L);
  T.FileName = QStringLiteral("a.wav");
  T.CutEnd = 3000;
  T.FaderIn = T.FaderOut = 1;
  TBitmap32 B;
  B.SetSize(100, 30);
  B.Clear(0);
  W.PaintWaveData(B, T, 0xFFFFFFFF, TRect(-40, 5, 80, 25), 2, false, nullptr, 0, 40, 3);
  bool Inside = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool Drawn = B.PixelS(x, y) != 0;
      if (x >= 78 || y < 7 || y > 22) {
        ASSERT_FALSE(Drawn) << x << "," << y;
      }
      Inside |= Drawn;
    }
  EXPECT_TRUE(Inside);
}

TEST(TimeLineWaveData, PaintOnACanvasAndFitted) {
  TWavePaintData W = TwpFull(441, 255);
  QImage Img(50, 12, QImage::Format_ARGB32);
  Img.fill(0);
  {
    QPainter P(&Img);
    W.PaintWaveData(P, 0xFFFF0000, 0, 1000, 0, 0, 44, 10, false, 0, 1000, 100, 0, 0, nullptr, nullptr, 0, 44.1, 1);
  }
  EXPECT_EQ(Img.pixel(0, 10), 0xFFFF0000u);  // a canvas draws the first column too
  EXPECT_EQ(Img.pixel(0, 1), 0xFFFF0000u);
  EXPECT_EQ(Img.pixel(0, 0), 0u);
  EXPECT_EQ(Img.pixel(45, 5), 0u);

  TBitmap32 B;
  B.SetSize(30, 12);
  B.Clear(0);
  W.PaintWaveDataPB(B, 0xFF00FF00, 0, 1000, 0, 0, 20, 10, false, 0, 1000, 100, 0, 0, nullptr, nullptr, 0);
  const std::vector<int> H = TwpColumnHeights(B, 0, 30, 0, 10);
  EXPECT_EQ(H[0], 10);
  EXPECT_EQ(H[19], 10);
  EXPECT_EQ(H[20], 0);
}

TEST(TimeLineFramesPaint, RecordAndFrames) {
  TFramesPaintData R(nullptr);
  EXPECT_TRUE(R.IsEmpty());
  EXPECT_TRUE(R.EqualsFrame(nullptr, 1, 2, 3, 4));
  EXPECT_EQ(R.FrameRate.num, 25);
  EXPECT_EQ(R.FrameRate.den, -1);
  TFrame F(nullptr);
  F.FileName = QStringLiteral("/Video/Clip.MP4");
  F.SetCutLeft(100);
  R.FileName = QStringLiteral("/video/clip.mp4");
  R.CutLeft = 100;
  R.CutRight = 4000;
  R.TimeBgn = 10;
  R.TimeEnd = 20;
  R.SetScale(1.5);
  R.Angle = 90;
  EXPECT_TRUE(R.EqualsFrame(&F, 10, 20, 1.5, 90));
  EXPECT_FALSE(R.EqualsFrame(&F, 10, 20, 1.5, 0));
  EXPECT_FALSE(R.EqualsFrame(&F, 10, 21, 1.5, 90));
  F.SetCutRight(3000);
  EXPECT_FALSE(R.EqualsFrame(&F, 10, 20, 1.5, 90));

  TFrameDataList& L = *R.FramesData;
  for (int I = 0; I < 3; ++I) {
    auto D = std::make_unique<TFrameData>();
    D->PTS = I * 40;
    D->Bmp32 = std::make_unique<TBitmap32>();
    L.Add(std::move(D));
  }
  EXPECT_FALSE(R.IsEmpty());
  EXPECT_EQ(L.Last()->PTS, 80);
  L.Delete(0);
  EXPECT_EQ(L.First()->PTS, 40);
  L.Put(0, std::make_unique<TFrameData>());
  EXPECT_EQ(L.First()->PTS, 0);
  EXPECT_THROW(L.Get(5), EListError);
  R.Clear();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(R.Angle, 90);  // geometry stays
}
