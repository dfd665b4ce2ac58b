// The text and animation window after a text layer is added: the lists and fields filled from the
// layer's record, every choice written back into it at once, durations fitted into the layer's
// length, and nothing lost when the window closes right after an edit.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "Dialogs/DlgAfterAddTextLayer/DlgAfterAddTextLayer.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/NumberEdits.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/ModalSupport.h"
#include "support/Watchdog.h"

namespace {

constexpr uint32_t Bit(TLayerAnimationType Kind) { return uint32_t(1) << uint32_t(Kind); }

struct TViewFree {
  void operator()(TPlxView* V) const { V->Free(); }
};

// The window's side: one text layer on a 5-second track. The page's text reaches the layer only when
// the page is applied; a template save records what the layer and its record hold at that moment.
class TFakeTextHost : public IAfterAddTextLayerHost {
public:
  TFakeTextHost() : View(TPlxView::Create(nullptr)), Track(nullptr) {
    View->Empty();
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
    Layer = TPlxLayerText::Create(Page);
    Layer->SetID(7);
    Layer->Text()->SetText(QStringLiteral("Текст"));
    Track.CutBegin = 1000;
    Track.CutEnd = 6000;
    Track.AddPlxLayer(7, Layer);
  }
  TPlxRec& Rec() { return *Track.GetPlxRecFromIndex(0); }

  TPlxLayerText* ActiveTextLayer() override { return Active ? Layer : nullptr; }
  TLayerTrack* FindLayerTrack(const TPlxLayer* L) override { return L == Layer ? &Track : nullptr; }
  void SetPageText(const QString& Text) override { PageText = Text; }
  void SettingsPanelToText(bool) override { Layer->Text()->SetText(PageText); }
  void SaveTemplate() override {
    SavedText = Layer->Text()->Text();
    SavedRec = Rec();
    ++Saves;
  }
  void SetModified() override { Modified = true; }
  void RepaintTimeline() override { ++Repaints; }
  void RunPLXUpdate() override {
    SettingsPanelToText(false);
    SaveTemplate();
  }
  QString ChosenStyleName() override { return QStringLiteral("a_serif.png"); }

  std::unique_ptr<TPlxView, TViewFree> View;
  TPlxLayerText* Layer = nullptr;
  TLayerTrack Track;
  bool Active = true;
  QString PageText;
  QString SavedText;
  TPlxRec SavedRec;
  int Saves = 0;
  int Repaints = 0;
  bool Modified = false;
};

// A choice as the user makes it.
void Pick(QComboBox* Box, int Item) {
  Box->setCurrentIndex(Item);
  emit Box->activated(Item);
}

// A duration typed and confirmed by leaving the field.
void TypeDuration(TsVxDecimalSpinEdit* Field, const char* Text) {
  Field->SetText(QString::fromUtf8(Text));
  Field->OnExit(Field);
}

double Shown(TsVxDecimalSpinEdit* Field) { return Field->Value(); }

}  // namespace

// Filled from the record: an exact one-kind set picks its row, anything else "Без анимации" with the
// value kept until the user chooses; the fields' maxima are the track's length.
TEST(DlgAfterAddTextLayer, FilledFromTheRecord) {
  TWatchdog Dog(120);
  struct {
    const char* Name;
    uint32_t In, Out;
    int InItem, OutItem;
  } const Rows[] = {
      {"fade in, fade out", Bit(atArrival), Bit(atDeparture), 1, 1},
      {"typewriter, to a corner", Bit(atCharByCharIn), Bit(atMoveToCorner), 14, 10},
      {"two kinds at once", Bit(atArrival) | Bit(atZoomIn), 0, 0, 0},
      {"an exit kind in the entrance", Bit(atDeparture), Bit(atArrival), 0, 0},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFakeTextHost Host;
    Host.Rec().AnimationIn = R.In;
    Host.Rec().AnimationOut = R.Out;
    Host.Rec().AnimTimeIn = 1500;
    Host.Rec().AnimTimeOut = 700;
    Host.Rec().TypeAnimationOut = tadCubicOut;
    Host.Rec().CornerDirectionOut = scdRightBottom;
    TFormAfterAddTextLayer F(Host);
    F.LayerToComponents();
    EXPECT_EQ(F.ComboBoxTextAnimationIn->currentIndex(), R.InItem);
    EXPECT_EQ(F.ComboBoxTextAnimationOut->currentIndex(), R.OutItem);
    EXPECT_DOUBLE_EQ(Shown(F.DecimalSpinEditTextAnimTimeIn), 1.5);
    EXPECT_DOUBLE_EQ(Shown(F.DecimalSpinEditTextAnimTimeOut), 0.7);
    EXPECT_DOUBLE_EQ(F.DecimalSpinEditTextAnimTimeIn->MaxValue(), 5.0);
    EXPECT_EQ(F.TextTypeOutDirection->currentIndex(), int(tadCubicOut));
    EXPECT_EQ(F.TextMoveToCornerDirection->currentIndex(), int(scdRightBottom));
    // Filling changed nothing.
    EXPECT_EQ(Host.Rec().AnimationIn, R.In);
    EXPECT_EQ(Host.Rec().AnimationOut, R.Out);
    EXPECT_EQ(Host.Rec().AnimTimeIn, 1500);
    EXPECT_FALSE(F.TimerPLXUpdate->isActive());
  }
}

// The user's choices land in the record at once: a running line clears the exit and turns off the
// exit and both durations, showing its direction; each direction list writes its own field.
TEST(DlgAfterAddTextLayer, ChoicesLandInTheRecord) {
  TWatchdog Dog(120);
  TFakeTextHost Host;
  Host.Rec().AnimationOut = Bit(atDeparture);
  TFormAfterAddTextLayer F(Host);
  F.LayerToComponents();
  F.show();
  Pick(F.ComboBoxTextAnimationIn, 13);
  EXPECT_EQ(Host.Rec().AnimationIn, Bit(atMoveFromCorner));
  EXPECT_TRUE(F.TextStartCornerDirection->isVisible());
  EXPECT_TRUE(F.PanelTextTypeInDirection->isVisible());
  EXPECT_TRUE(F.TimerPLXUpdate->isActive());
  Pick(F.ComboBoxTextAnimationIn, 14);
  EXPECT_FALSE(F.PanelTextRunLineDirection->isVisible());
  EXPECT_FALSE(F.PanelTextTypeInDirection->isVisible());
  Pick(F.ComboBoxTextAnimationIn, 6);
  EXPECT_EQ(Host.Rec().AnimationIn, Bit(atRunLineHoriz));
  EXPECT_EQ(Host.Rec().AnimationOut, 0u);
  EXPECT_EQ(F.ComboBoxTextAnimationOut->currentIndex(), 0);
  EXPECT_FALSE(F.ComboBoxTextAnimationOut->isEnabled());
  EXPECT_FALSE(F.DecimalSpinEditTextAnimTimeIn->isEnabled());
  EXPECT_FALSE(F.DecimalSpinEditTextAnimTimeOut->isEnabled());
  EXPECT_TRUE(F.TextRunLineHorizDirection->isVisible());
  EXPECT_EQ(F.TextRunLineHorizDirection->currentText(), QStringLiteral("Справа налево"));
  EXPECT_FALSE(F.TextRunLineVertDirection->isVisible());
  Pick(F.ComboBoxTextAnimationIn, 0);
  Pick(F.ComboBoxTextAnimationOut, 10);
  EXPECT_EQ(Host.Rec().AnimationOut, Bit(atMoveToCorner));
  EXPECT_TRUE(F.TextMoveToCornerDirection->isVisible());
  EXPECT_FALSE(F.TextTypeEraseDirection->isVisible());
  EXPECT_TRUE(F.PanelTextTypeOutDirection->isVisible());

  struct {
    int List, Item;
    std::function<int(const TPlxRec&)> Field;
  } const Lists[] = {
      {0, 0, [](const TPlxRec& R) { return int(R.RunLineHorizDirection); }},
      {1, 1, [](const TPlxRec& R) { return int(R.RunLineVertDirection); }},
      {2, 4, [](const TPlxRec& R) { return int(R.TypeDirectionIn); }},
      {3, 2, [](const TPlxRec& R) { return int(R.CornerDirectionIn); }},
      {4, 6, [](const TPlxRec& R) { return int(R.TypeAnimationIn); }},
      {5, 3, [](const TPlxRec& R) { return int(R.TypeDirectionOut); }},
      {6, 1, [](const TPlxRec& R) { return int(R.CornerDirectionOut); }},
      {7, 5, [](const TPlxRec& R) { return int(R.TypeAnimationOut); }},
  };
  for (const auto& L : Lists) {
    SCOPED_TRACE(L.List);
    Pick(F.Directions[size_t(L.List)], L.Item);
    EXPECT_EQ(L.Field(Host.Rec()), L.Item);
  }
  // Without an active text layer nothing is written.
  Host.Active = false;
  Pick(F.ComboBoxTextAnimationIn, 1);
  Pick(F.TextTypeInDirection, 0);
  EXPECT_EQ(Host.Rec().AnimationIn, 0u);
  EXPECT_EQ(Host.Rec().TypeAnimationIn, tadCubicInOut);
}

// Durations on the 5-second layer with a 1-second fade out: the typed entrance wins and the exit gives
// way down to its minimum; a value that is no number keeps the last good one; turning an entrance on
// fits the stored entrance beside the exit.
TEST(DlgAfterAddTextLayer, DurationsFitTheLayer) {
  TWatchdog Dog(120);
  struct {
    const char* Typed;
    int64_t In, Out;
  } const Rows[] = {{"4.5", 4500, 500}, {"20", 4900, 100}, {"2,25", 2250, 100}};
  TFakeTextHost Host;
  Host.Rec().AnimationIn = Bit(atArrival);
  Host.Rec().AnimationOut = Bit(atDeparture);
  Host.Rec().AnimTimeIn = 1000;
  Host.Rec().AnimTimeOut = 1000;
  TFormAfterAddTextLayer F(Host);
  F.LayerToComponents();
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Typed);
    TypeDuration(F.DecimalSpinEditTextAnimTimeIn, R.Typed);
    EXPECT_EQ(Host.Rec().AnimTimeIn, R.In);
    EXPECT_EQ(Host.Rec().AnimTimeOut, R.Out);
    EXPECT_DOUBLE_EQ(Shown(F.DecimalSpinEditTextAnimTimeIn), double(R.In) / 1000);
    EXPECT_DOUBLE_EQ(Shown(F.DecimalSpinEditTextAnimTimeOut), double(R.Out) / 1000);
  }
  TypeDuration(F.DecimalSpinEditTextAnimTimeIn, "abc");
  EXPECT_EQ(Host.Rec().AnimTimeIn, 2250);
  // Enter in the entrance field takes the value as well.
  F.DecimalSpinEditTextAnimTimeIn->SetText(QStringLiteral("1.0"));
  QTest::keyClick(F.DecimalSpinEditTextAnimTimeIn, Qt::Key_Return);
  EXPECT_EQ(Host.Rec().AnimTimeIn, 1000);
  // The arrows: one increment, never past the layer's length less the exit's minimum.
  F.DecimalSpinEditTextAnimTimeIn->OnUpClick(F.DecimalSpinEditTextAnimTimeIn);
  EXPECT_EQ(Host.Rec().AnimTimeIn, 1500);
  TypeDuration(F.DecimalSpinEditTextAnimTimeIn, "4.9");
  F.DecimalSpinEditTextAnimTimeIn->OnUpClick(F.DecimalSpinEditTextAnimTimeIn);
  EXPECT_EQ(Host.Rec().AnimTimeIn, 4900);
  F.DecimalSpinEditTextAnimTimeIn->OnDownClick(F.DecimalSpinEditTextAnimTimeIn);
  EXPECT_EQ(Host.Rec().AnimTimeIn, 4400);

  // A track shorter than the least duration, or ending before it starts: the fields keep a range
  // and the times stay at the least duration, never negative.
  for (const int64_t End : {1050, 500}) {
    SCOPED_TRACE(End);
    TFakeTextHost Short;
    Short.Track.CutEnd = End;
    Short.Rec().AnimationIn = Bit(atArrival);
    Short.Rec().AnimationOut = Bit(atDeparture);
    TFormAfterAddTextLayer S(Short);
    S.LayerToComponents();
    EXPECT_GE(S.DecimalSpinEditTextAnimTimeIn->MaxValue(), S.DecimalSpinEditTextAnimTimeIn->MinValue());
    TypeDuration(S.DecimalSpinEditTextAnimTimeIn, "3");
    EXPECT_EQ(Short.Rec().AnimTimeIn, 100);
    EXPECT_EQ(Short.Rec().AnimTimeOut, 100);
  }

  // No entrance, durations that no longer fit: choosing one shrinks the entrance beside the exit.
  TFakeTextHost Stale;
  Stale.Rec().AnimationOut = Bit(atDeparture);
  Stale.Rec().AnimTimeIn = 4000;
  Stale.Rec().AnimTimeOut = 3000;
  TFormAfterAddTextLayer G(Stale);
  G.LayerToComponents();
  ASSERT_FALSE(G.DecimalSpinEditTextAnimTimeIn->isEnabled());
  Pick(G.ComboBoxTextAnimationIn, 1);
  EXPECT_TRUE(G.DecimalSpinEditTextAnimTimeIn->isEnabled());
  EXPECT_EQ(Stale.Rec().AnimTimeOut, 3000);
  EXPECT_EQ(Stale.Rec().AnimTimeIn, 2000);
  EXPECT_DOUBLE_EQ(Shown(G.DecimalSpinEditTextAnimTimeIn), 2.0);
}

// The typed text goes to the text page, the track's caption is the text on one line; an edit made
// just before the window closes (by its button or by Escape) still reaches the layer and the saved
// template; the box answers whether to show the window again.
TEST(DlgAfterAddTextLayer, LastEditsSurviveTheClose) {
  TWatchdog Dog(120);
  struct {
    const char* Name;
    bool Escape;
    bool NoShow;
  } const Rows[] = {{"button", false, false}, {"Escape", true, true}};
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFakeTextHost Host;
    bool Show = true;
    WithModal<TFormAfterAddTextLayer, bool>(
        [&] {
          ShowAfterAddTextLayerDialog(nullptr, Host, Show);
          return true;
        },
        [&](TFormAfterAddTextLayer* D) {
          EXPECT_TRUE(IsAfterAddTextLayerDialogVisible());
          EXPECT_EQ(D->MemoText->toPlainText(), QStringLiteral("Текст"));
          EXPECT_TRUE(D->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
          D->CheckBoxNoShow->setChecked(R.NoShow);
          Pick(D->ComboBoxTextAnimationIn, 1);
          D->DecimalSpinEditTextAnimTimeIn->setFocus();
          D->DecimalSpinEditTextAnimTimeIn->SetText(QStringLiteral("2.5"));
          D->MemoText->setPlainText(QStringLiteral("  Привет\nмир "));
          EXPECT_EQ(Host.Track.Title, QStringLiteral("Привет мир"));
          if (R.Escape)
            QTest::keyClick(D, Qt::Key_Escape);
          else
            D->ButtonApply->click();
        });
    EXPECT_FALSE(IsAfterAddTextLayerDialogVisible());
    EXPECT_EQ(Show, !R.NoShow);
    EXPECT_TRUE(Host.Modified);
    EXPECT_GE(Host.Repaints, 1);
    EXPECT_EQ(Host.Layer->Text()->Text(), QStringLiteral("  Привет\nмир "));
    EXPECT_EQ(Host.SavedText, Host.Layer->Text()->Text());
    EXPECT_EQ(Host.SavedRec.AnimationIn, Bit(atArrival));
    EXPECT_EQ(Host.SavedRec.AnimTimeIn, 2500);
  }
  // With the setting off, or no text layer active, nothing opens.
  for (const bool Setting : {false, true}) {
    TFakeTextHost Host;
    Host.Active = Setting;
    bool Show = !Setting;
    EXPECT_EQ(ModalWindowsDuring([&] { ShowAfterAddTextLayerDialog(nullptr, Host, Show); }), 0);
    EXPECT_EQ(Show, !Setting);
  }
}
