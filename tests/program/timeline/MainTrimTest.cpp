// The trim command in the real window on a generated project whose lanes are linked to the clips:
// a video clip from the clip pop-up (in the real trim window and with a window that answers by the
// table), a music track from its lane's pop-up, a photo's time for one and for every photo. Each
// accepted change is one undo step whose undo and redo give the models before and after; an
// untouched window changes nothing; the commands follow the selection.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "Dialogs/DlgCutPhoto/DlgCutPhoto.h"
#include "Dialogs/DlgCutTitles/DlgCutTitles.h"
#include "Dialogs/DlgCutVideo/DlgCutVideo.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/NumberEdits.h"
#include "platform/base/FormatSettings.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainTrim : public TWindowProjectTest {
public:
  static QString ProjectFile() {
    static const QString File = [] {
      TProjectShape Shape = TProjectShape::Small();
      Shape.Clips = 16;
      return GenerateProjectFile(TestRootDir() + QStringLiteral("maintrim/"), Shape, QStringLiteral("trim.prjnsp"));
    }();
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 16); }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  TVideoItem* Clip(int32_t i) { return W->Editor->List[size_t(i)].get(); }
  int32_t FirstOf(TVideoItemType Kind, int32_t After = -1) {
    for (int32_t i = After + 1; i < W->Editor->Count(); ++i)
      if (Clip(i)->TypeItem == Kind) return i;
    return -1;
  }
  // A video clip whose cut does not start at the file's start.
  int32_t FirstVideoNotAtStart() {
    for (int32_t i = 0; i < W->Editor->Count(); ++i)
      if (Clip(i)->TypeItem == tiVideo && Clip(i)->CutBegin > 0) return i;
    return -1;
  }
  void Select(int32_t Index) { SelectOnlyClip(Index); }
  void SelectMusicTrack(int32_t Index) {
    TL().DeselectAll(-1);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) TL().FrameList().GetFrame(i)->SetSelect(false);
    TL().LayerMusic().GetTrack(Index)->SetSelect(true);
    W->SpeedButtonsToolsTestEnable();
  }
  QAction* PopupItem(const char* Name) { return W->PopupMenuTimeLineItem(QString::fromLatin1(Name)); }
};

}  // namespace

// The commands follow the selection: video clips, photos, titles and tracks; not slides.
TEST_F(MainTrim, CommandsFollowTheSelection) {
  TWatchdog Watchdog;
  for (TVideoItemType Kind : {tiVideo, tiPhoto, tiTitle, tiSlide}) {
    const int32_t i = FirstOf(Kind);
    ASSERT_GE(i, 0);
    Select(i);
    const bool On = Kind != tiSlide;
    EXPECT_EQ(W->SpeedButtonToolsCut->isEnabled(), On) << int(Kind);
    W->PopupMenuTimeLine()->aboutToShow();
    EXPECT_EQ(PopupItem("PopupMenuTimeLineTrim")->isEnabled(), On) << int(Kind);
  }
  SelectMusicTrack(0);
  EXPECT_TRUE(W->SpeedButtonToolsCut->isEnabled());
  EXPECT_TRUE(W->CommandWindowAvailable(QStringLiteral("PMItemCutAudio")));
  // Without the trim window the commands are greyed.
  W->ClipTools.CutVideo = nullptr;
  for (const char* N : {"SpeedButtonToolsCut", "PopupMenuTimeLineTrim", "PMItemCutAudio"})
    EXPECT_FALSE(W->CommandWindowAvailable(QString::fromLatin1(N))) << N;
}

// A video clip by the table: what the window is given, what is stored, one step (none when the cut
// comes back unchanged), the linked lanes keeping their place after the clip.
TEST_F(MainTrim, VideoClipByTheTable) {
  TWatchdog Watchdog;
  const int32_t i = FirstVideoNotAtStart();
  ASSERT_GE(i, 0);
  struct {
    int64_t Begin, End;  // ms answered; -1: as given
    int32_t Steps;
  } const Rows[] = {{-1, -1, 0}, {300, 1500, 1}, {100, 1800, 1}};
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Begin);
    Select(i);
    auto* V = dynamic_cast<TVideoItemFile*>(Clip(i));
    ASSERT_NE(V, nullptr);
    const int64_t OldB = V->CutBegin, OldE = V->CutEnd;
    bool Called = false;
    W->ClipTools.CutVideo = [&](bool Audio, const QString& Title, const QString& File, const TCropInfo&, int32_t Angle,
                                int64_t& B, int64_t& E, int64_t Max, bool, double Frame) {
      Called = true;
      EXPECT_FALSE(Audio);
      EXPECT_EQ(Title, QStringLiteral("Обрезать видео"));
      EXPECT_EQ(File, V->VideoFile);
      EXPECT_EQ(Angle, V->GetAngleRotate());
      EXPECT_EQ(B, OldB * 1000);
      EXPECT_EQ(E, OldE * 1000);
      EXPECT_EQ(Max, V->Duration * 1000);
      EXPECT_DOUBLE_EQ(Frame, V->FrameDuration() * 1000);
      if (R.Begin >= 0) B = R.Begin * 1000 + 999;  // the window's microseconds are truncated
      if (R.End >= 0) E = R.End * 1000;
      return 1;
    };
    RoundTrip([&] { PopupItem("PopupMenuTimeLineTrim")->trigger(); }, R.Steps);
    EXPECT_TRUE(Called);
    if (R.Steps == 0) continue;
    const TFrame* F = TL().FrameList().GetFrame(i);
    EXPECT_EQ(V->CutBegin, R.Begin);
    EXPECT_EQ(V->CutEnd, R.End);
    EXPECT_EQ(F->CutLeft(), R.Begin);
    EXPECT_EQ(F->CutRight(), R.End);
    EXPECT_TRUE(W->Editor->Modified);
  }
  // A cancelled window changes nothing.
  W->ClipTools.CutVideo = [](bool, const QString&, const QString&, const TCropInfo&, int32_t, int64_t& B, int64_t&,
                             int64_t, bool, double) {
    B += 500000;
    return 2;
  };
  Select(i);
  RoundTrip([&] { W->SpeedButtonToolsCutClick(); }, 0);
}

// The real trim window from the tool button: one frame later start, one step.
TEST_F(MainTrim, VideoClipInTheTrimWindow) {
  TWatchdog Watchdog(120);
  const int32_t i = FirstVideoNotAtStart();
  Select(i);
  const int64_t OldB = Clip(i)->CutBegin;
  RoundTrip(
      [&] {
        WithModal<TFormCutVideo, int>(
            [&] {
              W->SpeedButtonToolsCut->OnClick(W->SpeedButtonToolsCut);
              return 0;
            },
            [](TFormCutVideo* D) {
              EXPECT_EQ(D->windowTitle(), QStringLiteral("Обрезать видео"));
              EXPECT_FALSE(D->IsAudio());
              D->ArrowMouseDown(D->ButtonUpLeft);
              D->ArrowMouseUp();
              D->ButtonSave->click();
            });
      },
      1);
  EXPECT_EQ(Clip(i)->CutBegin, (OldB / 40 + 1) * 40);
}

// A music track from its lane's pop-up: the audio window, the tracks-only step, the next piece
// keeping its place.
TEST_F(MainTrim, MusicTrack) {
  TWatchdog Watchdog;
  ASSERT_GE(TL().LayerMusic().Count(), 2);
  SelectMusicTrack(0);
  TMusicTrack* T = TL().LayerMusic().GetTrack(0);
  TMusicTrack* Next = TL().LayerMusic().GetTrack(1);
  const int64_t OldLength = T->CutEnd - T->CutBegin, OldSilence = Next->SilenceDuration;
  const int64_t NewB = T->CutBegin + 100, NewE = T->CutEnd - 100;
  W->ClipTools.CutVideo = [&](bool Audio, const QString& Title, const QString& File, const TCropInfo& Crop, int32_t Angle,
                              int64_t& B, int64_t& E, int64_t Max, bool Mute, double Frame) {
    EXPECT_TRUE(Audio);
    EXPECT_EQ(Title, QStringLiteral("Обрезать аудио"));
    EXPECT_EQ(File, T->FileName);
    EXPECT_FALSE(Crop.FApply);
    EXPECT_EQ(Angle, 0);
    EXPECT_EQ(Max, T->Duration * 1000);
    EXPECT_FALSE(Mute);
    EXPECT_EQ(Frame, 50000);
    B = NewB * 1000;
    E = NewE * 1000;
    return 1;
  };
  W->PopupMenuTimeLineMusic->aboutToShow();
  QAction* Cut = W->PopupMenuTimeLineMusic->findChild<QAction*>(QStringLiteral("PMItemCutAudio"));
  ASSERT_NE(Cut, nullptr);
  RoundTrip([&] { Cut->trigger(); }, 1);
  T = TL().LayerMusic().GetTrack(0);
  Next = TL().LayerMusic().GetTrack(1);
  EXPECT_EQ(T->CutBegin, NewB);
  EXPECT_EQ(T->CutEnd, NewE);
  EXPECT_EQ(Next->SilenceDuration, std::max<int64_t>(0, OldSilence + OldLength - (NewE - NewB)));
}

// A photo's time: for the photo alone, then for every photo; an unchanged time takes no step.
TEST_F(MainTrim, PhotoDuration) {
  TWatchdog Watchdog(120);
  const int32_t P1 = FirstOf(tiPhoto), P2 = FirstOf(tiPhoto, P1);
  ASSERT_GE(P2, 0);
  Select(P1);
  const int64_t Other = Clip(P2)->Duration;
  // The real window: 2.5 s for this photo only.
  RoundTrip(
      [&] {
        WithModal<TFormCutPhoto, int>(
            [&] {
              W->SpeedButtonToolsCutClick();
              return 0;
            },
            [](TFormCutPhoto* D) {
              EXPECT_EQ(D->windowTitle(), QStringLiteral("Длительность фото"));
              EXPECT_FALSE(D->CheckBoxApplyAll->isHidden());
              D->EditDuration->SetValue(2.5);
              D->ButtonSave->click();
            });
      },
      1);
  EXPECT_EQ(Clip(P1)->Duration, 2500);
  EXPECT_EQ(TL().FrameList().GetFrame(P1)->Duration(), 2500);
  EXPECT_EQ(Clip(P2)->Duration, Other);
  // The same time again: nothing.
  W->ClipTools.CutPhoto = [](const QString&, const QString&, const TCropInfo&, int32_t, int64_t&, bool& All) {
    All = false;
    return 1;
  };
  Select(P1);
  RoundTrip([&] { W->SpeedButtonToolsCutClick(); }, 0);
  // The same time for every photo: one step for all of them, the clips after them moved.
  W->ClipTools.CutPhoto = [](const QString&, const QString&, const TCropInfo&, int32_t, int64_t&, bool& All) {
    All = true;
    return 1;
  };
  Select(P1);
  RoundTrip([&] { W->SpeedButtonToolsCutClick(); }, 1);
  EXPECT_EQ(Clip(P2)->Duration, 2500);
  EXPECT_EQ(TL().FrameList().GetFrame(P2)->Duration(), 2500);
  for (int32_t i = 1; i < W->Editor->Count(); ++i)
    EXPECT_LE(Clip(i - 1)->time_offset_us, Clip(i)->time_offset_us) << i;
}

// A title's display time in its own window, over its document; "apply to all" reaches titles only.
TEST_F(MainTrim, TitleDuration) {
  TWatchdog Watchdog(120);
  const int32_t T1 = FirstOf(tiTitle), P = FirstOf(tiPhoto);
  ASSERT_GE(T1, 0);
  ASSERT_GE(P, 0);
  Select(T1);
  const int64_t Photo = Clip(P)->Duration;
  RoundTrip(
      [&] {
        WithModal<TFormCutTitles, int>(
            [&] {
              W->SpeedButtonToolsCutClick();
              return 0;
            },
            [](TFormCutTitles* D) {
              EXPECT_EQ(D->windowTitle(), QStringLiteral("Длительность титров"));
              EXPECT_EQ(D->CheckBoxApplyAll->text(), QStringLiteral("Применить ко всем полнокадровым титрам"));
              EXPECT_FALSE(D->CheckBoxApplyAll->isHidden());
              D->EditDuration->SetValue(3.5);
              D->ButtonSave->click();
            });
      },
      1);
  EXPECT_EQ(Clip(T1)->Duration, 3500);
  EXPECT_EQ(TL().FrameList().GetFrame(T1)->Duration(), 3500);
  QString Seen;
  W->ClipTools.CutTitles = [&](const QString&, const QString& Data, int64_t& D, bool& All) {
    Seen = Data;
    D = 4000;
    All = true;
    return 1;
  };
  Select(T1);
  RoundTrip([&] { W->SpeedButtonToolsCutClick(); }, 1);
  EXPECT_EQ(Seen, Clip(T1)->LayersData);
  EXPECT_EQ(Clip(T1)->Duration, 4000);
  EXPECT_EQ(Clip(P)->Duration, Photo);
  // Without its window a title's trim is greyed.
  W->ClipTools.CutTitles = nullptr;
  Select(T1);
  EXPECT_FALSE(W->SpeedButtonToolsCut->isEnabled());
}

// The trim button clicked on a title clip opens its duration window; "9,5" typed (a user whose
// decimal separator is the comma) and applied gives 9500 ms in one undo step.
TEST_F(MainTrim, TitleDurationTypedAfterTheTrimButton) {
  TWatchdog Watchdog(120);
  struct TComma {
    QChar Old = DecimalSeparator();
    TComma() { SetDecimalSeparator(QLatin1Char(',')); }
    ~TComma() { SetDecimalSeparator(Old); }
  } Comma;
  const int32_t T1 = FirstOf(tiTitle);
  ASSERT_GE(T1, 0);
  Select(T1);
  ASSERT_TRUE(W->SpeedButtonToolsCut->isEnabled());
  RoundTrip(
      [&] {
        WithModal<TFormCutTitles, int>(
            [&] {
              QTest::mouseClick(W->SpeedButtonToolsCut, Qt::LeftButton);
              return 0;
            },
            [](TFormCutTitles* D) {
              D->EditDuration->setFocus();
              D->EditDuration->selectAll();
              QTest::keyClicks(D->EditDuration, QStringLiteral("9,5"));
              QTest::mouseClick(D->ButtonSave, Qt::LeftButton);
            });
      },
      1);
  EXPECT_EQ(Clip(T1)->Duration, 9500);
  EXPECT_EQ(TL().FrameList().GetFrame(T1)->Duration(), 9500);
}
