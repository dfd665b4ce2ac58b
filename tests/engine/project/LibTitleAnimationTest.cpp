// Layer animation: records, the description reader, the per-time update and the shared groups.
#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <barrier>
#include <memory>
#include <thread>

#include "engine/project/LibTitleAnimation.h"
#include "foundation/MemoryDataFileClass.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// A layer that counts the calls of its setters that reach it.
class TAnimCountingLayer : public TPlxLayer {
  PLX_OBJECT_CLASS(TAnimCountingLayer)

public:
  // Tests zero this after a first update, so the count covers the second pass alone. Transparency,
  // animation kind and visibility add to it; a change of progress does not.
  int32_t Setters = 0;
  static int32_t Freed;

protected:
  // The count comes first and the base call still follows, so the layer's real state changes and
  // the getters the tests read stay true.
  void DoSetTransparent(float Value, float Old) override {
    ++Setters;
    TPlxLayer::DoSetTransparent(Value, Old);
  }
  void DoSetLayerAnimation(TPlxLayerAnimation Value, TPlxLayerAnimation Old) override {
    ++Setters;
    TPlxLayer::DoSetLayerAnimation(Value, Old);
  }
  void DoSetVisible(bool Value, bool Old) override {
    ++Setters;
    TPlxLayer::DoSetVisible(Value, Old);
  }
};
int32_t TAnimCountingLayer::Freed = 0;

// The view is released through Free() instead of delete; taking the base type lets the same
// deleter serve other TPlxObject classes.
struct TAnimViewFree {
  void operator()(TPlxObject* O) const { O->Free(); }
};
using TAnimView = std::unique_ptr<TPlxView, TAnimViewFree>;

// Empty() has to run before AnimPage, which takes page 0 of the view without creating one.
TAnimView AnimView() {
  TAnimView V(TPlxView::Create(nullptr));
  V->Empty();
  return V;
}

TPlxPage* AnimPage(TPlxView* V) { return dynamic_cast<TPlxPage*>(V->Pages()->Item(0)); }

// The pointer is borrowed: tests never free it, as the layer goes with its view. An ID of -1
// stands for a layer that has none yet.
TAnimCountingLayer* AnimLayer(TPlxView* V, int64_t ID) {
  TAnimCountingLayer* L = TAnimCountingLayer::Create(AnimPage(V));
  L->SetID(ID);
  return L;
}

// A description with one layer element per text (already inside "Layer_" + n).
QString AnimDescription(int64_t Total, const QStringList& Layers) {
  QString S = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<UserDataLayers>");
  // The element number is the position in the list, counted from 0, and is unrelated to the ID
  // inside the text. The layer text is filled in last, so a percent sign in it is not taken for a
  // placeholder.
  for (int32_t i = 0; i < Layers.size(); ++i)
    S += QStringLiteral("<Layer_%1>%2</Layer_%1>").arg(i).arg(Layers[i]);
  // The count follows the elements it counts, so a reader has to find it by name, not by order.
  S += QStringLiteral("<LayersCount>%1</LayersCount><TotalDuration>%2</TotalDuration></UserDataLayers>")
           .arg(Layers.size())
           .arg(Total);
  return S;
}

QString AnimLayerText(int64_t ID, int64_t CutBegin, int64_t CutEnd, const QString& Groups = QString()) {
  return QStringLiteral("<ID>%1</ID><CutBegin>%2</CutBegin><CutEnd>%3</CutEnd>%4").arg(ID).arg(CutBegin).arg(CutEnd).arg(Groups);
}

}  // namespace

TEST(LibTitleAnimation, NewRecordsTakeTimesFromTheDuration) {
  // The expected times fit half the duration, capped at 1000 ms: 1500 gives 750, 5000 would give
  // 2500 and becomes 1000, and 0 stays 0.
  struct {
    int64_t Duration, Time;
  } Cases[] = {{1500, 750}, {5000, 1000}, {0, 0}};
  for (const auto& C : Cases) {
    TAnimView V = AnimView();
    TAnimCountingLayer* L = AnimLayer(V.get(), 7);
    // Set before the record is made, because the record copies the layer's transparency at that
    // moment.
    L->SetTransparent(0.25f);
    CreateLayerAnimRec(L, C.Duration);
    const TLayerAnimRec* R = LayerAnimRec(L);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->TimeIn, C.Time);
    EXPECT_EQ(R->TimeOut, C.Time);
    EXPECT_EQ(R->CutEnd, C.Duration);
    EXPECT_EQ(R->ID, 7);
    EXPECT_FLOAT_EQ(R->Transparent, 0.25f);
    EXPECT_EQ(R->Layer, L);
  }
}

TEST(LibTitleAnimation, ResetKeepsDirectionsAndTotal) {
  TAnimView V = AnimView();
  TAnimCountingLayer* L = AnimLayer(V.get(), 1);
  CreateLayerAnimRec(L, 4000);
  // The same pointer is read again after the reset, so the reset has to work on the record in
  // place and not replace it.
  TLayerAnimRec* R = LayerAnimRec(L);
  R->TypeDirectionIn = tdFromCenter;
  R->CornerDirectionOut = scdRightBottom;
  R->TotalDuration = 1234;
  R->AnimationIn = LayerAnimationBit(atZoomIn);
  R->RunLineHorizDirection = hRightToLeft;
  ResetLayerAnimRec(L, 1000);
  EXPECT_EQ(R->TypeDirectionIn, tdFromCenter);
  EXPECT_EQ(R->CornerDirectionOut, scdRightBottom);
  // The total keeps its 1234 although the reset is given 1000; the new duration shows in CutEnd
  // and in the times, 1000 / 2 = 500.
  EXPECT_EQ(R->TotalDuration, 1234);
  EXPECT_EQ(R->AnimationIn, 0u);
  EXPECT_EQ(R->RunLineHorizDirection, hLeftToRight);
  EXPECT_EQ(R->TimeIn, 500);
  EXPECT_EQ(R->CutEnd, 1000);
}

TEST(LibTitleAnimation, LayersWithoutIdGetTemplateIdsAndRecordsFreeWithLayers) {
  TAnimCountingLayer::Freed = 0;
  {
    TAnimView V = AnimView();
    TAnimCountingLayer* A = AnimLayer(V.get(), -1);
    TAnimCountingLayer* B = AnimLayer(V.get(), -1);
    CreateLayerAnimRec(A, 1000);
    CreateLayerAnimRec(B, 1000);
    // The first free ID depends on the template, so the test fixes just its sign and that the
    // second layer gets the next number.
    EXPECT_GE(A->ID(), 0);
    EXPECT_EQ(B->ID(), A->ID() + 1);
    // The record must carry the ID given to the layer, not the -1 it had before.
    EXPECT_EQ(LayerAnimRec(B)->ID, B->ID());
  }  // the records go with their layers (leak-checked under ASan)
}

TEST(LibTitleAnimation, DescriptionSpansFollowTheClip) {
  // The template lasts 10000 ms. A clip of 5000 halves the begin, 2000 to 1000, but the end is no
  // plain halving: 2500 is expected, not 4000. In a clip of 12000 the begin stays, and an end that
  // touched the template's end moves to the clip's end. Equal lengths change nothing.
  struct {
    int64_t Clip, Begin, End, WantBegin, WantEnd;
  } Cases[] = {{5000, 2000, 8000, 1000, 2500}, {12000, 2000, 10000, 2000, 12000}, {10000, 2000, 8000, 2000, 8000}};
  for (const auto& C : Cases) {
    TAnimView V = AnimView();
    TAnimCountingLayer* L = AnimLayer(V.get(), 3);
    // No record is created beforehand: loading the description attaches one to the layer.
    LoadLayersAnimationFromString(V.get(), AnimDescription(10000, {AnimLayerText(3, C.Begin, C.End)}), C.Clip);
    const TLayerAnimRec* R = LayerAnimRec(L);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->CutBegin, C.WantBegin) << C.Clip;
    EXPECT_EQ(R->CutEnd, C.WantEnd) << C.Clip;
    // The total is the clip's length, not the 10000 of the description.
    EXPECT_EQ(R->TotalDuration, C.Clip);
  }
}

TEST(LibTitleAnimation, DescriptionReadsGroupsAndShrinksTimes) {
  TAnimView V = AnimView();
  TAnimCountingLayer* L = AnimLayer(V.get(), 4);
  TAnimCountingLayer* Other = AnimLayer(V.get(), 9);
  const QString Groups = QStringLiteral(
      "<Transparent>0.5</Transparent>"
      "<LayerAnimationIn><TypeAnimationIn>5</TypeAnimationIn><ATLEFTROLLIN>-1</ATLEFTROLLIN>"
      "<atRunLineDiag>0</atRunLineDiag><TypeDirection>4</TypeDirection><CornerDirection>9</CornerDirection>"
      "<TimeIn>1000</TimeIn></LayerAnimationIn>"
      "<LayerAnimationOut><atMoveToCorner>-1</atMoveToCorner><TimeOut>1000</TimeOut>"
      "<CornerDirection>3</CornerDirection></LayerAnimationOut>");
  // The span shrinks from 4000 to 1500 ms: 1000 + 1000 become 375 + 375.
  LoadLayersAnimationFromString(V.get(), AnimDescription(16000, {AnimLayerText(4, 0, 4000, Groups), AnimLayerText(8, 0, 1)}),
                                6000);
  // The factor is 6000 / 16000 = 0.375: the end goes from 4000 to 1500 and the two times from 1000
  // to 375.
  const TLayerAnimRec* R = LayerAnimRec(L);
  EXPECT_EQ(R->CutBegin, 0);
  EXPECT_EQ(R->CutEnd, 1500);
  EXPECT_EQ(R->TimeIn, 375);
  EXPECT_EQ(R->TimeOut, 375);
  EXPECT_FLOAT_EQ(R->Transparent, 0.5f);
  // A value of -1 counts as set and 0 as clear, so the diagonal running line adds no bit. The
  // element name in capitals still finds its kind.
  EXPECT_EQ(R->AnimationIn, LayerAnimationBit(atRollInLeft));
  EXPECT_EQ(R->AnimationOut, LayerAnimationBit(atMoveToCorner));
  EXPECT_EQ(R->TypeAnimationIn, tadCubicOut);
  EXPECT_EQ(R->TypeDirectionIn, tdFromCenter);
  EXPECT_EQ(R->CornerDirectionIn, scdLeftTop);  // 9 is out of range
  EXPECT_EQ(R->CornerDirectionOut, scdRightBottom);
  // The group has no element for this direction; reading it leaves hRightToLeft, whereas a reset
  // record has hLeftToRight.
  EXPECT_EQ(R->RunLineHorizDirection, hRightToLeft);
  // A layer whose element names another id keeps the default record laid out for the template.
  const TLayerAnimRec* D = LayerAnimRec(Other);
  EXPECT_EQ(D->CutBegin, 0);
  // This record is not scaled: its end stays at the template's 16000 although the clip lasts 6000.
  EXPECT_EQ(D->CutEnd, 16000);
  EXPECT_EQ(D->AnimationIn, 0u);
}

TEST(LibTitleAnimation, DescriptionsThatSayNothingChangeNothing) {
  // A null text, a text that is no XML, a count of zero and a hugely negative count must all end
  // the load before a layer is touched.
  for (const QString& Text : {QString(), QStringLiteral("just text"), AnimDescription(1000, {}),
                              QStringLiteral("<R><LayersCount>-4611686018427387904</LayersCount></R>")}) {
    TAnimView V = AnimView();
    TAnimCountingLayer* L = AnimLayer(V.get(), 1);
    LoadLayersAnimationFromString(V.get(), Text, 1000);
    // Not even a default record may be attached, unlike a description with at least one layer
    // element, which gives unmatched layers a default.
    EXPECT_EQ(L->UserData(), nullptr) << Text.toStdString();
  }
}

TEST(LibTitleAnimation, GroupsRoundTripThroughTheSharedWriter) {
  TLayerAnimationInGroup In;
  In.TypeAnimation = tadBounceOut;
  In.Kinds = LayerAnimationBit(atArrival) | LayerAnimationBit(atMoveFromCorner);
  // In the description test a group lacking this direction reads as hRightToLeft, so hLeftToRight
  // coming back shows that the value was really written.
  In.RunLineHoriz = hLeftToRight;
  In.RunLineVert = vTopToBottom;
  In.TypeDirection = tdBottomToTop;
  In.CornerDirection = scdRightTop;
  In.Time = 1234;
  TLayerAnimationOutGroup Out;
  Out.TypeAnimation = tadCubicIn;
  Out.Kinds = LayerAnimationBit(atDeparture) | LayerAnimationBit(atFoldingRoll);
  Out.Time = 777;
  Out.TypeDirection = tdRightToLeft;
  Out.CornerDirection = scdLeftBottom;
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("Root"));
  // The caller picks the element's name, so writer and reader must be given the same one.
  WriteLayerAnimationInGroup(Doc, Root, QStringLiteral("LayerAnimationIn_0"), In);
  WriteLayerAnimationOutGroup(Doc, Root, QStringLiteral("LayerAnimationOut_0"), Out);
  TLayerAnimationInGroup In2;
  TLayerAnimationOutGroup Out2;
  ReadLayerAnimationInGroup(Doc, Doc.GetElementXML(QStringLiteral("LayerAnimationIn_0"), Root), In2);
  ReadLayerAnimationOutGroup(Doc, Doc.GetElementXML(QStringLiteral("LayerAnimationOut_0"), Root), Out2);
  EXPECT_EQ(In2.TypeAnimation, In.TypeAnimation);
  EXPECT_EQ(In2.Kinds, In.Kinds);
  EXPECT_EQ(In2.RunLineHoriz, In.RunLineHoriz);
  EXPECT_EQ(In2.RunLineVert, In.RunLineVert);
  EXPECT_EQ(In2.TypeDirection, In.TypeDirection);
  EXPECT_EQ(In2.CornerDirection, In.CornerDirection);
  EXPECT_EQ(In2.Time, In.Time);
  EXPECT_EQ(Out2.TypeAnimation, Out.TypeAnimation);
  EXPECT_EQ(Out2.Kinds, Out.Kinds);
  EXPECT_EQ(Out2.Time, Out.Time);
  EXPECT_EQ(Out2.TypeDirection, Out.TypeDirection);
  EXPECT_EQ(Out2.CornerDirection, Out.CornerDirection);
  // An empty set writes no booleans and no directions: the easing and the time only.
  TLayerAnimationInGroup Empty;
  TElementDocXML* G = nullptr;
  WriteLayerAnimationInGroup(Doc, Root, QStringLiteral("E"), Empty);
  G = Doc.GetElementXML(QStringLiteral("E"), Root);
  // An assertion that stops the test, since the next lines index both elements. Their order is
  // part of the check.
  ASSERT_EQ(G->Elements().size(), 2u);
  EXPECT_EQ(G->Elements()[0]->Name(), QStringLiteral("TypeAnimationIn"));
  EXPECT_EQ(G->Elements()[1]->Name(), QStringLiteral("TimeIn"));
}

namespace {

struct TAnimStep {
  // A start value of -1 shows whether an update wrote the interval at all.
  int64_t Prev = -1, Next = -1;
};

TAnimStep AnimUpdate(TPlxView* V, int64_t Time, int64_t Duration) {
  TAnimStep S;
  // A fresh flag for every call means the update is never turned away; it must have cleared the
  // flag again on return.
  std::atomic<bool> Busy{false};
  UpdateTemplateLayersAtTime(V, Time, S.Prev, S.Next, Duration, Busy);
  EXPECT_FALSE(Busy.load());
  return S;
}

}  // namespace

TEST(LibTitleAnimation, SettledLayerGivesItsIntervalAndCallsNoSetter) {
  TAnimView V = AnimView();
  TAnimCountingLayer* L = AnimLayer(V.get(), 1);
  CreateLayerAnimRec(L, 8000);
  TLayerAnimRec* R = LayerAnimRec(L);
  R->CutBegin = 1000;
  R->CutEnd = 5000;
  // The first pass brings the layer to its state for 3000 ms; the second, at the same time, must
  // find nothing left to change.
  AnimUpdate(V.get(), 3000, 8000);
  L->Setters = 0;
  TAnimStep S = AnimUpdate(V.get(), 3000, 8000);
  EXPECT_EQ(S.Prev, 1000);
  EXPECT_EQ(S.Next, 5000);
  EXPECT_EQ(L->Setters, 0);
  AnimUpdate(V.get(), 6000, 8000);
  // A transparency of 1 is invisible and 0 opaque. After its span the layer is hidden that way and
  // its Visible stays true.
  EXPECT_FLOAT_EQ(L->Transparent(), 1.0f);
  EXPECT_TRUE(L->Visible());
  L->Setters = 0;
  S = AnimUpdate(V.get(), 6000, 8000);
  // Past the span the interval is the whole duration, not the stretch from 5000 to 8000.
  EXPECT_EQ(S.Prev, 0);
  EXPECT_EQ(S.Next, 8000);
  EXPECT_EQ(L->Setters, 0);
}

TEST(LibTitleAnimation, FadeInRunsFromInvisibleToTheLayersOwnTransparency) {
  TAnimView V = AnimView();
  TAnimCountingLayer* L = AnimLayer(V.get(), 1);
  L->SetTransparent(0.2f);
  CreateLayerAnimRec(L, 8000);
  TLayerAnimRec* R = LayerAnimRec(L);
  // With the default entry time of 1000 the fade runs from 1000 to 2000 ms.
  R->CutBegin = 1000;
  R->AnimationIn = LayerAnimationBit(atArrival);
  TAnimStep S = AnimUpdate(V.get(), 1000, 8000);
  EXPECT_FLOAT_EQ(L->Transparent(), 1.0f);
  // During a fade the picture may differ at every millisecond, so the interval shrinks to one on
  // either side of the time.
  EXPECT_EQ(S.Prev, 999);
  EXPECT_EQ(S.Next, 1001);
  AnimUpdate(V.get(), 2000, 8000);
  EXPECT_FLOAT_EQ(L->Transparent(), 0.2f);
  // The fade works through transparency alone and sets no layer kind.
  EXPECT_EQ(L->LayerAnimation(), laNone);
}

TEST(LibTitleAnimation, LayerBeforeItsSpanWaitsTransparentWithItsEntryKindSet) {
  TAnimView V = AnimView();
  TAnimCountingLayer* L = AnimLayer(V.get(), 1);
  CreateLayerAnimRec(L, 8000);
  TLayerAnimRec* R = LayerAnimRec(L);
  R->CutBegin = 2000;
  R->AnimationIn = LayerAnimationBit(atDrawByDirection);
  R->TypeDirectionIn = tdBottomToTop;
  AnimUpdate(V.get(), 500, 8000);
  EXPECT_TRUE(L->Visible());
  EXPECT_FLOAT_EQ(L->Transparent(), 1.0f);
  EXPECT_EQ(L->LayerAnimation(), laDrawBottomToTop);
  EXPECT_FLOAT_EQ(L->ProgressAnimation(), 0.0f);
  // The entry runs from 2000 to 3000 ms, so 2500 is half way. This kind reveals the layer by
  // progress, and the transparency is already the layer's own 0.
  AnimUpdate(V.get(), 2500, 8000);
  EXPECT_FLOAT_EQ(L->ProgressAnimation(), 0.5f);
  EXPECT_FLOAT_EQ(L->Transparent(), 0.0f);
  // A time beyond the duration is accepted and leaves the progress at its end.
  AnimUpdate(V.get(), 9000, 8000);
  EXPECT_FLOAT_EQ(L->ProgressAnimation(), 1.0f);
}

TEST(LibTitleAnimation, ExitAndRunningLineProgress) {
  struct {
    TLayerAnimation In, Out;
    int64_t Time;
    TPlxLayerAnimation Kind;
    float Progress;
  } Cases[] = {
      {0, LayerAnimationBit(atZoomOut), 7500, laZoomOut, 0.5f},
      {0, LayerAnimationBit(atZoomOut), 8000, laZoomOut, 1.0f},
      {LayerAnimationBit(atRunLineHoriz), 0, 2000, laRunLineLeftToRight, 0.25f},
      // Two entry kinds: the first of the layer-kind table wins.
      {LayerAnimationBit(atZoomIn) | LayerAnimationBit(atRollInTop), 0, 500, laRollInTop, 0.5f},
  };
  // Each span is 0 to 8000 with windows of 1000 ms. The exit starts at 7000, so 7500 gives 0.5; an
  // entry at 500 gives 0.5 as well. The running line ignores the window and uses the whole span:
  // 2000 / 8000 = 0.25.
  for (const auto& C : Cases) {
    TAnimView V = AnimView();
    TAnimCountingLayer* L = AnimLayer(V.get(), 1);
    CreateLayerAnimRec(L, 8000);
    TLayerAnimRec* R = LayerAnimRec(L);
    R->AnimationIn = C.In;
    R->AnimationOut = C.Out;
    AnimUpdate(V.get(), C.Time, 8000);
    EXPECT_EQ(L->LayerAnimation(), C.Kind) << C.Time;
    EXPECT_FLOAT_EQ(L->ProgressAnimation(), C.Progress) << C.Time;
  }
}

TEST(LibTitleAnimation, ZeroWindowsGiveTheirEndState) {
  TAnimView V = AnimView();
  TAnimCountingLayer* L = AnimLayer(V.get(), 1);
  L->SetTransparent(0.3f);
  CreateLayerAnimRec(L, 4000);
  TLayerAnimRec* R = LayerAnimRec(L);
  R->AnimationIn = LayerAnimationBit(atArrival) | LayerAnimationBit(atZoomIn);
  // A window of no length leaves nothing to divide by, so the first moment must already show the
  // finished entry: own transparency and full progress.
  R->TimeIn = 0;
  AnimUpdate(V.get(), 0, 4000);
  EXPECT_FLOAT_EQ(L->Transparent(), 0.3f);
  EXPECT_FLOAT_EQ(L->ProgressAnimation(), 1.0f);
  R->AnimationIn = 0;
  R->AnimationOut = LayerAnimationBit(atDeparture);
  R->TimeOut = 0;
  // The time equals the end of the span; an exit without length is complete there and the layer
  // invisible.
  AnimUpdate(V.get(), 4000, 4000);
  EXPECT_FLOAT_EQ(L->Transparent(), 1.0f);
}

TEST(LibTitleAnimation, ActiveLayerKeepsItsStateAndBusyCallsChangeNothing) {
  TAnimView V = AnimView();
  TAnimCountingLayer* L = AnimLayer(V.get(), 1);
  CreateLayerAnimRec(L, 8000);
  LayerAnimRec(L)->CutBegin = 5000;
  V->SelectLayer(L, false);
  // At 100 ms, well before 5000, the layer would turn invisible; being selected keeps it as it is.
  AnimUpdate(V.get(), 100, 8000);
  EXPECT_FLOAT_EQ(L->Transparent(), 0.0f);
  // Deselected first, so that the unchanged layer below is owed to the flag and not to the
  // selection.
  V->DeSelectLayer(L, false);
  std::atomic<bool> Busy{true};
  int64_t Prev = 11, Next = 22;
  UpdateTemplateLayersAtTime(V.get(), 100, Prev, Next, 8000, Busy);
  EXPECT_EQ(Prev, 11);
  EXPECT_EQ(Next, 22);
  EXPECT_FLOAT_EQ(L->Transparent(), 0.0f);
  // A call that was turned away must leave the flag set, since it belongs to the pass that took
  // it.
  EXPECT_TRUE(Busy.load());
}

TEST(LibTitleAnimation, TwoThreadsSharingOneFlagNeverUpdateTogether) {
  TAnimView V = AnimView();
  TAnimCountingLayer* L = AnimLayer(V.get(), 1);
  CreateLayerAnimRec(L, 8000);
  LayerAnimRec(L)->CutBegin = 1000;
  std::atomic<bool> Busy{false};
  constexpr int32_t kRounds = 300;
  std::barrier Sync(2);
  std::atomic<int32_t> Updates[kRounds] = {};
  // Each round both threads start together at a time that changes the layer; whichever takes the
  // flag updates, a call that finds it taken returns at once without touching PrevTime (the
  // sanitizers see no race on the layer).
  auto Run = [&] {
    for (int32_t r = 0; r < kRounds; ++r) {
      Sync.arrive_and_wait();
      int64_t Prev = -1, Next = -1;
      // The times alternate between 2000, inside the span, and 500, before it, so every round has
      // a real change to make.
      UpdateTemplateLayersAtTime(V.get(), (r % 2) ? 500 : 2000, Prev, Next, 8000, Busy);
      if (Prev != -1) Updates[r].fetch_add(1);
      // The second meeting closes the round, so no update runs on into the next one with another
      // time.
      Sync.arrive_and_wait();
    }
  };
  std::thread A(Run);
  std::thread B(Run);
  // Both threads use this function's locals by reference, so they must end before the results are
  // read and the view goes.
  A.join();
  B.join();
  EXPECT_FALSE(Busy.load());
  // At least one, not exactly one: the second thread may arrive after the first has cleared the
  // flag and then update too.
  for (int32_t r = 0; r < kRounds; ++r) EXPECT_GE(Updates[r].load(), 1) << r;
  // The last round left the layer at 500 ms: before its span.
  EXPECT_FLOAT_EQ(L->Transparent(), 1.0f);
}
