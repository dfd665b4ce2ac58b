// The real censorship window in the real window on a generated project: reached from the tool button
// and from "Видео" → "Цензура" on a video clip, a photo, an overlay video and an overlay picture; an
// added area saved is one undo step whose undo and redo give the models before and after; an
// untouched window changes nothing; Space plays and pauses the window's source unless an edit has
// the focus.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/NumberEdits.h"
#include "controls/RubberbandLayer.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace {

class MainCensorship : public TWindowProjectTest {
public:
  // Clips: video, photo, title, slide.
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("maincensorship/"),
                                                    TProjectShape::Small(), QStringLiteral("censor.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 4); }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  TVideoItem* Clip(int32_t i) { return W->Editor->List[size_t(i)].get(); }
  void SelectClip(int32_t Index) {
    TL().DeselectAll(-1);
    W->PlxView()->UnSelectLayer(false);
    TL().SetFrameIndex(Index);
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) TL().FrameList().GetFrame(i)->SetSelect(i == Index);
    W->SpeedButtonsToolsTestEnable();
  }
  TPlxLayerPicture* SelectLayerTrack(bool Video, int32_t Index) {
    TL().DeselectAll(-1);
    W->PlxView()->UnSelectLayer(false);
    TLayerTrack* T = (Video ? TL().LayerVideoLayers() : TL().LayerLayers()).GetLayer(Index);
    if (Video)
      TL().SelectVideoLayer(Index);
    else
      TL().SelectLayer(Index);
    auto* L = T ? dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0)) : nullptr;
    if (L) W->PlxView()->SelectLayer(L, false);
    W->SpeedButtonsToolsTestEnable();
    return L;
  }
  // Opens the window from the tool button or the Video menu and lets Act work it.
  void CensorWith(bool Menu, const std::function<void(TFormCensorship*)>& Act) {
    WithModal<TFormCensorship, int>(
        [&] {
          if (Menu)
            W->MenuItemCensorClick(W->findChild<QAction*>(QStringLiteral("MenuItemCensor")));
          else
            QTest::mouseClick(W->SpeedButtonCensorship, Qt::LeftButton);
          return 0;
        },
        Act);
  }
};

// Adds an area, moves its band and saves.
void AddAreaAndSave(TFormCensorship* F) {
  F->ButtonAddArea->click();
  const float W = float(F->PreviewImage->Bitmap().Width()), H = float(F->PreviewImage->Bitmap().Height());
  TFloatRect N(W * 0.1f, H * 0.1f, W * 0.3f, H * 0.3f);
  F->CensorLayerResizing(F->CensorLayer->Location(), N, dsMove);
  F->ButtonApply->click();
}

}  // namespace

TEST_F(MainCensorship, EachSourceFromTheButtonAndTheMenuIsOneUndoStep) {
  TWatchdog Watchdog;
  W->AddFilesToLayers({static_cast<TVideoItemPhoto*>(Clip(1))->PhotoFile}, 0);
  const int32_t PictureIndex = TL().LayerLayers().Count() - 1;
  struct TCase {
    const char* Name;
    int32_t Clip;  // -1: a layer
    bool Video;
    bool Menu;
  };
  const TCase Cases[] = {{"video clip", 0, true, false},
                         {"photo", 1, false, true},
                         {"overlay video", -1, true, true},
                         {"overlay picture", -1, false, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Areas = [&]() -> int32_t {
      if (C.Clip >= 0) return Clip(C.Clip)->Censors() ? Clip(C.Clip)->Censors()->Count() : 0;
      TLayerTrack* T = (C.Video ? TL().LayerVideoLayers() : TL().LayerLayers()).GetLayer(C.Video ? 0 : PictureIndex);
      return T && T->Censors ? T->Censors->Count() : 0;
    };
    if (C.Clip >= 0)
      SelectClip(C.Clip);
    else
      ASSERT_TRUE(SelectLayerTrack(C.Video, C.Video ? 0 : PictureIndex));
    EXPECT_TRUE(W->SpeedButtonCensorship->isEnabled());
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    const int32_t Before = Areas();
    const QStringList ModelBefore = ProjectModel(*W->Editor);
    int32_t Kind = 0;
    CensorWith(C.Menu, [&](TFormCensorship* F) {
      Kind = F->Kind();
      AddAreaAndSave(F);
    });
    EXPECT_EQ(Kind, C.Clip == 0 ? 1 : C.Clip == 1 ? 2 : C.Video ? 3 : 4);
    EXPECT_EQ(GetFormCensorship(), nullptr);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    EXPECT_EQ(Areas(), Before + 1);
    const QStringList ModelAfter = ProjectModel(*W->Editor);
    W->SpeedButtonUndoClick();
    EXPECT_EQ(Areas(), Before);
    EXPECT_TRUE(SameProject(*W->Editor, ModelBefore));
    W->SpeedButtonRedoClick();
    EXPECT_EQ(Areas(), Before + 1);
    EXPECT_TRUE(SameProject(*W->Editor, ModelAfter));
  }
}

TEST_F(MainCensorship, AnUntouchedOrCancelledWindowChangesNothing) {
  TWatchdog Watchdog;
  SelectClip(0);
  // A change undone leaves a redo step, which an untouched window keeps.
  CensorWith(false, [](TFormCensorship* F) { AddAreaAndSave(F); });
  W->SpeedButtonUndoClick();
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  const int32_t Records = W->HistoryManager->Count();
  const QStringList Before = ProjectModel(*W->Editor);
  for (const char* Button : {"ButtonApply", "ButtonClose"}) {
    SelectClip(0);
    CensorWith(false, [&](TFormCensorship* F) { F->findChild<QPushButton*>(QLatin1String(Button))->click(); });
    EXPECT_TRUE(SameProject(*W->Editor, Before)) << Button;
    EXPECT_EQ(W->HistoryManager->Count(), Records) << Button;
    EXPECT_TRUE(W->HistoryManager->RedoActive()) << Button;
  }
}

// A saved area shows at once where the clip is seen: in the preview standing on the clip and in the
// clip's storyboard picture. The clip is made plain first (no effects, colour changes or areas), so
// that a green colour area over the middle of its frame stays green.
TEST_F(MainCensorship, ThePreviewAndTheClipsPictureShowTheSavedAreas) {
  TWatchdog Watchdog;
  TVideoItem* C = Clip(0);
  ASSERT_EQ(C->TypeItem, tiVideo);
  C->EffectsData.clear();
  C->EffectsQtData.clear();
  C->UpdateVideo = TUpdateVideo();
  C->CropInfo.FApply = false;
  C->PanZoomInfo.Apply = false;
  C->BlurInfo.UseBackgroundBlur = false;
  if (C->Censors()) C->Censors()->Clear();
  W->ClipSlotLoadEffects(C, QString());
  W->ClipSlotSetColours(C, 0, 0, 0, 0);
  SelectClip(0);
  W->FFPlayersSeek(C->time_offset_us, true, false);
  W->SetProgressBarPosition(C->time_offset_us / 1000);
  TL().SetTimePosition(C->time_offset_us / 1000);
  ThumbnailQueueAddUnique(0, true);
  W->KickPreview();
  TFrame* Frame = TL().FrameList().GetFrame(0);
  auto Green = [](TColor32 Px) {
    return ((Px >> 8) & 0xFF) > 200 && ((Px >> 16) & 0xFF) < 60 && (Px & 0xFF) < 60;
  };
  auto Centre = [](const TBitmap32* B) {
    return B && !B->Empty() ? B->PixelS(B->Width() / 2, B->Height() / 2) : TColor32(0);
  };
  auto Thumbnail = [&] { return Centre(Frame->Bitmap32.get()); };
  auto Preview = [&] {
    TPlxView* V = W->PlxView();
    auto* Page = V && V->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(V->Pages()->Item(0)) : nullptr;
    return Centre(Page ? Page->Bitmap() : nullptr);
  };
  // The plain clip shows its own frame: something, and no green in the middle.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Thumbnail() != 0 && Preview() != 0; }, 120000));
  EXPECT_FALSE(Green(Thumbnail())) << std::hex << Thumbnail();
  EXPECT_FALSE(Green(Preview())) << std::hex << Preview();
  CensorWith(false, [](TFormCensorship* F) {
    F->ButtonAddArea->click();
    TCensorArea* A = F->SelectedArea();
    ASSERT_NE(A, nullptr);
    // The new area covers the middle of the frame.
    A->SetMode(tcmColor);
    A->Color = 0x00FF00;
    F->ButtonApply->click();
  });
  ASSERT_NE(C->Censors(), nullptr);
  ASSERT_EQ(C->Censors()->Count(), 1);
  // Nothing else moves the preview: no seek, no playback.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Green(Preview()); }, 120000)) << std::hex << Preview();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Green(Thumbnail()); }, 120000)) << std::hex << Thumbnail();
}

TEST_F(MainCensorship, SpacePlaysAndPausesButNotInAnEdit) {
  TWatchdog Watchdog;
  SelectClip(0);
  CensorWith(false, [&](TFormCensorship* F) {
    EXPECT_TRUE(F->ButtonPlay->isEnabled());
    F->PreviewImage->setFocus();
    QTest::keyClick(F->PreviewImage, Qt::Key_Space);
    EXPECT_EQ(F->PlayState, psPlay);
    QTest::keyClick(F->PreviewImage, Qt::Key_Space);
    EXPECT_EQ(F->PlayState, psPause);
    F->ButtonAddArea->click();
    // The new area took the selected one's mode: its own edit is the enabled one.
    TsVxDecimalSpinEdit* Edit = F->EditPixelization->isEnabled() ? F->EditPixelization : F->EditBlur;
    EXPECT_TRUE(Edit->isEnabled());
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_Space);
    EXPECT_EQ(F->PlayState, psPause);
    F->AskApply = [] { return int32_t(CensorAnswerNo); };
    F->ButtonClose->click();
  });
}

namespace {

class MainCensorshipUsage : public TTrackingServerTest {};

}  // namespace

// Each run of the tool from the toolbar or the Video menu reports where it came from, the kind of
// source, whether it saved, was cancelled or left untouched, and how many areas and key points the
// window held.
TEST_F(MainCensorshipUsage, EachRunReportsSourceKindActionAndCounts) {
  TWatchdog Watchdog;
  ProgramClosing = false;
  const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("maincensorusage/"), TProjectShape::Small(),
                                           QStringLiteral("usage.prjnsp"));
  auto W = ShownMainWindow();
  OpenSharedProjectClosingMessages(*W, File);
  ASSERT_EQ(W->Editor->Count(), 4);
  TTimeLineEx& TL = *W->TimeLineEx;
  auto Select = [&](int32_t Index) {
    TL.DeselectAll(-1);
    TL.SetFrameIndex(Index);
    for (int32_t i = 0; i < TL.FrameList().Count(); ++i) TL.FrameList().GetFrame(i)->SetSelect(i == Index);
    W->SpeedButtonsToolsTestEnable();
  };
  auto Areas = [&](int32_t Index) {
    const TCensors* C = W->Editor->List[size_t(Index)]->Censors();
    return C ? C->Count() : 0;
  };
  // The bucket of the most key points of one area of clip Index (the small ones only).
  auto PointsBucket = [&](int32_t Index) {
    const TCensors* C = W->Editor->List[size_t(Index)]->Censors();
    int32_t Most = 0;
    for (int32_t i = 0; C && i < C->Count(); ++i) Most = std::max(Most, C->GetCensorArea(i)->Count());
    EXPECT_LE(Most, 5);
    return Most <= 2 ? QString::number(Most) : QStringLiteral("3-5");
  };
  QStringList Want;
  // Toolbar, video, one area added and saved.
  Select(0);
  const int32_t Before = Areas(0);
  ASSERT_LE(Before + 1, 2);
  WithModal<TFormCensorship, int>(
      [&] {
        QTest::mouseClick(W->SpeedButtonCensorship, Qt::LeftButton);
        return 0;
      },
      [](TFormCensorship* F) { AddAreaAndSave(F); });
  Want << QStringLiteral("Toolbar|Video|Save|%1|%2").arg(Before + 1).arg(PointsBucket(0));
  // Video menu, photo, left untouched.
  Select(1);
  const int32_t PhotoAreas = Areas(1);
  ASSERT_LE(PhotoAreas, 2);
  WithModal<TFormCensorship, int>(
      [&] {
        W->MenuItemCensorClick(W->findChild<QAction*>(QStringLiteral("MenuItemCensor")));
        return 0;
      },
      [](TFormCensorship* F) { F->ButtonClose->click(); });
  Want << QStringLiteral("MainMenu|Photo|NoChange|%1|%2").arg(PhotoAreas).arg(PointsBucket(1));
  W.reset();
  ProgramClosing = false;
  TTrackingAPI::FinalSDK();
  for (QString& Event : Want) Event.prepend(QStringLiteral("Fn\u0421ensVideo|"));
  EXPECT_EQ(SentUsageEventsWithValues(Server, {QStringLiteral("Fn\u0421ensVideo")}, 5), Want);
}

