// The stock-footage library with 5,000 footage items made at bench time (one category and "All"):
// "StallMs", the longest stall of the UI thread from the category's click until every shown
// thumbnail is final (target within 50 ms); "xPlain", the time until then over the same decodes
// done back to back on one thread (target within 1.2); "xBareList", the "All" view's fill and sort
// over appending the same items to a bare grid and sorting their names (target within 1.5). Ratios
// against references timed in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "BenchStallMeter.h"
#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "controls/ImageEnMView.h"
#include "foundation/NaturalSort.h"
#include "foundation/UtilsPicture.h"

namespace {

constexpr int kFootageItems = 5000;

void FootageBenchPut(const QString& Path, const QByteArray& Bytes) {
  QDir().mkpath(Path.left(Path.lastIndexOf(QLatin1Char('/'))));
  QFile F(Path);
  if (F.open(QIODevice::WriteOnly)) F.write(Bytes);
}

struct TFootageBenchFolders {
  QString Program, User;
};

// The catalogue, made once per run: every picture listed in category 1, the stills 320 x 180.
const TFootageBenchFolders& FootageBenchFolders() {
  static QTemporaryDir Dir(QDir::tempPath() + QStringLiteral("/tessaromedia-footage-XXXXXX"));
  static const TFootageBenchFolders Folders = [] {
    TFootageBenchFolders F{Dir.path() + QStringLiteral("/Templates/FOOTAGES/"), Dir.path() + QStringLiteral("/user/")};
    QImage Still(320, 180, QImage::Format_RGB32);
    QByteArray List;
    for (int i = 0; i < kFootageItems; ++i) {
      Still.fill(QColor::fromHsv(i % 360, 200, 200));
      QByteArray Jpeg;
      {
        QBuffer B(&Jpeg);
        B.open(QIODevice::WriteOnly);
        Still.save(&B, "JPG", 80);
      }
      const QString Name = QStringLiteral("f%1.jpg").arg(i);
      FootageBenchPut(F.Program + QStringLiteral("BASE/") + Name, "j");
      FootageBenchPut(F.User + Name, Jpeg);
      List += "1 " + Name.toUtf8() + "\n";
    }
    FootageBenchPut(F.Program + "CtgFtgNames.dat", "[russian]\nall=Все\nbg=Фоновые\n");
    FootageBenchPut(F.Program + "FootagesCtg.dat", List);
    return F;
  }();
  return Folders;
}

bool WaitMade(TFrameAddFootages& F) {
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!F.ThumbnailsMade()) {
    if (std::chrono::steady_clock::now() > Until) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace

void BM_FootageLibrary5000(benchmark::State& State) {
  const TFootageBenchFolders& Folders = FootageBenchFolders();
  double StallMs = 0, MadeMs = 0, PlainMs = 0, FillMs = 0, BareMs = 0;
  for (auto _ : State) {
    TFrameAddFootages F(nullptr, Folders.Program, Folders.User, QString());
    F.resize(900, 600);
    F.show();
    QApplication::processEvents();
    // The category's click until every shown thumbnail is final.
    TBenchStallMeter Meter;
    const auto T0 = std::chrono::steady_clock::now();
    F.ListCtgFootages->setCurrentRow(1);
    if (!WaitMade(F)) return State.SkipWithError("the thumbnails were not made");
    const auto T1 = std::chrono::steady_clock::now();
    Meter.Stop();
    StallMs = std::max(StallMs, Meter.LongestMs());
    MadeMs += std::chrono::duration<double, std::milli>(T1 - T0).count();
    // The reference: the same decodes back to back on one thread.
    int32_t Shown = 0;
    const auto P0 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < F.ImageEnFootages->ImageCount(); ++i) {
      if (!F.ImageEnFootages->HasThumbnail(i)) continue;
      TBitmap32 B;
      LoadPictureToBitmap32(&B, F.ImageEnFootages->ImageFileName(i), 140, 90);
      benchmark::DoNotOptimize(TImageEnMView::FitThumbnail(B.ToImage(), 140, 90));
      ++Shown;
    }
    PlainMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - P0).count();
    benchmark::DoNotOptimize(Shown);
    // The "All" view's list: filled and sorted, beside a bare grid and a sort of the names.
    const auto L0 = std::chrono::steady_clock::now();
    const std::vector<TFootageItem> Items = F.Catalogue.AllItems();
    TImageEnMView Grid;
    for (const TFootageItem& I : Items) Grid.SetImageBottomText(Grid.AppendImage(I.Preview), I.Name);
    const auto L1 = std::chrono::steady_clock::now();
    QStringList Names = QDir(Folders.User).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    TImageEnMView Bare;
    for (const QString& N : Names) Bare.SetImageBottomText(Bare.AppendImage(Folders.User + N), N);
    std::sort(Names.begin(), Names.end(), [](const QString& A, const QString& B) { return NaturalCompareText(A, B) < 0; });
    const auto L2 = std::chrono::steady_clock::now();
    FillMs += std::chrono::duration<double, std::milli>(L1 - L0).count();
    BareMs += std::chrono::duration<double, std::milli>(L2 - L1).count();
    if (Items.size() != size_t(kFootageItems)) return State.SkipWithError("the catalogue did not fill");
  }
  const double N = double(State.iterations());
  State.counters["StallMs"] = StallMs;
  State.counters["xPlain"] = PlainMs > 0 ? MadeMs / PlainMs : 0;
  State.counters["xBareList"] = BareMs > 0 ? FillMs / BareMs : 0;
  State.counters["MadeMs"] = MadeMs / N;
}
BENCHMARK(BM_FootageLibrary5000)->Unit(benchmark::kMillisecond)->Iterations(3);
