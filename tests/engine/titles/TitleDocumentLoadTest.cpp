/*
 * Checks how a title document reads, fits and writes its layers' timing, and how the preview pass
 * turns that timing into transparency and motion at a given moment. The helpers build a small view
 * of text layers with known IDs and an XML description naming those IDs; tests parse the
 * description and read the records back from the layers. A document gets its view and duration
 * before parsing, since stored spans are fitted to that duration. The preview tests drive the step
 * for one layer on hand-made records, then run the pass over a parsed document.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "engine/titles/TitleDocumentLoad.h"
#include "engine/titles/TitlePreviewPass.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"
#include "support/TitleTemplatePack.h"

namespace {

// Lets unique_ptr release a view through its own Free() instead of delete, so a test that stops
// early at a failed ASSERT still frees it.
struct TFreeView {
  void operator()(TPlxView* V) const { V->Free(); }
};
using TView = std::unique_ptr<TPlxView, TFreeView>;

// A document of Count text layers with IDs 10, 11, ...
TView MakeView(int Count) {
  TView V(TPlxView::Create(nullptr));
  V->Empty();
  V->Format()->SetSize(TFloatPoint(720, 405));
  V->ApplyPageSize(TFloatPoint(720, 405));
  // The layers are created on the first page, which is also where LayerAt looks for them, so the
  // test needs no pointers back from here.
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  for (int i = 0; i < Count; ++i) {
    auto* T = TPlxLayerText::Create(Page);
    T->Text()->SetText(QStringLiteral("Line %1").arg(i));
    T->SetID(10 + i);
  }
  return V;
}

TPlxLayer* LayerAt(TPlxView* V, int i) {
  return dynamic_cast<TPlxLayer*>(dynamic_cast<TPlxPage*>(V->Pages()->Item(0))->Layers()->Item(i));
}

// One layer's stored timing.
struct TStored {
  // Rows fill this struct by position, so the order of the fields matters: ID, span, the two
  // times, then the two kinds.
  int64_t ID, Begin, End;
  int64_t TimeIn = -1, TimeOut = -1;  // -1: no such group
  const char* InKind = nullptr;
  const char* OutKind = nullptr;
};

QString UserData(int64_t Total, const std::vector<TStored>& Layers) {
  QString S = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<UserDataLayers>");
  for (size_t n = 0; n < Layers.size(); ++n) {
    const TStored& L = Layers[n];
    // The element is numbered by its position in the list, while the ID is written separately.
    // That lets a test pair position 1 with an ID no layer has.
    S += QStringLiteral("<Layer_%1><ID>%2</ID><CutBegin>%3</CutBegin><CutEnd>%4</CutEnd><Transparent>0</Transparent>")
             .arg(n)
             .arg(L.ID)
             .arg(L.Begin)
             .arg(L.End);
    if (L.TimeIn >= 0) {
      S += QStringLiteral("<LayerAnimationIn><TypeAnimationIn>0</TypeAnimationIn>");
      // One arg() call replaces both %1 marks, so the opening and closing tags get the same name.
      // Without a kind the group still carries its time.
      if (L.InKind) S += QStringLiteral("<%1>-1</%1>").arg(QString::fromLatin1(L.InKind));
      S += QStringLiteral("<TimeIn>%1</TimeIn></LayerAnimationIn>").arg(L.TimeIn);
    }
    if (L.TimeOut >= 0) {
      S += QStringLiteral("<LayerAnimationOut><TypeAnimationOut>0</TypeAnimationOut>");
      if (L.OutKind) S += QStringLiteral("<%1>-1</%1>").arg(QString::fromLatin1(L.OutKind));
      S += QStringLiteral("<TimeOut>%1</TimeOut></LayerAnimationOut>").arg(L.TimeOut);
    }
    S += QStringLiteral("</Layer_%1>").arg(n);
  }
  // The layer count and total follow the layers, so a reader has to find them by name and cannot
  // expect the total before the spans it scales.
  S += QStringLiteral("<LayersCount>%1</LayersCount><TotalDuration>%2</TotalDuration></UserDataLayers>")
           .arg(Layers.size())
           .arg(Total);
  return S;
}

TEST(TitleDocumentUserData, FitsStoredSpansToTheEditorsDuration) {
  // Total is the duration the template was stored with and F the document's own. Begin to TimeOut
  // are the expected results.
  struct Row {
    const char* What;
    int64_t Total, F;
    TStored In;
    int64_t Begin, End, TimeIn, TimeOut;
  };
  // Scaling multiplies by F / Total: 4000..6000 at 5000 / 10000 becomes 2000..3000, and its 1000
  // ms entrance and exit become 500 each. Where only the end moves, the begin keeps its stored
  // value: 3000..10000 becomes 3000..5000, not 1500..5000. The truncation row gives 1000 / 3 = 333
  // and 2000 / 3 = 666.
  const Row Rows[] = {
      {"fade-out layer at the end, template longer", 10000, 5000, {10, 8000, 10000, 0, 1000, nullptr, "atDeparture"},
       4000, 5000, 0, 1000},
      {"early layer, no room: scaled", 10000, 5000, {10, 0, 2000}, 0, 1000, 1000, 1000},
      {"late layer with room: end moves", 10000, 5000, {10, 3000, 10000}, 3000, 5000, 1000, 1000},
      {"template shorter: end moves later", 4000, 8000, {10, 1000, 4000}, 1000, 8000, 1000, 1000},
      {"entrance and exit shrink with the span", 10000, 5000,
       {10, 4000, 6000, 1000, 1000, "atArrival", "atDeparture"}, 2000, 3000, 500, 500},
      {"same length keeps times beyond the span", 5000, 5000,
       {10, 4000, 5000, 1000, 1000, "atArrival", "atDeparture"}, 4000, 5000, 1000, 1000},
      {"end before begin: empty span at the begin", 5000, 5000, {10, 3000, 1000}, 3000, 3000, 1000, 1000},
      {"times are truncated toward zero", 3000, 1000, {10, 1000, 2000}, 333, 666, 500, 500},
  };
  for (const Row& R : Rows) {
    TView V = MakeView(1);
    TTitleDocument D;
    D.View = V.get();
    D.FDuration = R.F;
    D.ParseLayersUserData(UserData(R.Total, {R.In}));
    const TTitleLayerRec* Rec = LayerAnimRec(LayerAt(V.get(), 0));
    ASSERT_NE(Rec, nullptr) << R.What;
    EXPECT_EQ(Rec->CutBegin, R.Begin) << R.What;
    EXPECT_EQ(Rec->CutEnd, R.End) << R.What;
    // The expected times count only where the description had the group. In the other rows the
    // last two numbers are fillers that nothing compares.
    if (R.In.TimeIn >= 0) {
      EXPECT_EQ(Rec->TimeIn, R.TimeIn) << R.What;
    }
    if (R.In.TimeOut >= 0) {
      EXPECT_EQ(Rec->TimeOut, R.TimeOut) << R.What;
    }
    EXPECT_EQ(Rec->TotalDuration, R.F) << R.What;
  }
}

TEST(TitleDocumentUserData, MatchesElementsByCountAndIdAndKeepsDefaultsOtherwise) {
  TView V = MakeView(3);
  TTitleDocument D;
  D.View = V.get();
  D.FDuration = 6000;
  // The second element names another ID: that layer keeps its defaults; the third is still read
  // from "Layer_2".
  D.ParseLayersUserData(UserData(6000, {{10, 100, 200}, {99, 300, 400}, {12, 500, 600}}));
  EXPECT_EQ(LayerAnimRec(LayerAt(V.get(), 0))->CutBegin, 100);
  // The defaults span the whole title, from 0 to the document's duration of 6000, so the stored
  // 300..400 has not leaked into this layer.
  EXPECT_EQ(LayerAnimRec(LayerAt(V.get(), 1))->CutBegin, 0);
  EXPECT_EQ(LayerAnimRec(LayerAt(V.get(), 1))->CutEnd, 6000);
  EXPECT_EQ(LayerAnimRec(LayerAt(V.get(), 2))->CutBegin, 500);
  // Running-line directions default to 1 when the group names none.
  D.ParseLayersUserData(UserData(6000, {{10, 0, 6000, 500, -1, "atRunLineHoriz"}}));
  // UserData writes no direction elements, so both values here come from the defaults, although
  // only the horizontal kind was named.
  EXPECT_EQ(LayerAnimRec(LayerAt(V.get(), 0))->RunLineHorizDirection, hRightToLeft);
  EXPECT_EQ(LayerAnimRec(LayerAt(V.get(), 0))->RunLineVertDirection, vBottomToTop);
}

TEST(TitleDocumentUserData, WrittenRecordsReadBackTheSame) {
  TView V = MakeView(2);
  TTitleDocument D;
  D.View = V.get();
  D.FDuration = 9000;
  // No description has been parsed yet, so the records are created by hand before A is bound to
  // one of them.
  D.ForEachLayer([&](TPlxLayer* L) { D.CreateLayerRec(L); });
  TTitleLayerRec& A = *LayerAnimRec(LayerAt(V.get(), 0));
  A.CutBegin = 1200;
  A.CutEnd = 7000;
  A.Transparent = 0.25f;
  A.AnimationIn = LayerAnimationBit(atArrival) | LayerAnimationBit(atRollInTop);
  A.TimeIn = 800;
  A.TypeAnimationIn = tadCubicOut;
  A.TypeDirectionIn = tdBottomToTop;
  A.AnimationOut = LayerAnimationBit(atMoveToCorner);
  A.TimeOut = 600;
  A.CornerDirectionOut = scdRightBottom;
  // A copy, because A refers to the layer's live record, which is altered below.
  const TTitleLayerRec Before = A;
  // The total equals FDuration, so reading the text back involves no scaling and the times must
  // match exactly.
  const QString Text = BuildLayersUserData(V.get(), 9000, QString(), false);
  ASSERT_FALSE(Text.isEmpty());
  // Spoils two fields so that a parse that did nothing would fail the comparison.
  A.CutBegin = 0;
  A.AnimationIn = 0;
  D.ParseLayersUserData(Text);
  const TTitleLayerRec& After = *LayerAnimRec(LayerAt(V.get(), 0));
  EXPECT_EQ(After.CutBegin, Before.CutBegin);
  EXPECT_EQ(After.CutEnd, Before.CutEnd);
  EXPECT_FLOAT_EQ(After.Transparent, Before.Transparent);
  EXPECT_EQ(After.AnimationIn, Before.AnimationIn);
  EXPECT_EQ(After.TimeIn, Before.TimeIn);
  EXPECT_EQ(After.TypeAnimationIn, Before.TypeAnimationIn);
  EXPECT_EQ(After.TypeDirectionIn, Before.TypeDirectionIn);
  EXPECT_EQ(After.AnimationOut, Before.AnimationOut);
  EXPECT_EQ(After.TimeOut, Before.TimeOut);
  EXPECT_EQ(After.CornerDirectionOut, Before.CornerDirectionOut);
  // The second layer, untouched, reads back at its defaults.
  EXPECT_EQ(LayerAnimRec(LayerAt(V.get(), 1))->CutEnd, 9000);
  // A title with nothing cut or animated needs no description.
  ResetLayerAnimRec(LayerAt(V.get(), 0), 9000);
  EXPECT_TRUE(BuildLayersUserData(V.get(), 9000, QString(), false).isEmpty());
}

TEST(TitleDocumentUserData, CraftedTextsChangeNothingOrStayInBounds) {
  // The last text combines a count too large for 32 bits, a zero total that would be a divisor
  // when scaling, a negative begin and an end beyond the 64-bit range.
  const QString Texts[] = {
      QStringLiteral("not xml at all <<<"),
      QStringLiteral("<UserDataLayers><LayersCount>0</LayersCount></UserDataLayers>"),
      QStringLiteral("<UserDataLayers><LayersCount>99999999999</LayersCount><TotalDuration>0</TotalDuration>"
                     "<Layer_0><ID>10</ID><CutBegin>-5</CutBegin><CutEnd>99999999999999999999</CutEnd>"
                     "</Layer_0></UserDataLayers>"),
  };
  for (const QString& Text : Texts) {
    TView V = MakeView(1);
    TTitleDocument D;
    D.View = V.get();
    D.FDuration = 4000;
    D.ParseLayersUserData(Text);
    // A rejected text may leave the layer with no record at all, which is accepted. If there is
    // one, its span must be ordered and lie within 0..4000.
    if (const TTitleLayerRec* R = LayerAnimRec(LayerAt(V.get(), 0))) {
      EXPECT_GE(R->CutBegin, 0);
      EXPECT_LE(R->CutEnd, 4000);
      EXPECT_LE(R->CutBegin, R->CutEnd);
    }
  }
}

TEST(TitleDocumentLoad, EmptyStringMissingFileAndBrokenContainer) {
  TView V = MakeView(2);
  TTitleDocument D;
  D.View = V.get();
  D.FDuration = 5000;
  EXPECT_TRUE(D.LoadPlxTemplateFromString(QString()));
  EXPECT_EQ(V->Format()->Size().X, 720);
  EXPECT_EQ(V->Format()->Size().Y, 405);

  QString Name;
  EXPECT_EQ(D.LoadTemplate(QStringLiteral("/nonexistent/Missing.acdt"), MakeTestDir(QStringLiteral("tdl-1")), Name),
            QStringLiteral("Файл не найден"));
  EXPECT_EQ(Name, QStringLiteral("Missing"));
  // A missing file still affects the document: the height goes from 405 to 408. The next case
  // therefore starts from a fresh view.
  EXPECT_EQ(V->Format()->Size().Y, 408);

  // A file that is no container: the message, the name set, the document and effects untouched.
  const QString Dir = MakeTestDir(QStringLiteral("tdl-2"));
  TView W = MakeView(2);
  D.View = W.get();
  D.FEffectsData = QStringLiteral("fx");
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("Broken.acdt"), QByteArray("no container here")));
  EXPECT_EQ(D.LoadTemplate(Dir + QStringLiteral("Broken.acdt"), MakeTestDir(QStringLiteral("tdl-3")), Name),
            QStringLiteral("Ошибка распаковки файла шаблона"));
  EXPECT_EQ(Name, QStringLiteral("Broken"));
  EXPECT_EQ(D.FEffectsData, QStringLiteral("fx"));
  EXPECT_EQ(dynamic_cast<TPlxPage*>(W->Pages()->Item(0))->Layers()->Count(), 2);
}

TEST(TitleDocumentLoad, TemplateFileGivesDurationEffectsAndLayerIds) {
  const QString Dir = MakeTestDir(QStringLiteral("tdl-4"));
  const QString Base =
      PackTitleTemplate(Dir, QStringLiteral("Two"), {720, 405, 2, false}, TitleTemplateDescription(8000, "EFX"));
  ASSERT_FALSE(Base.isEmpty());
  TView V = MakeView(0);
  TTitleDocument D;
  D.View = V.get();
  D.FDuration = 5000;
  QString Name;
  int64_t Told = -1;
  // The result is the error message, empty on success. The callback receives the template's
  // duration and stores it in the document, replacing the 5000 set above.
  EXPECT_EQ(D.LoadTemplate(Base + QStringLiteral(".acdt"), MakeTestDir(QStringLiteral("tdl-5")), Name,
                           [&](int64_t Ms) {
                             Told = Ms;
                             D.FDuration = Ms;
                           }),
            QString());
  EXPECT_EQ(Name, QStringLiteral("Two"));
  EXPECT_EQ(Told, 8000);
  EXPECT_EQ(D.FEffectsData, QStringLiteral("EFX"));
  // Every layer has an ID of its own.
  EXPECT_NE(LayerAt(V.get(), 0)->ID(), -1);
  EXPECT_NE(LayerAt(V.get(), 0)->ID(), LayerAt(V.get(), 1)->ID());
  // The document's ID counter has to match the highest ID in use after a load.
  EXPECT_EQ(D.fPlxCurrID, MaxLayerID(V.get()));
}

// ---- The preview pass ----

TLayerAnimRec Rec(int64_t Begin, int64_t End, TLayerAnimation In = 0, int64_t TimeIn = 1000, TLayerAnimation Out = 0,
                  int64_t TimeOut = 1000) {
  TLayerAnimRec R;
  R.CutBegin = Begin;
  R.CutEnd = End;
  R.AnimationIn = In;
  R.AnimationOut = Out;
  R.TimeIn = TimeIn;
  R.TimeOut = TimeOut;
  // Fixed here so that the running-line row can expect the left-to-right kind.
  R.RunLineHorizDirection = hLeftToRight;
  return R;
}

TEST(TitlePreviewPass, LayerStepsOverTimes) {
  const TLayerAnimation Fade = LayerAnimationBit(atArrival), FadeOut = LayerAnimationBit(atDeparture);
  struct Row {
    const char* What;
    TLayerAnimRec R;
    int64_t T;
    float Transparent;
    TPlxLayerAnimation Kind;
    float Progress;
  };
  // Fades count as transparency, so 500 ms into a 1000 ms fade-in gives 1 - 0.5 = 0.5. Exit
  // windows are measured back from the end: 4000..5000 for a span ending at 5000. Two 3000 ms
  // effects in a 2000 ms span shrink to 1000 each, so 1500 is halfway through the entrance. A
  // running line uses the whole span and ignores TimeIn: 1000 / 4000 = 0.25.
  const Row Rows[] = {
      {"half a second into a 1 s fade-in", Rec(1000, 5000, Fade), 1500, 0.5f, laNone, 0},
      {"half a second before the end of a fade-out", Rec(1000, 5000, 0, 1000, FadeOut), 4500, 0.5f, laNone, 0},
      {"before its span: fully transparent", Rec(1000, 5000), 500, 1.0f, laNone, 0},
      {"after its span: fully transparent, progress complete", Rec(1000, 5000), 6000, 1.0f, laNone, 1.0f},
      {"entrance and exit shrink to fill the span", Rec(1000, 3000, Fade, 3000, FadeOut, 3000), 1500, 0.5f, laNone, 0},
      {"a zero-length fade-in is done at its start", Rec(1000, 5000, Fade, 0), 1000, 0.0f, laNone, 0},
      {"a zero-length roll-in is done at its start", Rec(1000, 5000, LayerAnimationBit(atRollInRight), 0), 1000, 0.0f,
       laRollInRight, 1.0f},
      {"a running line a quarter through", Rec(0, 4000, LayerAnimationBit(atRunLineHoriz)), 1000, 0.0f,
       laRunLineLeftToRight, 0.25f},
      {"a roll-out half through", Rec(1000, 5000, 0, 1000, LayerAnimationBit(atRollOutRight)), 4500, 0.0f,
       laRollOutRight, 0.5f},
      {"a roll-in after its window is complete", Rec(1000, 5000, LayerAnimationBit(atRollInLeft)), 3000, 0.0f,
       laRollInLeft, 1.0f},
  };
  for (const Row& R : Rows) {
    TTitleLayerState S;
    S.Kind = laNone;
    TTitlePassContext C;
    // The interval starts empty at the current time, and the step sets its bounds from there.
    C.Time = C.Prev = C.Next = R.T;
    // Starts at 0 so that the -1 checked below, meaning no GIF step, must have been written by the
    // call.
    int64_t Gif = 0;
    // The roll-in after its window starts from the kind its window gave it.
    if (R.Kind == laRollInLeft) S.Kind = laRollInLeft;
    TitlePreviewLayerStep(R.R, false, S, C, Gif);
    EXPECT_NEAR(S.Transparent, R.Transparent, 1e-5) << R.What;
    EXPECT_EQ(S.Kind, R.Kind) << R.What;
    EXPECT_NEAR(S.Progress, R.Progress, 1e-5) << R.What;
    EXPECT_EQ(Gif, -1) << R.What;
  }
}

TEST(TitlePreviewPass, ActiveLayerGetsOnlyItsGifStepAndStillLayersChangeNothing) {
  TTitleLayerState S;
  S.Transparent = 0.3f;
  S.Kind = laNone;
  S.Progress = 0.7f;
  S.AnimatedGif = true;
  TTitlePassContext C;
  C.Time = C.Prev = C.Next = 8000;
  int64_t Gif = -1;
  TitlePreviewLayerStep(Rec(1000, 5000, LayerAnimationBit(atArrival)), true, S, C, Gif);
  // GIF time runs from the layer's begin, 8000 - 1000 = 7000, even though the layer ended at 5000.
  EXPECT_EQ(Gif, 7000);
  EXPECT_FLOAT_EQ(S.Transparent, 0.3f);
  EXPECT_FLOAT_EQ(S.Progress, 0.7f);
  // A playing GIF narrows the interval to one millisecond either side of the current time.
  EXPECT_EQ(C.Prev, 7999);
  EXPECT_EQ(C.Next, 8001);

  // A layer at rest inside its span: nothing changes and the interval is its span.
  TTitleLayerState Still;
  Still.Kind = laNone;
  TTitlePassContext D;
  D.Time = D.Prev = D.Next = 2000;
  TitlePreviewLayerStep(Rec(1000, 5000), false, Still, D, Gif);
  EXPECT_FALSE(D.Changing);
  EXPECT_FALSE(D.Animating);
  EXPECT_FLOAT_EQ(Still.Transparent, 0);
  EXPECT_EQ(D.Prev, 1000);
  EXPECT_EQ(D.Next, 5000);
}

TEST(TitlePreviewPass, DocumentPassIntervalsLockAndSwitch) {
  TView V = MakeView(2);
  TTitleDocument D;
  D.View = V.get();
  D.FDuration = 10000;
  D.ParseLayersUserData(UserData(10000, {{10, 1000, 4000}, {11, 2000, 6000}}));
  std::atomic<bool> Lock{false};
  int64_t Prev = -1, Next = -1;
  ASSERT_TRUE(TitlePreviewPass(V.get(), 3000, Prev, Next, 10000, Lock));
  // The pass intersects the layers' intervals: 1000..4000 and 2000..6000 leave 2000..4000 around
  // 3000.
  EXPECT_EQ(Prev, 2000);
  EXPECT_EQ(Next, 4000);
  ASSERT_TRUE(TitlePreviewPass(V.get(), 5000, Prev, Next, 10000, Lock));
  EXPECT_FLOAT_EQ(LayerAt(V.get(), 0)->Transparent(), 1.0f);
  EXPECT_FLOAT_EQ(LayerAt(V.get(), 1)->Transparent(), 0.0f);
  // After the last layer ends: the whole title.
  // The second layer fades out of sight at 8 s: a changing pass, then a still one.
  TitlePreviewPass(V.get(), 8000, Prev, Next, 10000, Lock);
  // The layer was opaque at 5000 and is hidden now, so this pass changed something and its result
  // holds only until the next millisecond. The repeat finds nothing to change and widens the
  // interval to 0..10000.
  EXPECT_EQ(Next, 8001);
  TitlePreviewPass(V.get(), 8000, Prev, Next, 10000, Lock);
  EXPECT_EQ(Prev, 0);
  EXPECT_EQ(Next, 10000);
  // A held lock or a cleared switch: no pass, layers as they were.
  Lock.store(true);
  EXPECT_FALSE(TitlePreviewPass(V.get(), 3000, Prev, Next, 10000, Lock));
  Lock.store(false);
  EXPECT_FALSE(TitlePreviewPass(V.get(), 3000, Prev, Next, 10000, Lock, false));
  // At 3000 this layer is inside its span and a pass would make it opaque, so a value still at 1
  // shows that neither refused call touched it.
  EXPECT_FLOAT_EQ(LayerAt(V.get(), 0)->Transparent(), 1.0f);
}

}  // namespace
