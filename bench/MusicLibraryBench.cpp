// The music library window over a generated library of 5,000 tracks on 60 axis values: the window
// shown until its track list first draws, a category clicked, and a three-letter search typed, the
// user-interface thread watched by a 1 ms timer ("StallMs", the longest gap; target within 50 ms).
// "xBare": loading the library and filling its categories over reading the same lines and splitting
// them bare in the same run (target within 1.5).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>

#include "BenchStallMeter.h"
#include "Dialogs/DlgMusicLibrary/DlgMusicLibrary.h"
#include "engine/audio/VlmMusicLibrary.h"

namespace {

void MusicBenchPut(const QString& Path, const QByteArray& Bytes) {
  QFile F(Path);
  if (F.open(QIODevice::WriteOnly)) F.write(Bytes);
}

// The library folder, made once per run: 60 axis values (20 categories, 15 genres, 5 tempos,
// 5 lengths and 15 moods) and 5,000 tracks of two to three values each, with Russian titles.
QString MusicBenchFolder() {
  static QTemporaryDir Dir(QDir::tempPath() + QStringLiteral("/tessaromedia-music-XXXXXX"));
  static const QString Root = [] {
    const QString F = Dir.path() + QStringLiteral("/");
    QDir().mkpath(F + QStringLiteral("Audio"));
    QDir().mkpath(F + QStringLiteral("Cover"));
    const struct {
      const char* File;
      const char* Tag;
      int Count;
    } Axes[] = {{"Categories.dat", "category", 20}, {"Genres.dat", "genre", 15}, {"Tempo.dat", "tempo", 5},
                {"Times.dat", "time", 5}, {"Moods.dat", "mood", 15}};
    for (const auto& A : Axes) {
      QByteArray Ini = "[russian]\n";
      for (int i = 0; i < A.Count; ++i)
        Ini += QStringLiteral("%1%2=Значение %3 %2\n").arg(QLatin1String(A.Tag)).arg(i).arg(QLatin1String(A.Tag)).toUtf8();
      MusicBenchPut(F + QLatin1String(A.File), Ini);
    }
    QString Text;
    for (int n = 0; n < 5000; ++n) {
      const QString Categories = QStringLiteral("category=category%1;genre=genre%2;tempo=tempo%3;time=time%4;mood=mood%5")
                                     .arg(n % 20).arg((n * 7) % 15).arg(n % 5).arg((n / 7) % 5).arg((n * 3) % 15);
      Text += QStringLiteral("\"t%1.mp3\",\"Исполнитель %2\",\"Мелодия номер %1\",\"%3\",\"ключ%4 слово\",\"%5\",\"c%1.png\",\"0\",\"True\",\"False\",\"False\"\r\n")
                  .arg(n).arg(n % 97).arg(20000 + n).arg(n % 13).arg(Categories);
    }
    QByteArray Bytes("\xFF\xFE", 2);
    Bytes.append(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    MusicBenchPut(F + QStringLiteral("Tracks.dat"), Bytes);
    return F;
  }();
  return Root;
}

double MsSince(std::chrono::steady_clock::time_point T) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T).count();
}

}  // namespace

void BM_MusicLibrary5000(benchmark::State& State) {
  const QString Folder = MusicBenchFolder();
  double LoadOnlyMs = 0, InitMs = 0;
  double StallMs = 0, OpenMs = 0, ClickMs = 0, SearchMs = 0, LoadMs = 0, BareMs = 0;
  for (auto _ : State) {
    // Load and category fill against reading the lines and splitting them bare.
    {
      TVlmMusicLibrary L;
      const auto T0 = std::chrono::steady_clock::now();
      L.LoadFromFolder(Folder, QStringLiteral("russian"), false);
      LoadOnlyMs += MsSince(T0);
      TDynArrayOfLibraryTracks All;
      size_t Listed = 0;
      for (const std::vector<int32_t>& Counts : L.CountTracks({&L.CategoryCategories(), &L.CategoryGenres(), &L.CategoryTempo(),
                                                               &L.CategoryTimes(), &L.CategoryMoods()}))
        for (const int32_t N : Counts) Listed += size_t(N);
      LoadMs += MsSince(T0);
      benchmark::DoNotOptimize(Listed);
      const auto T1 = std::chrono::steady_clock::now();
      QFile In(Folder + QStringLiteral("Tracks.dat"));
      In.open(QIODevice::ReadOnly);
      const QByteArray Raw = In.readAll();
      const QString Text = QString::fromUtf16(reinterpret_cast<const char16_t*>(Raw.constData() + 2), (Raw.size() - 2) / 2);
      size_t Parts = 0;
      for (const QStringView Line : QStringView(Text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        Parts += Line.mid(1, Line.size() - 2).toString().split(QStringLiteral("\",\"")).size();
      BareMs += MsSince(T1);
      benchmark::DoNotOptimize(Parts);
      if (L.Count() != 5000) return State.SkipWithError("the library did not load");
    }
    // The window: shown until its track list draws, a category, a search typed key by key.
    TBenchStallMeter Stalls;
    auto T = std::chrono::steady_clock::now();
    auto Form = std::make_unique<TFormMusicLibrary>();
    Form->MusicLibraryPath = Folder;
    Form->ProgramLibraryPath = Folder;
    Form->InitLibrary();
    InitMs += MsSince(T);
    Form->show();
    while (Form->CurrentTracksDrawInfo.empty() || Form->CurrentTracksDrawInfo[0].TrackRect.isEmpty())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    OpenMs += MsSince(T);
    T = std::chrono::steady_clock::now();
    Form->ListBoxCategories->setCurrentRow(10);
    QCoreApplication::processEvents();
    ClickMs += MsSince(T);
    T = std::chrono::steady_clock::now();
    for (const char* Typed : {"м", "ме", "мел"}) {
      Form->EditSearch->setText(QString::fromUtf8(Typed));
      QCoreApplication::processEvents();
    }
    SearchMs += MsSince(T);
    if (Form->CurrentTracks.size() != 5000) return State.SkipWithError("the search found the wrong tracks");
    Stalls.Stop();
    StallMs = std::max(StallMs, Stalls.LongestMs());
    Form.reset();
  }
  const double N = double(State.iterations());
  State.counters["StallMs"] = StallMs;
  State.counters["LoadOnlyMs"] = LoadOnlyMs / N;
  State.counters["InitMs"] = InitMs / N;
  State.counters["OpenMs"] = OpenMs / N;
  State.counters["ClickMs"] = ClickMs / N;
  State.counters["SearchMs"] = SearchMs / N;
  State.counters["LoadFillMs"] = LoadMs / N;
  State.counters["xBare"] = BareMs > 0 ? LoadMs / BareMs : 0;
}
BENCHMARK(BM_MusicLibrary5000)->Unit(benchmark::kMillisecond)->Iterations(3);
