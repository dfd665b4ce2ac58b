// The launchers of the modal clip tools in the real window on a generated project, with fake tools
// that check what they are given and answer as a user would: the crop record brought inside the
// picture before and after, the preview position, one undo step for an accepted change (the tool's
// own), nothing for a cancel, the buttons and the history given back after an exception, and the
// commands disabled while a tool is missing; and the real crop window reached from the tool button.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "Dialogs/DlgCrop/DlgCrop.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/NumberEdits.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxView.h"
#include "support/ModalSupport.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainClipTools : public TWindowProjectTest {
public:
  // Clips: video, photo, title, slide.
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("maincliptools/"),
                                                    TProjectShape::Small(), QStringLiteral("tools.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 4); }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  TVideoItem* Clip(int32_t i) { return W->Editor->List[size_t(i)].get(); }
  void Select(int32_t Index) { SelectOnlyClip(Index); }
};

// Without their windows the tools' commands are greyed; with them they are there. The window binds
// the crop, censorship and cutting windows itself.
TEST_F(MainClipTools, MissingToolsKeepTheirCommandsDisabled) {
  TWatchdog Watchdog;
  EXPECT_TRUE(bool(W->ClipTools.CropVideoItem));
  EXPECT_TRUE(bool(W->ClipTools.CensorshipVideoItem));
  EXPECT_TRUE(bool(W->ClipTools.CuttingVideo));
  W->ClipTools.CropVideoItem = nullptr;
  W->ClipTools.CensorshipVideoItem = nullptr;
  W->ClipTools.CuttingVideo = nullptr;
  Select(0);
  const char* const Names[] = {"SpeedButtonToolsCrop", "SpeedButtonCensorship", "MenuItemCensor", "MI_Cutting",
                               "MI_Chromakey"};
  for (const char* N : Names) EXPECT_FALSE(W->CommandWindowAvailable(QString::fromLatin1(N))) << N;
  EXPECT_FALSE(W->SpeedButtonToolsCrop->isEnabled());
  EXPECT_FALSE(W->SpeedButtonCensorship->isEnabled());
  W->ClipTools.CropVideoItem = [](TVideoItem&, int64_t, THistorySPManager&, TPoint) { return 2; };
  W->ClipTools.CensorshipVideoItem = [](TVideoItem&, THistorySPManager&, int32_t&, int32_t&, bool&) { return 2; };
  W->ClipTools.CuttingVideo = [](QWidget*) { return 2; };
  W->ClipTools.Chromakey = [](QWidget*) { return 2; };
  for (const char* N : Names) EXPECT_TRUE(W->CommandWindowAvailable(QString::fromLatin1(N))) << N;
  W->SpeedButtonsToolsTestEnable();
  EXPECT_TRUE(W->SpeedButtonToolsCrop->isEnabled());
  EXPECT_TRUE(W->SpeedButtonCensorship->isEnabled());
}

// The crop record the tool gets, by the table; what it returns is brought inside the picture too.
TEST_F(MainClipTools, CropRecordBroughtInsideThePicture) {
  TWatchdog Watchdog;
  auto* V = dynamic_cast<TVideoItemFile*>(Clip(0));
  auto* P = dynamic_cast<TVideoItemPhoto*>(Clip(1));
  ASSERT_TRUE(V && P);
  // A video's size is read from its file again on a load: it comes back after the table.
  const TFloatPoint VideoSize = V->VideoSize;
  const TCropInfo VideoCrop = V->CropInfo;
  const TPoint PhotoSize = P->PhotoSize;
  const TCropInfo PhotoCrop = P->CropInfo;
  struct {
    int32_t Index;
    TPoint Size;
    std::array<int32_t, 4> Stored;  // X, Y, W, H
    std::array<int32_t, 4> Given;
  } const Cases[] = {
      {1, {1000, 800}, {10, 10, 5000, 5000}, {0, 0, 1000, 800}},  // too large: the whole picture
      {1, {1000, 800}, {200, 0, 800, 800}, {199, 0, 800, 800}},   // a photo: one less
      {0, {1000, 720}, {200, 0, 800, 720}, {200, 0, 800, 720}},   // a video: unchanged
      {0, {1000, 720}, {-5, -3, 0, 100}, {0, 0, 1000, 100}},      // negative and empty
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "clip " << C.Index << " x " << C.Stored[0]);
    if (C.Index == 0)
      V->VideoSize = TFloatPoint(float(C.Size.X), float(C.Size.Y));
    else
      P->PhotoSize = C.Size;
    TCropInfo& R = Clip(C.Index)->CropInfo;
    R.X = C.Stored[0], R.Y = C.Stored[1], R.W = C.Stored[2], R.H = C.Stored[3];
    std::array<int32_t, 4> Got{-1, -1, -1, -1};
    int32_t Angle = 1;
    W->ClipTools.CropVideoItem = [&](TVideoItem& Item, int64_t, THistorySPManager&, TPoint) {
      Got = {Item.CropInfo.X, Item.CropInfo.Y, Item.CropInfo.W, Item.CropInfo.H};
      Angle = Item.CropInfo.AngleRotate;
      return 2;
    };
    Select(C.Index);
    W->ItemCropClick();
    EXPECT_EQ(Got, C.Given);
    EXPECT_EQ(Angle, Clip(C.Index)->GetAngleRotate());
    EXPECT_TRUE(W->SpeedButtonToolsCrop->isEnabled());
  }
  V->VideoSize = VideoSize;
  V->CropInfo = VideoCrop;
  P->PhotoSize = PhotoSize;
  P->CropInfo = PhotoCrop;
  ASSERT_EQ(PhotoSize, TPoint(640, 480));
  // A record already inside: the tool's own step is the only change.
  P->CropInfo.X = P->CropInfo.Y = 0;
  P->CropInfo.W = 640;
  P->CropInfo.H = 480;
  // A tool that answers a rectangle outside the picture: it is brought inside.
  W->ClipTools.CropVideoItem = [](TVideoItem& Item, int64_t, THistorySPManager& History, TPoint) {
    History.AddRecord(thssrtStandard);
    Item.CropInfo.FApply = true;
    Item.CropInfo.X = 900;
    Item.CropInfo.Y = -20;
    Item.CropInfo.W = 400;
    Item.CropInfo.H = 9000;
    return 1;
  };
  Select(1);
  W->HistoryManager->Clear();
  const QStringList Before = ProjectModel(*W->Editor);
  W->ItemCropClick();
  const TCropInfo& R = Clip(1)->CropInfo;
  EXPECT_EQ(R.W, 400);
  EXPECT_EQ(R.H, 480);
  EXPECT_EQ(R.X, 239);
  EXPECT_EQ(R.Y, 0);
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Before));
}

// The preview position is the cursor's place in the clip's source; a photo previews at 0; a picture
// of no size opens nothing.
TEST_F(MainClipTools, CropPreviewPositionAndEmptyPicture) {
  TWatchdog Watchdog;
  int64_t Position = -1;
  int32_t Calls = 0;
  W->ClipTools.CropVideoItem = [&](TVideoItem&, int64_t At, THistorySPManager&, TPoint) {
    Position = At;
    ++Calls;
    return 2;
  };
  TVideoItem* V = Clip(0);
  Select(0);
  TL().SetTimePosition(V->time_offset_us / 1000 + 700);
  W->ItemCropClick();
  EXPECT_EQ(Position, V->CutBegin * 1000 + 700000);
  Select(1);
  W->ItemCropClick();
  EXPECT_EQ(Position, 0);
  EXPECT_EQ(Calls, 2);
  dynamic_cast<TVideoItemPhoto*>(Clip(1))->PhotoSize = TPoint(0, 0);
  W->ItemCropClick();
  EXPECT_EQ(Calls, 2);
  // A title is not cropped.
  Select(2);
  W->ItemCropClick();
  EXPECT_EQ(Calls, 2);
}

// A tool that throws: the buttons, the preview timer and the history come back.
TEST_F(MainClipTools, ThrowingToolsGiveEverythingBack) {
  TWatchdog Watchdog;
  W->ClipTools.CropVideoItem = [this](TVideoItem&, int64_t, THistorySPManager& History, TPoint) -> int32_t {
    EXPECT_FALSE(W->SpeedButtonToolsCrop->isEnabled());
    History.AddRecord(thssrtStandard);
    History.Lock();
    History.Unlock();
    throw std::runtime_error("crop");
  };
  W->ClipTools.CensorshipVideoItem = [this](TVideoItem&, THistorySPManager&, int32_t&, int32_t&, bool&) -> int32_t {
    EXPECT_FALSE(W->SpeedButtonCensorship->isEnabled());
    throw std::runtime_error("censorship");
  };
  Select(0);
  EXPECT_THROW(W->ItemCropClick(), std::runtime_error);
  EXPECT_TRUE(W->SpeedButtonToolsCrop->isEnabled());
  EXPECT_FALSE(W->FCropFlag);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_THROW(W->SpeedButtonCensorshipClick(W->SpeedButtonCensorship), std::runtime_error);
  EXPECT_TRUE(W->SpeedButtonCensorship->isEnabled());
  EXPECT_TRUE(W->TimerView->Enabled());
}

// Censorship: an accepted change marks the project changed and is the tool's one step; a cancel
// changes nothing; the button and the menu item reach the tool.
TEST_F(MainClipTools, CensorshipAcceptAndCancel) {
  TWatchdog Watchdog;
  int32_t Answer = 1, Calls = 0;
  W->ClipTools.CensorshipVideoItem = [&](TVideoItem& Item, THistorySPManager& History, int32_t& Areas,
                                        int32_t& KeyPoints, bool& NoChange) {
    ++Calls;
    if (Answer == 1) {
      History.AddRecord(thssrtStandard);
      Item.Volume = 11;
    }
    Areas = 4;
    KeyPoints = 25;
    NoChange = Answer != 1;
    return Answer;
  };
  Select(1);
  const QStringList Before = ProjectModel(*W->Editor);
  QTest::mouseClick(W->SpeedButtonCensorship, Qt::LeftButton);
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(W->Editor->Modified);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  W->Editor->Modified = false;
  Answer = 2;
  for (QMenu* M : W->findChildren<QMenu*>()) emit M->aboutToShow();
  QAction* Menu = W->findChild<QAction*>(QStringLiteral("MenuItemCensor"));
  ASSERT_TRUE(Menu && Menu->isEnabled());
  Menu->trigger();
  EXPECT_EQ(Calls, 2);
  EXPECT_FALSE(W->Editor->Modified);
  // A title has no censorship.
  Select(2);
  W->SpeedButtonCensorshipClick(W->SpeedButtonCensorship);
  EXPECT_EQ(Calls, 2);
}

// The stand-alone tools run with the window disabled and the start panel moved away (chroma key),
// and give both back, also after an exception.
TEST_F(MainClipTools, StandAloneToolsGiveTheWindowBack) {
  TWatchdog Watchdog;
  ASSERT_NE(W->sPanelStart, nullptr);
  const int32_t Top = W->sPanelStart->y();
  bool Throw = false;
  int32_t Calls = 0;
  auto Tool = [&](bool Moved) {
    return [&, Moved](QWidget* Owner) -> int32_t {
      ++Calls;
      EXPECT_EQ(Owner, W.get());
      EXPECT_FALSE(W->isEnabled());
      EXPECT_EQ(W->sPanelStart->y(), Moved ? -2000 : Top);
      if (Throw) throw std::runtime_error("tool");
      return 2;
    };
  };
  W->ClipTools.CuttingVideo = Tool(false);
  W->ClipTools.Chromakey = Tool(true);
  for (bool T : {false, true}) {
    Throw = T;
    W->MI_CuttingClick(nullptr);
    EXPECT_TRUE(W->isEnabled());
    W->MI_ChromakeyClick(nullptr);
    EXPECT_TRUE(W->isEnabled());
    EXPECT_EQ(W->sPanelStart->y(), Top);
  }
  EXPECT_EQ(Calls, 4);
}

}  // namespace

// ---- The crop window itself ----

namespace {

// Presses the crop tool button and lets Act work the window.
void CropWith(TMainForm& W, const std::function<void(TFormCrop*)>& Act) {
  WithModal<TFormCrop, int>(
      [&] {
        W.SpeedButtonToolsCropClick();
        return 0;
      },
      Act);
}

// Presses the crop tool button, types half the width's maximum and saves; the width typed.
int32_t CropHalfWidth(TMainForm& W) {
  int32_t TypedW = 0;
  CropWith(W, [&](TFormCrop* F) {
    F->CropWEdit->setFocus();
    TypedW = F->CropWEdit->MaxValue() / 2;
    F->CropWEdit->SetValue(TypedW);
    F->ButtonApply->click();
  });
  return TypedW;
}

}  // namespace

// The real crop window from the tool button: an accepted change of a video or a photo is one undo
// step whose undo and redo give the models before and after.
TEST_F(MainClipTools, AnAcceptedCropOfAVideoOrAPhotoIsOneUndoStep) {
  TWatchdog Watchdog;
  for (int32_t Index : {0, 1}) {
    SCOPED_TRACE(Index);
    Select(Index);
    EXPECT_TRUE(W->SpeedButtonToolsCrop->isEnabled());
    W->HistoryManager->Clear();
    // The launcher brings the record inside the picture before the window opens.
    Clip(Index)->CropInfo.AngleRotate = Clip(Index)->GetAngleRotate();
    W->ClampClipCrop(*Clip(Index));
    const QStringList Before = ProjectModel(*W->Editor);
    const TCropInfo CropBefore = Clip(Index)->CropInfo;
    const int32_t TypedW = CropHalfWidth(*W);
    EXPECT_TRUE(Clip(Index)->CropInfo.FApply);
    // The typed width is the shown frame's: a clip turned by a quarter stores it as its height.
    const bool Quarter = Clip(Index)->GetAngleRotate() % 180 != 0;
    EXPECT_EQ(Quarter ? Clip(Index)->CropInfo.H : Clip(Index)->CropInfo.W, TypedW);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_TRUE(W->HistoryManager->UndoActive());
    const QStringList After = ProjectModel(*W->Editor);
    const TCropInfo CropAfter = Clip(Index)->CropInfo;
    auto Fields = [](const TCropInfo& C) { return std::array{int32_t(C.FApply), C.X, C.Y, C.W, C.H}; };
    EXPECT_NE(Fields(CropAfter), Fields(CropBefore));
    W->SpeedButtonUndoClick();
    EXPECT_TRUE(SameProject(*W->Editor, Before));
    EXPECT_EQ(Fields(Clip(Index)->CropInfo), Fields(CropBefore));
    W->SpeedButtonRedoClick();
    EXPECT_TRUE(SameProject(*W->Editor, After));
    EXPECT_EQ(Fields(Clip(Index)->CropInfo), Fields(CropAfter));
  }
}

TEST_F(MainClipTools, AnUntouchedOrCancelledWindowChangesNothing) {
  TWatchdog Watchdog;
  Select(1);
  // A change undone leaves a redo step, which an untouched window must keep.
  CropWith(*W, [](TFormCrop* F) {
    F->CropHEdit->setFocus();
    F->CropHEdit->SetValue(F->CropHEdit->MaxValue() / 2);
    F->ButtonApply->click();
  });
  W->SpeedButtonUndoClick();
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  Clip(1)->CropInfo.AngleRotate = Clip(1)->GetAngleRotate();
  W->ClampClipCrop(*Clip(1));
  const int32_t Records = W->HistoryManager->Count();
  const QStringList Before = ProjectModel(*W->Editor);
  for (const char* Button : {"ButtonApply", "ButtonClose"}) {
    Select(1);
    CropWith(*W, [&](TFormCrop* F) { F->findChild<QPushButton*>(QLatin1String(Button))->click(); });
    EXPECT_TRUE(SameProject(*W->Editor, Before)) << Button;
    EXPECT_EQ(W->HistoryManager->Count(), Records) << Button;
    EXPECT_TRUE(W->HistoryManager->RedoActive()) << Button;
  }
}

// ---- Layers ----

namespace {

// Selects the track Index of a layer lane and makes its first layer the canvas's active one.
TPlxLayerPicture* SelectLayerTrack(TMainForm& W, bool Video, int32_t Index) {
  TTimeLineEx& TL = *W.TimeLineEx;
  TL.DeselectAll(-1);
  W.PlxView()->UnSelectLayer(false);
  TLayerTrack* T = (Video ? TL.LayerVideoLayers() : TL.LayerLayers()).GetLayer(Index);
  if (Video)
    TL.SelectVideoLayer(Index);
  else
    TL.SelectLayer(Index);
  auto* L = T ? dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0)) : nullptr;
  if (L) W.PlxView()->SelectLayer(L, false);
  W.SpeedButtonsToolsTestEnable();
  return L;
}

}  // namespace

// The real crop window from the tool button on an overlay video and on a picture layer: one overlay
// step whose undo and redo give the models before and after; the layer takes the new proportions and
// a picture its cut.
TEST_F(MainClipTools, AnAcceptedCropOfALayerIsOneOverlayStep) {
  TWatchdog Watchdog;
  W->AddFilesToLayers({static_cast<TVideoItemPhoto*>(Clip(1))->PhotoFile}, 0);
  const int32_t PictureIndex = TL().LayerLayers().Count() - 1;
  for (const bool Video : {true, false}) {
    SCOPED_TRACE(Video ? "video" : "picture");
    const int32_t Index = Video ? 0 : PictureIndex;
    auto Track = [&] { return (Video ? TL().LayerVideoLayers() : TL().LayerLayers()).GetLayer(Index); };
    TPlxLayerPicture* L = SelectLayerTrack(*W, Video, Index);
    ASSERT_TRUE(L);
    ASSERT_EQ(W->PlxView()->GetActiveLayer(), L);
    EXPECT_TRUE(W->SpeedButtonToolsCrop->isEnabled());
    int32_t TypedW = 0;
    TVLCropInfo C;
    TFloatRect Loc, Cut;
    RoundTrip(
        [&] {
          TypedW = CropHalfWidth(*W);
          C = Track()->CropInfo;
          Loc = L->Location();
          Cut = L->Image()->Crop();
        },
        1);
    EXPECT_TRUE(C.FApply);
    EXPECT_EQ(C.W, TypedW);
    EXPECT_NEAR(double(Loc.Right - Loc.Left) / (Loc.Bottom - Loc.Top), double(C.W) / C.H, 0.02);
    if (!Video) {
      EXPECT_NEAR(Cut.Right - Cut.Left, float(C.W) / C.SrcSize.X, 1e-4);
      EXPECT_NEAR(Cut.Bottom - Cut.Top, 1.0f, 1e-4);
    }
    EXPECT_EQ(Track()->CropInfo.W, TypedW);
  }
}

// An untouched or cancelled window on a layer leaves the model and the history as they were.
TEST_F(MainClipTools, AnUntouchedLayerCropChangesNothing) {
  TWatchdog Watchdog;
  for (const char* Button : {"ButtonApply", "ButtonClose"}) {
    SCOPED_TRACE(Button);
    ASSERT_TRUE(SelectLayerTrack(*W, true, 0));
    RoundTrip([&] { CropWith(*W, [&](TFormCrop* F) { F->findChild<QPushButton*>(QLatin1String(Button))->click(); }); },
              0);
  }
}

// "Обрезать по краям" of the video-layer lane trims the overlay video in the trim window, turned as
// the canvas shows it: one overlay step, the track's length following the new cut.
TEST_F(MainClipTools, AnOverlayVideoIsTrimmedFromItsLaneMenu) {
  TWatchdog Watchdog;
  TPlxLayerPicture* L = SelectLayerTrack(*W, true, 0);
  ASSERT_TRUE(L);
  L->SetAngle(90);
  W->SaveTemplate();
  QMenu* M = W->PopupMenuTimeLineVideoLayer;
  ASSERT_TRUE(M);
  emit M->aboutToShow();
  QAction* Item = M->findChild<QAction*>(QStringLiteral("ItemVideoLayerCut"));
  ASSERT_TRUE(Item);
  ASSERT_TRUE(Item->isEnabled());
  const int64_t OldB = L->Image()->VideoCutBgn(), OldE = L->Image()->VideoCutEnd();
  struct TSeen {
    QString Title, File;
    int32_t Angle = 0;
    int64_t B = 0, E = 0, Max = 0;
    double Frame = -1;
  } Seen;
  W->ClipTools.CutVideo = [&](bool, const QString& Title, const QString& File, const TCropInfo&, int32_t Angle,
                              int64_t& B, int64_t& E, int64_t Max, bool, double Frame) {
    Seen = {Title, File, Angle, B, E, Max, Frame};
    B += 200000;
    E -= 300000;
    return 1;
  };
  RoundTrip([&] { Item->trigger(); }, 1);
  EXPECT_EQ(Seen.Title, QStringLiteral("Обрезать видео"));
  EXPECT_EQ(Seen.Angle, -90);
  EXPECT_EQ(Seen.B, OldB);
  EXPECT_EQ(Seen.E, OldE);
  EXPECT_EQ(Seen.Frame, 0.0);
  // After the redo: the picture and its track hold the new cut, the track its new length.
  L = SelectLayerTrack(*W, true, 0);
  ASSERT_TRUE(L);
  EXPECT_EQ(Seen.File, L->Image()->FileName());
  EXPECT_EQ(Seen.Max, L->Image()->VideoDuration());
  auto* T = TL().LayerVideoLayers().GetVideoLayer(0);
  EXPECT_EQ(L->Image()->VideoCutBgn(), OldB + 200000);
  EXPECT_EQ(L->Image()->VideoCutEnd(), OldE - 300000);
  EXPECT_EQ(T->VideoCutBgn, OldB + 200000);
  EXPECT_EQ(T->VideoCutEnd, OldE - 300000);
  EXPECT_EQ(T->CutEnd - T->CutBegin, (OldE - OldB - 500000) / 1000);

  // An unchanged cut takes no step.
  W->ClipTools.CutVideo = [](bool, const QString&, const QString&, const TCropInfo&, int32_t, int64_t&, int64_t&,
                             int64_t, bool, double) { return 1; };
  RoundTrip([this] { W->SpeedButtonToolsCutClick(); }, 0);
}

TEST(MainTrimAngles, OverlayVideoTurnsForTheTrimWindow) {
  const std::pair<double, int32_t> Rows[] = {{0, 0}, {90, -90}, {180, 180}, {270, 90}, {-90, 90}, {45, 0}, {89.6, -90}};
  for (const auto& [Angle, Expected] : Rows) EXPECT_EQ(TMainForm::VideoLayerTrimAngle(Angle), Expected) << Angle;
}

// The crop button's drop-down: opened from the button's context menu under the button, the button
// shown pressed while it is open; its entries crop the clip and place it in the frame.
TEST_F(MainClipTools, TheCropButtonsDropDownCropsAndPlaces) {
  TWatchdog Watchdog;
  int32_t Crops = 0;
  W->ClipTools.CropVideoItem = [&](TVideoItem&, int64_t, THistorySPManager&, TPoint) {
    ++Crops;
    return 2;
  };
  Select(0);
  W->SpeedButtonsToolsTestEnable();
  ASSERT_TRUE(W->SpeedButtonToolsCrop->isEnabled());
  QMenu* Menu = W->PopupMenuCrop;
  ASSERT_NE(Menu, nullptr);
  emit W->SpeedButtonToolsCrop->customContextMenuRequested(QPoint(2, 2));
  ASSERT_TRUE(WaitFor([&] { return Menu->isVisible(); }));
  EXPECT_EQ(Menu->pos(), W->SpeedButtonToolsCrop->mapToGlobal(QPoint(0, W->SpeedButtonToolsCrop->height() + 2)));
  EXPECT_TRUE(W->FPopupMenuCropPopup);
  EXPECT_TRUE(W->SpeedButtonToolsCrop->Down());
  QStringList Captions;
  for (QAction* A : Menu->actions()) Captions << A->text();
  EXPECT_EQ(Captions, (QStringList{QStringLiteral("Кадрировать"), QStringLiteral("Убрать чёрные полосы"),
                                   QStringLiteral("Уместить в кадре")}));
  Menu->findChild<QAction*>(QStringLiteral("ItemCrop"))->trigger();
  Menu->hide();
  EXPECT_EQ(Crops, 1);
  // The next message the window sees gives the button back.
  QApplication::processEvents();
  W->MessageFilterCropPopup();
  EXPECT_FALSE(W->FPopupMenuCropPopup);
  EXPECT_FALSE(W->SpeedButtonToolsCrop->Down());
  // Placing in the frame from the drop-down: each entry sets the clip's placing, one undo step.
  for (const auto& [Name, Tp] : {std::pair{"ItemCropFitInFrame", 1}, std::pair{"ItemCropStretchInFrame", 0}}) {
    SCOPED_TRACE(Name);
    Select(0);
    W->PopupMenuCropPopup();
    const int32_t Steps = W->HistoryManager->Count();
    Clip(0)->PositionInfo.Tp = 2;
    Menu->findChild<QAction*>(QString::fromLatin1(Name))->trigger();
    EXPECT_EQ(Clip(0)->PositionInfo.Tp, Tp);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  }
  // Without a selected clip the two placing entries are greyed, the crop entry stays.
  TL().SelectFrame(-1, false, false);
  W->PopupMenuCropPopup();
  EXPECT_FALSE(Menu->findChild<QAction*>(QStringLiteral("ItemCropFitInFrame"))->isEnabled());
  EXPECT_FALSE(Menu->findChild<QAction*>(QStringLiteral("ItemCropStretchInFrame"))->isEnabled());
  EXPECT_TRUE(Menu->findChild<QAction*>(QStringLiteral("ItemCrop"))->isEnabled());
}
