// The main of the benchmark program: the program's application object on the offscreen platform,
// then every benchmark.
// The tests' support library the benchmarks link (the project generator and its media fixtures)
// keeps its files below TestRootDir(): here a folder of this run, removed at the end. The temporary
// files' manager runs as in the program: a project load extracts the pictures its file embeds (the
// slides' and titles') into its folder, and without it drops those clips.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "program/app/Application.h"
#include "foundation/TempManager.h"
#include "support/TestSupport.h"

namespace {
std::unique_ptr<QTemporaryDir> gBenchRoot;
}

QString TestRootDir() {
  if (!gBenchRoot) gBenchRoot = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaromedia-bench-root-XXXXXX"));
  return gBenchRoot->path() + QLatin1Char('/');
}

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  {
    // The program's own application object, whose input filter the benchmarks time.
    TApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CreateTempManager();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    FreeTempManager();
  }
  gBenchRoot.reset();
  return 0;
}
