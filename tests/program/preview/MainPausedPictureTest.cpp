// The paused preview in the real window over a project as a user makes it (two moving gradients
// and a photo, joined by transitions): a change in the clip-properties panel shows the changed
// picture and never the emptied frames before it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "Dialogs/DlgOptions/DlgOptions.h"
#include "controls/ImageButton.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineEx.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "program/FrameSaveSupport.h"
#include "program/OptionsPanelSupport.h"
#include "program/window/Main.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The mean of the three colour channels over B, 0..255.
double PausedMean(const TBitmap32& B) {
  if (B.Empty()) return -1;
  double S = 0;
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x) {
      const TColor32 c = B.Pixel(x, y);
      S += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    }
  return S / (3.0 * B.Width() * B.Height());
}

// The mean absolute difference of the colour channels of two pictures of one size; 255 for sizes
// that differ.
double PausedDifference(const TBitmap32& A, const TBitmap32& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height() || A.Empty()) return 255;
  double S = 0;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x) {
      const TColor32 a = A.Pixel(x, y), b = B.Pixel(x, y);
      for (int Shift : {0, 8, 16}) S += std::abs(int((a >> Shift) & 0xFF) - int((b >> Shift) & 0xFF));
    }
  return S / (3.0 * A.Width() * A.Height());
}

class MainPausedPicture : public TWindowProjectTest {
public:
  static QString ProjectFile() {
    static const QString File =
        GenerateDemoProjectFile(TestRootDir() + QStringLiteral("mainpaused/"), QStringLiteral("paused.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 3); }

  TPlxPage* Page() const {
    TPlxView* V = W->PlxView();
    return V && V->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(V->Pages()->Item(0)) : nullptr;
  }
  // The preview paused at project time Us with its picture shown.
  void PauseAt(int64_t Us) {
    W->FFPlayersSeek(Us, true, false);
    ASSERT_TRUE(WaitPreviewSettled(*W));
    W->SetProgressBarPosition(Us / 1000);
    W->KickPreview();
    TickPreview(*W);
    ASSERT_TRUE(WaitPreviewShown(*W));
    ASSERT_TRUE(Page() && Page()->Bitmap());
    ASSERT_GT(PausedMean(*Page()->Bitmap()), 20) << "no picture before the change";
  }
  // The main slot's play frame composed directly from its decoded picture, beside the preview's own
  // ring; empty while the frame holds no decoded picture.
  bool ComposedNow(TBitmap32& Out) {
    TPlayerContext* C = W->FFPlayers ? W->FFPlayers->MainPlayerContext() : nullptr;
    if (!C) return false;
    TFrameRec Copy;
    {
      TFrameRec& F = C->Frame(C->IdxFramePlay());
      TFrameLock L(F, "ComposedNow");
      if (F.PTS.load() == PlayersNoPTS || F.BmpOrig.Empty()) return false;
      Copy.BmpOrig.Assign(F.BmpOrig);
      Copy.PTS = F.PTS.load();
    }
    PFrameRec P = &Copy;
    C->FrameApplyEffects(P);
    Out.Assign(Copy.BmpEff);
    return !Out.Empty();
  }
  TFormOptions* OpenPanel(int32_t Index, TOptionsCategory Category) {
    SelectOnlyClip(Index);
    return OpenOptionsPanel(*W, Category);
  }
};

}  // namespace

// Paused on a clip, each change of the panel, made through its own control, shows the changed
// picture: the frame composed from the slot's decoded picture with the new settings, and for the
// changes that alter the picture something else than before (the mirror: the old picture flipped).
// While the change is on its way the view shows a picture all the time, never the emptied frames.
TEST_F(MainPausedPicture, EveryPanelChangeShowsTheChangedPicture) {
  TWatchdog Dog{600};
  const int32_t Photo = 2;
  struct TCase {
    const char* Name;
    int32_t Clip;
    TOptionsCategory Category;
    std::function<void(TFormOptions&)> Change;
    bool Alters;  // the picture at the position differs from the one before
    bool Mirrors;
  };
  const TCase Cases[] = {
      {"mirror", 0, ocGeneral, [](TFormOptions& F) { F.CheckBoxHFlip->click(); }, true, true},
      {"speed 2x", 1, ocSpeed, [](TFormOptions& F) { QTest::mouseClick(F.SpeedLabels[5], Qt::LeftButton); }, false,
       false},
      {"stabilisation", 0, ocImprovement, [](TFormOptions& F) { F.VideoStabFilterBox->click(); }, false, false},
      {"background colour", Photo, ocGeneral, [](TFormOptions& F) { F.SetClipBackgroundColour(0x00D020); }, true,
       false},
      {"blurred background", Photo, ocGeneral, [](TFormOptions& F) { F.CheckBoxBgrBlur->click(); }, true, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TVideoItem* Clip = W->Editor->List[size_t(C.Clip)].get();
    // Inside the clip, clear of the transition into it.
    const int64_t Into = C.Clip > 0 ? W->Editor->List[size_t(C.Clip - 1)]->Transition.Duration * 1000 : 0;
    PauseAt(Clip->time_offset_us + Into + 500000);
    ASSERT_EQ(W->FFPlayers->FilePlayIndex(), C.Clip);
    TFormOptions* F = OpenPanel(C.Clip, C.Category);
    ASSERT_TRUE(F);
    TBitmap32 Before;
    Before.Assign(*Page()->Bitmap());
    C.Change(*F);
    double Darkest = 255;
    TBitmap32 Reference;
    const bool Shown = QTest::qWaitFor(
        [&] {
          const TBitmap32& Now = *Page()->Bitmap();
          Darkest = std::min(Darkest, PausedMean(Now));
          if (W->FFPlayers->Seeking(true) || PreviewComposing(*W) || !ComposedNow(Reference)) return false;
          return PausedDifference(Now, Reference) < 2 && (!C.Alters || PausedDifference(Now, Before) > 4);
        },
        60000);
    EXPECT_TRUE(Shown) << "the preview shows another picture than the composed one; difference "
                       << PausedDifference(*Page()->Bitmap(), Reference);
    EXPECT_GT(Darkest, 20) << "the preview went black on the way";
    if (C.Mirrors) {
      TBitmap32 Flipped;
      Flipped.Assign(Before);
      Flipped.FlipHorz();
      EXPECT_LT(PausedDifference(*Page()->Bitmap(), Flipped), 4) << "not the old picture mirrored";
    }
  }
}

// The camera button, paused inside a clip, inside the transition into the next one, and at once
// after a mirror was ticked in the panel: the file has the project's frame size and holds the
// picture the preview shows then (the transition's blend, the mirrored clip), not black; the
// "saved" window comes once for each.
TEST_F(MainPausedPicture, TheCameraSavesThePictureShown) {
  TWatchdog Dog{600};
  const QString Dir = MakeTestDir(QStringLiteral("paused-camera"));
  const TVideoItem* Second = W->Editor->List[1].get();
  struct TCase {
    const char* Name;
    int64_t Us;
    bool Mirror;  // tick the mirror just before the button
  };
  const TCase Cases[] = {{"clip", 1000000, false},
                         {"transition", Second->time_offset_us + 1000000, false},
                         {"mirrored", 1000000, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    PauseAt(C.Us);
    if (C.Mirror) {
      TFormOptions* F = OpenPanel(0, ocGeneral);
      ASSERT_TRUE(F);
      F->CheckBoxHFlip->click();
    }
    const QString File = Dir + QString::fromLatin1(C.Name) + QStringLiteral(".jpg");
    const int Saved = AnswerFrameSave([&] { QTest::mouseClick(W->ButtonFrameSave, Qt::LeftButton); }, true, Dir, File);
    EXPECT_EQ(Saved, 1);
    ASSERT_TRUE(QFileInfo::exists(File));
    TBitmap32 Back;
    Back.LoadFromFile(File);
    EXPECT_EQ(Back.Width(), W->VideoWidth());
    EXPECT_EQ(Back.Height(), W->VideoHeigth());
    EXPECT_GT(PausedMean(Back), 20) << "a black picture";
    // What the preview shows, settled, at the file's size.
    WaitPreviewComposed(*W);
    TickPreview(*W);
    TBitmap32 Shown;
    ASSERT_TRUE(ComposedNow(Shown));
    TBitmap32 Page;
    Page.Assign(*this->Page()->Bitmap());
    if (C.Mirror) {
      EXPECT_LT(PausedDifference(Page, Shown), 2) << "the preview does not show the mirrored frame";
    }
    Page.SetResampler(TResampler(TResamplerClass::TLinearResampler));
    TBitmap32 Sized;
    Sized.SetSize(Back.Width(), Back.Height());
    Sized.Draw(TRect(0, 0, Back.Width(), Back.Height()), Page.BoundsRect(), Page);
    EXPECT_LT(PausedDifference(Back, Sized), 6) << "the file is not the picture shown";
    if (TFormOptions* F = FormOptions; C.Mirror && F && F->CheckBoxHFlip->isChecked()) F->CheckBoxHFlip->click();
  }
}

// The ruler clicked at times inside the transition between the two clips (out of order) and then
// inside each clip: in the transition the clip coming in stands at its own frame of that time, not
// at its first one, and the view shows the blend, not the outgoing clip's frame alone; outside it
// the clip's frame.
TEST_F(MainPausedPicture, RulerClicksInsideATransitionShowThatTime) {
  TWatchdog Dog{600};
  const TVideoItem* First = W->Editor->List[0].get();
  const TVideoItem* Second = W->Editor->List[1].get();
  const int64_t Start = Second->time_offset_us, Length = int64_t(First->Transition.Duration) * 1000;
  ASSERT_GT(Length, 1000000);
  TTimeLineBlock& Block = *W->TimeLineEx->TimeLineBlock;
  for (const double Part : {0.5, 0.2, 0.8, 0.35, -0.25, 1.25}) {
    const int64_t Us = Start + int64_t(Part * double(Length));
    SCOPED_TRACE(Us);
    // What the ruler's press does: the cursor stands there and the window follows it.
    Block.SetTimePosition(Us / 1000);
    W->TimeLineMoveChangeTime(nullptr);
    ASSERT_TRUE(WaitPreviewSettled(*W));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !W->FFPlayers->IsBusy(); }, 60000));
    TickPreview(*W);
    TBitmap32 Main;
    ASSERT_TRUE(ComposedNow(Main));
    const TBitmap32& Shown = *Page()->Bitmap();
    EXPECT_GT(PausedMean(Shown), 20);
    if (Part < 0 || Part > 1) {
      EXPECT_LT(PausedDifference(Shown, Main), 2) << "not the clip's frame";
      continue;
    }
    TPlayerContext* Next = W->FFPlayers->GetNextPlayerContext();
    ASSERT_NE(Next, nullptr);
    ASSERT_EQ(Next->IndexVideo(), 1);
    const int64_t NextPTS = Next->Frame(Next->IdxFramePlay()).PTS.load();
    // Within two frames of the time in the clip coming in.
    EXPECT_NEAR(double(NextPTS), double(Us - Start), 80000.0) << "the clip coming in stands elsewhere";
    EXPECT_GT(PausedDifference(Shown, Main), 2) << "the outgoing clip's frame alone";
  }
}
