// The main window with the benchmark project (BenchProject.h) open in timeline mode, every lane
// linked, kept between the benchmarks that time gestures in it.
#pragma once

#include <QApplication>
#include <memory>

#include "BenchProject.h"
#include "program/window/Main.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineEx.h"
#include "plx/PlxObject.h"

inline std::unique_ptr<TMainForm>& BenchProjectWindowHolder() {
  static std::unique_ptr<TMainForm> W;
  return W;
}

// The window; null without fixtures or when the window did not open the whole project.
inline TMainForm* BenchProjectWindow() {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return nullptr;
  std::unique_ptr<TMainForm>& W = BenchProjectWindowHolder();
  if (!W) {
    InitPlxEngine();
    W = std::make_unique<TMainForm>();
    W->resize(1400, 1400);
    W->show();
    // The clip lane below the project's many overlay rows, in view.
    W->TimeLineEx->setMinimumHeight(800);
    W->ProjectOpen(B.File);
    W->TimeLineEx->SetMode(tlmTimeLine);
    W->TimeLineEx->SetLaneLinks(true, true, true, true);
    W->TimeLineEx->TimeLineBlock->SetScale(40);
    W->TimeLineEx->Resize();
    QApplication::processEvents();
  }
  if (W->Editor->Count() != TProjectShape::Benchmark().Clips) return nullptr;
  return W.get();
}

inline void BenchCloseProjectWindow() {
  if (std::unique_ptr<TMainForm>& W = BenchProjectWindowHolder()) {
    W->FormClose();
    W.reset();
  }
}
