// The waveform box of a window that shows one whole file (the trim dialog): it extracts the file's
// sound in the background with its own one-file worker and, once a hand-over arrived, draws the peaks
// over the whole box, the file's whole time range mapped to its width, at full volume.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "engine/timeline/TimeLineWavePaint.h"
#include "platform/base/Types.h"

class TPaintBoxWaveData : public QWidget {
public:
  explicit TPaintBoxWaveData(QWidget* Parent = nullptr);
  // Ends a running extraction first.
  ~TPaintBoxWaveData() override;

  TColor32 WaveColor = 0xFFCECECE;

  // Ends a running extraction (stop, wait, free) and extracts FileName from 0 to DurationMs.
  void ExtractFile(const QString& FileName, int64_t DurationMs);
  // Ends a running extraction; the box then draws nothing.
  void StopExtract();
  // The running worker; null before the first file and after StopExtract.
  TThreadExtractWaveForTrack* ThreadExtractWaveForTrack() const { return FThread.get(); }

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  std::unique_ptr<TThreadExtractWaveForTrack> FThread;
};
