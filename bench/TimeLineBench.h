// A synthetic project for the timeline benchmarks: 1,000 clips with transitions, 200 music and 50
// voice pieces (filled waveform caches, three volume points each), 500 overlay layers on more than 10 levels and 100 video layers.
#pragma once

#include <algorithm>
#include <memory>
#include <random>

#include "BenchClock.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"

// The process's CPU time in ms.
inline double TimeLineBenchCpuMs() { return BenchClockMs(CLOCK_PROCESS_CPUTIME_ID); }

// CPU ms per call of Op, the best of a few rounds of Calls calls.
template <class TOp>
double TimeLineBenchBestCpuMs(int Calls, TOp Op) {
  double best = 1e18;
  for (int round = 0; round < 7; ++round) {
    const double t0 = TimeLineBenchCpuMs();
    for (int i = 0; i < Calls; ++i) Op();
    best = std::min(best, (TimeLineBenchCpuMs() - t0) / Calls);
  }
  return best;
}

struct TTimeLineBenchProject {
  TFrameList Frames;
  TTrackList Music;
  TTrackList Voice;
  TlayersList Layers;
  TlayersList VideoLayers;

  TTimeLineBenchProject() {
    std::mt19937 rng(1);
    for (int i = 0; i < 1000; ++i) {
      TFrame& f = *Frames.GetFrame(Frames.AddEmptyFrame());
      f.SetDuration(2000 + int(rng() % 8000));
      f.SetCutRight(f.Duration());
      f.SetEffectDuration(500 + int(rng() % 1500));
      f.VolumeMapControl->AddDefPoint(0);
      f.VolumeMapControl->AddDefPoint(f.Duration());
    }
    auto addPieces = [&](TTrackList& list, int count) {
      for (int i = 0; i < count; ++i) {
        auto t = std::make_unique<TMusicTrack>(&list);
        t->SilenceDuration = rng() % 5000;
        t->CutEnd = 10000 + rng() % 60000;
        t->Duration = t->CutEnd;
        t->FileName = QStringLiteral("piece%1.wav").arg(i);
        // A filled waveform cache and a few volume points, as after extraction and editing.
        TWavePaintData& w = *t->WavePaintData;
        w.FileName = t->FileName;
        w.EndTime = t->CutEnd;
        w.WaveData.resize(size_t(t->CutEnd * w.PixelsPerSecond / 1000));
        for (uint8_t& v : w.WaveData) v = uint8_t(rng() % 256);
        w.WaveDataPos = int32_t(w.WaveData.size());
        t->VolumeMapControl->AddPoint(TVolumePoint{0, 100}, true);
        t->VolumeMapControl->AddPoint(TVolumePoint{t->CutEnd / 2, 60}, true);
        t->VolumeMapControl->AddPoint(TVolumePoint{t->CutEnd, 100}, true);
        list.AddTrack(std::move(t), true);
      }
    };
    addPieces(Music, 200);
    addPieces(Voice, 50);
    int32_t overlay = 0;
    for (int i = 0; i < 500; ++i) {
      auto t = std::make_unique<TLayerTrack>(&Layers);
      t->CutBegin = int64_t(i / 12) * 100000 + rng() % 20000;
      t->CutEnd = t->CutBegin + 30000 + rng() % 60000;
      Layers.AddLayer(std::move(t), true, overlay);
    }
    for (int i = 0; i < 100; ++i) {
      auto t = std::make_unique<TVideoLayerTrack>(&VideoLayers);
      t->CutBegin = int64_t(i) * 50000;
      t->CutEnd = t->CutBegin + 80000;
      t->VideoCutEnd = 80000000;
      VideoLayers.AddLayer(std::move(t), true, overlay);
    }
  }
};
