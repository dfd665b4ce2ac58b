// The main of the benchmark program: a QApplication on the offscreen platform, then every benchmark.
// The tests' support library the benchmarks link (the project generator and its media fixtures)
// keeps its files below TestRootDir(): here a folder of this run, removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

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
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
  }
  gBenchRoot.reset();
  return 0;
}
