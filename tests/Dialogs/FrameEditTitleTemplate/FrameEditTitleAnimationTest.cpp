// The title editor's animation rows on the text, picture and shape pages: the lists into the
// active layer's record and the duration fields' states; the durations typed, stepped, taken with
// Enter and on leaving, fitted into the layer's span; the handlers' guards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/TitleEditorFrame.h"
#include "engine/project/LibTitleAnimation.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "platform/base/FormatSettings.h"
#include "support/Watchdog.h"

namespace {

using TPage = TFrameTitleTemplate::TAnimPage;

// The fixture's layer each page acts on: a text, a picture and a rectangle.
struct TPageCase {
  TPage Page;
  int Layer;
  const char* Prefix;
};
const TPageCase kPages[] = {{TFrameTitleTemplate::apText, 0, "Text"},
                            {TFrameTitleTemplate::apImage, 2, "Image"},
                            {TFrameTitleTemplate::apShape, 3, "Shape"}};

struct TAnimEditor : TTitleEditorFrame {
  using TTitleEditorFrame::TTitleEditorFrame;
  // Layer i's record set to no animation over Span ms (entrance and exit 1 s), then selected, so
  // that the page fills from it.
  TTitleLayerRec* Reset(int i, int64_t Span = 3000, TLayerAnimation In = 0, TLayerAnimation Out = 0) {
    TPlxLayer* L = Layer(i);
    TTitleLayerRec* R = LayerAnimRec(L);
    R->CutBegin = 1000;
    R->CutEnd = 1000 + Span;
    R->AnimationIn = In;
    R->AnimationOut = Out;
    R->TimeIn = 1000;
    R->TimeOut = 1000;
    Select(L);
    return R;
  }
  void Select(TPlxLayer* L) const {
    View()->UnSelectLayer(false);
    View()->SelectLayer(L, false);
    F->ProjectViewMenuChangeActiveLayer();
  }
  QComboBox* List(TPage P, bool In) const { return F->AnimationList(P, In); }
  TsVxDecimalSpinEdit* Field(TPage P, bool In) const { return F->AnimationTimeField(P, In); }
  QComboBox* Combo(const char* Prefix, const char* Name) const {
    return F->findChild<QComboBox*>(QLatin1String(Prefix) + QLatin1String(Name));
  }
  // Seconds as typed into a field.
  static QString Typed(const char* Seconds) { return QString::fromLatin1(Seconds).replace('.', DecimalSeparator()); }
  static QString Shown(const char* Seconds) { return Typed(Seconds) + QStringLiteral(" сек."); }
  // Text typed into a field, then Enter.
  void Enter(TsVxDecimalSpinEdit* E, const QString& Text) const {
    E->SetText(Text);
    QTest::keyClick(E, Qt::Key_Return);
  }
};

}  // namespace

TEST(FrameEditTitleAnimation, ListsWriteTheRecordAndTheFieldStates) {
  TWatchdog Dog(300);
  TAnimEditor E(QStringLiteral("anim-lists"));
  ASSERT_TRUE(E.Fixture.Ok);
  for (const TPageCase& C : kPages) {
    SCOPED_TRACE(C.Prefix);
    TTitleLayerRec* R = E.Reset(C.Layer);
    QComboBox *In = E.List(C.Page, true), *Out = E.List(C.Page, false);
    TsVxDecimalSpinEdit *TimeIn = E.Field(C.Page, true), *TimeOut = E.Field(C.Page, false);
    ASSERT_TRUE(In && Out && TimeIn && TimeOut);
    // The typewriter is the text page's own.
    EXPECT_EQ(In->count(), C.Page == TFrameTitleTemplate::apText ? 15 : 14);
    EXPECT_FALSE(TimeIn->isEnabled());
    struct Row {
      bool InList;
      int Item;
      TLayerAnimation In, Out;
      int OutItem;
      bool InEnabled, OutEnabled;
    };
    const TLayerAnimation Arrival = LayerAnimationBit(atArrival);
    const Row Rows[] = {
        {true, 1, Arrival, 0, 0, true, false},
        {false, 10, Arrival, LayerAnimationBit(atMoveToCorner), 10, true, true},
        // The running kinds fill the span: the exit goes.
        {true, 6, LayerAnimationBit(atRunLineHoriz), 0, 0, true, false},
        {true, 1, Arrival, 0, 0, true, false},
        {false, 7, Arrival, LayerAnimationBit(atEraseByDirection), 7, true, true},
        {true, 7, LayerAnimationBit(atRunLineVert), 0, 0, true, false},
        {true, 2, LayerAnimationBit(atRollInRight), 0, 0, true, false},
        {false, 5, LayerAnimationBit(atRollInRight), LayerAnimationBit(atRollOutBottom), 5, true, true},
        {true, 12, LayerAnimationBit(atRunLineDiag), 0, 0, true, false},
        {true, 13, LayerAnimationBit(atMoveFromCorner), 0, 0, true, false},
        {false, 2, LayerAnimationBit(atMoveFromCorner), LayerAnimationBit(atRollOutRight), 2, true, true},
        {true, 0, 0, LayerAnimationBit(atRollOutRight), 2, false, true},
        {false, 0, 0, 0, 0, false, false},
    };
    for (const Row& Rw : Rows) {
      SCOPED_TRACE(Rw.Item);
      (Rw.InList ? In : Out)->setCurrentIndex(Rw.Item);
      EXPECT_EQ(R->AnimationIn, Rw.In);
      EXPECT_EQ(R->AnimationOut, Rw.Out);
      EXPECT_EQ(Out->currentIndex(), Rw.OutItem);
      EXPECT_EQ(TimeIn->isEnabled(), Rw.InEnabled);
      EXPECT_EQ(TimeOut->isEnabled(), Rw.OutEnabled);
    }
    if (C.Page == TFrameTitleTemplate::apText) {
      In->setCurrentIndex(14);
      EXPECT_EQ(R->AnimationIn, LayerAnimationBit(atCharByCharIn));
    }
    // Each direction row and motion list into its own field.
    E.Combo(C.Prefix, "RunLineHorizDirection")->setCurrentIndex(1);
    E.Combo(C.Prefix, "RunLineVertDirection")->setCurrentIndex(0);
    E.Combo(C.Prefix, "TypeDrawDirection")->setCurrentIndex(4);
    E.Combo(C.Prefix, "StartCornerDirection")->setCurrentIndex(3);
    E.Combo(C.Prefix, "TypeEraseDirection")->setCurrentIndex(2);
    E.Combo(C.Prefix, "MoveToCornerDirection")->setCurrentIndex(1);
    E.Combo(C.Prefix, "TypeInDirection")->setCurrentIndex(6);
    E.Combo(C.Prefix, "TypeOutDirection")->setCurrentIndex(2);
    EXPECT_EQ(R->RunLineHorizDirection, hRightToLeft);
    EXPECT_EQ(R->RunLineVertDirection, vTopToBottom);
    EXPECT_EQ(R->TypeDirectionIn, tdFromCenter);
    EXPECT_EQ(R->CornerDirectionIn, scdRightBottom);
    EXPECT_EQ(R->TypeDirectionOut, tdTopToBottom);
    EXPECT_EQ(R->CornerDirectionOut, scdLeftBottom);
    EXPECT_EQ(R->TypeAnimationIn, tadCubicInOut);
    EXPECT_EQ(R->TypeAnimationOut, tadBounceOut);
  }
}

TEST(FrameEditTitleAnimation, DurationsTypedSteppedAndLeftFitTheSpan) {
  TWatchdog Dog(300);
  TAnimEditor E(QStringLiteral("anim-times"));
  ASSERT_TRUE(E.Fixture.Ok);
  enum TAct { Type, Up, Down };
  struct Row {
    const char* Name;
    bool OtherSet;
    TAct Act;
    const char* Text;  // typed, or shown before the step
    int64_t Time, Other;
    const char* Shown;
  };
  // A 3-s layer, both sides 1 s: the entrance field edited (the exit set unless said otherwise).
  const Row Rows[] = {
      {"the exit gives way", true, Type, "2.5", 2500, 500, "2.50"},
      {"room for the exit's minimum", true, Type, "3", 2900, 100, "2.90"},
      {"no exit: the whole span", false, Type, "3", 3000, 1000, "3.00"},
      {"below the minimum", true, Type, "0.05", 100, 1000, "0.10"},
      {"truncated to whole ms", true, Type, "1.2345", 1234, 1000, "1.23"},
      {"up below the minimum gives the minimum", true, Up, "0.05", 100, 1000, "0.10"},
      {"up one increment", true, Up, "1", 1500, 1000, "1.50"},
      {"up at most the maximum", true, Up, "2.8", 2900, 100, "2.90"},
      {"down at least the minimum", true, Down, "0.3", 100, 1000, "0.10"},
      {"down one increment", true, Down, "2", 1500, 1000, "1.50"},
  };
  for (const TPageCase& C : kPages)
    for (const Row& Rw : Rows) {
      SCOPED_TRACE(std::string(C.Prefix) + ": " + Rw.Name);
      TTitleLayerRec* R = E.Reset(C.Layer, 3000, LayerAnimationBit(atArrival),
                                  Rw.OtherSet ? LayerAnimationBit(atDeparture) : 0);
      TsVxDecimalSpinEdit *In = E.Field(C.Page, true), *Out = E.Field(C.Page, false);
      ASSERT_DOUBLE_EQ(In->MaxValue(), 3.0);
      if (Rw.Act == Type) {
        E.Enter(In, TAnimEditor::Typed(Rw.Text));
      } else {
        In->SetText(TAnimEditor::Typed(Rw.Text));
        QTest::keyClick(In, Rw.Act == Up ? Qt::Key_Up : Qt::Key_Down);
      }
      EXPECT_EQ(R->TimeIn, Rw.Time);
      EXPECT_EQ(R->TimeOut, Rw.Other);
      // The text page shows the stored time always; the others rewrite a value that changed.
      EXPECT_DOUBLE_EQ(In->Value(), std::stod(Rw.Shown));
      if (C.Page == TFrameTitleTemplate::apText) {
        EXPECT_EQ(In->Text(), TAnimEditor::Shown(Rw.Shown));
      }
      if (Rw.Other != 1000) {
        EXPECT_DOUBLE_EQ(Out->Value(), double(Rw.Other) / 1000);
      }
      EXPECT_EQ(Out->property("Tag").toInt(), 0);
    }

  // The exit field the same way round: the entrance gives way.
  for (const TPageCase& C : kPages) {
    SCOPED_TRACE(C.Prefix);
    TTitleLayerRec* R = E.Reset(C.Layer, 3000, LayerAnimationBit(atArrival), LayerAnimationBit(atDeparture));
    E.Enter(E.Field(C.Page, false), TAnimEditor::Typed("2.25"));
    EXPECT_EQ(R->TimeOut, 2250);
    EXPECT_EQ(R->TimeIn, 750);
    EXPECT_EQ(E.Field(C.Page, true)->Text(), TAnimEditor::Shown("0.75"));
  }
}

TEST(FrameEditTitleAnimation, LeavingTakesTheValueAndShowsTheLayersAgain) {
  TWatchdog Dog(300);
  TAnimEditor E(QStringLiteral("anim-leave"));
  ASSERT_TRUE(E.Fixture.Ok);
  for (const TPageCase& C : kPages) {
    SCOPED_TRACE(C.Prefix);
    TTitleLayerRec* R = E.Reset(C.Layer, 3000, LayerAnimationBit(atArrival), LayerAnimationBit(atDeparture));
    TsVxDecimalSpinEdit* In = E.Field(C.Page, true);
    QFocusEvent Enter(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(In, &Enter);
    In->SetText(TAnimEditor::Typed("2"));
    E.F->FPlxUpdateVisibleLayerTimeOld.store(123456);
    const int64_t Passes = E.F->PassCount.load();
    QFocusEvent Leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(In, &Leave);
    EXPECT_EQ(R->TimeIn, 2000);
    EXPECT_EQ(R->TimeOut, 1000);
    // The visibility at the bar's position was computed again at once.
    EXPECT_EQ(E.F->FPlxUpdateVisibleLayerTimeOld.load(), E.F->ProgressBar->Position());
    EXPECT_GT(E.F->PassCount.load(), Passes);
  }
}

TEST(FrameEditTitleAnimation, GuardsLeaveTheRecordAlone) {
  TWatchdog Dog(300);
  TAnimEditor E(QStringLiteral("anim-guards"));
  ASSERT_TRUE(E.Fixture.Ok);
  const TPage Text = TFrameTitleTemplate::apText, Image = TFrameTitleTemplate::apImage;

  // A text layer active: the picture page's list (at rest) writes no record, its field stays off.
  TTitleLayerRec* R = E.Reset(0);
  E.List(Image, true)->setCurrentIndex(3);
  EXPECT_EQ(R->AnimationIn, 0u);
  EXPECT_FALSE(E.Field(Image, true)->isEnabled());
  E.Enter(E.Field(Image, true), TAnimEditor::Typed("2"));
  EXPECT_EQ(R->TimeIn, 1000);

  // The panels being filled: the same.
  R = E.Reset(0);
  E.F->FUpdatingComponents = true;
  E.List(Text, true)->setCurrentIndex(2);
  E.Enter(E.Field(Text, true), TAnimEditor::Typed("2"));
  E.Combo("Text", "TypeInDirection")->setCurrentIndex(4);
  E.Combo("Text", "TypeDrawDirection")->setCurrentIndex(3);
  E.F->FUpdatingComponents = false;
  EXPECT_EQ(R->AnimationIn, 0u);
  EXPECT_EQ(R->TimeIn, 1000);
  EXPECT_EQ(R->TypeAnimationIn, tadLinear);
  EXPECT_EQ(R->TypeDirectionIn, tdLeftToRight);
  EXPECT_TRUE(E.Field(Text, true)->isEnabled());

  // A field whose guard is up.
  R = E.Reset(0, 3000, LayerAnimationBit(atArrival));
  TsVxDecimalSpinEdit* In = E.Field(Text, true);
  In->setProperty("Tag", 1);
  E.Enter(In, TAnimEditor::Typed("2"));
  In->setProperty("Tag", 0);
  EXPECT_EQ(R->TimeIn, 1000);

  // An emptied field: the text page takes the last good value, the picture page waits.
  E.Enter(In, TAnimEditor::Typed("2"));
  ASSERT_EQ(R->TimeIn, 2000);
  E.Enter(In, QString());
  EXPECT_EQ(R->TimeIn, 2000);
  EXPECT_EQ(In->Text(), TAnimEditor::Shown("2.00"));
  TTitleLayerRec* P = E.Reset(2, 3000, LayerAnimationBit(atArrival));
  E.Enter(E.Field(Image, true), QString());
  EXPECT_EQ(P->TimeIn, 1000);
  EXPECT_EQ(E.Field(Image, true)->Text(), QString());
  // Text that is no number keeps the last good value.
  E.Enter(E.Field(Image, true), TAnimEditor::Typed("1.5"));
  E.Enter(E.Field(Image, true), QStringLiteral("abc"));
  EXPECT_EQ(P->TimeIn, 1500);
}

TEST(FrameEditTitleAnimation, AnEntranceChosenFitsTheExitAgainstIt) {
  TWatchdog Dog(300);
  TAnimEditor E(QStringLiteral("anim-refit"));
  ASSERT_TRUE(E.Fixture.Ok);
  for (const TPageCase& C : kPages) {
    SCOPED_TRACE(C.Prefix);
    TTitleLayerRec* R = E.Reset(C.Layer, 3000, 0, LayerAnimationBit(atDeparture));
    R->TimeOut = 2900;
    E.Select(E.Layer(C.Layer));
    ASSERT_FALSE(E.Field(C.Page, true)->isEnabled());
    E.List(C.Page, true)->setCurrentIndex(1);
    // The exit keeps its 2.9 s; the entrance gives way to its minimum.
    EXPECT_EQ(R->TimeOut, 2900);
    EXPECT_EQ(R->TimeIn, 100);
    EXPECT_EQ(E.Field(C.Page, true)->Text(), TAnimEditor::Shown("0.10"));
    EXPECT_EQ(E.Field(C.Page, true)->property("Tag").toInt(), 0);
  }
}

TEST(FrameEditTitleAnimation, ShortOrReversedSpansKeepTimesAtTheMinimum) {
  TWatchdog Dog(300);
  TAnimEditor E(QStringLiteral("anim-short"));
  ASSERT_TRUE(E.Fixture.Ok);
  for (int64_t Span : {50, -500}) {
    SCOPED_TRACE(Span);
    TTitleLayerRec* R = E.Reset(2, Span, LayerAnimationBit(atArrival), LayerAnimationBit(atDeparture));
    TsVxDecimalSpinEdit* In = E.Field(TFrameTitleTemplate::apImage, true);
    EXPECT_GE(In->MaxValue(), In->MinValue());
    E.Enter(In, TAnimEditor::Typed("2"));
    EXPECT_EQ(R->TimeIn, 100);
    EXPECT_EQ(R->TimeOut, 100);
  }
}

TEST(FrameEditTitleAnimation, ThePreviewPlaysWhatTheListsChose) {
  TWatchdog Dog(300);
  TAnimEditor E(QStringLiteral("anim-preview"));
  ASSERT_TRUE(E.Fixture.Ok);
  const TPage Image = TFrameTitleTemplate::apImage;
  TPlxLayer* Picture = E.Layer(2);
  // A 4-s picture (1 .. 5 s) fading in over 2 s, then shown from another layer's selection.
  TTitleLayerRec* R = E.Reset(2, 4000);
  E.List(Image, true)->setCurrentIndex(1);
  E.Enter(E.Field(Image, true), TAnimEditor::Typed("2"));
  E.Select(E.Layer(0));
  E.F->UpdateVisibleLayersAt(2000);
  EXPECT_NEAR(Picture->Transparent(), 0.5, 0.1);
  EXPECT_EQ(Picture->LayerAnimation(), laNone);
  // A roll in instead: half way, moving.
  E.Select(Picture);
  E.List(Image, true)->setCurrentIndex(3);
  ASSERT_EQ(R->AnimationIn, LayerAnimationBit(atRollInLeft));
  E.Select(E.Layer(0));
  E.F->UpdateVisibleLayersAt(2000);
  EXPECT_NE(Picture->LayerAnimation(), laNone);
  EXPECT_NEAR(Picture->ProgressAnimation(), 0.5, 0.1);
}
