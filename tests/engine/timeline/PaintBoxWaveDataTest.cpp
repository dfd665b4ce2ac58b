// The waveform box of the one-file windows: a file's peaks drawn over the whole box once the first
// hand-over arrived, a new file replacing a running extraction, and a box closed mid-extraction.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <functional>
#include <memory>

#include "engine/timeline/PaintBoxWaveData.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

bool PbwPumpUntil(const std::function<bool()>& Done) { return WaitFor(Done, 60); }

// 4 s of stereo at 48 kHz: silence in the first second of every two, a tone in the second.
QString PbwToneWav() {
  return MakeMediaFile(QStringLiteral("pbw-tone.wav"),
                       {"-f", "lavfi", "-i",
                        "aevalsrc=0.5*sin(2*PI*440*t)*gte(mod(t\\,2)\\,1)|0.5*sin(2*PI*440*t)*gte(mod(t\\,2)\\,1):s=48000:d=4",
                        "-c:a", "pcm_s16le"});
}

// The rows of column X that hold Color.
int PbwRows(const QImage& Image, int X, QRgb Color) {
  int n = 0;
  for (int y = 0; y < Image.height(); ++y) n += Image.pixel(X, y) == Color;
  return n;
}

QImage PbwRender(QWidget& Box) {
  QImage image(Box.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  Box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

}  // namespace

TEST(PaintBoxWaveData, DrawsTheWholeFileOverTheBoxOnceAHandOverArrived) {
  const QString file = PbwToneWav();
  ASSERT_FALSE(file.isEmpty());
  TPaintBoxWaveData box;
  box.resize(400, 40);
  EXPECT_EQ(PbwRows(PbwRender(box), 150, box.WaveColor), 0) << "nothing before a file";
  box.ExtractFile(file, 4000);
  TThreadExtractWaveForTrack* worker = box.ThreadExtractWaveForTrack();
  ASSERT_NE(worker, nullptr);
  ASSERT_TRUE(PbwPumpUntil([&] { return worker->IsComplete && worker->WavePaintData.WaveDataPos > 1700; }));
  const QImage image = PbwRender(box);
  // 100 columns a second: silence in 0 .. 1 s and 2 .. 3 s, the tone (half scale) in between,
  // drawn both ways from the middle.
  for (int x : {50, 250}) EXPECT_LE(PbwRows(image, x, box.WaveColor), 1) << x;
  for (int x : {150, 350}) {
    EXPECT_GE(PbwRows(image, x, box.WaveColor), 16) << x;
    EXPECT_EQ(image.pixel(x, 20), box.WaveColor) << x;
  }
}

TEST(PaintBoxWaveData, ANewFileReplacesTheRunningExtractionAndClosingStopsIt) {
  const QString file = PbwToneWav();
  ASSERT_FALSE(file.isEmpty());
  auto box = std::make_unique<TPaintBoxWaveData>();
  box->resize(200, 30);
  box->ExtractFile(QStringLiteral("/nonexistent/none.wav"), 4000);
  box->ExtractFile(file, 4000);
  ASSERT_TRUE(PbwPumpUntil([&] { return box->ThreadExtractWaveForTrack()->IsComplete; }));
  EXPECT_EQ(box->ThreadExtractWaveForTrack()->WavePaintData.FileName, file);
  box->StopExtract();
  EXPECT_EQ(box->ThreadExtractWaveForTrack(), nullptr);
  EXPECT_EQ(PbwRows(PbwRender(*box), 75, box->WaveColor), 0);
  // Closed at once: the worker ends and no queued hand-over reaches the freed box.
  box->ExtractFile(file, 4000);
  box.reset();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
