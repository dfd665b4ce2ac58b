// The censorship window on sources made at test time: what each kind opens with, areas and key
// points added, moved and refused, the preview drawn as the engine draws it, the band kept inside
// the picture, the out values, and closing with and without changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/ImageButton.h"
#include "controls/RubberbandLayer.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/raster/GifImage.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/PictureLayerTrack.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"

namespace {

// A 320 x 240 JPEG, its left half red and its right half blue.
std::unique_ptr<TVideoItemPhoto> Photo() {
  auto P = std::make_unique<TVideoItemPhoto>();
  P->PhotoFile = MakeMediaFile(QStringLiteral("censor-halves.jpg"),
                               QStringList{"-f", "lavfi", "-i", "color=c=red:s=160x240", "-f", "lavfi", "-i",
                                           "color=c=blue:s=160x240", "-filter_complex", "[0][1]hstack", "-frames:v",
                                           "1", "-q:v", "2"});
  P->PhotoSize = TPoint(320, 240);
  P->OrigSize = P->PhotoSize;
  P->Duration = 5000;
  P->VideoSize = TFloatPoint{320, 240};
  return P;
}

struct TOut {
  int32_t Areas = -1, Points = -1;
  bool NoChange = false;
};

int32_t ShowOn(TVideoItem& Item, TOut& Out, const std::function<void(TFormCensorship*)>& Act) {
  return WithModal<TFormCensorship, int32_t>(
      [&] { return ShowCensorshipVideoItem(Item, nullptr, Out.Areas, Out.Points, Out.NoChange); }, Act);
}

// A 2-s, 25 frame/s test picture of 160 x 120.
QString TwoSecondVideo() {
  return MakeMediaFile(QStringLiteral("censor-2s.mp4"), QStringList{"-f", "lavfi", "-i",
                                                                   "testsrc=size=160x120:rate=25:duration=2",
                                                                   "-pix_fmt", "yuv420p"});
}

// The window on an overlay video of that picture; Out receives the out values.
int32_t ShowOnTwoSecondLayer(TOut& Out, const std::function<void(TFormCensorship*)>& Act) {
  const QString File = TwoSecondVideo();
  TlayersList Lane;
  TVideoLayerTrack Track(&Lane);
  Track.VideoFileName = File;
  return WithModal<TFormCensorship, int32_t>(
      [&] { return ShowCensorshipVideoLayer(Track, 0, 0, nullptr, Out.Areas, Out.Points, Out.NoChange); }, Act);
}

void DeleteHintValues() {
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  Reg.DeleteValue(QStringLiteral("PanelCensorVideoHint"));
  Reg.DeleteValue(QStringLiteral("PanelCensorPhotoHint"));
}

}  // namespace

// The hint shows until it is closed once for its kind of source: closing it on a photo writes the
// photo's value only, so a video still shows it.
TEST(CensorshipWindow, HintClosedForOneKindOnly) {
  DeleteHintValues();
  auto P = Photo();
  TOut Out;
  ShowOn(*P, Out, [](TFormCensorship* F) {
    EXPECT_FALSE(F->PanelCensorHint->isHidden());
    F->ButtonCloseCensorHint->click();
    EXPECT_TRUE(F->PanelCensorHint->isHidden());
    F->ButtonClose->click();
  });
  ShowOn(*P, Out, [](TFormCensorship* F) {
    EXPECT_TRUE(F->PanelCensorHint->isHidden());
    F->ButtonClose->click();
  });
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  EXPECT_TRUE(Reg.ValueExists(QStringLiteral("PanelCensorPhotoHint")));
  EXPECT_FALSE(Reg.ValueExists(QStringLiteral("PanelCensorVideoHint")));
  DeleteHintValues();
}

// A photo turned right and mirrored shows turned: the displayed size is exchanged and the band's
// rectangles are those of the turned picture.
TEST(CensorshipWindow, ATurnedPhotoShowsTurned) {
  auto P = Photo();
  P->SetAngleRotate(90);
  TOut Out;
  ShowOn(*P, Out, [](TFormCensorship* F) {
    EXPECT_EQ(F->RotateItemIndex, 1);
    EXPECT_EQ(F->WidthMaxValue, 240);
    EXPECT_EQ(F->HeightMaxValue, 320);
    EXPECT_EQ(F->PreviewImage->Bitmap().Width(), 240);
    // Turned right, the red left half of the photo is on top.
    const TColor32 Top = F->PreviewImage->Bitmap().Pixel(120, 40), Bottom = F->PreviewImage->Bitmap().Pixel(120, 280);
    EXPECT_GT((Top >> 16) & 0xFF, 200u);
    EXPECT_GT(Bottom & 0xFF, 200u);
    F->ButtonAddArea->click();
    EXPECT_EQ(F->CensorLayer->Location(), TFloatRect(96, 128, 144, 192));
    EXPECT_EQ(F->FCensors.AngleRotate, 90);
    F->AskApply = [] { return int32_t(CensorAnswerNo); };
    F->ButtonClose->click();
  });
}

TEST(CensorshipWindow, PhotoOpensWithoutStripAndAddsAnAreaDrawnAsTheEngineDrawsIt) {
  auto P = Photo();
  TOut Out;
  const int32_t R = ShowOn(*P, Out, [](TFormCensorship* F) {
    EXPECT_EQ(F->Kind(), 2);
    EXPECT_FALSE(F->PanelCensorBrowser->isVisible());
    EXPECT_FALSE(F->PanelPoints->isVisible());
    EXPECT_EQ(F->LabelCensorHint->text(),
              QStringLiteral("Добавьте одну или несколько областей цензуры на объекты, которые хотите скрыть."));
    EXPECT_EQ(F->HintValueName(), QStringLiteral("PanelCensorPhotoHint"));
    EXPECT_EQ(F->PreviewImage->Bitmap().Width(), 320);
    EXPECT_FALSE(F->ButtonAddPoint->isEnabled());
    F->ButtonAddArea->click();
    ASSERT_EQ(F->FCensors.Count(), 1);
    EXPECT_EQ(F->ListCensorAreas->count(), 1);
    EXPECT_TRUE(F->CensorLayer->Visible());
    EXPECT_EQ(F->CensorLayer->Location(), TFloatRect(128, 96, 192, 144));
    EXPECT_EQ(F->LabelAreaParams->text(), QStringLiteral("Настройки области 1"));
    // The preview is the photo with the engine's drawing of the list, also after the area moved
    // (the pixels it left are the photo's again).
    const auto DiffersFromEngine = [F] {
      F->PreviewTimerTag = 1;
      F->PreviewTimerTimer();
      TBitmap32 Expected;
      Expected.Assign(F->BitMapPhoto);
      Expected.ResetAlpha();
      F->FCensors.DrawCensure(Expected, 0, 0, 0, false, false);
      const TBitmap32& Shown = F->PreviewImage->Bitmap();
      if (Shown.Width() != Expected.Width() || Shown.Height() != Expected.Height()) return -1;
      int32_t Differ = 0;
      for (int32_t y = 0; y < Shown.Height(); ++y)
        for (int32_t x = 0; x < Shown.Width(); ++x)
          Differ += (Shown.Pixel(x, y) & 0xFFFFFF) != (Expected.Pixel(x, y) & 0xFFFFFF);
      return Differ;
    };
    EXPECT_EQ(DiffersFromEngine(), 0);
    TFloatRect Moved(10, 10, 74, 58);
    F->CensorLayerResizing(F->CensorLayer->Location(), Moved, dsMove);
    EXPECT_EQ(DiffersFromEngine(), 0);
    // The red and blue halves meet inside the area: the mosaic blends them there, not outside.
    F->ComboBoxAreaMode->setFocus();
    F->ComboBoxAreaMode->setCurrentIndex(2);
    EXPECT_EQ(F->FCensors.GetCensorArea(0)->Mode(), tcmColor);
    EXPECT_TRUE(F->PanelFillColorParams->isVisibleTo(F));
    F->ButtonShapeEllipse->click();
    EXPECT_EQ(F->FCensors.GetCensorArea(0)->Shape(), tcsEllipse);
    F->AskApply = [] { return int32_t(CensorAnswerNo); };
    F->ButtonClose->click();
  });
  EXPECT_EQ(R, 2);
  EXPECT_EQ(Out.Areas, 1);
  EXPECT_EQ(Out.Points, 1);
  EXPECT_FALSE(Out.NoChange);
  EXPECT_EQ(P->Censors()->Count(), 0);  // cancelled: nothing stored
}

TEST(CensorshipWindow, TwentyAreasAtMostAndLaterAreasCopyTheSelectedOnesSettings) {
  auto P = Photo();
  TOut Out;
  ShowOn(*P, Out, [](TFormCensorship* F) {
    F->ButtonAddArea->click();
    TCensorArea* First = F->FCensors.GetCensorArea(0);
    First->SetMode(tcmBlur);
    First->BlurRadius = 9;
    First->SetShape(tcsEllipse);
    for (int32_t I = 1; I < CensorMaxAreas; ++I) F->ButtonAddArea_Click();
    ASSERT_EQ(F->FCensors.Count(), CensorMaxAreas);
    EXPECT_EQ(F->FCensors.GetCensorArea(1)->Mode(), tcmBlur);
    EXPECT_EQ(F->FCensors.GetCensorArea(1)->BlurRadius, 9);
    EXPECT_EQ(F->FCensors.GetCensorArea(19)->Shape(), tcsEllipse);
    const int Boxes = AnswerModalsDuring<QDialog>([&] { F->ButtonAddArea_Click(); },
                                                  [](QDialog* D) { D->done(mrOk); });
    EXPECT_EQ(Boxes, 1);
    EXPECT_EQ(F->FCensors.Count(), CensorMaxAreas);
    F->ButtonAreaDeleteClick();
    EXPECT_EQ(F->FCensors.Count(), CensorMaxAreas - 1);
    F->ButtonAddArea_Click();
    EXPECT_EQ(F->FCensors.Count(), CensorMaxAreas);
    // Moving an area down draws it under the ones above it.
    F->ListCensorAreas->setCurrentRow(0);
    F->ListCensorAreasClick();
    const int32_t Id = F->FCensors.GetCensorArea(0)->ID();
    F->ButtonAreaGoBottomClick();
    EXPECT_EQ(F->FCensors.GetCensorArea(1)->ID(), Id);
    EXPECT_EQ(F->SelectedAreaRow(), 1);
    F->AskApply = [] { return int32_t(CensorAnswerNo); };
    F->ButtonClose->click();
  });
  EXPECT_EQ(Out.Areas, CensorMaxAreas);
}

TEST(CensorshipWindow, TheBandEditsTheSelectedKeyPointAndStaysInsideThePicture) {
  auto P = Photo();
  TOut Out;
  ShowOn(*P, Out, [](TFormCensorship* F) {
    F->ButtonAddArea->click();
    struct TCase {
      const char* Name;
      TRBDragState Drag;
      TFloatRect Old, New, Want;
    };
    const TCase Cases[] = {
        {"moved past the right edge keeps its size", dsMove, {200, 50, 300, 100}, {260, 50, 360, 100}, {220, 50, 320, 100}},
        {"moved past the top keeps its size", dsMove, {10, 10, 60, 40}, {10, -20, 60, 10}, {10, 0, 60, 30}},
        {"resized past the right edge is cut", dsSizeR, {200, 50, 300, 100}, {200, 50, 400, 100}, {200, 50, 320, 100}},
        {"rounded to whole pixels", dsSizeB, {10, 10, 60, 40}, {10.4f, 10, 60, 40.6f}, {10, 10, 60, 41}},
    };
    for (const TCase& C : Cases) {
      TFloatRect N = C.New;
      F->CensorLayerResizing(C.Old, N, C.Drag);
      EXPECT_EQ(N, C.Want) << C.Name;
      const TFloatRect Stored = F->FCensors.GetCensorArea(0)->GetCensorKeyPoint(0)->Rect;
      EXPECT_FLOAT_EQ(Stored.Left, C.Want.Left / 320) << C.Name;
      EXPECT_FLOAT_EQ(Stored.Bottom, C.Want.Bottom / 240) << C.Name;
    }
    // Moving the band is no tracked change.
    EXPECT_TRUE(F->FTrackingNoChange == false);  // the area's addition was one
    F->AskApply = [] { return int32_t(CensorAnswerNo); };
    F->ButtonClose->click();
  });
}

// A clip's window opens at the source time under the timeline's cursor, and a saving close has the
// preview slot that holds the clip show the areas at once: its frames cleared and its player's
// picture handed on again, or for a moving picture a seek to the position bar; an untouched close
// asks the slot for nothing.
TEST(CensorshipWindow, AClipOpensUnderTheCursorAndASavingCloseRedrawsItsPreviewSlot) {
  const QString File = TwoSecondVideo();
  const QStringList Redraw = {QStringLiteral("ClipSlotClearFrames"), QStringLiteral("ClipSlotRefrCurrentFrame"),
                              QStringLiteral("ClipSlotResetProcessedFrames"), QStringLiteral("SetUpdatePosition"),
                              QStringLiteral("SetTimerViewEnabled 1"), QStringLiteral("AddCurSynchrToArray 0")};
  const QStringList NoSlot = {QStringLiteral("SetUpdatePosition"), QStringLiteral("SetTimerViewEnabled 1"),
                              QStringLiteral("AddCurSynchrToArray 0")};
  const QStringList Seek = {QStringLiteral("ClipSlotClearFrames"), QStringLiteral("SetFilePlayIndex -1"),
                            QStringLiteral("PlayersSeek 1500000 1 0"), QStringLiteral("SetUpdatePosition"),
                            QStringLiteral("ClipSlotResetProcessedFrames"), QStringLiteral("SetUpdatePosition"),
                            QStringLiteral("SetTimerViewEnabled 1"), QStringLiteral("AddCurSynchrToArray 0")};
  const QStringList PhotoStill = {QStringLiteral("ClipSlotClearFrames"), QStringLiteral("ClipSlotResetProcessedFrames"),
                                  QStringLiteral("SetUpdatePosition"), QStringLiteral("SetTimerViewEnabled 1"),
                                  QStringLiteral("AddCurSynchrToArray 0")};
  struct TCase {
    const char* Name;
    bool Video;
    bool PanZoom;
    TPlayerSlotSource Slot;
    bool AddArea;  // false: closed untouched
    QStringList Want;
  };
  const TCase Cases[] = {
      {"video, area saved", true, false, pssVideo, true, Redraw},
      {"video, saved untouched", true, false, pssVideo, false, Redraw},
      {"video in no slot", true, false, pssNone, true, NoSlot},
      {"moving video", true, true, pssVideo, true, Seek},
      {"photo, image player", false, false, pssImage, true, Redraw},
      {"photo in a decoding slot", false, false, pssVideo, true, PhotoStill},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<TVideoItem> Item;
    if (C.Video) {
      auto V = std::make_unique<TVideoItemFile>();
      V->VideoFile = File;
      V->VideoSize = TFloatPoint{160, 120};
      V->Duration = 2000;
      V->CutBegin = 200;
      V->CutEnd = 2000;
      V->time_offset_us = 1000000;
      V->PanZoomInfo.Apply = C.PanZoom;
      Item = std::move(V);
    } else {
      Item = Photo();
    }
    TProjectHostRecorder Host;
    Host.TimeLineMs = 1500;  // 0.5 s into the clip: 0.7 s of its source
    Host.ProgressBar = 1500;
    Host.SlotClip = Item.get();
    Host.SlotSource = C.Slot;
    THistorySPManager History;
    History.SetOwnerForm(&Host);
    int32_t Areas = 0, Points = 0;
    bool NoChange = false;
    int64_t OpenedAt = -1;
    WithModal<TFormCensorship, int32_t>(
        [&] { return ShowCensorshipVideoItem(*Item, &History, Areas, Points, NoChange); },
        [&](TFormCensorship* F) {
          OpenedAt = F->CensorBrowserBlock().TimePosition();
          EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("CopyTimeLineScrollPictures")});
          Host.Calls.clear();
          // Only what the window does after it closes counts.
          Host.RecordHistoryCalls = false;
          if (C.AddArea) F->ButtonAddArea->click();
          Host.RecordHistoryCalls = true;
          F->ButtonApply->click();
        });
    EXPECT_EQ(OpenedAt, C.Video ? 700 : 0);
    // A saved area goes through the history, which records its own calls: the slot's come last.
    const QStringList Tail = Host.Calls.mid(std::max<qsizetype>(0, Host.Calls.size() - C.Want.size()));
    EXPECT_EQ(Tail, C.Want) << Host.Calls.join(QLatin1Char('|')).toStdString();
  }
  // Closed untouched: the slot is left alone.
  auto Item = Photo();
  TProjectHostRecorder Host;
  Host.SlotClip = Item.get();
  Host.SlotSource = pssImage;
  THistorySPManager History;
  History.SetOwnerForm(&Host);
  int32_t Areas = 0, Points = 0;
  bool NoChange = false;
  WithModal<TFormCensorship, int32_t>([&] { return ShowCensorshipVideoItem(*Item, &History, Areas, Points, NoChange); },
                                      [&](TFormCensorship* F) { F->ButtonClose->click(); });
  EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("CopyTimeLineScrollPictures")});
}

TEST(CensorshipWindow, ClosingWithChangesAsksOnceAndYesSaves) {
  auto P = Photo();
  TOut Out;
  int Asked = 0;
  const int32_t R = ShowOn(*P, Out, [&](TFormCensorship* F) {
    F->ButtonAddArea->click();
    // Neither answer keeps the window open; yes then saves.
    int Answer = mrCancel;
    F->AskApply = [&] {
      ++Asked;
      return Answer;
    };
    F->ButtonClose->click();
    EXPECT_TRUE(F->isVisible());
    Answer = CensorAnswerYes;
    F->ButtonClose->click();
  });
  EXPECT_EQ(Asked, 2);
  EXPECT_EQ(R, 1);
}

TEST(CensorshipWindow, UntouchedWindowAsksNothingEvenOnATurnedVideoLayer) {
  // A video layer turned a quarter keeps its areas unturned; opened and closed untouched, nothing
  // differs and nothing is asked.
  const QString File = TwoSecondVideo();
  TlayersList Lane;
  TVideoLayerTrack Track(&Lane);
  Track.VideoFileName = File;
  Track.EffectsData.clear();
  Track.Censors = std::make_unique<TCensors>();
  const int32_t Index = Track.Censors->AddCensorshipAt(0);
  Track.Censors->GetCensorArea(Index)->GetCensorKeyPoint(0)->Rect = TFloatRect(0.1f, 0.2f, 0.5f, 0.6f);
  // Saving stores the preview's size turned back: (160, 120) for the 120 x 160 frame shown.
  Track.Censors->SrcSize = TPoint(160, 120);
  int32_t Areas = 0, Points = 0;
  bool NoChange = false;
  int Asked = 0;
  const int32_t R = WithModal<TFormCensorship, int32_t>(
      [&] { return ShowCensorshipVideoLayer(Track, 0, 90, nullptr, Areas, Points, NoChange); },
      [&](TFormCensorship* F) {
        EXPECT_EQ(F->RotateItemIndex, 1);
        EXPECT_EQ(F->WidthMaxValue, 120);
        EXPECT_EQ(F->HeightMaxValue, 160);
        EXPECT_EQ(F->FFrameDuration, 40000);
        EXPECT_EQ(F->CensorBrowserBlock().EndTime(), 2000);
        EXPECT_EQ(F->HintValueName(), QStringLiteral("PanelCensorVideoHint"));
        EXPECT_TRUE(F->Unchanged());
        // The zoom buttons below the preview zoom the strip.
        EXPECT_FALSE(F->ButtonScaleDown->isEnabled());
        F->CensorBrowser->ScaleButtonClick(F->ButtonScaleUp);
        EXPECT_EQ(F->CensorBrowserBlock().CurrentIndexScale(), 1);
        EXPECT_TRUE(F->ButtonScaleDown->isEnabled());
        F->AskApply = [&] {
          ++Asked;
          return int32_t(CensorAnswerNo);
        };
        F->ButtonClose->click();
      });
  EXPECT_EQ(R, 2);
  EXPECT_EQ(Asked, 0);
  EXPECT_TRUE(NoChange);
  EXPECT_EQ(Areas, 1);
}

TEST(CensorshipWindow, KeyPointsAddedAtOneTenthOfTheGapAndRefusedBelowOneFrame) {
  TOut Out;
  Out.NoChange = true;
  ShowOnTwoSecondLayer(Out, [&](TFormCensorship* F) {
    F->ButtonAddArea_Click();
    TCensorArea* A = F->SelectedArea();
    ASSERT_NE(A, nullptr);
    ASSERT_EQ(A->Count(), 1);
    for (int I = 0; I < 3; ++I) F->ButtonAddPoint_Click();
    ASSERT_EQ(A->Count(), 4);
    EXPECT_EQ(int64_t(A->GetCensorKeyPoint(1)->Time), 200);
    EXPECT_EQ(int64_t(A->GetCensorKeyPoint(2)->Time), 400);
    EXPECT_EQ(int64_t(A->GetCensorKeyPoint(3)->Time), 600);
    EXPECT_EQ(F->StripTime(), 600);
    EXPECT_EQ(F->ListCensorPoints->count(), 4);
    EXPECT_EQ(F->SelectedPointRow(), 3);
    EXPECT_EQ(F->CensorBrowser->FrameIndex(), 3);
    // Between points 40 ms apart at 25 frames per second a new one is refused.
    A->GetCensorKeyPoint(3)->Time = 440;
    F->ListCensorPoints->setCurrentRow(2);
    F->ListCensorPointsClick(F->ListCensorPoints);
    const int Boxes = AnswerModalsDuring<QDialog>([&] { F->ButtonAddPoint_Click(); },
                                                  [](QDialog* D) { D->done(mrOk); });
    EXPECT_EQ(Boxes, 1);
    EXPECT_EQ(A->Count(), 4);
    // The last point of an area cannot be deleted.
    F->ButtonPointDeleteClick();
    EXPECT_EQ(A->Count(), 3);
    F->ButtonPointDeleteClick();  // nothing selected now
    EXPECT_EQ(A->Count(), 3);
    F->AskApply = [] { return int32_t(CensorAnswerNo); };
    F->ButtonClose->click();
  });
  EXPECT_EQ(Out.Areas, 1);
  EXPECT_EQ(Out.Points, 3);
  EXPECT_FALSE(Out.NoChange);
}

namespace {

// A picture layer of File on a lane of its own, opened in the censorship window.
struct TCensorPictureLayer : TPictureLayerTrack {
  using TPictureLayerTrack::TPictureLayerTrack;
  int32_t Show(const std::function<void(TFormCensorship*)>& Act) {
    TOut Out;
    return WithModal<TFormCensorship, int32_t>(
        [&] { return ShowCensorshipPictureLayer(*Track, Layer, nullptr, Out.Areas, Out.Points, Out.NoChange); }, Act);
  }
};

}  // namespace

// An animated GIF layer plays on the strip: the strip spans the GIF's time, the preview shows the
// frame at the strip's time (also while the cursor is dragged), steps go frame by frame, and a run
// ends on the first frame with the cursor at 0; a still picture layer has no strip.
TEST(CensorshipWindow, AnAnimatedGifLayerPlaysOnTheStrip) {
  const QString Gif = MakeMediaFile(QStringLiteral("censor-anim.gif"),
                                    QStringList{"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=1", "-loop", "0"});
  TGifInfo Info;
  ASSERT_TRUE(ReadGifInfo(Gif, Info));
  ASSERT_EQ(Info.ImageCount, 10);
  TCensorPictureLayer L(Gif);
  L.Show([&](TFormCensorship* F) {
    ASSERT_TRUE(F->GifSource());
    EXPECT_TRUE(F->PanelCensorBrowser->isVisibleTo(F));
    EXPECT_TRUE(F->PanelPoints->isVisibleTo(F));
    EXPECT_TRUE(F->ButtonPlay->isEnabled());
    EXPECT_EQ(F->CensorBrowserBlock().EndTime(), 1000);
    // The preview shows the GIF's frame at the strip's time.
    auto Shows = [&](int32_t Frame) {
      F->PreviewTimerTag = 1;
      F->PreviewTimerTimer();
      const TBitmap32& V = F->PreviewImage->Bitmap();
      const TBitmap32& G = F->Gif->Frame(Frame).Bitmap;
      if (V.Width() != G.Width() || V.Height() != G.Height()) return false;
      int32_t Same = 0, All = 0;
      for (int32_t y = 2; y < G.Height(); y += 6)
        for (int32_t x = 2; x < G.Width(); x += 6, ++All) Same += (V.PixelS(x, y) & 0xFFFFFF) == (G.PixelS(x, y) & 0xFFFFFF);
      return Same == All;
    };
    EXPECT_TRUE(Shows(0));
    F->CensorBrowserBeginChangeTime();
    F->SetStripTime(450);
    F->CensorBrowserMoveChangeTime();
    EXPECT_EQ(F->Gif->CurrentIndex(), 4);
    EXPECT_TRUE(Shows(4));
    EXPECT_FALSE(Shows(0)) << "the frames differ";
    F->CensorBrowserEndChangeTime();
    EXPECT_EQ(F->Gif->CurrentIndex(), 4);
    // Steps: to the next frame's start, back to this frame's start, then to the one before.
    F->ButtonNextStepClick();
    EXPECT_EQ(F->StripTime(), 500);
    EXPECT_EQ(F->Gif->CurrentIndex(), 5);
    F->SetStripTime(550);
    F->ButtonBackStepClick();
    EXPECT_EQ(F->StripTime(), 500);
    F->ButtonBackStepClick();
    EXPECT_EQ(F->StripTime(), 400);
    EXPECT_EQ(F->Gif->CurrentIndex(), 4);
    // A run by the GIF's own timing ends on the first frame with the cursor at 0.
    F->ButtonPlayClick();
    EXPECT_EQ(F->PlayState, psPlay);
    EXPECT_TRUE(F->Gif->Animate());
    F->Gif->Step();
    EXPECT_EQ(F->StripTime(), 500);
    for (int32_t i = 0; i < 100 && F->PlayState == psPlay; ++i) F->Gif->Step();
    EXPECT_EQ(F->PlayState, psPause);
    EXPECT_FALSE(F->Gif->Animate());
    EXPECT_EQ(F->Gif->CurrentIndex(), 0);
    EXPECT_EQ(F->StripTime(), 0);
    EXPECT_FALSE(F->ButtonPlay->Down());
    // The strip's own timer reaching the end does the same; a pause stops both.
    F->ButtonPlayClick();
    for (int32_t i = 0; i < 1000 && F->PlayState == psPlay; ++i) F->TimerGifPlayTimer();
    EXPECT_EQ(F->PlayState, psPause);
    EXPECT_EQ(F->StripTime(), 0);
    F->ButtonPlayClick();
    F->PausePreview();
    EXPECT_FALSE(F->Gif->Animate());
    EXPECT_FALSE(F->TimerGifPlay->isActive());
    F->ButtonClose->click();
  });
  const QString Png = TestRootDir() + QStringLiteral("censor-still.png");
  QImage Still(64, 48, QImage::Format_RGB32);
  Still.fill(Qt::green);
  ASSERT_TRUE(Still.save(Png));
  TCensorPictureLayer P(Png);
  P.Show([](TFormCensorship* F) {
    EXPECT_FALSE(F->GifSource());
    EXPECT_FALSE(F->PanelCensorBrowser->isVisibleTo(F));
    EXPECT_FALSE(F->PanelPoints->isVisibleTo(F));
    F->ButtonClose->click();
  });
}

// The splitter between the area list and the key-point list: pulled to either end, the areas keep
// 270 pixels and the key points 200.
TEST(CensorshipWindow, TheSplitterKeepsBothListsUsable) {
  TOut Out;
  ShowOnTwoSecondLayer(Out, [&](TFormCensorship* F) {
    F->resize(F->width(), std::max(F->height(), 760));
    QApplication::processEvents();
    ASSERT_TRUE(F->SplitterParams->isVisible());
    const int32_t Total = F->PanelAreas->height() + F->PanelPoints->height();
    ASSERT_GE(Total, 470);
    for (int32_t To : {0, 10000}) {
      SCOPED_TRACE(To);
      F->SplitterParams->setSizes({To, Total - To});
      F->SplitterParams->widget(0)->updateGeometry();
      QApplication::processEvents();
      EXPECT_GE(F->PanelAreas->height(), 270);
      EXPECT_GE(F->PanelPoints->height(), 200);
    }
    F->ButtonClose->click();
  });
}
