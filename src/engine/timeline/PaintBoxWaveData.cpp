/*
 * Runs one extraction thread at a time and paints its peaks once it reports IsComplete.
 * ExtractFile ends the old thread, fills the request in the new thread's WavePaintData and starts
 * it last; paintEvent reads the peaks from that same record.
 */
#include "engine/timeline/PaintBoxWaveData.h"

#include <QPainter>
#include <algorithm>

TPaintBoxWaveData::TPaintBoxWaveData(QWidget* Parent) : QWidget(Parent) {}

TPaintBoxWaveData::~TPaintBoxWaveData() { StopExtract(); }

void TPaintBoxWaveData::StopExtract() {
  if (!FThread) return;
  FThread->Stop();
  // The thread was given this widget and owns the data, so it must have ended before it is freed.
  FThread->Wait();
  FThread.reset();
  update();
}

void TPaintBoxWaveData::ExtractFile(const QString& FileName, int64_t DurationMs) {
  StopExtract();
  FThread = std::make_unique<TThreadExtractWaveForTrack>(this);
  TWavePaintData& request = FThread->WavePaintData;
  request.FileName = FileName;
  request.StartTime = 0;
  request.EndTime = std::max<int64_t>(DurationMs, 0);
  FThread->Start();
}

void TPaintBoxWaveData::paintEvent(QPaintEvent*) {
  if (!FThread || !FThread->IsComplete) return;
  const TWavePaintData& w = FThread->WavePaintData;
  const int64_t span = w.EndTime - w.StartTime;
  if (span <= 0 || width() <= 0) return;
  QPainter painter(this);
  // The last but one argument is pixels per second: 500 pixels for 10000 ms give 50.
  w.PaintWaveData(painter, WaveColor, w.StartTime, w.EndTime, 0, 0, width(), height(), true, w.StartTime, w.EndTime,
                  100, 0, 0, nullptr, nullptr, 0, width() * 1000.0 / static_cast<double>(span), 1.0);
}
