// Undo snapshots write and parse the whole project on the user-interface thread at every edit:
// the document writer, the reader and a copy through the memory container, on a document of the
// size of a large project (about 20 MB of UTF-16 text, 300,000 elements).
#include <benchmark/benchmark.h>

#include "foundation/SimploXML.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"

namespace {
// A project of 20,000 clips with 14 values each, texts as the project model writes them.
const QString& ProjectText() {
  static const QString text = [] {
    TSimploXML xml;
    xml.CreateRoot(QStringLiteral("Project"));
    TElementDocXML* root = xml.Root();
    for (int i = 0; i < 20000; ++i) {
      TElementDocXML* item = root->AddElement(QStringLiteral("Item"));
      item->AddElement(QStringLiteral("FileName"))
          ->SetText(QStringLiteral("/home/user/Видео/Отпуск 2024/clip_%1.mp4").arg(i));
      item->AddElement(QStringLiteral("Duration"))->SetText(QString::number(1000 + i * 37));
      item->AddElement(QStringLiteral("TrimBegin"))->SetText(QString::number(i % 500));
      item->AddElement(QStringLiteral("TrimEnd"))->SetText(QString::number(i % 700));
      item->AddElement(QStringLiteral("Speed"))->SetText(QStringLiteral("1.25"));
      item->AddElement(QStringLiteral("Volume"))->SetText(QStringLiteral("0.8"));
      item->AddElement(QStringLiteral("Mute"))->SetText(QStringLiteral("0"));
      item->AddElement(QStringLiteral("Transition"))->SetText(QStringLiteral("Fade"));
      item->AddElement(QStringLiteral("TransitionDuration"))->SetText(QStringLiteral("1500"));
      item->AddElement(QStringLiteral("Title"))->SetText(QStringLiteral("Заголовок <%1> & подпись").arg(i));
      TElementDocXML* effects = item->AddElement(QStringLiteral("Effects"));
      effects->AddElement(QStringLiteral("Brightness"))->SetText(QStringLiteral("12"));
      effects->AddElement(QStringLiteral("Contrast"))->SetText(QStringLiteral("-4"));
      effects->AddElement(QStringLiteral("Preset"))->SetText(QStringLiteral("<Effect><Kind>Sepia</Kind></Effect>"));
    }
    return xml.AsString(true);
  }();
  return text;
}

void ReportRate(benchmark::State& state, qsizetype characters) {
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(characters) * 2 * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_XmlAsString(benchmark::State& state) {
  TSimploXML xml;
  xml.LoadFromString(ProjectText());
  for (auto _ : state) benchmark::DoNotOptimize(xml.AsString(true));
  ReportRate(state, ProjectText().size());
}
BENCHMARK(BM_XmlAsString)->Unit(benchmark::kMillisecond);

void BM_XmlLoadFromString(benchmark::State& state) {
  const QString& text = ProjectText();
  TSimploXML xml;
  for (auto _ : state) benchmark::DoNotOptimize(xml.LoadFromString(text));
  ReportRate(state, text.size());
}
BENCHMARK(BM_XmlLoadFromString)->Unit(benchmark::kMillisecond);

// Write the document into a memory container and read it back from there.
void BM_ProjectStreamCopy(benchmark::State& state) {
  TProjectStream ps;
  ps.SimploXML()->LoadFromString(ProjectText());
  for (auto _ : state) {
    ps.Clear();
    ps.FlushXML();
    TProjectFile copy;
    copy.AttachStream(ps.Stream(), true, 0, true);
    benchmark::DoNotOptimize(copy.GetRoot());
  }
  ReportRate(state, ProjectText().size());
}
BENCHMARK(BM_ProjectStreamCopy)->Unit(benchmark::kMillisecond);
}  // namespace
