// The video pan-and-zoom editor: the rectangles' mapping through the clip's turn, the reset
// rectangle, the drag limits, and the window itself over a video made at test time: the frames of
// the span's ends, the shipped motions, a drag that makes the motion custom, what it stores, a clip
// whose file is missing, and closing while the worker decodes.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <vector>

#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "engine/panzoom/PanZoomFrameThread.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "engine/project/SplicerClass.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/PosBar.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/MediaFixtures.h"
#include "support/Watchdog.h"

namespace {

void ExpectRect(const TFloatRect& A, const TFloatRect& B, float Tol = 1e-5f) {
  EXPECT_NEAR(A.Left, B.Left, Tol);
  EXPECT_NEAR(A.Top, B.Top, Tol);
  EXPECT_NEAR(A.Right, B.Right, Tol);
  EXPECT_NEAR(A.Bottom, B.Bottom, Tol);
}

QString GrayVideo() { return MediaFixture(QStringLiteral("gray.mp4")); }

// The editor over "gray.mp4", ready to apply.
void OpenOnGray(TFormPanZoomSplicer& F, TVideoItemFile& V) {
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  F.LoadFromVideoItem(&V);
  ASSERT_TRUE(F.CanApply());
}

}  // namespace

// A quarter turn right stores the displayed (0.1, 0.2, 0.5, 0.6) as (0.2, 0.5, 0.6, 0.9); every turn
// reads back what it stored, 270 as -90.
TEST(PanZoomEditorGeometry, TurnsMapAndReadBack) {
  const TFloatRect D(0.1f, 0.2f, 0.5f, 0.6f);
  ExpectRect(PanZoomDisplayToStored(D, 90), TFloatRect(0.2f, 0.5f, 0.6f, 0.9f));
  for (int32_t Angle : {0, 90, -90, 180, 270}) {
    SCOPED_TRACE(Angle);
    ExpectRect(PanZoomStoredToDisplay(PanZoomDisplayToStored(D, Angle), Angle), D);
  }
  ExpectRect(PanZoomDisplayToStored(D, 270), PanZoomDisplayToStored(D, -90));
  EXPECT_EQ(PanZoomEditorAngle(45), 0);
  EXPECT_EQ(PanZoomEditorAngle(-180), 180);
}

// The reset rectangle is the largest of the project's shape, centred.
TEST(PanZoomEditorGeometry, ResetRectangle) {
  const TFloatRect L = PanZoomResetRect(1920, 1080, 1778, 1000);
  EXPECT_FLOAT_EQ(L.Left, 0);
  EXPECT_FLOAT_EQ(L.Right, 1920);
  EXPECT_NEAR(L.Bottom - L.Top, 1920 / 1.778, 0.01);
  EXPECT_NEAR(L.Top + L.Bottom, 1080, 0.01);
  const TFloatRect P = PanZoomResetRect(1080, 1920, 1778, 1000);
  EXPECT_FLOAT_EQ(P.Right - P.Left, 1080);
  EXPECT_NEAR(P.Bottom - P.Top, 1080 / 1.778, 0.01);
  EXPECT_NEAR(P.Top + P.Bottom, 1920, 0.01);
}

// The drag limits on a 100 x 50 picture: a move keeps the size and stops at the edges; a
// proportional corner past an edge pins it and keeps the old shape; the result is whole pixels.
TEST(PanZoomEditorGeometry, DraggedRectanglesStayInside) {
  struct TCase {
    const char* Name;
    TFloatRect O, N;
    TRBDragState State;
    bool Proportional;
    TFloatRect Want;
  };
  const TCase Cases[] = {
      {"move left", {10, 10, 50, 30}, {-5, 10, 35, 30}, dsMove, true, {0, 10, 40, 30}},
      {"move right", {10, 10, 50, 30}, {70, 10, 110, 30}, dsMove, true, {60, 10, 100, 30}},
      {"move down", {10, 10, 50, 30}, {10, 40, 50, 60}, dsMove, true, {10, 30, 50, 50}},
      {"corner past right and bottom", {10, 10, 50, 30}, {10, 10, 120, 60}, dsSizeBR, true, {10, 10, 90, 50}},
      {"free side", {10, 10, 50, 30}, {10, 10, 130, 30}, dsSizeR, false, {10, 10, 100, 30}},
      {"halves to even", {10, 10, 50, 30}, {10.5f, 11.5f, 50.5f, 31.5f}, dsMove, true, {10, 12, 50, 32}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFloatRect N = C.N;
    PanZoomKeepInside(C.O, N, C.State, C.Proportional, 100, 50);
    ExpectRect(N, C.Want);
  }
  // A proportional corner pinned at the right keeps the old width : height (4 : 1): 90 x 22.5,
  // the bottom then rounded to even.
  TFloatRect N(10, 10, 130, 40);
  PanZoomKeepInside(TFloatRect(10, 10, 50, 20), N, dsSizeBR, true, 100, 50);
  ExpectRect(N, TFloatRect(10, 10, 100, 32));
  EXPECT_FALSE(PanZoomRectStorable(TFloatRect(0, 0, 0, 1)));
  EXPECT_FALSE(PanZoomRectStorable(TFloatRect(0, 0, NAN, 1)));
}

// The editor over a video: both views have frames and rectangles; each shipped motion chosen is
// stored by its relative name and index; a rectangle moved off the motion makes it custom; the
// span is stored in ms of the source; the crop is switched off.
TEST(PanZoomEditorWindow, PresetsDragAndApply) {
  TWatchdog Watchdog;
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  V.CropInfo.FApply = true;
  TFormPanZoomSplicer F;
  F.LoadFromVideoItem(&V);
  ASSERT_TRUE(F.CanApply());
  EXPECT_TRUE(F.ButtonOk->isEnabled());
  EXPECT_EQ(F.windowTitle(), QStringLiteral("Эффект движения"));
  EXPECT_FALSE(F.Image32Start->Bitmap().Empty());
  EXPECT_FALSE(F.Image32End->Bitmap().Empty());
  // A clip that never had a motion opens with full-size rectangles of the project's shape.
  const float W = float(F.Image32Start->Bitmap().Width());
  ExpectRect(F.RubLayerStart->Location(), PanZoomResetRect(W, float(F.Image32Start->Bitmap().Height()), 1778, 1000),
             0.01f);
  ASSERT_GT(F.ComboBoxPresets->count(), 1) << "the shipped landscape motions";
  for (int32_t I = 1; I < F.ComboBoxPresets->count(); ++I) {
    SCOPED_TRACE(I);
    F.ComboBoxPresetsChange(I);
    EXPECT_EQ(F.ComboBoxPresets->currentIndex(), I);
    TVideoItemFile Out;
    ASSERT_TRUE(F.ApplyToVideoItem(Out));
    EXPECT_EQ(Out.PanZoomInfo.PresetIndex, I + 1);
    EXPECT_EQ(Out.PanZoomInfo.PresetName,
              QStringLiteral("Resources/PanZoomPresets/Horz/Preset%1.dat").arg(I));
    EXPECT_TRUE(PanZoomRectStorable(Out.PanZoomInfo.RectBgn));
    EXPECT_TRUE(PanZoomRectStorable(Out.PanZoomInfo.RectEnd));
  }
  // One pixel off the motion: custom.
  TFloatRect R = F.RubLayerStart->Location();
  R.Left += 1;
  R.Right += 1;
  F.RubLayerStart->SetLocation(R);
  F.ImageMouseMove(false);
  EXPECT_EQ(F.ComboBoxPresets->currentIndex(), 0);
  // The span: from 0.4 s to 1.2 s of the clip.
  F.SetSpan(400000, 1200000);
  ASSERT_TRUE(F.ApplyToVideoItem(V));
  EXPECT_EQ(V.PanZoomInfo.PresetIndex, 1);
  EXPECT_TRUE(V.PanZoomInfo.PresetName.isEmpty());
  EXPECT_TRUE(V.PanZoomInfo.Apply);
  EXPECT_FALSE(V.CropInfo.FApply);
  EXPECT_EQ(V.PanZoomInfo.TimeBgn, V.CutBegin + 400);
  EXPECT_EQ(V.PanZoomInfo.Duration, 800);
  EXPECT_NEAR(V.PanZoomInfo.RectBgn.Left, R.Left / W, 1e-5);
  // Opened again, the clip's own rectangles come back.
  TFormPanZoomSplicer G;
  G.LoadFromVideoItem(&V);
  ASSERT_TRUE(G.CanApply());
  ExpectRect(G.RubLayerStart->Location(), R, 0.51f);
  EXPECT_EQ(G.CutStart(), 400000);
  EXPECT_EQ(G.CutEnd(), 1200000);
}

// The span text reads back what it shows; a broken or reversed text is refused.
TEST(PanZoomEditorWindow, SpanText) {
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  TFormPanZoomSplicer F;
  F.LoadFromVideoItem(&V);
  F.SetSpan(250000, 1500000);
  int64_t S = 0, E = 0;
  ASSERT_TRUE(F.ReadCutEdit(F.EditCut->text(), S, E));
  EXPECT_EQ(S, 250000);
  EXPECT_EQ(E, 1500000);
  for (const char* Bad : {"", "00:00:01.000", "00:00:01.500 - 00:00:00.250", "00:00:00.000 - 09:00:00.000",
                          "aa:00:00.000 - 00:00:01.000", "00:61:00.000 - 00:00:01.000"}) {
    SCOPED_TRACE(Bad);
    EXPECT_FALSE(F.ReadCutEdit(QString::fromLatin1(Bad), S, E));
  }
}

// A clip whose file is gone: the window opens usable, without frames; "Применить" is off and
// nothing is stored.
TEST(PanZoomEditorWindow, MissingFileStoresNothing) {
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  V.VideoFile = QStringLiteral("/nonexistent/gone.mp4");
  const TPanZoomInfo Before = V.PanZoomInfo;
  TFormPanZoomSplicer F;
  F.LoadFromVideoItem(&V);
  EXPECT_FALSE(F.CanApply());
  EXPECT_FALSE(F.ButtonOk->isEnabled());
  EXPECT_FALSE(F.ApplyToVideoItem(V));
  EXPECT_EQ(V.PanZoomInfo.Apply, Before.Apply);
  EXPECT_EQ(V.PanZoomInfo.PresetIndex, Before.PresetIndex);
  F.ButtonOkClick();
  EXPECT_NE(F.result(), 1);
}

// The window closes while the worker decodes a new span end and while the preview plays.
TEST(PanZoomEditorWindow, ClosesWhileWorkersRun) {
  TWatchdog Watchdog;
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  for (bool Play : {false, true}) {
    SCOPED_TRACE(Play);
    auto F = std::make_unique<TFormPanZoomSplicer>();
    F->LoadFromVideoItem(&V);
    ASSERT_TRUE(F->CanApply());
    F->SetSpan(300000, 900000);
    F->RequestSpanFrames();
    if (Play) F->ButtonPlayClick();
    F.reset();
  }
}

// Escape: with a view enlarged it only shrinks the view back; otherwise it cancels the window (5).
TEST(PanZoomEditorWindow, EscapeShrinksAViewBeforeItCancels) {
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  TFormPanZoomSplicer F;
  F.LoadFromVideoItem(&V);
  F.show();
  for (bool End : {false, true}) {
    SCOPED_TRACE(End);
    (End ? F.EndSizeUpButton : F.StartSizeUpButton)->click();
    EXPECT_TRUE((End ? F.PanelStart : F.PanelEnd)->isHidden());
    QTest::keyClick(&F, Qt::Key_Escape);
    EXPECT_TRUE(F.isVisible());
    EXPECT_FALSE(F.PanelStart->isHidden());
    EXPECT_FALSE(F.PanelEnd->isHidden());
  }
  QTest::keyClick(&F, Qt::Key_Escape);
  EXPECT_FALSE(F.isVisible());
  EXPECT_EQ(F.result(), 5);
}

// The preview lays the motion on the player's frame: at the span's start the start rectangle's part
// of the frame shows, at its end the end rectangle's, at the project's shape.
TEST(PanZoomEditorWindow, PreviewShowsTheMotionOnTheFrame) {
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  TFormPanZoomSplicer F;
  F.LoadFromVideoItem(&V);
  ASSERT_TRUE(F.CanApply());
  const TBitmap32& B = F.Image32Start->Bitmap();
  const float W = float(B.Width()), H = float(B.Height());
  // Start on the left quarter, end on the right quarter.
  F.RubLayerStart->SetLocation(TFloatRect(0, H / 4, W / 4, H / 4 + W / 4 * 9 / 16));
  F.RubLayerEnd->SetLocation(TFloatRect(W * 3 / 4, H / 4, W, H / 4 + W / 4 * 9 / 16));
  F.SeekTimerTimer();
  // A frame of the source's size: red on the left half, blue on the right.
  QImage Frame(B.Width(), B.Height(), QImage::Format_ARGB32);
  Frame.fill(Qt::blue);
  for (int32_t y = 0; y < Frame.height(); ++y)
    for (int32_t x = 0; x < Frame.width() / 2; ++x) Frame.setPixel(x, y, qRgb(255, 0, 0));
  auto Centre = [&] {
    const TBitmap32& P = F.ImagePreview->Bitmap();
    EXPECT_NEAR(double(P.Width()) / P.Height(), 16.0 / 9.0, 0.02);
    const TColor32 C = P.PixelS(P.Width() / 2, P.Height() / 2);
    return std::pair<int32_t, int32_t>(int32_t((C >> 16) & 0xFF), int32_t(C & 0xFF));
  };
  const int64_t Base = V.CutBegin * 1000;
  F.DrawPreviewFrame(Frame, Base + F.CutStart());
  const auto [R0, B0] = Centre();
  EXPECT_GT(R0, 200);
  EXPECT_LT(B0, 60);
  F.DrawPreviewFrame(Frame, Base + F.CutEnd());
  const auto [R1, B1] = Centre();
  EXPECT_LT(R1, 60);
  EXPECT_GT(B1, 200);
}

// The preview's filter pop-up: it opens with the clip's filter checked, and a choice is what
// "Применить" stores.
TEST(PanZoomEditorWindow, FilterChoiceIsStored) {
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  V.PanZoomInfo.FilterMode = fmBiLine;
  TFormPanZoomSplicer F;
  F.LoadFromVideoItem(&V);
  ASSERT_TRUE(F.CanApply());
  F.FilterMenuPopup();
  QStringList Checked;
  for (QAction* A : F.PopupMenuFilter->actions())
    if (A->isChecked()) Checked << A->text();
  EXPECT_EQ(Checked, QStringList{QStringLiteral("Билинейная фильтрация")});
  for (TFilterMode Mode : {fmOff, fmThreeLine, fmBiLine}) {
    SCOPED_TRACE(int(Mode));
    F.FilterMenuClick(int32_t(Mode));
    TVideoItemFile Out;
    ASSERT_TRUE(F.ApplyToVideoItem(Out));
    EXPECT_EQ(Out.PanZoomInfo.FilterMode, Mode);
  }
}

// The frame steps of the span's ends on a 25 frame/s clip (a frame of 40 ms): up snaps to the
// frame grid (halves to even) and adds a frame, down truncates to it and takes one off; the ends
// stay inside the clip and apart.
TEST(PanZoomEditorWindow, FrameStepsOfTheSpanEnds) {
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  TFormPanZoomSplicer F;
  F.LoadFromVideoItem(&V);
  ASSERT_TRUE(F.CanApply());
  struct TCase {
    int32_t Tag;
    int64_t Start, End;
    int64_t WantStart, WantEnd;
  };
  const int64_t Max = F.ProgressBar->Max();
  const TCase Cases[] = {
      {1, 100000, 1000000, 120000, 1000000},  // 2.5 frames: to 2, plus one
      {2, 100000, 1000000, 40000, 1000000},
      {2, 20000, 1000000, 0, 1000000},         // not below the clip's start
      {3, 100000, 1000000, 100000, 1040000},
      {4, 100000, 1000000, 100000, 960000},
      {3, 100000, Max, 100000, Max},           // not beyond its end
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Tag);
    F.SetSpan(C.Start, C.End);
    F.ButtonUpLeftMouseDown(C.Tag);
    F.ButtonUpLeftMouseUp();
    EXPECT_EQ(F.CutStart(), C.WantStart);
    EXPECT_EQ(F.CutEnd(), C.WantEnd);
    EXPECT_FALSE(F.TimerUpDown->isActive());
  }
  // Held: one step at once, then one per tick.
  F.SetSpan(0, 1000000);
  F.ButtonUpLeftMouseDown(3);
  EXPECT_EQ(F.TimerUpDown->interval(), 400);
  F.TimerUpDownTimer();
  EXPECT_EQ(F.TimerUpDown->interval(), 100);
  F.ButtonUpLeftMouseUp();
  EXPECT_EQ(F.CutEnd(), 1080000);
}

// The span typed into its edit, with the caret where the typing left it: a start not before the
// end is pulled 0.1 s before it (or the end 0.1 s after a start of 0) and the text rewritten; a
// start retyped as it was with the caret in the end part keeps the seek on the end; the end is
// taken when it changed or the caret stands in it. The preview seeks to the edited end.
TEST(PanZoomEditorWindow, SpanTypedWithTheCaret) {
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(GrayVideo()));
  struct TCase {
    const char* Text;
    int32_t Caret;
    int64_t Start, End, Seek;  // Seek -1: no seek asked
    const char* Shown;         // the rewritten text, or null when the typed one stays
  };
  const TCase Cases[] = {
      {"00:00:01.500 - 00:00:01.000", 5, 900000, 1000000, 1000000, "00:00:00.900 - 00:00:01.000"},
      {"00:00:00.000 - 00:00:00.000", 3, 0, 100000, 100000, "00:00:00.000 - 00:00:00.100"},
      {"00:00:00.500 - 00:00:01.200", 20, 500000, 1200000, 1200000, nullptr},
      {"00:00:00.700 - 00:00:01.500", 5, 700000, 1500000, 700000, nullptr},
      {"00:00:00.500 - 00:00:01.500", 14, 500000, 1500000, 1500000, nullptr},
      {"00:00:00.500 - 00:00:01.500", 12, 500000, 1500000, 500000, nullptr},
      {"00:00:00.500 - 00:00:01.500", 13, 500000, 1500000, -1, nullptr},
      // Both ends beyond the old span move together.
      {"00:00:01.600 - 00:00:01.900", 20, 1600000, 1900000, 1900000, nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    SCOPED_TRACE(C.Caret);
    TFormPanZoomSplicer F;
    F.LoadFromVideoItem(&V);
    ASSERT_TRUE(F.CanApply());
    F.SetSpan(500000, 1500000);
    F.SeekTimer->stop();
    F.FSeekTime = -7;
    F.IsModified = false;
    F.EditCut->setText(QString::fromLatin1(C.Text));
    F.EditCut->setCursorPosition(C.Caret);
    F.EditCutChange(C.Caret);
    EXPECT_EQ(F.CutStart(), C.Start);
    EXPECT_EQ(F.CutEnd(), C.End);
    EXPECT_TRUE(F.IsModified);
    EXPECT_TRUE(F.FCutFlag);
    if (C.Seek >= 0) {
      EXPECT_TRUE(F.SeekTimer->isActive());
      EXPECT_EQ(F.FSeekTime, V.CutBegin * 1000 + C.Seek);
    } else {
      EXPECT_FALSE(F.SeekTimer->isActive());
    }
    EXPECT_EQ(F.EditCut->text(), QString::fromLatin1(C.Shown ? C.Shown : C.Text));
  }
}

// A span handle dragged on the bar snaps to the play position within 10 pixels; pulled farther it
// is released for the rest of the drag; a drag that begins on the play position leaves it freely
// and snaps on coming back; a play position on the other handle never catches it. Offsets are in
// pixels from the play position, the last one where the handle is let go.
TEST(PanZoomEditorWindow, SpanHandlesSnapToThePlayPosition) {
  TVideoItemFile V;
  TFormPanZoomSplicer F;
  ASSERT_NO_FATAL_FAILURE(OpenOnGray(F, V));
  F.ProgressBar->resize(440, F.ProgressBar->height());
  const int32_t Width = F.ProgressBar->BarWidth();
  ASSERT_GT(Width, 100);
  const double S = double(F.ProgressBar->Max() - F.ProgressBar->Min()) / Width;
  struct TCase {
    const char* Name;
    bool End;                 // the end handle dragged, else the start handle
    int64_t Position, Start, EndAt;
    std::vector<int32_t> Moves;
    bool Snapped;             // let go on the play position, else where the pointer left it
  };
  const TCase Cases[] = {
      {"comes near", false, 1000000, 200000, 1800000, {-40, -20, -5}, true},
      {"pulled away", false, 1000000, 200000, 1800000, {-40, -5, -30, -6}, false},
      {"end handle comes near", true, 1000000, 200000, 1800000, {40, 8}, true},
      {"began on it", false, 1000000, 1000000, 1800000, {-6}, false},
      {"began on it, came back", false, 1000000, 1000000, 1800000, {-6, -30, -7}, true},
      {"on the other handle", false, 1000000, 200000, 1000000, {-30, -4}, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    F.SetSpan(C.Start, C.EndAt);
    F.ProgressBar->SetPosition(C.Position);
    const TMovingState State = C.End ? msRightCut : msLeftCut;
    F.ProgressBarChangePosBegin(State);
    int64_t Pointer = 0;
    for (int32_t Px : C.Moves) {
      Pointer = C.Position + int64_t(std::llround(Px * S));
      // The bar has moved the handle to the pointer before it reports the move.
      if (C.End)
        F.ProgressBar->SetCutEnd(Pointer);
      else
        F.ProgressBar->SetCutBegin(Pointer);
      F.ProgressBarChangePosMoving(State);
    }
    F.ProgressBarChangePosEnd(State);
    const int64_t Got = C.End ? F.CutEnd() : F.CutStart();
    EXPECT_EQ(Got, C.Snapped ? C.Position : Pointer);
    EXPECT_EQ(F.FBarTag, 0);
    EXPECT_TRUE(F.IsModified);
  }
}

// The player bar's frame steps on a 25 frame/s clip: on by one frame from the frame grid, back by
// one, never before the clip's start; a step after a span edit first returns to where the play
// position was.
TEST(PanZoomEditorWindow, PlayerBarFrameSteps) {
  TWatchdog Watchdog;
  TVideoItemFile V;
  TFormPanZoomSplicer F;
  ASSERT_NO_FATAL_FAILURE(OpenOnGray(F, V));
  ASSERT_EQ(F.FFrameDuration, 40000);
  const int64_t C = V.CutBegin * 1000;
  F.SeekPreviewNow(C + 400000);
  EXPECT_EQ(F.ProgressBar->Position(), 400000);
  F.ButtonNextStepClick();
  EXPECT_EQ(F.ProgressBar->Position(), 440000);
  F.ButtonNextStepClick();
  EXPECT_EQ(F.ProgressBar->Position(), 480000);
  F.ButtonBackStepClick();
  EXPECT_EQ(F.ProgressBar->Position(), 440000);
  F.SeekPreviewNow(C);
  F.ButtonBackStepClick();
  EXPECT_EQ(F.ProgressBar->Position(), 0);
  // A span end stepped moves the preview to it; the next step starts from the old play position.
  F.SeekPreviewNow(C + 400000);
  F.ButtonUpLeftMouseDown(3);
  F.ButtonUpLeftMouseUp();
  EXPECT_TRUE(F.FCutFlag);
  F.ButtonNextStepClick();
  EXPECT_FALSE(F.FCutFlag);
  EXPECT_EQ(F.ProgressBar->Position(), 440000);
}

// Swap and copy of the rectangles (their buttons hidden, their commands live), and the save as a
// new preset into a folder of the test's own: the next free number, the rectangles as fractions
// without a motion type, a browser picture beside it, and the list filled anew.
TEST(PanZoomEditorWindow, SwapCopyAndSaveAsPreset) {
  TVideoItemFile V;
  TFormPanZoomSplicer F;
  ASSERT_NO_FATAL_FAILURE(OpenOnGray(F, V));
  EXPECT_TRUE(F.ButtonSwap->isHidden());
  EXPECT_TRUE(F.ButtonCopy->isHidden());
  EXPECT_FALSE(F.ItemSavePreset->isVisible());
  EXPECT_FALSE(F.ItemSavePresetSeparator->isVisible());
  const TFloatRect A(0, 0, 160, 90), B(80, 60, 240, 150);
  F.RubLayerStart->SetLocation(A);
  F.RubLayerEnd->SetLocation(B);
  F.IsModified = false;
  F.ButtonSwapClick();
  ExpectRect(F.RubLayerStart->Location(), B);
  ExpectRect(F.RubLayerEnd->Location(), A);
  EXPECT_TRUE(F.IsModified);
  F.ItemCopyStartToEnd->trigger();
  ExpectRect(F.RubLayerEnd->Location(), B);
  F.RubLayerStart->SetLocation(A);
  F.ItemCopyEndToStart->trigger();
  ExpectRect(F.RubLayerStart->Location(), B);

  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Folder = Dir.path() + QLatin1Char('/');
  // Number 1 is taken by a preset file already.
  TPanZoomPresetData Old;
  WritePanZoomPresetFile(Folder + QStringLiteral("Preset1.dat"), Old, true);
  QImage(120, 68, QImage::Format_RGB32).save(Folder + QStringLiteral("Preset1.png"));
  F.PathPresets = Folder;
  F.RubLayerStart->SetLocation(A);
  F.RubLayerEnd->SetLocation(B);
  F.ItemSavePresetClick();
  TPanZoomPresetData Read;
  ASSERT_TRUE(ReadPanZoomPresetFile(Folder + QStringLiteral("Preset2.dat"), Read));
  const float W = float(F.Image32Start->Bitmap().Width()), H = float(F.Image32Start->Bitmap().Height());
  ExpectRect(Read.Start, TFloatRect(A.Left / W, A.Top / H, A.Right / W, A.Bottom / H));
  ExpectRect(Read.End, TFloatRect(B.Left / W, B.Top / H, B.Right / W, B.Bottom / H));
  EXPECT_EQ(Read.Motion, mtLinear);
  const QImage Picture(Folder + QStringLiteral("Preset2.png"));
  EXPECT_EQ(Picture.width(), 120);
  EXPECT_EQ(F.FPresetFiles.size(), 2);
  EXPECT_EQ(F.ComboBoxPresets->count(), 3);
  // A folder that cannot be written leaves nothing behind and the window usable.
  F.PathPresets = QStringLiteral("/nonexistent/presets/");
  F.ItemSavePresetClick();
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent/presets/Preset1.dat")));
  EXPECT_TRUE(F.CanApply());
}
