// The clip-properties panel in the real window on a generated project (video, photo, title, slide):
// every way in opens it on its category with its source word, closing gives the work area back; each
// change of the picture, flips, length, volume and mute is one undo step whose undo and redo give the
// models before and after, and the clip's preview slot follows; unchanged visits leave no step.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <functional>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"
#include "controls/ImageEnMView.h"
#include "plx/PlxProject.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/window/Main.h"
#include "program/OptionsPanelSupport.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "controls/SkinArt.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/TrackBar.h"
#include "platform/widgets/Forms.h"
#include "support/MainWindowSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

constexpr int32_t VideoClip = 0, PhotoClip = 1, TitleClip = 2, SlideClip = 3;

class MainOptions : public TWindowProjectTest {
public:
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("mainoptions/"),
                                                    TProjectShape::Small(), QStringLiteral("options.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 4); }
  TVideoItem* Clip(int32_t i) { return W->Editor->List[size_t(i)].get(); }
  // Selects Index and opens the panel on Category through the edit button.
  TFormOptions* Open(int32_t Index, TOptionsCategory Category) {
    SelectOnlyClip(Index);
    return OpenOptionsPanel(*W, Category);
  }
  // The motion page opened on the clip at Index with no motion set, its browser filled.
  TFormOptions* OpenMotionWithoutMotion(int32_t Index) {
    TVideoItem* C = Clip(Index);
    C->PanZoomInfo.Apply = false;
    C->PanZoomInfo.PresetIndex = 0;
    TFormOptions* F = Open(Index, ocMotion);
    EXPECT_TRUE(F && F->BrowserMotion->ImageCount() >= 3) << "the shipped presets are beside the program";
    return F && F->BrowserMotion->ImageCount() >= 3 ? F : nullptr;
  }
  // A drag of Bar from where it is to each of Positions in turn, as the bar reports it.
  static void Drag(TPosbar* Bar, std::initializer_list<int64_t> Positions) {
    Bar->OnChangePosBegin(Bar, msProgress, Bar->Position());
    for (int64_t P : Positions) {
      Bar->SetPosition(P);
      Bar->OnChangePosMoving(Bar, msProgress, P);
    }
    Bar->OnChangePosEnd(Bar, msProgress, Bar->Position());
  }
  // Types Text into a field the user entered, and leaves it.
  static void Type(TsVxDecimalSpinEdit* Edit, const QString& Text) {
    Edit->OnEnter(Edit);
    Edit->SetText(Text);
    Edit->OnChange(Edit);
    Edit->OnExit(Edit);
  }
  // The effects chain the slot holding C paints with, null without a slot.
  TVideoEffectsManager* SlotChain(const TVideoItem* C) {
    TPlayerContext* S = W->FFPlayers->GetPlayerContextByItem(C);
    return S ? S->EffectsManager() : nullptr;
  }
};

}  // namespace

// Every way in opens the panel on its category with its source word, on the selected clip; the close
// button hides it and brings the work area back.
TEST_F(MainOptions, EveryWayInOpensItsCategory) {
  TWatchdog Watchdog;
  struct TWay {
    const char* Name;
    std::function<void()> Run;
    TOptionsCategory Category;
    const char* Source;
  };
  auto Popup = [this](const char* Name) {
    W->PopupMenuTimeLinePopup();
    QAction* A = W->PopupMenuTimeLineItem(QString::fromLatin1(Name));
    ASSERT_TRUE(A);
    ASSERT_TRUE(A->isEnabled()) << Name;
    A->trigger();
  };
  auto Deferred = [this] {
    // The star and "Редактировать" start the timer; its tick opens the panel.
    ASSERT_TRUE(W->TimerShowOptions->Enabled());
    W->TimerShowOptionsTimer();
    EXPECT_FALSE(W->TimerShowOptions->Enabled());
  };
  const TWay Ways[] = {
      {"edit button", [this] { QTest::mouseClick(W->SpeedButtonOptions, Qt::LeftButton); }, ocGeneral, "TimelineTools"},
      {"star", [&] { W->TimeLineStarClick(nullptr, VideoClip); Deferred(); }, ocGeneral, "TimelineTools"},
      {"pop-up edit", [&] { Popup("PopupMenuTimeLineEdit"); Deferred(); }, ocGeneral, "TimelineTools"},
      {"pop-up brightness", [&] { Popup("PopupMenuTimeLineBrightness"); }, ocQuality, "TimelineTools"},
      {"pop-up improvements", [&] { Popup("PopupMenuTimeLineImprove"); }, ocImprovement, "TimelineTools"},
      {"pop-up volume", [&] { Popup("PopupMenuTimeLineVolume"); }, ocGeneral, "TimelineTools"},
      {"menu", [this] {
         for (QMenu* M : W->findChildren<QMenu*>()) emit M->aboutToShow();
         QAction* A = W->findChild<QAction*>(QStringLiteral("MenuItemVideoUpdate"));
         ASSERT_TRUE(A && A->isEnabled());
         A->trigger();
       }, ocImprovement, "MainMenu"},
      {"picture button", [this] { QTest::mouseClick(W->SpeedButtonQuality, Qt::LeftButton); }, ocImprovement, "MainMenu"},
      {"speed menu", [this] {
         for (QMenu* M : W->findChildren<QMenu*>()) emit M->aboutToShow();
         QAction* A = W->findChild<QAction*>(QStringLiteral("MenuItemSpeed"));
         ASSERT_TRUE(A && A->isEnabled());
         A->trigger();
       }, ocSpeed, "MainMenu"},
      {"pop-up speed", [&] { Popup("PopupMenuTimeLineSpeed"); }, ocSpeed, "MainMenu"},
      {"pop-up stabilisation", [&] { Popup("PopupMenuTimeLineStabilization"); }, ocImprovement, "TimelineTools"},
      {"speed button", [this] { QTest::mouseClick(W->SpeedButtonSpeed, Qt::LeftButton); }, ocSpeed, "MainMenu"},
  };
  for (const TWay& Way : Ways) {
    SCOPED_TRACE(Way.Name);
    SelectOnlyClip(VideoClip);
    // The general page first, so that each way shows its own category.
    if (FormOptions) FormOptions->ButtonCtgGeneralClick(FormOptions->ButtonCtgGeneral);
    Way.Run();
    ASSERT_TRUE(IsFormOptionsVisible());
    EXPECT_TRUE(W->ContainerOptionsVisible());
    EXPECT_EQ(FormOptions->Category(), Way.Category);
    EXPECT_EQ(FormOptions->TrackingSourceImprove, QString::fromLatin1(Way.Source));
    EXPECT_FALSE(FormOptions->PanelCut->isHidden() && FormOptions->Category() == ocGeneral);
    QTest::mouseClick(FormOptions->ButtonClose, Qt::LeftButton);
    EXPECT_FALSE(IsFormOptionsVisible());
    EXPECT_FALSE(W->ContainerOptionsVisible());
    EXPECT_TRUE(FormOptions->TrackingSourceImprove.isEmpty());
  }
}

// The deferred way waits while a video loads and opens the panel once the load is over; an opening
// that throws leaves the timer free.
TEST_F(MainOptions, DeferredOpeningWaitsForTheLoad) {
  SelectOnlyClip(PhotoClip);
  W->TimeLineStarClick(nullptr, PhotoClip);
  W->TimerLoadVideo->Tag = 1;
  W->TimerShowOptionsTimer();
  EXPECT_TRUE(W->TimerShowOptions->Enabled());
  EXPECT_FALSE(IsFormOptionsVisible());
  W->TimerLoadVideo->Tag = 0;
  W->TimerShowOptionsTimer();
  EXPECT_FALSE(W->TimerShowOptions->Enabled());
  EXPECT_EQ(W->TimerShowOptions->Tag, 0);
  EXPECT_TRUE(IsFormOptionsVisible());
}

// What each kind is offered (motion for videos and photos, speed for videos): the sound group and the
// trim button for a video, the length for the
// still kinds, the flips for videos and photos, the titles group for a title; a category clicked again
// refreshes; without a selected clip nothing changes.
TEST_F(MainOptions, EachKindGetsItsGroups) {
  struct TRow {
    int32_t Index;
    bool Volume, Cut, Length, Flips, Titles;
  };
  for (const TRow& R : {TRow{VideoClip, true, true, false, true, false}, TRow{PhotoClip, false, false, true, true, false},
                        TRow{TitleClip, false, false, true, false, true}, TRow{SlideClip, false, false, true, false, false}}) {
    SCOPED_TRACE(R.Index);
    TFormOptions* G = Open(R.Index, ocGeneral);
    ASSERT_TRUE(G);
    TFormOptions* F = G;
    EXPECT_EQ(!F->PanelAudioVolume->isHidden(), R.Volume);
    EXPECT_EQ(!F->PanelCut->isHidden(), R.Cut);
    EXPECT_EQ(!F->PanelDurPhoto->isHidden(), R.Length);
    EXPECT_EQ(!F->PanelEditFlip->isHidden(), R.Flips);
    EXPECT_EQ(!F->PanelEditTitles->isHidden(), R.Titles);
    EXPECT_EQ(!F->ButtonCtgMotion->isHidden(), R.Flips);
    EXPECT_EQ(!F->ButtonCtgSpeed->isHidden(), R.Volume);
    if (R.Length) {
      EXPECT_DOUBLE_EQ(F->DecimalSpinEditLength->Value(), Clip(R.Index)->Duration / 1000.0);
    }
  }
  // A title selected while the motion page is down shows the general page.
  TFormOptions* F = Open(PhotoClip, ocMotion);
  SelectOnlyClip(TitleClip);
  F->RefrOptions();
  EXPECT_EQ(F->Category(), ocGeneral);
  // The picture page follows the clip selected while it is shown, also when its button is clicked
  // again.
  F = Open(PhotoClip, ocQuality);
  Clip(VideoClip)->UpdateVideo.Brightness = 42;
  SelectOnlyClip(VideoClip);
  F->ButtonCtgGeneralClick(F->ButtonCtgQuality);
  EXPECT_EQ(F->Category(), ocQuality);
  EXPECT_EQ(F->PictureBars[0]->Position(), 42);
  // No clip: a refresh and the handlers change nothing.
  W->TimeLineEx->DeselectAll(-1);
  W->TimeLineEx->SetFrameIndex(-1);
  RoundTrip(
      [&] {
        F->RefrOptions();
        F->PictureBars[1]->SetPosition(50);
        F->BrightnessBarChange(nullptr);
        F->MoreClearButtonClick();
        F->SpeedButtonMuteClick();
        F->CheckBoxHFlip->click();
      },
      0);
}

// Picture and colour: each change is one undo step; the clip stores the bars as shown, the complex
// improvement adds 20 to contrast and saturation only in what is applied, and the preview slot
// paints with the new values.
TEST_F(MainOptions, PictureChangesAreOneStepEach) {
  TWatchdog Watchdog;
  struct TRow {
    const char* Name;
    int32_t Index;
    TOptionsCategory Category;
    std::function<void(TFormOptions*)> Act;
    std::function<void(TVideoItem*, TFormOptions*)> Check;
  };
  const TRow Rows[] = {
      {"brightness drag of a photo", PhotoClip, ocQuality, [](TFormOptions* F) { Drag(F->PictureBars[0], {10, 20, 30}); },
       [this](TVideoItem* C, TFormOptions* F) {
         EXPECT_EQ(C->UpdateVideo.Brightness, 30);
         EXPECT_DOUBLE_EQ(F->PictureEdits[0]->Value(), 30);
         TVideoEffectsManager* M = SlotChain(C);
         if (M) {
           EXPECT_EQ(M->SysBCSHEffect()->Values().Brightness, 30);
         }
         EXPECT_TRUE(W->fImageChangeEndFlag);
       }},
      {"hue drag of a video", VideoClip, ocQuality, [](TFormOptions* F) { Drag(F->PictureBars[3], {-40}); },
       [this](TVideoItem* C, TFormOptions*) {
         EXPECT_EQ(C->UpdateVideo.Hue, -40);
         // A video's own frames carry the values in its filters: its chain's values stay 0.
         if (TVideoEffectsManager* M = SlotChain(C)) {
           EXPECT_EQ(M->SysBCSHEffect()->Values().Hue, 0);
         }
         if (TPlayerContext* S = W->FFPlayers->GetPlayerContextByItem(C)) {
           EXPECT_EQ(S->ItemCopy()->UpdateVideo.Hue, -40);
         }
       }},
      {"contrast typed past the range", TitleClip, ocQuality,
       [](TFormOptions* F) { Type(F->PictureEdits[1], QStringLiteral("150")); },
       [](TVideoItem* C, TFormOptions* F) {
         EXPECT_EQ(C->UpdateVideo.Contrast, 100);
         EXPECT_EQ(F->PictureBars[1]->Position(), 100);
       }},
      {"complex improvement", PhotoClip, ocImprovement,
       [](TFormOptions* F) {
         EXPECT_EQ(F->FContrast, 0);
         EXPECT_FALSE(F->MoreClearButton->isEnabled());
         F->AutoContrastAndSaturBox->click();
         // The applied values count: the reset can act at once.
         EXPECT_EQ(F->FContrast, 20);
         EXPECT_TRUE(F->MoreClearButton->isEnabled());
       },
       [this](TVideoItem* C, TFormOptions* F) {
         EXPECT_TRUE(C->UpdateVideo.AutoContrastAndSatur);
         // The bars are stored as shown; only what is applied is raised.
         EXPECT_EQ(C->UpdateVideo.Contrast, 0);
         EXPECT_EQ(C->UpdateVideo.Saturation, 0);
         // Selected again, the bars count: all at 0.
         EXPECT_FALSE(F->MoreClearButton->isEnabled());
         if (TVideoEffectsManager* M = SlotChain(C)) {
           EXPECT_EQ(M->SysBCSHEffect()->Values().Saturation, 20);
         }
       }},
      {"automatic levels", VideoClip, ocImprovement, [](TFormOptions* F) { F->AutoLevelsBox->click(); },
       [this](TVideoItem* C, TFormOptions*) {
         EXPECT_TRUE(C->UpdateVideo.AutoLevels);
         TVideoEffectsManager Chain;
         Chain.LoadFromString(C->EffectsData, true, false);
         EXPECT_TRUE(Chain.AutoLevels()->Enabled);
         if (TVideoEffectsManager* M = SlotChain(C)) {
           EXPECT_TRUE(M->AutoLevels()->Enabled);
         }
       }},
      {"horizontal flip of a photo", PhotoClip, ocGeneral, [](TFormOptions* F) { F->CheckBoxHFlip->click(); },
       [this](TVideoItem* C, TFormOptions*) {
         bool H = false, V = false;
         C->GetFlips(H, V);
         EXPECT_TRUE(H);
         if (TVideoEffectsManager* M = SlotChain(C)) {
           EXPECT_TRUE(M->FlipHEffect()->Enabled);
         }
       }},
      {"stabilisation of a video", VideoClip, ocImprovement, [](TFormOptions* F) { F->VideoStabFilterBox->click(); },
       [this](TVideoItem* C, TFormOptions* F) {
         EXPECT_EQ(C->UpdateVideo.VideoStabFilter, 1);
         EXPECT_TRUE(F->VideoStabFilterBox->isChecked());
         if (TVideoEffectsManager* M = SlotChain(C)) {
           EXPECT_EQ(M->VideoStabFilter(), 1);
         }
       }},
      {"vertical flip of a video", VideoClip, ocGeneral, [](TFormOptions* F) { F->CheckBoxVFlip->click(); },
       [](TVideoItem* C, TFormOptions*) {
         bool H = false, V = false;
         C->GetFlips(H, V);
         EXPECT_TRUE(V);
       }},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    // Each row starts from a clip with plain picture values.
    TUpdateVideo& U = Clip(R.Index)->UpdateVideo;
    U.Brightness = U.Contrast = U.Saturation = U.Hue = 0;
    U.AutoContrastAndSatur = U.AutoLevels = false;
    U.VideoStabFilter = 0;
    TFormOptions* F = Open(R.Index, R.Category);
    ASSERT_TRUE(F);
    RoundTrip([&] { R.Act(F); }, 1);
    // The redo left the changed project; the panel shows it again.
    SelectOnlyClip(R.Index);
    F->RefrOptions();
    R.Check(Clip(R.Index), F);
    EXPECT_FALSE(F->TimerSynchr->Enabled());
  }
}

// The reset clears the bars, the complex improvement and automatic levels in one step and leaves
// stabilisation on; it is disabled again once the clip is at its defaults.
TEST_F(MainOptions, ResetClearsPictureButKeepsStabilisation) {
  TVideoItem* C = Clip(VideoClip);
  C->UpdateVideo.Brightness = 25;
  C->UpdateVideo.AutoLevels = true;
  C->UpdateVideo.AutoContrastAndSatur = true;
  C->UpdateVideo.VideoStabFilter = 1;
  TFormOptions* F = Open(VideoClip, ocQuality);
  ASSERT_TRUE(F->MoreClearButton->isEnabled());
  RoundTrip([&] { F->MoreClearButton->click(); }, 1);
  F->RefrOptions();
  EXPECT_EQ(C->UpdateVideo.Brightness, 0);
  EXPECT_FALSE(C->UpdateVideo.AutoLevels);
  EXPECT_FALSE(C->UpdateVideo.AutoContrastAndSatur);
  EXPECT_EQ(C->UpdateVideo.VideoStabFilter, 1);
  C->UpdateVideo.VideoStabFilter = 0;
  F->RefrOptions();
  EXPECT_FALSE(F->MoreClearButton->isEnabled());
}

// Unchanged visits: a drag that comes back, a check box set to what the clip has, a field entered
// and left: no step where nothing changed, and the history unlocked after each.
TEST_F(MainOptions, UnchangedVisitsLeaveNoStep) {
  Clip(VideoClip)->Volume = 128;
  Clip(VideoClip)->GainVolume = 1;
  TFormOptions* F = Open(VideoClip, ocGeneral);
  ASSERT_EQ(F->PosBarAudioVolume->Position(), 500);
  RoundTrip([&] { Drag(F->PosBarAudioVolume, {700, int64_t(F->PosBarAudioVolume->Position())}); }, 0);
  RoundTrip(
      [&] {
        F->EditAudioVolumePrc->OnEnter(F->EditAudioVolumePrc);
        F->EditAudioVolumePrc->OnExit(F->EditAudioVolumePrc);
      },
      0);
  RoundTrip([&] { F->CheckBoxFlipClick(true); }, 0);
  F->ButtonCtgGeneralClick(F->ButtonCtgQuality);
  RoundTrip([&] { F->PictureEdits[2]->OnEnter(F->PictureEdits[2]); F->PictureEdits[2]->OnExit(F->PictureEdits[2]); }, 0);
}

// Volume: the bar's table (500 is 100 % at full player volume, 1000 is six times the gain), the
// percent field, each one step, and the slot's player follows.
TEST_F(MainOptions, VolumeBarAndField) {
  TVideoItem* C = Clip(VideoClip);
  TFormOptions* F = Open(VideoClip, ocGeneral);
  ASSERT_TRUE(F->PosBarAudioVolume->isEnabled()) << "the generated video has a sound stream";
  struct TRow {
    int64_t Bar;
    int32_t Volume;
    double Gain, Percent;
  };
  for (const TRow& R : {TRow{250, 64, 0.5, 50}, TRow{1000, 128, 6.0, 600}, TRow{600, 128, 2.0, 200}}) {
    SCOPED_TRACE(R.Bar);
    SelectOnlyClip(VideoClip);
    F->RefrOptions();
    RoundTrip([&] { Drag(F->PosBarAudioVolume, {R.Bar}); }, 1);
    C = Clip(VideoClip);
    EXPECT_EQ(C->Volume, R.Volume);
    EXPECT_DOUBLE_EQ(C->GainVolume, R.Gain);
    EXPECT_DOUBLE_EQ(F->EditAudioVolumePrc->Value(), R.Percent);
  }
  SelectOnlyClip(VideoClip);
  F->RefrOptions();
  RoundTrip([&] { Type(F->EditAudioVolumePrc, QStringLiteral("250")); }, 1);
  EXPECT_EQ(F->PosBarAudioVolume->Position(), 650);
  EXPECT_DOUBLE_EQ(Clip(VideoClip)->GainVolume, 2.5);
  EXPECT_FALSE(W->HistoryManager->Locked());
}

// Mute is a change: one step, the timeline clip shows it, the bar is disabled, and the project asks to
// be saved.
TEST_F(MainOptions, MuteIsAChangeOfTheProject) {
  TVideoItem* C = Clip(VideoClip);
  TFormOptions* F = Open(VideoClip, ocGeneral);
  W->Editor->Modified = false;
  RoundTrip([&] { QTest::mouseClick(F->SpeedButtonMute, Qt::LeftButton); }, 1);
  SelectOnlyClip(VideoClip);
  C = Clip(VideoClip);
  EXPECT_TRUE(C->Mute);
  EXPECT_TRUE(W->TimeLineEx->FrameList().GetFrame(VideoClip)->Mute);
  EXPECT_TRUE(W->Editor->Modified);
  F->RefrOptions();
  EXPECT_FALSE(F->PosBarAudioVolume->isEnabled());
}

// A still clip's length: entering the field and changing it several times before the timer fires is
// one change and one step; the timeline clip follows; the same length for all photos and titles
// changes the title, never the slide, in one step.
TEST_F(MainOptions, StillLengthAndApplyToAll) {
  TFormOptions* F = Open(PhotoClip, ocGeneral);
  const int64_t SlideLength = Clip(SlideClip)->Duration;
  RoundTrip(
      [&] {
        TsVxDecimalSpinEdit* E = F->DecimalSpinEditLength;
        E->OnEnter(E);
        for (const char* Text : {"2", "2,5", "3"}) {
          E->SetText(QString::fromLatin1(Text));
          E->OnChange(E);
        }
        EXPECT_TRUE(F->TimerDecimalSpinEditLengthChange->Enabled());
        F->TimerDecimalSpinEditLengthChangeTimer();
        E->OnExit(E);
      },
      1);
  EXPECT_EQ(Clip(PhotoClip)->Duration, 3000);
  EXPECT_EQ(W->TimeLineEx->FrameList().GetFrame(PhotoClip)->Duration(), 3000);
  SelectOnlyClip(PhotoClip);
  F->RefrOptions();
  ASSERT_TRUE(F->ButtonApplyAllPhotos->isEnabled());
  RoundTrip([&] { F->ButtonApplyAllPhotos->click(); }, 1);
  SelectOnlyClip(PhotoClip);
  EXPECT_EQ(Clip(TitleClip)->Duration, 3000);
  EXPECT_EQ(Clip(SlideClip)->Duration, SlideLength);
  EXPECT_FALSE(F->ButtonApplyAllPhotos->isEnabled());
}

// The trim button of a video runs the window's trim tool on the clip.
TEST_F(MainOptions, TrimButtonRunsTheTrimTool) {
  int32_t Calls = 0;
  W->ClipTools.CutVideo = [&](bool, const QString&, const QString&, const TCropInfo&, int32_t, int64_t&, int64_t&,
                              int64_t, bool, double) {
    ++Calls;
    return 2;
  };
  TFormOptions* F = Open(VideoClip, ocGeneral);
  F->ButtonCutClick->click();
  EXPECT_EQ(Calls, 1);
}

// The titles button opens the title editor on the selected title clip, with the clip's length and
// document; "Применить" with a changed document is one undo step, a cancel none. Other clips show no
// titles group.
TEST_F(MainOptions, TitlesButtonOpensTheTitleEditor) {
  struct TFakeEditor : TMainForm::ITitleEditor {
    int32_t Answer = 0;
    int64_t* Seen = nullptr;
    int32_t Exec() override {
      if (Answer == mrYes) TemplateData += QStringLiteral(" ");
      return Answer;
    }
    void SetDuration(int64_t Ms) override { *Seen = Ms; }
  };
  int32_t Answer = mrCancel;
  int64_t Duration = -1;
  QString Given;
  TMainForm::TitleEditorFactory = [&](TMainForm&) {
    auto E = std::make_unique<TFakeEditor>();
    E->Answer = Answer;
    E->Seen = &Duration;
    return E;
  };
  TFormOptions* F = Open(VideoClip, ocGeneral);
  ASSERT_NE(F, nullptr);
  EXPECT_FALSE(F->PanelEditTitles->isVisibleTo(F));
  F = Open(TitleClip, ocGeneral);
  ASSERT_TRUE(F->PanelEditTitles->isVisibleTo(F));
  ASSERT_TRUE(F->ButtonEditTitles->isEnabled());
  const QString Before = Clip(TitleClip)->LayersData;
  RoundTrip([&] { F->ButtonEditTitles->click(); }, 0);
  EXPECT_EQ(Duration, Clip(TitleClip)->CutDuration());
  EXPECT_EQ(Clip(TitleClip)->LayersData, Before);
  Answer = mrYes;
  const int32_t Steps = W->HistoryManager->Count();
  F->ButtonEditTitles->click();
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  EXPECT_EQ(Clip(TitleClip)->LayersData, Before + QStringLiteral(" "));
  EXPECT_TRUE(W->Editor->Modified);
  TMainForm::TitleEditorFactory = nullptr;
}

// The slider's scale: position to speed and back, and the preset a speed stands for.
TEST(MainOptionsSpeedScale, PositionsSpeedsAndPresets) {
  struct TRow {
    int32_t Position;
    double Speed;
    int32_t Item;
  };
  for (const TRow& R : {TRow{-75, 0.25, 0}, TRow{-50, 0.5, 1}, TRow{0, 1, 3}, TRow{25, 1.5, 4}, TRow{50, 2, 5},
                        TRow{60, 2.4, 14}, TRow{250, 10, 13}}) {
    SCOPED_TRACE(R.Position);
    EXPECT_DOUBLE_EQ(TFormOptions::PositionToSpeed(R.Position), R.Speed);
    EXPECT_EQ(TFormOptions::SpeedToPosition(R.Speed), R.Position);
    EXPECT_EQ(TFormOptions::SpeedToItem(R.Speed), R.Item);
  }
  // Stored speeds that cannot be divided by count as 1.
  EXPECT_EQ(TFormOptions::SpeedToPosition(0), 0);
  EXPECT_EQ(TFormOptions::SpeedToPosition(std::nan("")), 0);
}

// Speed: a preset, a mark and a slider drag are one step each; the clip, its timeline clip and its
// played length follow, the transitions around it are kept within half its played length; a press
// that moves nothing and "Другое значение" leave no step; a photo has no speed page.
TEST_F(MainOptions, SpeedPresetsMarksAndSlider) {
  TWatchdog Watchdog;
  TFormOptions* F = Open(VideoClip, ocSpeed);
  ASSERT_TRUE(F);
  EXPECT_FALSE(F->ButtonCtgSpeed->isHidden());
  auto Check = [this, F](double Speed) {
    SelectOnlyClip(VideoClip);
    F->RefrOptions();
    TVideoItem* C = Clip(VideoClip);
    EXPECT_FLOAT_EQ(C->UpdateVideo.SpeedVideo, float(Speed));
    TFrame* Fr = W->TimeLineEx->FrameList().GetFrame(VideoClip);
    EXPECT_FLOAT_EQ(Fr->Speed(), float(Speed));
    const int64_t Played = int64_t(C->CutDuration() / Speed);
    EXPECT_LE(C->Transition.Duration, Played / 2 + 1);
    EXPECT_EQ(F->SpeedBar->Position(), TFormOptions::SpeedToPosition(Speed));
  };
  RoundTrip([&] { F->SpeedBox->itemClicked(F->SpeedBox->item(7)); }, 1);
  Check(4);
  EXPECT_EQ(F->SpeedValueLabel->text(), QStringLiteral("4x"));
  RoundTrip([&] { F->SpeedLabels[4]->setFocus(); QTest::mouseClick(F->SpeedLabels[4], Qt::LeftButton); }, 1);
  Check(1.5);
  EXPECT_EQ(F->SpeedValueLabel->text(), QStringLiteral("1.50x"));
  RoundTrip(
      [&] {
        F->SpeedBarMouseDown();
        for (int32_t P : {80, 120, 60}) F->SpeedBar->SetPosition(P);
        F->SpeedBarMouseUp();
      },
      1);
  Check(2.4);
  EXPECT_EQ(F->SpeedBox->currentRow(), 14);
  RoundTrip(
      [&] {
        F->SpeedBarMouseDown();
        F->SpeedBar->SetPosition(60);
        F->SpeedBarMouseUp();
        F->SpeedBox->itemClicked(F->SpeedBox->item(14));
      },
      0);
  RoundTrip([&] { F->SpeedResetButton->click(); }, 1);
  Check(1);
  // A photo: no speed page, the picture page instead.
  SelectOnlyClip(PhotoClip);
  F->RefrOptions();
  EXPECT_TRUE(F->ButtonCtgSpeed->isHidden());
  EXPECT_EQ(F->Category(), ocQuality);
}

// Motion: the browser offers no motion, the custom tile and the shipped presets; a preset is the
// clip's motion in one step and switches its crop and blurred background off; the same preset again
// and a cancelled editor take none; the custom tile runs the window's editor; with an editor of the
// kind already open the tile holds nothing (history unlocked, no step).
TEST_F(MainOptions, MotionPresetsAndTheCustomTile) {
  TWatchdog Watchdog;
  TFormOptions* F = OpenMotionWithoutMotion(PhotoClip);
  ASSERT_TRUE(F);
  EXPECT_EQ(F->Category(), ocMotion);
  TVideoItem* C = Clip(PhotoClip);
  EXPECT_EQ(F->BrowserMotion->SelectedImage(), 0);
  auto Choose = [&](int32_t Tile) {
    SelectOnlyClip(PhotoClip);
    F->RefrOptions();
    F->BrowserMotion->OnImageSelect(F->BrowserMotion, Tile);
  };
  Clip(PhotoClip)->CropInfo.FApply = true;
  RoundTrip([&] { Choose(2); }, 1);
  C = Clip(PhotoClip);
  EXPECT_TRUE(C->PanZoomInfo.Apply);
  EXPECT_EQ(C->PanZoomInfo.PresetIndex, 2);
  EXPECT_FALSE(C->CropInfo.FApply);
  EXPECT_FALSE(C->BlurInfo.UseBackgroundBlur);
  SelectOnlyClip(PhotoClip);
  F->RefrOptions();
  EXPECT_EQ(F->BrowserMotion->SelectedImage(), 2);
  RoundTrip([&] { Choose(2); }, 0);
  RoundTrip([&] { Choose(0); }, 1);
  EXPECT_FALSE(Clip(PhotoClip)->PanZoomInfo.Apply);

  // The custom tile: the window's editor, accepted or not.
  int32_t Answer = 1, Calls = 0;
  W->ClipTools.PanZoomPhotoItem = [&](TVideoItem& Item, const QString& Path, int32_t, QWidget*, IProjectHost*) {
    ++Calls;
    EXPECT_TRUE(Path.endsWith(QStringLiteral("/Horz/")) || Path.endsWith(QStringLiteral("/Vert/")));
    if (Answer == 1) {
      Item.PanZoomInfo.Apply = true;
      Item.PanZoomInfo.PresetIndex = 1;
    }
    return Answer;
  };
  RoundTrip([&] { Choose(1); }, 1);
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(Clip(PhotoClip)->PanZoomInfo.Apply);
  Answer = 2;
  RoundTrip([&] { Choose(1); }, 0);
  EXPECT_EQ(Calls, 2);
  {
    // An editor of the photo's kind is open: nothing runs and nothing is held.
    TFormPanZoomPhotoEditor Open(W.get(), W.get());
    ASSERT_EQ(FormPanZoomPhotoEditor, &Open);
    RoundTrip([&] { Choose(1); }, 0);
    EXPECT_EQ(Calls, 2);
    EXPECT_FALSE(W->HistoryManager->Locked());
  }
}

// The motion page as the user reaches it: the wheel over the tiles scrolls the page down to the last
// ready-made motion, a click on it gives the clip that preset's pan and zoom, in one undo step.
TEST_F(MainOptions, AReadyMadeMotionIsReachedAndAppliedFromThePage) {
  TWatchdog Watchdog;
  TFormOptions* F = OpenMotionWithoutMotion(VideoClip);
  ASSERT_TRUE(F);
  TVideoItem* C = Clip(VideoClip);
  TImageEnMView* Browser = F->BrowserMotion;
  const int32_t Tile = Browser->ImageCount() - 1;
  QString Preset = Browser->ImageFileName(Tile);
  ASSERT_TRUE(Preset.endsWith(QStringLiteral(".png"))) << Preset.toStdString();
  Preset.replace(QStringLiteral(".png"), QStringLiteral(".dat"));
  QWidget* View = F->ScrollBox->viewport();
  const auto TileRect = [&] {
    return QRect(Browser->viewport()->mapTo(View, QPoint(Browser->ImageX(Tile), Browser->ImageY(Tile))),
                 QSize(Browser->ThumbWidth(), Browser->ThumbHeight()));
  };
  // The page takes the grown browser in once its layout has run: every tile in the page's range.
  const auto BrowserBottom = [&] { return Browser->mapTo(F->ScrollBox->widget(), QPoint(0, Browser->height())).y(); };
  ASSERT_TRUE(WaitFor([&] { return Browser->MaxViewY() == 0 && F->ScrollBox->widget()->height() >= BrowserBottom(); }));
  ASSERT_FALSE(View->rect().contains(TileRect())) << "the last tile starts out of sight";
  // Wheel notches over the first tile, as a user turns the wheel there, until the last one shows.
  for (int Notch = 0; Notch < 40 && !View->rect().contains(TileRect()); ++Notch) {
    const QPoint At = Browser->viewport()->mapFrom(View, QPoint(View->width() / 2, 40));
    QWheelEvent Turn(At, Browser->viewport()->mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&Turn);  // as the window system delivers it: it may go on to the parents
    qApp->notify(Browser->viewport(), &Turn);  // sendEvent would make it synthesized again
  }
  ASSERT_TRUE(View->rect().contains(TileRect())) << "the wheel over the tiles scrolls the page";

  TVideoItemFile Expected;
  Expected.VideoSize = C->VideoSize;
  Expected.EffectsData = C->EffectsData;  // the clip's turn, which the preset's fit follows
  Expected.LoadMotionPreset(Expected.PanZoomInfo, Preset, TPoint(int32_t(C->VideoSize.X), int32_t(C->VideoSize.Y)),
                            PanZoomPresetKeepsShape(Preset), W.get());
  ASSERT_TRUE(Expected.PanZoomInfo.Apply);
  const QPoint Centre = Browser->viewport()->mapFrom(View, TileRect().center());
  RoundTrip(
      [&] {
        ASSERT_TRUE(MovePointerTo(Browser->viewport(), Centre));
        QTest::mouseClick(Browser->viewport(), Qt::LeftButton, Qt::NoModifier, Centre);
      },
      1);
  C = Clip(VideoClip);
  EXPECT_TRUE(C->PanZoomInfo.Apply);
  EXPECT_EQ(C->PanZoomInfo.PresetIndex, Tile);
  EXPECT_EQ(C->PanZoomInfo.RectBgn, Expected.PanZoomInfo.RectBgn);
  EXPECT_EQ(C->PanZoomInfo.RectEnd, Expected.PanZoomInfo.RectEnd);
  EXPECT_EQ(C->PanZoomInfo.TpMotion, Expected.PanZoomInfo.TpMotion);
  EXPECT_FALSE(C->PanZoomInfo.RectBgn == C->PanZoomInfo.RectEnd) << "the preset moves the camera";
  EXPECT_EQ(Browser->SelectedImage(), Tile);
}

// The background of the bars: the colour and the blurred copy exclude each other, each switch, a
// colour chosen, a blur bar drag and the mirror box are one step each; the colour the clip already
// has takes none; a title has no background.
TEST_F(MainOptions, BackgroundColourAndBlur) {
  TVideoItem* C = Clip(PhotoClip);
  C->SetUseBackgroundColor(false);
  C->BlurInfo.UseBackgroundBlur = false;
  C->SetBackgroundColor(0x123456);
  C->PositionInfo.Tp = 1;
  TFormOptions* F = Open(PhotoClip, ocGeneral);
  ASSERT_TRUE(F);
  EXPECT_EQ(!F->PanelEditBackground->isHidden(), W->SpeedButtonToolsStretchInFrame->isEnabled());
  auto Fresh = [&] {
    SelectOnlyClip(PhotoClip);
    F->RefrOptions();
    return Clip(PhotoClip);
  };
  // No background yet: the colour option starts black.
  RoundTrip([&] { F->CheckBoxBackground->setChecked(false); F->CheckBoxBackground->click(); }, 1);
  C = Fresh();
  EXPECT_TRUE(C->UseBackgroundColor());
  EXPECT_EQ(C->BackgroundColor(), 0u);
  RoundTrip([&] { F->CheckBoxBgrBlur->click(); }, 1);
  C = Fresh();
  EXPECT_TRUE(C->BlurInfo.UseBackgroundBlur);
  EXPECT_FALSE(C->UseBackgroundColor());
  EXPECT_FALSE(F->CheckBoxBackground->isChecked());
  EXPECT_TRUE(W->fBlurChangeEndFlag);
  RoundTrip([&] { Drag(F->BarBlurScale, {120, 150}); }, 1);
  C = Fresh();
  EXPECT_DOUBLE_EQ(C->BlurInfo.BlurScale, 1.5);
  EXPECT_EQ(F->BarBlurScale->Position(), 150);
  RoundTrip([&] { F->CheckBoxBlurFlip->click(); }, 1);
  EXPECT_TRUE(Fresh()->BlurInfo.BlurFlip);
  RoundTrip([&] { F->SetClipBackgroundColour(0x00FF00); }, 1);
  C = Fresh();
  EXPECT_TRUE(C->UseBackgroundColor());
  EXPECT_FALSE(C->BlurInfo.UseBackgroundBlur);
  EXPECT_EQ(C->BackgroundColor(), 0x00FF00u);
  RoundTrip([&] { F->SetClipBackgroundColour(0x00FF00); }, 0);
  // A title: nothing.
  Open(TitleClip, ocGeneral);
  RoundTrip([&] { F->CheckBoxBgrBlur->setChecked(true); F->CheckBoxBgrBlurClick(); F->SetClipBackgroundColour(0xFF); }, 0);
}

// The eyedropper: with its button down a click on the preview takes the colour there as the clip's
// background in one whole-project step, so that undo brings the old background back; the button is
// released and a second click is the preview's own.
TEST_F(MainOptions, EyedropperTakesAColourAsOneStep) {
  TVideoItem* C = Clip(PhotoClip);
  C->SetUseBackgroundColor(false);
  C->BlurInfo.UseBackgroundBlur = true;
  C->PositionInfo.Tp = 1;
  TFormOptions* F = Open(PhotoClip, ocGeneral);
  ASSERT_TRUE(F);
  W->HistoryManager->Clear();
  const QStringList Before = ProjectModel(*W->Editor);
  F->ButtonPipetteBackground->setChecked(true);
  QWidget* Preview = W->PlxProjectView;
  ASSERT_TRUE(Preview && Preview->isVisible());
  ASSERT_TRUE(MovePointerTo(Preview, Preview->rect().center()));
  QTest::mouseClick(Preview, Qt::LeftButton, {}, Preview->rect().center());
  EXPECT_FALSE(F->ButtonPipetteBackground->isChecked());
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_TRUE(Clip(PhotoClip)->UseBackgroundColor());
  EXPECT_FALSE(Clip(PhotoClip)->BlurInfo.UseBackgroundBlur);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  EXPECT_TRUE(Clip(PhotoClip)->BlurInfo.UseBackgroundBlur);
}

// The "new" badge beside the blurred background shows until the user chooses that background: then
// it stays for the rest of the run and the settings keep that it was seen (no badge from the next
// start); a clip that already shows the blur counts as seen.
TEST_F(MainOptions, TheBlurBadgeShowsUntilTheBlurIsChosen) {
  const QString SavedRegistry = TRegistry::FileName();
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("blurbadge")) + QStringLiteral("reg.conf"));
  const int32_t SavedMode = ProgramOptions.FormOptionsBlurImageNewVisMode;
  auto Stored = [] {
    TRegistry R;
    return R.OpenKey(TMainForm::PicturesSettingsKey, false)
               ? R.ReadInteger(QStringLiteral("FormOptionsBlurImageNewVisMode"), -1)
               : -1;
  };
  for (TVideoItem* C : {Clip(VideoClip), Clip(PhotoClip)}) {
    C->SetUseBackgroundColor(false);
    C->BlurInfo.UseBackgroundBlur = false;
    C->PositionInfo.Tp = 1;
  }
  ProgramOptions.FormOptionsBlurImageNewVisMode = 1;
  TFormOptions* F = Open(PhotoClip, ocGeneral);
  ASSERT_TRUE(F);
  EXPECT_TRUE(F->ImageNew->isHidden());
  ProgramOptions.FormOptionsBlurImageNewVisMode = 0;
  F->RefrOptions();
  EXPECT_FALSE(F->ImageNew->isHidden());
  ASSERT_FALSE(F->ImageNew->pixmap().isNull());
  // The colour choice leaves it be.
  F->CheckBoxBackground->setChecked(false);
  F->CheckBoxBackground->click();
  EXPECT_EQ(ProgramOptions.FormOptionsBlurImageNewVisMode, 0);
  EXPECT_EQ(Stored(), -1);
  F->CheckBoxBgrBlur->click();
  EXPECT_TRUE(Clip(PhotoClip)->BlurInfo.UseBackgroundBlur);
  EXPECT_EQ(ProgramOptions.FormOptionsBlurImageNewVisMode, 2);
  EXPECT_EQ(Stored(), 1);
  F->RefrOptions();
  EXPECT_FALSE(F->ImageNew->isHidden());
  // Next run: the value read is 1.
  ProgramOptions.FormOptionsBlurImageNewVisMode = 1;
  F->RefrOptions();
  EXPECT_TRUE(F->ImageNew->isHidden());
  // Opening the panel on a clip that shows the blur retires the badge too.
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("blurbadge2")) + QStringLiteral("reg.conf"));
  Clip(PhotoClip)->BlurInfo.UseBackgroundBlur = false;
  F->RefrOptions();
  ASSERT_FALSE(F->CheckBoxBgrBlur->isChecked());
  ProgramOptions.FormOptionsBlurImageNewVisMode = 0;
  Clip(VideoClip)->BlurInfo.UseBackgroundBlur = true;
  Open(VideoClip, ocGeneral);
  EXPECT_EQ(ProgramOptions.FormOptionsBlurImageNewVisMode, 2);
  EXPECT_EQ(Stored(), 1);
  ProgramOptions.FormOptionsBlurImageNewVisMode = SavedMode;
  TRegistry::SetFileName(SavedRegistry);
}

// While the eyedropper is down the preview shows the eyedropper cursor, also after the pointer moved
// over the picture's layers; leaving the preview, a press elsewhere or the pick itself give the
// picture's own cursor back.
TEST_F(MainOptions, TheEyedropperCursorShowsOverThePreview) {
  TVideoItem* C = Clip(PhotoClip);
  C->PositionInfo.Tp = 1;
  TFormOptions* F = Open(PhotoClip, ocGeneral);
  ASSERT_TRUE(F);
  QWidget* Preview = W->PlxProjectView;
  ASSERT_TRUE(Preview && Preview->isVisible());
  const QPoint Centre = Preview->rect().center();
  auto Enter = [&] {
    const QPointF Local(Centre), Global(Preview->mapToGlobal(Centre));
    QEnterEvent E(Local, Local, Global);
    QCoreApplication::sendEvent(Preview, &E);
  };
  auto Leave = [&] {
    QEvent E(QEvent::Leave);
    QCoreApplication::sendEvent(Preview, &E);
  };
  const QImage Pipette = PipetteCursor().pixmap().toImage();
  ASSERT_FALSE(Pipette.isNull());
  auto ShowsPipette = [&] {
    return Preview->cursor().shape() == Qt::BitmapCursor && Preview->cursor().pixmap().toImage() == Pipette;
  };
  Enter();
  EXPECT_FALSE(ShowsPipette());  // button up
  Leave();
  F->ButtonPipetteBackground->setChecked(true);
  Enter();
  EXPECT_TRUE(ShowsPipette());
  ASSERT_TRUE(MovePointerTo(Preview, Centre + QPoint(3, 3)));
  EXPECT_TRUE(ShowsPipette());
  Leave();
  EXPECT_FALSE(ShowsPipette());
  // A press on another control puts the eyedropper away.
  Enter();
  QTest::mousePress(F->PanelGeneral, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseRelease(F->PanelGeneral, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(F->ButtonPipetteBackground->isChecked());
  EXPECT_FALSE(ShowsPipette());
  // The pick itself.
  F->ButtonPipetteBackground->setChecked(true);
  Enter();
  ASSERT_TRUE(ShowsPipette());
  ASSERT_TRUE(MovePointerTo(Preview, Centre));
  QTest::mouseClick(Preview, Qt::LeftButton, {}, Centre);
  EXPECT_FALSE(F->ButtonPipetteBackground->isChecked());
  EXPECT_FALSE(ShowsPipette());
}

// "Применить ко всем фото" shortens three 5-s stills after a 3-s one: each clip's linked overlay
// layer lands at that clip's new start (each clip cut and moved where it stands after the ones
// before it changed), all in one undo step.
TEST_F(MainOptions, ApplyToAllPhotosTakesTheLinkedLayersAlong) {
  TTimeLineEx& TL = *W->TimeLineEx;
  ASSERT_TRUE(TL.LayerLayersLink());
  // Video, photo, photo, photo, title, slide.
  for (int32_t i = 0; i < 2; ++i) {
    SelectOnlyClip(PhotoClip);
    W->PopupMenuTimeLineDoubleClick();
  }
  ASSERT_EQ(W->Editor->Count(), 6);
  ASSERT_EQ(Clip(4)->TypeItem, tiTitle);
  // Clips that meet without transitions, so that a clip's start is where the one before it ends.
  for (int32_t i = 0; i < W->Editor->Count(); ++i) {
    TL.FrameList().GetFrame(i)->SetEffectDuration(0);
    Clip(i)->Transition.Duration = 0;
  }
  W->TrimPhotoLength(PhotoClip, 3000, false);
  for (int32_t i = 2; i <= 4; ++i) W->TrimPhotoLength(i, 5000, false);
  W->InitTimesOffset();
  // One overlay layer a second into each of the three longer clips; the others out of the way after
  // the end.
  TlayersList& Layers = TL.LayerLayers();
  ASSERT_GE(Layers.Count(), 3);
  const int64_t End = Clip(5)->time_offset_us / 1000 + Clip(5)->CutDuration();
  for (int32_t k = 0; k < Layers.Count(); ++k) {
    TLayerTrack* T = Layers.GetLayer(k);
    T->CutBegin = k < 3 ? Clip(2 + k)->time_offset_us / 1000 + 1000 : End + 1000 * k;
    T->CutEnd = T->CutBegin + 500;
    T->Level = k < 3 ? 0 : 1;
  }
  TFormOptions* F = Open(PhotoClip, ocGeneral);
  ASSERT_TRUE(F);
  F->RefrOptions();
  ASSERT_TRUE(F->ButtonApplyAllPhotos->isEnabled());
  RoundTrip([&] { F->ButtonApplyAllPhotos->click(); }, 1);
  std::vector<std::pair<int64_t, int64_t>> Spans;
  for (int32_t k = 0; k < TL.LayerLayers().Count(); ++k)
    Spans.push_back({TL.LayerLayers().GetLayer(k)->CutBegin, TL.LayerLayers().GetLayer(k)->CutEnd});
  for (int32_t i = 2; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Clip(i)->CutDuration(), 3000);
    const int64_t Start = Clip(i)->time_offset_us / 1000 + 1000;
    EXPECT_EQ(Start, Clip(PhotoClip)->time_offset_us / 1000 + 3000 * (i - 1) + 1000);
    EXPECT_NE(std::find(Spans.begin(), Spans.end(), std::make_pair(Start, Start + 500)), Spans.end());
  }
}

// The clip pop-up's "Инструменты" is the submenu of the clip's tools: trim, brightness and contrast,
// improvements and stabilisation, enabled with a selected clip and never greyed as a command not
// built.
TEST_F(MainOptions, TheToolsSubmenuHoldsTheClipTools) {
  SelectOnlyClip(VideoClip);
  W->PopupMenuTimeLinePopup();
  QAction* Tools = W->PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineTools"));
  ASSERT_TRUE(Tools && Tools->menu());
  EXPECT_EQ(Tools->text(), QStringLiteral("Инструменты"));
  QStringList Names;
  for (QAction* A : Tools->menu()->actions()) Names << A->objectName();
  EXPECT_EQ(Names, (QStringList{QStringLiteral("PopupMenuTimeLineTrim"), QStringLiteral("PopupMenuTimeLineBrightness"),
                                QStringLiteral("PopupMenuTimeLineImprove"),
                                QStringLiteral("PopupMenuTimeLineStabilization")}));
  EXPECT_TRUE(W->CommandWindowAvailable(QStringLiteral("PopupMenuTimeLineTools")));
  W->ApplyCommandAvailability(W->PopupMenuTimeLine());
  EXPECT_TRUE(Tools->isEnabled());
  W->TimeLineEx->DeselectAll(-1);
  W->TimeLineEx->SetFrameIndex(-1);
  W->PopupMenuTimeLinePopup();
  EXPECT_FALSE(Tools->isEnabled());
}

// A video clip's preview slot decodes through a graph holding the hue and equaliser filters, so the
// picture page's commands reach its running frames; a command for a filter the graph lacks is
// refused (the chain's text then serves from the next seek).
TEST_F(MainOptions, TheVideoSlotTakesPictureCommandsWhileItRuns) {
  TWatchdog Watchdog;
  ASSERT_TRUE(Open(VideoClip, ocQuality));
  // The preview loads the clip into a slot.
  W->SetFilePlayIndex(-1);
  W->LoadVideo();
  TPlayerContext* S = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    QCoreApplication::processEvents();
    S = W->FFPlayers->GetPlayerContextByItem(Clip(VideoClip));
    return S != nullptr;
  }));
  // The graph is built with the slot's first decoded frame.
  ASSERT_TRUE(WaitFor([&] {
    QCoreApplication::processEvents();
    return S->SendFilterCommand(QStringLiteral("hue"), QStringLiteral("b"), QStringLiteral("0"));
  }));
  EXPECT_TRUE(S->SendFilterCommand(QStringLiteral("eq"), QStringLiteral("contrast"), QStringLiteral("1.2")));
  EXPECT_FALSE(S->SendFilterCommand(QStringLiteral("boxblur"), QStringLiteral("luma_radius"), QStringLiteral("2")));
}
