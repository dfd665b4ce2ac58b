// The sound-effects catalogue with 2,000 sounds (1,600 base sounds in eight categories and 400 in
// one add-on pack): the "all" category filled and sorted (new ones first, by the first category
// that lists each, by name), beside appending the same items to a bare grid and sorting their
// names in the same run. Reports "xBare" (target within 1.5).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <QFileInfo>

#include "Dialogs/FrameAddSounds/SoundCatalogue.h"
#include "controls/ImageEnMView.h"
#include "foundation/NaturalSort.h"

namespace {

void SoundBenchPut(const QString& Path, const QByteArray& Bytes) {
  QDir().mkpath(Path.left(Path.lastIndexOf(QLatin1Char('/'))));
  QFile F(Path);
  if (F.open(QIODevice::WriteOnly)) F.write(Bytes);
}

// The catalogue folder, made once per run.
QString SoundBenchFolder() {
  static QTemporaryDir Dir(QDir::tempPath() + QStringLiteral("/tessaromedia-sounds-XXXXXX"));
  static const QString Root = [] {
    const QString S = Dir.path() + QStringLiteral("/Sounds/");
    QByteArray Ctg = "[russian]\nall=Все\n", Names = "[russian]\n", Presets, NewList = "[21.1]\n";
    for (int c = 0; c < 8; ++c) {
      Ctg += QStringLiteral("c%1=Категория %1\n").arg(c).toUtf8();
      Presets += QStringLiteral("[c%1]\n").arg(c).toUtf8();
      for (int i = 0; i < 200; ++i) {
        const int n = c * 200 + i;
        SoundBenchPut(S + QStringLiteral("Base/s%1.mp3").arg(n), "ID3");
        Names += QStringLiteral("s%1=Звук %2\n").arg(n).arg((n * 7919) % 2000).toUtf8();
        Presets += QStringLiteral("%1=Base\\s%2.mp3\n").arg(i).arg(n).toUtf8();
      }
    }
    for (int n = 0; n < 40; ++n) NewList += QStringLiteral("Name%1=Base\\s%2.mp3\n").arg(n + 1).arg(n * 37).toUtf8();
    SoundBenchPut(S + "CtgSoundNames.dat", Ctg);
    SoundBenchPut(S + "SoundNames.dat", Names);
    SoundBenchPut(S + "SoundPresetsCtg.dat", Presets);
    SoundBenchPut(S + "NewSounds.dat", NewList);
    QByteArray PackNames = "[russian]\n", PackPresets = "[pack]\n";
    for (int i = 0; i < 400; ++i) {
      SoundBenchPut(S + QStringLiteral("ADDITIONS/Pack1/p%1.mp3").arg(i), "ID3");
      PackNames += QStringLiteral("Pack1\\p%1=Пакет %1\n").arg(i).toUtf8();
      PackPresets += QStringLiteral("%1=ADDITIONS\\Pack1\\p%1.mp3\n").arg(i).toUtf8();
    }
    SoundBenchPut(S + "ADDITIONS/Pack1/Info/SoundsCtgName.dat", "[russian]\npack=Пакет\n");
    SoundBenchPut(S + "ADDITIONS/Pack1/Info/SoundNames.dat", PackNames);
    SoundBenchPut(S + "ADDITIONS/Pack1/Info/SoundPresetsCtg.dat", PackPresets);
    return S;
  }();
  return Root;
}

}  // namespace

void BM_SoundLibraryAll2000(benchmark::State& State) {
  TSoundCatalogue C;
  C.Load(SoundBenchFolder(), QString(), QStringLiteral("21.1"));
  double FillMs = 0, BareMs = 0;
  for (auto _ : State) {
    TImageEnMView Grid;
    const auto T0 = std::chrono::steady_clock::now();
    const std::vector<TSoundItem> Items = C.Fill(0);
    for (const TSoundItem& I : Items) {
      const int32_t k = Grid.AppendImage();
      Grid.SetImageTopText(k, I.TopText);
      Grid.SetImageBottomText(k, I.BottomText);
    }
    const auto T1 = std::chrono::steady_clock::now();
    // The reference: the same items appended to a bare grid, their names sorted.
    TImageEnMView Bare;
    QStringList Keys;
    for (const TSoundItem& I : Items) {
      const int32_t k = Bare.AppendImage();
      Bare.SetImageTopText(k, I.TopText);
      Bare.SetImageBottomText(k, I.BottomText);
      // The plain existence check of each file.
      QString Path = I.TopText;
      if (!QFileInfo::exists(SoundBenchFolder() + Path.replace(QLatin1Char('\\'), QLatin1Char('/')))) Keys << QString();
      Keys << I.Name;
    }
    std::sort(Keys.begin(), Keys.end(), [](const QString& A, const QString& B) { return NaturalCompareText(A, B) < 0; });
    const auto T2 = std::chrono::steady_clock::now();
    FillMs += std::chrono::duration<double, std::milli>(T1 - T0).count();
    BareMs += std::chrono::duration<double, std::milli>(T2 - T1).count();
    benchmark::DoNotOptimize(Keys);
    if (Items.size() != 2000) return State.SkipWithError("the catalogue did not fill");
  }
  State.counters["FillMs"] = FillMs / double(State.iterations());
  State.counters["xBare"] = BareMs > 0 ? FillMs / BareMs : 0;
}
BENCHMARK(BM_SoundLibraryAll2000)->Unit(benchmark::kMillisecond)->Iterations(5);
