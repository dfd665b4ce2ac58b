// The title editor's preview: one playback tick (the preview pass at the next time and the
// canvas's repaint) of a 12-layer title with fades and rolls at 960 x 540, beside a plain repaint
// of the same canvas ("ratio", target 1.3 at most); and the pass alone beside the players' per-time
// update of the same document (target 1.2 at most); one keystroke in the text page's memo on a
// 200-character text layer (write-back, fit, render and the canvas's repaint) beside the layer's own
// SetText and the same repaint (target 1.3 at most); one step of a shape page's shadow bar in the
// editor (the bar's handler and the canvas's repaint) beside the shadow's own setter and the same
// repaint (target 1.3 at most); one tick of the effects tab's live preview with a glowing preset
// beside the document painted at the same size and the preset's chain over it ("x", our time over
// the reference's, target 1.2 at most); and the longest gap of a 1 ms timer on the user-interface
// thread while the tab's thumbnail pass runs ("stall_ms", target 16 at most). All timed in the same
// run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPainter>
#include <atomic>

#include "BenchPictures.h"
#include "BenchStallMeter.h"
#include "foundation/Consts.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "engine/effects/EffectsManager.h"
#include "controls/ImageEnMView.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/titles/TitlePreviewPass.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

constexpr int64_t kDuration = 12000;

void FillTwelveLayers(TPlxView* V) {
  V->Empty();
  V->Format()->SetUnits(u_Px);
  V->Format()->SetSize(TFloatPoint(960, 540));
  V->ApplyPageSize(TFloatPoint(960, 540));
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  for (int i = 0; i < 12; ++i) {
    TPlxLayer* L = nullptr;
    if (i % 3 == 2) {
      L = TPlxLayerShapeRect::Create(Page);
    } else {
      auto* T = TPlxLayerText::Create(Page);
      T->Text()->SetText(QStringLiteral("Строка %1").arg(i + 1));
      L = T;
    }
    L->SetLocation(TFloatRect(40 + 60 * (i % 4), 30 + 120 * (i / 4), 500 + 60 * (i % 4), 120 + 120 * (i / 4)));
    L->SetID(i + 1);
    CreateLayerAnimRec(L, kDuration);
    TLayerAnimRec& R = *LayerAnimRec(L);
    R.CutBegin = 500 * i;
    R.CutEnd = kDuration - 300 * i;
    R.AnimationIn = LayerAnimationBit(i % 2 ? atRollInLeft : atArrival);
    R.AnimationOut = LayerAnimationBit(i % 2 ? atRollOutRight : atDeparture);
    R.TimeIn = 1500;
    R.TimeOut = 1000;
    R.TotalDuration = kDuration;
  }
}

void BM_TitleEditor_PlaybackTick(benchmark::State& State) {
  TPlxProjectView Canvas;
  Canvas.resize(960, 540);
  FillTwelveLayers(Canvas.View());
  Canvas.SetViewScale(TFloatPoint(1, 1));
  std::atomic<bool> Lock{false};
  int64_t T = 0, Prev = -1, Next = -1;
  QImage Surface(960, 540, QImage::Format_ARGB32_Premultiplied);
  bench::RunAgainstQt(
      State, 960.0 * 540.0, [] {},
      [&] {
        T = (T + 40) % kDuration;
        TitlePreviewPass(Canvas.View(), T, Prev, Next, kDuration, Lock);
        Canvas.render(&Surface);
      },
      [&] { Canvas.render(&Surface); });
}

void BM_TitleEditor_PassBesidePlayersUpdate(benchmark::State& State) {
  TPlxProjectView Canvas;
  Canvas.resize(960, 540);
  FillTwelveLayers(Canvas.View());
  std::atomic<bool> Lock{false}, Busy{false};
  int64_t T = 0, Prev = -1, Next = -1, PrevB = -1, NextB = -1;
  bench::RunAgainstQt(
      State, 12, [&] { T = (T + 40) % kDuration; },
      [&] { TitlePreviewPass(Canvas.View(), T, Prev, Next, kDuration, Lock); },
      [&] { UpdateTemplateLayersAtTime(Canvas.View(), T, PrevB, NextB, kDuration, Busy); });
}

void BM_TitleEditor_MemoKeystroke(benchmark::State& State) {
  TFrameTitleTemplate F(nullptr);
  F.resize(1300, 640);
  F.SetDuration(kDuration);
  TPlxView* V = F.ProjectViewMenu->View();
  FillTwelveLayers(V);
  V->SetViewScale(TFloatPoint(1, 1));
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  // A second text layer of its own to set directly, beside the one the memo writes.
  auto* Typed = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(0));
  auto* Direct = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(1));
  const QString Text = QString(200, QLatin1Char('a'));
  Direct->Text()->SetText(Text);
  V->UnSelectLayer(false);
  V->SelectLayer(Typed, false);
  F.MemoText->setPlainText(Text);
  F.MemoText->moveCursor(QTextCursor::End);
  // The direct layer as the memo left the typed one: the same text, height and box in the page.
  Direct->Text()->SetHeight(Typed->Text()->Height());
  Direct->SetLocation(Typed->Location());
  QImage Surface(960, 540, QImage::Format_ARGB32_Premultiplied);
  bool Grow = true;
  bench::RunAgainstQt(
      State, 1, [&] { Grow = !Grow; },
      [&] {
        QTextCursor C = F.MemoText->textCursor();
        if (Grow)
          C.insertText(QStringLiteral("b"));
        else
          C.deletePreviousChar();
        F.ProjectViewMenu->render(&Surface);
      },
      [&] {
        Direct->Text()->SetText(Grow ? Text + QStringLiteral("b") : Text);
        F.ProjectViewMenu->render(&Surface);
      });
}

void BM_TitleEditor_ShadowBarStep(benchmark::State& State) {
  TFrameTitleTemplate Frame(nullptr);
  Frame.resize(1400, 700);
  Frame.SetDuration(kDuration);
  TPlxProjectView* Canvas = Frame.ProjectViewMenu;
  FillTwelveLayers(Canvas->View());
  Canvas->resize(960, 540);
  Canvas->SetViewScale(TFloatPoint(1, 1));
  auto* Page = dynamic_cast<TPlxPage*>(Canvas->View()->Pages()->Item(0));
  auto* Shape = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(2));
  Canvas->View()->SelectLayer(Shape, false);
  Frame.ProjectViewMenuChangeActiveLayer();
  auto* Shadow = Shape->Effects()->FindIs<TPlxEffectShadow>();
  TPosbar* Angle = Frame.findChild<TPosbar*>(QStringLiteral("AngleShapeShadow"));
  QImage Surface(960, 540, QImage::Format_ARGB32_Premultiplied);
  int64_t Step = 0;
  bench::RunAgainstQt(
      State, 960.0 * 540.0, [&] { Step = (Step + 7) % 360; },
      [&] {
        Angle->SetPosition(Step);
        Frame.AngleShapeShadowChange();
        Canvas->render(&Surface);
      },
      [&] {
        Shadow->SetAngle(float((Step + 3) % 360) / 180 * 3.14159265f);
        Canvas->render(&Surface);
      });
}

// The program's preset catalogue and the effects' textures beside the program while a benchmark runs.
struct TCatalogueBesideProgram {
  QString Saved = AppPath;
  TCatalogueBesideProgram() {
    if (!FindEffectKind(eftGrayScaleEffect)) InitEffects();
    AppPath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  }
  ~TCatalogueBesideProgram() { AppPath = Saved; }
};

// The glowing preset of the program's catalogue.
QString GlowPreset() { return TVideoEffectsManager::PresetsFolder() + QStringLiteral("/03_Light/light_glow.eff"); }

void BM_TitleEditor_EffectPreviewTick(benchmark::State& State) {
  TCatalogueBesideProgram Catalogue;
  TFrameTitleTemplate F(nullptr);
  F.resize(1400, 760);
  F.SetDuration(kDuration);
  TPlxView* V = F.ProjectViewMenu->View();
  FillTwelveLayers(V);
  F.ProjectViewMenu->resize(960, 540);
  F.ProjectViewMenu->SetViewScale(TFloatPoint(1, 1));
  F.ManagerEffects->LoadPresetFromFile(GlowPreset());
  TVideoEffectsManager Chain;
  Chain.LoadPresetFromFile(GlowPreset());
  if (Chain.ImageEffectsCount() == 0) {
    State.SkipWithError("no glowing preset beside the program");
    return;
  }
  TBitmap32 Reference;
  Reference.SetSize(960, 540);
  double Ours = 0, Theirs = 0;
  for (auto _ : State) {
    const auto T0 = bench::TClock::now();
    F.FUpdatePosition = true;
    F.TimerViewPreviewEffectTimer();
    const auto T1 = bench::TClock::now();
    V->Paint(&Reference, pf_Bitmap);
    Chain.SetEffectRect(TRect(0, 0, 960, 540));
    Chain.OnOutputPaint(Reference, false);
    const auto T2 = bench::TClock::now();
    Ours += bench::Seconds(T1 - T0);
    Theirs += bench::Seconds(T2 - T1);
    State.SetIterationTime(bench::Seconds(T1 - T0));
  }
  State.counters["x"] = Theirs > 0 ? Ours / Theirs : 0;
}

void BM_TitleEditor_EffectThumbnailPassStall(benchmark::State& State) {
  TCatalogueBesideProgram Catalogue;
  TFrameTitleTemplate F(nullptr);
  F.resize(1400, 760);
  F.show();
  F.SetDuration(kDuration);
  FillTwelveLayers(F.ProjectViewMenu->View());
  F.PlxProjectViewRealign();
  F.PageControlEditor->setCurrentWidget(F.PageEffects);
  if (F.PopupMenuPresetCategoryes->actions().size() < 4) {
    State.SkipWithError("no preset categories beside the program");
    return;
  }
  F.PresetCategoryItemClick(F.PopupMenuPresetCategoryes->actions().at(3));
  TImageEnMView& Grid = *F.BrowserEffects;
  auto Rendered = [&] {
    for (int32_t i = 0; i < Grid.ImageCount(); ++i)
      if (Grid.ImageTag(i) != 2) return false;
    return true;
  };
  double Longest = 0, LongestCpu = 0;
  for (auto _ : State) {
    const auto T0 = bench::TClock::now();
    TBenchStallMeter Meter;
    F.StartPresetPreviews();
    while (!Rendered()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Meter.Stop();
    State.SetIterationTime(bench::Seconds(bench::TClock::now() - T0));
    Longest = std::max(Longest, Meter.LongestMs());
    LongestCpu = std::max(LongestCpu, Meter.MostCpuMs());
  }
  State.counters["stall_ms"] = Longest;
  State.counters["stall_cpu_ms"] = LongestCpu;
  F.FrameClose();
}

}  // namespace

BENCHMARK(BM_TitleEditor_EffectPreviewTick)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleEditor_EffectThumbnailPassStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TitleEditor_MemoKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleEditor_ShadowBarStep)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleEditor_PlaybackTick)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleEditor_PassBesidePlayersUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);
