// Video layers in the real window: videos added from the tool button and both menu items through the
// open dialog, storyboard clips dropped on the video-layer lane and a layer dropped back on the clip
// lane, each one undo step whose undo and redo are exact.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "program/window/Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainForm.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

// A video layer track as the tests compare it.
struct TVideoLayerState {
  QString File;
  int64_t CutBegin = 0, CutEnd = 0;
  float Angle = 0;
  bool operator==(const TVideoLayerState&) const = default;
};

class MainVideoLayers : public ::testing::Test {
public:
  // Six clips: videos at 0, 4 and 5 around a photo, a title and a slide; no layers of its own.
  static QString ProjectFile() {
    static const QString File = [] {
      TProjectShape S = TProjectShape::Small();
      S.Clips = 6;
      S.OverlayTracks = 0;
      S.VideoLayerTracks = 0;
      return GenerateProjectFile(TestRootDir() + QStringLiteral("mainvideolayers/"), S, QStringLiteral("pip.prjnsp"));
    }();
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    NewFilesQueue.clear();
    const QString File = ProjectFile();
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    OpenSharedProject(*W, File);
    ASSERT_EQ(W->Editor->Count(), 6);
    W->InitTimesOffset();
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    QApplication::processEvents();
  }
  void TearDown() override {
    W.reset();
    NewFilesQueue.clear();
    ProgramClosing = false;
  }
  TTimeLineEx& TL() const { return *W->TimeLineEx; }
  std::vector<TVideoLayerState> VideoLayers() const {
    std::vector<TVideoLayerState> R;
    TlayersList& List = TL().LayerVideoLayers();
    for (int32_t i = 0; i < List.Count(); ++i) {
      TLayerTrack* T = List.GetLayer(i);
      auto* P = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
      // Angles as the layer keeps them, 0 .. 360.
      const float A = P ? std::fmod(std::fmod(P->Angle(), 360.0f) + 360.0f, 360.0f) : 0.0f;
      R.push_back({P && P->Image() ? P->Image()->FileName() : QString(), T->CutBegin, T->CutEnd, A});
    }
    return R;
  }
  std::vector<QString> ClipFiles() const {
    std::vector<QString> R;
    for (int32_t i = 0; i < W->Editor->Count(); ++i) {
      const TVideoItem* I = W->Editor->FrameItem(i);
      R.push_back(I->MediaFile().isEmpty() ? QString::number(int(I->TypeItem)) : I->MediaFile());
    }
    return R;
  }
  // The add command from Trigger, the dialog answered with Files (none: cancelled).
  // CursorAtAccept, when given, gets the cursor as the position bar keeps it when the dialog is
  // accepted: what the add reads right after (a preview seek may have moved it by a frame since).
  void AddFromDialog(const std::function<void()>& Trigger, const QStringList& Files, int64_t* CursorAtAccept = nullptr) {
    WithModal<QFileDialog, int>(
        [&] {
          Trigger();
          return 0;
        },
        [&](QFileDialog* D) {
          if (Files.isEmpty()) {
            D->reject();
            return;
          }
          D->setDirectory(QFileInfo(Files.first()).absolutePath());
          QStringList Names;
          for (const QString& F : Files) Names << QLatin1Char('"') + QFileInfo(F).fileName() + QLatin1Char('"');
          D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Names.join(QLatin1Char(' ')));
          if (CursorAtAccept) *CursorAtAccept = W->ProgressBarPosition();
          static_cast<QDialog*>(D)->done(QDialog::Accepted);
        });
  }
  // Clips 0 and 5 dropped on the video-layer lane, the overlay lane Linked or not.
  void DropSelection(bool Linked);
  std::unique_ptr<TMainForm> W;
};

// Copies a fixture into this test's folder under Name, so that a case may delete it.
QString OwnCopy(const QString& Fixture, const QString& Name) {
  const QString Folder = MakeTestDir(QStringLiteral("videolayers-files"));
  const QString To = Folder + Name;
  QFile::remove(To);
  EXPECT_TRUE(QFile::copy(MediaFixture(Fixture), To));
  return To;
}

}  // namespace

// "Наложить видео" from the tool button and both menu items: the dialog's videos become layers on
// tracks of their own from the cursor (a picture and a sound-only file are passed over), the last one
// selected on the canvas, a video whose rotation tag reads 270 turned to 90; one undo step, undone and redone
// exactly. A cancelled dialog adds nothing and leaves no step.
TEST_F(MainVideoLayers, AddedFromTheToolButtonAndBothMenuItems) {
  const QString Folder = MakeTestDir(QStringLiteral("videolayers-add"));
  const QString Gray = Folder + QStringLiteral("gray.mp4"), Rotated = Folder + QStringLiteral("rotated.mp4");
  const QString Sound = Folder + QStringLiteral("audio.m4a"), Photo = Folder + QStringLiteral("photo.jpg");
  for (const auto& [From, To] : {std::pair{QStringLiteral("gray.mp4"), Gray}, std::pair{QStringLiteral("rotated.mp4"), Rotated},
                                 std::pair{QStringLiteral("audio.m4a"), Sound}}) {
    QFile::remove(To);
    ASSERT_TRUE(QFile::copy(MediaFixture(From), To));
  }
  QImage(32, 18, QImage::Format_RGB32).save(Photo);

  struct Row {
    const char* Name;
    std::function<void()> Trigger;
  };
  const Row Rows[] = {
      {"tool button", [&] { QTest::mouseClick(W->SpeedButtonAddVideoLayer, Qt::LeftButton); }},
      {"project menu", [&] { W->MenuItem(QStringLiteral("MenuItemProjectAddVideoLayer"))->trigger(); }},
      {"video menu", [&] { W->MenuItem(QStringLiteral("MenuItemVideoAddVideoLayer"))->trigger(); }},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    W->HistoryManager->Clear();
    W->SpeedButtonsToolsTestEnable();
    W->ApplyCommandAvailability();
    ASSERT_TRUE(W->SpeedButtonAddVideoLayer->isEnabled());
    ASSERT_TRUE(W->MenuItem(QStringLiteral("MenuItemProjectAddVideoLayer"))->isEnabled());
    AddFromDialog(R.Trigger, {});
    EXPECT_TRUE(VideoLayers().empty());
    EXPECT_EQ(W->HistoryManager->Count(), 0);

    // The preview's own load, seeks and delayed reload end first: one landing later would move the
    // cursor back.
    ASSERT_TRUE(WaitFor([&] {
      return !W->FFPlayers->Seeking(true) && !W->FFPlayers->TimerSeekEnabled() && !W->TimerLoadVideo->Enabled() &&
             W->FFPlayers->FilePlayIndex() >= 0;
    }));
    QCoreApplication::processEvents();
    W->SetProgressBarPosition(1500);
    TL().SetTimePosition(1500);
    // The seek the cursor's move starts has landed (it may set the cursor on the frame shown, 25
    // frames a second): the cursor stands from here on.
    ASSERT_TRUE(WaitPreviewSettled(*W));
    const int64_t Cursor = W->ProgressBarPosition();
    EXPECT_EQ(Cursor, 1500) << "the cursor stands where it was set";
    int64_t At = -1;
    AddFromDialog(R.Trigger, {Photo, Gray, Sound, Rotated}, &At);
    EXPECT_EQ(At, Cursor);
    const std::vector<TVideoLayerState> Added = VideoLayers();
    ASSERT_EQ(Added.size(), 2u);
    EXPECT_EQ(Added[0].File, Gray);
    EXPECT_EQ(Added[1].File, Rotated);
    for (const TVideoLayerState& L : Added) {
      EXPECT_EQ(L.CutBegin, At);
      EXPECT_NEAR(double(L.CutEnd - L.CutBegin), 2000, 50) << "the video's length";
    }
    EXPECT_EQ(Added[0].Angle, 0);
    EXPECT_EQ(Added[1].Angle, 90) << "the tag reads a turn of 270";
    auto* Last = dynamic_cast<TPlxLayerPicture*>(TL().LayerVideoLayers().GetLayer(1)->GetPlxLayerFromIndex(0));
    ASSERT_TRUE(Last);
    EXPECT_EQ(W->PlxView()->GetActiveLayer(), Last);
    EXPECT_GT(Last->Image()->AudioStreamCount, 0);
    EXPECT_FALSE(Last->Image()->Bitmap()->Empty()) << "the first frame is read";
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
    W->HistoryManager->Undo();
    EXPECT_TRUE(VideoLayers().empty());
    W->HistoryManager->Redo();
    EXPECT_EQ(VideoLayers(), Added);
    // Each row starts without layers.
    W->HistoryManager->Undo();
    ASSERT_TRUE(VideoLayers().empty());
  }
}

// Selected video clips dropped on the video-layer lane: their layers keep the storyboard's spacing
// from the first one (an unselected clip between counts), their turns become angles, their cuts,
// sound and crop go to the tracks, the clips leave the storyboard; with the overlay lane linked, what
// lay over each moved clip goes and what follows moves left (cleared last to first, so the second
// span is the right one). Undo gives back clips, layers and cursor; redo the move.
void MainVideoLayers::DropSelection(bool Linked) {
  {
    TL().SetLaneLinks(Linked, false, false, false);
    // Overlay tracks over clip 0, over the title (clip 2) and over clip 5.
    TPlxPage* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
    ASSERT_TRUE(Page);
    auto Start = [&](int32_t i) { return W->Editor->FrameItem(i)->time_offset_us / 1000; };
    auto SpanEnd = [&](int32_t i) {
      const TVideoItem* I = W->Editor->FrameItem(i);
      return Start(i) + Round(double(I->CutDuration()) / EffectiveSpeed(I->UpdateVideo.SpeedVideo) - I->Transition.Duration);
    };
    const int64_t Over[] = {Start(0) + 100, Start(2) + 100, Start(5) + 100};
    for (int64_t At : Over) {
      TPlxLayerText* T = TPlxLayerText::Create(Page);
      W->AddLayerTrackToInterval(T, At, At + 300, 0, 0, 1000, 1000);
    }
    W->SaveTemplate();
    W->HistoryManager->Clear();
    const int64_t Span0 = SpanEnd(0) - Start(0);
    const std::vector<QString> ClipsBefore = ClipFiles();
    const TVideoItemFile& C0 = *dynamic_cast<TVideoItemFile*>(W->Editor->FrameItem(0));
    const TVideoItemFile& C5 = *dynamic_cast<TVideoItemFile*>(W->Editor->FrameItem(5));
    const int64_t Length0 = C0.CutEnd - C0.CutBegin, Length5 = C5.CutEnd - C5.CutBegin;
    int64_t Between = 0;
    for (int32_t i = 1; i <= 4; ++i) Between += W->Editor->FrameItem(i)->CutDuration();
    const int32_t Volume5 = C5.Volume, Turn0 = C0.GetAngleRotate(), Turn5 = C5.GetAngleRotate();
    const bool Mute5 = C5.Mute;
    const int64_t CutBegin5 = C5.CutBegin;
    W->SetProgressBarPosition(700);
    TL().SetTimePosition(700);
    const int64_t CursorBefore = TL().TimePosition();

    TL().DeselectAll(-1);
    TL().TimeLineBlock->MultySelectFrame(0, false);
    TL().TimeLineBlock->MultySelectFrame(5, false);
    ASSERT_TRUE(W->TimeLineAbilityDragDropToTrackVideoLayers());
    {
      // The layers over the moved clips go only after the user agreed; with nothing linked nobody asks.
      TModalScript Answers({TModalScript::Yes()});
      TL().OnMoveSlideToVideoLayers(TL().TimeLineBlock->LayerSlides.get(), 10000);
      EXPECT_EQ(Answers.Texts, Linked ? QStringList{TxtVideoLayersMoveClearsLinked} : QStringList());
    }

    const std::vector<TVideoLayerState> Made = VideoLayers();
    // The preview holds none of the clips that went: its next seek compares against what it holds.
    if (TPlayerContext* Main = W->FFPlayers ? W->FFPlayers->MainPlayerContext() : nullptr) {
      const TVideoItem* Held = Main->VideoItem();
      bool Kept = Held == nullptr;
      for (int32_t i = 0; i < W->Editor->Count() && !Kept; ++i) Kept = W->Editor->FrameItem(i) == Held;
      EXPECT_TRUE(Kept) << "the preview's main player still holds a clip that was moved away";
    }
    ASSERT_EQ(Made.size(), 2u);
    EXPECT_EQ(Made[0].CutBegin, 10000);
    EXPECT_EQ(Made[0].CutEnd, 10000 + Length0);
    EXPECT_EQ(Made[1].CutBegin, 10000 + Length0 + Between);
    EXPECT_EQ(Made[1].CutEnd, 10000 + Length0 + Between + Length5);
    ASSERT_EQ(Turn0, 180);
    ASSERT_EQ(Turn5, 90);
    EXPECT_EQ(Made[0].Angle, 180);
    EXPECT_EQ(Made[1].Angle, 270) << "-90";
    TVideoLayerTrack* T5 = TL().LayerVideoLayers().GetVideoLayer(1);
    EXPECT_EQ(T5->AudioVolume, Volume5);
    EXPECT_EQ(T5->Mute, Mute5);
    EXPECT_EQ(T5->VideoCutBgn, CutBegin5 * 1000);
    EXPECT_TRUE(T5->Select()) << "the last new track is selected";
    EXPECT_EQ(ClipFiles(), (std::vector<QString>(ClipsBefore.begin() + 1, ClipsBefore.begin() + 5)));
    EXPECT_EQ(TL().TimePosition(), 10000);
    // The overlay lane.
    TlayersList& Overlay = TL().LayerLayers();
    if (Linked) {
      ASSERT_EQ(Overlay.Count(), 1);
      EXPECT_EQ(Overlay.GetLayer(0)->CutBegin, Over[1] - Span0);
    } else {
      ASSERT_EQ(Overlay.Count(), 3);
      for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Overlay.GetLayer(i)->CutBegin, Over[i]);
    }
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    EXPECT_FALSE(W->HistoryManager->Locked());

    W->HistoryManager->Undo();
    EXPECT_EQ(ClipFiles(), ClipsBefore);
    EXPECT_TRUE(VideoLayers().empty());
    EXPECT_EQ(TL().LayerLayers().Count(), 3);
    EXPECT_EQ(TL().TimePosition(), CursorBefore);
    W->HistoryManager->Redo();
    EXPECT_EQ(VideoLayers(), Made);
    EXPECT_EQ(W->Editor->Count(), 4);
  }
}
TEST_F(MainVideoLayers, SelectedClipsBecomeVideoLayers) { DropSelection(false); }

// A clip with a picture layer over it dragged by the mouse onto the video-layer lane while the overlay lane
// is linked: the user is asked first; "Нет" leaves clip, layer and history as they were, "Да" moves
// the clip and clears the layer in one step, whose undo gives both back.
TEST_F(MainVideoLayers, DraggingAClipUnderAStickerAsksBeforeTheStickerGoes) {
  TL().SetLaneLinks(true, false, false, false);
  const QString Picture = MakeTestDir(QStringLiteral("videolayers-sticker")) + QStringLiteral("sticker.png");
  QImage Red(40, 20, QImage::Format_ARGB32);
  Red.fill(Qt::red);
  ASSERT_TRUE(Red.save(Picture));
  const int64_t Start0 = W->Editor->FrameItem(0)->time_offset_us / 1000;
  W->AddFilesToLayers({Picture}, Start0 + 200);
  ASSERT_EQ(TL().LayerLayers().Count(), 1);
  W->HistoryManager->Clear();
  W->UndoRedoTestEnable();
  const std::vector<QString> ClipsBefore = ClipFiles();
  TTimeLineBlock& Block = *TL().TimeLineBlock;
  // A press on clip 0, a move onto the video-layer lane and a release there.
  const auto Drag = [&] {
    TL().DeselectAll(-1);
    TRect Box;
    for (const TSlideDrawInfo& E : Block.LayerSlides->SlidesVisible())
      if (E.Index == 0) Box = E.Rect;
    ASSERT_GT(Box.Right, Box.Left) << "clip 0 is in view";
    const QPoint From((Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2);
    const TTimeLineLayer& Lane = *Block.LayerVideoLayers;
    const QPoint To(From.x() + 40, Lane.Top + Lane.Height() / 2);
    const auto Send = [&](QEvent::Type Type, QPoint P) {
      const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
      QMouseEvent E(Type, QPointF(P), QPointF(TL().mapToGlobal(P)), Qt::LeftButton, Held, Qt::NoModifier);
      QApplication::sendEvent(&TL(), &E);
    };
    ASSERT_TRUE(MovePointerTo(&TL(), From));
    Send(QEvent::MouseButtonPress, From);
    Send(QEvent::MouseMove, QPoint(From.x() + 10, From.y() + 10));
    Send(QEvent::MouseMove, QPoint(To.x(), (From.y() + To.y()) / 2));
    Send(QEvent::MouseMove, To);
    Send(QEvent::MouseButtonRelease, To);
  };
  {
    TModalScript Answers({TModalScript::No()});
    Drag();
    EXPECT_EQ(Answers.Texts, QStringList{TxtVideoLayersMoveClearsLinked});
  }
  EXPECT_EQ(ClipFiles(), ClipsBefore);
  EXPECT_EQ(TL().LayerLayers().Count(), 1) << "the sticker stays";
  EXPECT_TRUE(VideoLayers().empty());
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  {
    TModalScript Answers({TModalScript::Yes()});
    Drag();
    EXPECT_EQ(Answers.Texts, QStringList{TxtVideoLayersMoveClearsLinked});
  }
  EXPECT_EQ(ClipFiles(), (std::vector<QString>(ClipsBefore.begin() + 1, ClipsBefore.end())));
  EXPECT_EQ(TL().LayerLayers().Count(), 0);
  ASSERT_EQ(VideoLayers().size(), 1u);
  EXPECT_EQ(VideoLayers()[0].File, ClipsBefore[0]);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->HistoryManager->Undo();
  EXPECT_EQ(ClipFiles(), ClipsBefore);
  EXPECT_EQ(TL().LayerLayers().Count(), 1) << "the sticker is back";
  EXPECT_TRUE(VideoLayers().empty());
}
TEST_F(MainVideoLayers, SelectedClipsBecomeVideoLayersClearingTheLinkedLanes) { DropSelection(true); }

// A clip turned by 90 degrees goes to the video-layer lane and, dropped back on the clip lane, comes
// back as a clip of its file with its cuts and turn at the drop place; the step keeps the cursor where
// the drag began, so its undo brings back the layer and that cursor.
TEST_F(MainVideoLayers, VideoLayerDroppedOnTheClipLaneBecomesAClipAgain) {
  const TVideoItemFile& C5 = *dynamic_cast<TVideoItemFile*>(W->Editor->FrameItem(5));
  const QString File = C5.VideoFile;
  const int64_t CutBegin = C5.CutBegin, CutEnd = C5.CutEnd;
  const int32_t Turn = C5.GetAngleRotate();
  ASSERT_EQ(Turn, 90);
  TL().DeselectAll(-1);
  TL().TimeLineBlock->MultySelectFrame(5, false);
  TL().OnMoveSlideToVideoLayers(TL().TimeLineBlock->LayerSlides.get(), 2000);
  ASSERT_EQ(VideoLayers().size(), 1u);
  ASSERT_EQ(W->Editor->Count(), 5);
  W->HistoryManager->Clear();

  W->SetProgressBarPosition(300);
  TL().SetTimePosition(300);
  W->TimeLineStartMoveFrames(nullptr);
  W->SetProgressBarPosition(900);
  TL().SetTimePosition(900);
  TlayersList& Lane = TL().LayerVideoLayers();
  Lane.GetLayer(0)->SetSelect(true);
  Lane.SetLastSelectIndex(0);
  TL().OnMoveLayerToLayerSlides(TL().TimeLineBlock->LayerVideoLayers.get(), 0);

  EXPECT_TRUE(VideoLayers().empty());
  ASSERT_EQ(W->Editor->Count(), 6);
  auto* Back = dynamic_cast<TVideoItemFile*>(W->Editor->FrameItem(0));
  ASSERT_TRUE(Back);
  EXPECT_EQ(Back->VideoFile, File);
  EXPECT_EQ(Back->CutBegin, CutBegin);
  EXPECT_EQ(Back->CutEnd, CutEnd);
  EXPECT_EQ(((Back->GetAngleRotate() % 360) + 360) % 360, 90);
  EXPECT_EQ(TL().FrameList().GetFrame(0)->CutRight(), CutEnd);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->HistoryManager->Undo();
  EXPECT_EQ(W->Editor->Count(), 5);
  ASSERT_EQ(VideoLayers().size(), 1u);
  EXPECT_EQ(VideoLayers()[0].Angle, 270) << "-90";
  EXPECT_EQ(TL().TimePosition(), 300);
}

// A layer whose video was deleted, dropped on a clip of that same file: no clip comes of it, so that
// clip keeps its own settings, the layer stays, the add step's message shows and no undo step is left.
TEST_F(MainVideoLayers, VideoLayerWhoseFileIsGoneStaysALayer) {
  const QString Copy = OwnCopy(QStringLiteral("gray.mp4"), QStringLiteral("gone-soon.mp4"));
  auto* C0 = dynamic_cast<TVideoItemFile*>(W->Editor->FrameItem(0));
  ASSERT_TRUE(C0);
  C0->VideoFile = Copy;
  const int64_t CutBegin = C0->CutBegin, CutEnd = C0->CutEnd;
  const int32_t Turn = C0->GetAngleRotate(), Volume = C0->Volume;
  W->AddFilesToVideoLayers({Copy}, 500);
  ASSERT_EQ(VideoLayers().size(), 1u);
  TVideoLayerTrack* T = TL().LayerVideoLayers().GetVideoLayer(0);
  T->AudioVolume = 17;
  T->GetPlxLayerFromIndex(0)->SetAngle(-90);
  W->HistoryManager->Clear();
  ASSERT_TRUE(QFile::remove(Copy));

  TL().DeselectAll(-1);
  T->SetSelect(true);
  TL().LayerVideoLayers().SetLastSelectIndex(0);
  const int Messages = ModalWindowsDuring(
      [&] { TL().OnMoveLayerToLayerSlides(TL().TimeLineBlock->LayerVideoLayers.get(), 0); });
  EXPECT_EQ(Messages, 1);
  ASSERT_EQ(VideoLayers().size(), 1u);
  EXPECT_EQ(W->Editor->Count(), 6);
  EXPECT_EQ(W->Editor->FrameItem(0), C0);
  EXPECT_EQ(C0->CutBegin, CutBegin);
  EXPECT_EQ(C0->CutEnd, CutEnd);
  EXPECT_EQ(C0->GetAngleRotate(), Turn);
  EXPECT_EQ(C0->Volume, Volume);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  EXPECT_FALSE(W->HistoryManager->Locked());
}

// A reload of the layer document (as a display-aspect or ratio change makes) replaces the layers the
// overlay videos' players hand their frames to: no player keeps one of the old layers, and the
// preview opens the new one again.
TEST_F(MainVideoLayers, LayerDocumentReloadLeavesNoPlayerOnAnOldLayer) {
  W->AddFilesToVideoLayers({MediaFixture(QStringLiteral("gray.mp4"))}, 0);
  ASSERT_EQ(VideoLayers().size(), 1u);
  const auto Old = [&] { return TL().LayerVideoLayers().GetLayer(0)->GetPlxLayerFromIndex(0); };
  const TPlxLayer* Before = Old();
  ASSERT_TRUE(WaitFor([&] {
    QCoreApplication::processEvents();
    return W->fPlayerVideoLayers->GetContextForLayer(Before) != nullptr;
  })) << "the preview's player takes the layer under the cursor";

  W->SaveTemplate();
  W->LoadTemplate(QString(), false);
  const TPlxLayer* After = Old();
  ASSERT_NE(After, nullptr);
  // Every context holds nothing or a layer of the document as it is now (the allocator may give the
  // new layer the old one's address: a sanitizer build sees a player that kept the old one).
  for (int32_t i = 0; i < W->fPlayerVideoLayers->LevelCount(); ++i)
    for (int32_t k = 0; k < 2; ++k) {
      const TPlxLayer* Held = W->fPlayerVideoLayers->Level(i)->Context(k)->PlxLayer();
      EXPECT_TRUE(Held == nullptr || Held == After) << "level " << i << " context " << k;
    }
  W->ReloadMainPlayer();
  EXPECT_TRUE(WaitFor([&] {
    QCoreApplication::processEvents();
    return W->fPlayerVideoLayers->GetContextForLayer(After) != nullptr;
  })) << "the preview opens the reloaded layer again";
}

// The undo and redo buttons keep an overlay video's player open while its track comes back as it
// was (no file opened again for an edit elsewhere), let go of the track when the step takes it away,
// and the preview takes the track again when the step brings it back.
TEST_F(MainVideoLayers, UndoKeepsThePlayerOfAnUnchangedVideoLayer) {
  W->AddFilesToVideoLayers({MediaFixture(QStringLiteral("gray.mp4"))}, 0);
  ASSERT_EQ(VideoLayers().size(), 1u);
  const auto Layer = [&]() -> const TPlxLayer* {
    TlayersList& Lane = TL().LayerVideoLayers();
    return Lane.Count() > 0 ? Lane.GetLayer(0)->GetPlxLayerFromIndex(0) : nullptr;
  };
  const auto Opened = [&](const TPlxLayer* L) {
    return WaitFor([&] {
      QCoreApplication::processEvents();
      return W->fPlayerVideoLayers->GetContextForLayer(L) != nullptr;
    });
  };
  ASSERT_TRUE(Opened(Layer())) << "the preview's player takes the layer under the cursor";
  TVideoLayerContext* Context = W->fPlayerVideoLayers->GetContextForLayer(Layer());
  const std::shared_ptr<TFFVideoState> Session = Context->Player()->VideoState();
  ASSERT_NE(Session, nullptr);
  const std::vector<TVideoLayerState> Layers = VideoLayers();

  // An edit of the last clip, far from the layer's track.
  TVideoItem* Last = W->Editor->FrameItem(W->Editor->Count() - 1);
  const int32_t Brightness = Last->UpdateVideo.Brightness;
  W->HistoryManager->AddRecord(thssrtStandard);
  W->HistoryManager->Lock();
  Last->UpdateVideo.Brightness = (Brightness + 7) % 100;
  Last->MarkEdited();
  W->HistoryManager->Unlock();
  W->UndoRedoTestEnable();
  W->SpeedButtonUndoClick();
  QApplication::processEvents();
  EXPECT_EQ(W->Editor->FrameItem(W->Editor->Count() - 1)->UpdateVideo.Brightness, Brightness);
  EXPECT_EQ(VideoLayers(), Layers);
  const TPlxLayer* Kept = Layer();
  EXPECT_EQ(W->fPlayerVideoLayers->GetContextForLayer(Kept), Context) << "the same player holds the track";
  EXPECT_EQ(Context->Player()->VideoState(), Session) << "its file was not opened again";
  EXPECT_NE(Context->Player()->PlayState(), psStop);

  // The step before took the track away: no player keeps it.
  W->SpeedButtonUndoClick();
  QApplication::processEvents();
  EXPECT_TRUE(VideoLayers().empty());
  for (int32_t i = 0; i < W->fPlayerVideoLayers->LevelCount(); ++i)
    for (int32_t k = 0; k < 2; ++k) {
      TVideoLayerContext* C = W->fPlayerVideoLayers->Level(i)->Context(k);
      EXPECT_EQ(C->PlxLayer(), nullptr) << "level " << i << " context " << k;
      EXPECT_EQ(C->LayerTrack(), nullptr) << "level " << i << " context " << k;
    }

  // Redone, the track is back and the preview plays it again.
  W->SpeedButtonRedoClick();
  QApplication::processEvents();
  EXPECT_EQ(VideoLayers(), Layers);
  ASSERT_NE(Layer(), nullptr);
  W->ReloadMainPlayer();
  EXPECT_TRUE(Opened(Layer())) << "the preview opens the layer brought back";
}

// The sound group of a selected video layer: the bar's positions as the track's level and the box's
// percentage, typed percentages (out of the scale too) as bar positions, stored levels outside the
// scale shown within it; an edit that leaves the bar where it was leaves no step, one that moves it
// one step; mute disables bar and box and is one step.
TEST_F(MainVideoLayers, VideoLayerSoundGroup) {
  W->AddFilesToVideoLayers({MediaFixture(QStringLiteral("gray.mp4"))}, 0);
  ASSERT_EQ(VideoLayers().size(), 1u);
  TVideoLayerTrack* T = TL().LayerVideoLayers().GetVideoLayer(0);
  TL().SelectVideoLayer(0);
  auto* L = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
  W->PlxView()->SelectLayer(L, false);
  ASSERT_EQ(W->SelectedVideoLayerWithSound(nullptr), T);
  ASSERT_TRUE(W->PanelClipartAudio);
  W->PanelContainerOptions->show();
  W->PanelClipartAudio->show();
  TPosbar& Bar = *W->PosBarClipartAudioVolume;
  TsVxDecimalSpinEdit& Box = *W->EditClipartAudioVolumePrc;
  W->HistoryManager->Clear();

  // A drag as the bar reports it: begin, moves, end.
  auto Drag = [&](int64_t To) {
    if (Bar.OnMouseDown) Bar.OnMouseDown(&Bar, mbLeft, TShiftState(), 0, 0);
    Bar.OnChangePosBegin(&Bar, msProgress, Bar.Position());
    Bar.SetPosition(To);
    Bar.OnChangePosMoving(&Bar, msProgress, To);
    Bar.OnChangePosEnd(&Bar, msProgress, To);
  };
  struct BarRow {
    int64_t Position;
    int32_t Volume;
    double Gain;
    const char* Box;
  };
  for (const BarRow& R : {BarRow{1000, 128, 6, "600%"}, BarRow{250, 64, 0.5, "50%"}, BarRow{500, 128, 1, "100%"}}) {
    SCOPED_TRACE(R.Position);
    const int32_t Steps = W->HistoryManager->Count();
    Drag(R.Position);
    EXPECT_EQ(T->AudioVolume, R.Volume);
    EXPECT_DOUBLE_EQ(T->GainVolume, R.Gain);
    EXPECT_EQ(Box.Text(), QString::fromLatin1(R.Box));
    EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
  }
  const int32_t Steps = W->HistoryManager->Count();
  Drag(500);
  EXPECT_EQ(W->HistoryManager->Count(), Steps) << "a drag back to where it began";
  EXPECT_FALSE(W->HistoryManager->Locked());

  // Typed percentages: entering, the first change taking the step, leaving.
  struct TypedRow {
    const char* Text;
    int64_t Position;
    double Gain;
  };
  for (const TypedRow& R : {TypedRow{"150", 550, 1.5}, TypedRow{"700", 1000, 6}, TypedRow{"-50", 0, 0}}) {
    SCOPED_TRACE(R.Text);
    Box.OnEnter(&Box);
    Box.SetText(QString::fromLatin1(R.Text));
    if (Box.OnChange) Box.OnChange(&Box);
    EXPECT_EQ(Bar.Position(), R.Position);
    EXPECT_DOUBLE_EQ(T->GainVolume, R.Gain);
    EXPECT_GE(T->AudioVolume, 0);
    Box.OnExit(&Box);
    EXPECT_FALSE(W->HistoryManager->Locked());
  }

  // Stored levels outside the scale.
  struct StoredRow {
    int32_t Volume;
    double Gain;
    int64_t Position;
  };
  for (const StoredRow& R : {StoredRow{128, 9, 1000}, StoredRow{128, std::numeric_limits<double>::quiet_NaN(), 500},
                             StoredRow{64, 0.5, 250}}) {
    T->AudioVolume = R.Volume;
    T->GainVolume = R.Gain;
    W->SettingsClipartAudioToPanel();
    EXPECT_EQ(Bar.Position(), R.Position) << R.Gain;
  }

  // Mute, from the group's button.
  W->HistoryManager->Clear();
  QTest::mouseClick(W->SpeedButtonClipartMute, Qt::LeftButton);
  EXPECT_TRUE(T->Mute);
  EXPECT_TRUE(T->IconsVisible[iiMute]);
  EXPECT_FALSE(Bar.isEnabled());
  EXPECT_FALSE(Box.isEnabled());
  EXPECT_EQ(W->SpeedButtonClipartMute->property("ImageIndex").toInt(), 64);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  QTest::mouseClick(W->SpeedButtonClipartMute, Qt::LeftButton);
  EXPECT_FALSE(T->Mute);
  EXPECT_TRUE(Bar.isEnabled());
  EXPECT_TRUE(Box.isEnabled());
  EXPECT_EQ(W->HistoryManager->Count(), 2);
  W->HistoryManager->Undo();
  T = TL().LayerVideoLayers().GetVideoLayer(0);
  ASSERT_TRUE(T);
  EXPECT_TRUE(T->Mute) << "undo gives the muted track back";
}

// Selecting a video layer on its lane or on the canvas fills the sound group from its track: level, percentage, mute;
// a video without sound leaves the group at 100 % with nothing to press.
TEST_F(MainVideoLayers, SelectingAVideoLayerFillsTheSoundGroup) {
  W->AddFilesToVideoLayers({MediaFixture(QStringLiteral("gray.mp4"))}, 0);
  ASSERT_EQ(VideoLayers().size(), 1u);
  TVideoLayerTrack* T = TL().LayerVideoLayers().GetVideoLayer(0);
  ASSERT_TRUE(W->PanelClipartAudio);
  TPosbar& Bar = *W->PosBarClipartAudioVolume;
  TsVxDecimalSpinEdit& Box = *W->EditClipartAudioVolumePrc;
  struct Row {
    int32_t Streams, Volume;
    double Gain;
    bool Mute;
    int64_t Position;
    const char* Text;
    bool Enabled;
    int Image;
  };
  for (const Row& R : {Row{1, 64, 0.5, false, 250, "50%", true, 63}, Row{1, 128, 3, true, 700, "300%", false, 64},
                       Row{0, 64, 0.5, false, 500, "100%", false, 63}}) {
    SCOPED_TRACE(R.Text);
    TL().DeselectVideoLayers(-1);
    W->PlxView()->UnSelectLayer(false);
    T->AudioStreamCount = R.Streams;
    T->AudioVolume = R.Volume;
    T->GainVolume = R.Gain;
    T->Mute = R.Mute;
    TL().SelectVideoLayer(0);
    ASSERT_EQ(W->SelectedVideoLayerWithSound(nullptr), T);
    EXPECT_EQ(Bar.Position(), R.Position);
    EXPECT_EQ(Box.Text(), QString::fromLatin1(R.Text));
    EXPECT_EQ(Bar.isEnabled(), R.Enabled);
    EXPECT_EQ(Box.isEnabled(), R.Enabled);
    EXPECT_EQ(W->SpeedButtonClipartMute->isEnabled(), R.Streams > 0);
    EXPECT_EQ(W->SpeedButtonClipartMute->property("ImageIndex").toInt(), R.Image);
  }

  // Picked on the canvas: the lane selects its track and the group follows.
  TL().DeselectVideoLayers(-1);
  W->PlxView()->UnSelectLayer(false);
  T->AudioStreamCount = 1;
  T->AudioVolume = 128;
  T->GainVolume = 2;
  T->Mute = false;
  W->PlxProjectViewRealign();
  W->PlxProjectView->show();
  // The realign's seek and any realign still due land first: the canvas's scale and shift are final.
  ASSERT_TRUE(WaitPreviewSettled(*W));
  auto* L = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
  ASSERT_TRUE(L);
  ASSERT_TRUE(L->Visible());
  const TFloatRect P = L->Position();
  const TFloatPoint S = W->PlxProjectView->ViewScale(), Sh = W->PlxProjectView->ViewShift();
  const QPoint Mid(int(std::lround((P.Left + P.Right) / 2 * S.X + Sh.X)),
                   int(std::lround((P.Top + P.Bottom) / 2 * S.Y + Sh.Y)));
  // The canvas chooses the layer it presses on by the pointer's last move: the move reaches it first.
  ASSERT_TRUE(MovePointerTo(W->PlxProjectView, Mid));
  QTest::mouseClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, Mid);
  ASSERT_EQ(W->PlxProjectView->GetActiveLayer(), L);
  EXPECT_EQ(TL().VideoLayerIndex(), 0);
  EXPECT_EQ(Bar.Position(), 600);
  EXPECT_EQ(Box.Text(), QStringLiteral("200%"));
  EXPECT_TRUE(Bar.isEnabled());
}

// A double-click on an empty place of the video-layer lane runs the add command: the files chosen
// become layers at the cursor, one undo step.
TEST_F(MainVideoLayers, DoubleClickOnTheEmptyVideoLayerLaneAddsVideoLayers) {
  const QString Folder = MakeTestDir(QStringLiteral("videolayers-dblclick"));
  const QString Gray = Folder + QStringLiteral("gray.mp4");
  QFile::remove(Gray);
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), Gray));
  W->HistoryManager->Clear();
  // The preview's own load and seeks end first: a seek landing later would move the cursor back.
  ASSERT_TRUE(WaitFor([&] { return !W->FFPlayers->Seeking(true) && W->FFPlayers->FilePlayIndex() >= 0; }));
  W->SetProgressBarPosition(1500);
  TL().SetTimePosition(1500);
  const int64_t At = W->ProgressBarPosition();
  const QPoint Empty(300, TL().TimeLineBlock->LayerVideoLayers->Top + 5);
  auto DoubleClick = [&] {
    const QPoint G = TL().mapToGlobal(Empty);
    QMouseEvent Dbl(QEvent::MouseButtonDblClick, QPointF(Empty), QPointF(G), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&TL(), &Dbl);
    QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(Empty), QPointF(G), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&TL(), &Up);
  };
  AddFromDialog(DoubleClick, {Gray});
  const std::vector<TVideoLayerState> Added = VideoLayers();
  ASSERT_EQ(Added.size(), 1u);
  EXPECT_EQ(Added[0].File, Gray);
  EXPECT_EQ(Added[0].CutBegin, At);
  EXPECT_EQ(W->Editor->Count(), 6) << "the clips stay as they were";
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  W->HistoryManager->Undo();
  EXPECT_TRUE(VideoLayers().empty());
}

// The video-layer lane's menu: its items follow the selection and the active layer's sound; its turn,
// mute and delete commands are one undo step each; the information command on a missing file says so.
TEST_F(MainVideoLayers, VideoLayerLaneMenu) {
  QMenu* M = W->PopupMenuTimeLineVideoLayer;
  ASSERT_TRUE(M);
  EXPECT_EQ(TL().PopupVideoLayersMenu, M);
  auto Item = [&](const char* Name) { return M->findChild<QAction*>(QString::fromLatin1(Name)); };
  const QString Copy = OwnCopy(QStringLiteral("gray.mp4"), QStringLiteral("menu.mp4"));
  W->AddFilesToVideoLayers({Copy}, 0);
  ASSERT_EQ(VideoLayers().size(), 1u);
  TL().DeselectAll(-1);
  W->PlxView()->UnSelectLayer(false);
  emit M->aboutToShow();
  for (const char* Name : {"ItemDeleteVideoLayer", "ItemVideoLayerRotateRight", "ItemCopyVideoLayer", "ItemVideoLayerMute"})
    EXPECT_FALSE(Item(Name)->isEnabled()) << Name;
  EXPECT_FALSE(Item("ItemVideoLayerSetAutoCrop")->isVisible());

  TVideoLayerTrack* T = TL().LayerVideoLayers().GetVideoLayer(0);
  TL().SelectVideoLayer(0);
  auto* L = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
  W->PlxView()->SelectLayer(L, false);
  emit M->aboutToShow();
  for (const char* Name : {"ItemDeleteVideoLayer", "ItemVideoLayerRotateRight", "ItemCopyVideoLayer", "ItemVideoLayerMute",
                           "ItemVideoLayerAddPoint"})
    EXPECT_TRUE(Item(Name)->isEnabled()) << Name;
  EXPECT_TRUE(Item("ItemVideoLayerEdit")->isEnabled());
  EXPECT_EQ(Item("ItemVideoLayerMute")->text(), QStringLiteral("Выключить звук"));

  W->HistoryManager->Clear();
  Item("ItemVideoLayerRotateRight")->trigger();
  EXPECT_NEAR(std::fmod(L->Angle() + 360.0f, 360.0f), 270, 0.01);
  W->ItemVideoLayerRotateLeftClick();
  EXPECT_NEAR(std::fmod(L->Angle() + 360.0f, 360.0f), 0, 0.01);
  EXPECT_EQ(W->HistoryManager->Count(), 2);

  Item("ItemVideoLayerMute")->trigger();
  EXPECT_TRUE(T->Mute);
  emit M->aboutToShow();
  EXPECT_EQ(Item("ItemVideoLayerMute")->text(), QStringLiteral("Включить звук"));
  EXPECT_EQ(W->HistoryManager->Count(), 3);

  ASSERT_TRUE(QFile::remove(Copy));
  EXPECT_EQ(ModalWindowsDuring([&] { W->ItemVideoLayerInfoClick(); }), 1);

  Item("ItemDeleteVideoLayer")->trigger();
  EXPECT_TRUE(VideoLayers().empty());
  EXPECT_EQ(W->PlxView()->GetActiveLayer(), nullptr);
  EXPECT_TRUE(W->PlxProjectView->isEnabled());
  EXPECT_FALSE(W->FDeletingLayer);
  EXPECT_EQ(W->HistoryManager->Count(), 4);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->HistoryManager->Undo();
  ASSERT_EQ(VideoLayers().size(), 1u);
  EXPECT_TRUE(TL().LayerVideoLayers().GetVideoLayer(0)->Mute);
}

// "Редактировать" and "Изменить громкость" on the video-layer lane open the picture page on its
// settings tab whichever tab was down; the volume item gives a muted track its sound back first (one
// undo step, and the volume bar usable), and adds no step when the track plays its sound.
TEST_F(MainVideoLayers, VideoLayerLaneEditAndVolumeItems) {
  QMenu* M = W->PopupMenuTimeLineVideoLayer;
  ASSERT_TRUE(M);
  auto Item = [&](const char* Name) { return M->findChild<QAction*>(QString::fromLatin1(Name)); };
  W->AddFilesToVideoLayers({OwnCopy(QStringLiteral("gray.mp4"), QStringLiteral("edit.mp4"))}, 0);
  ASSERT_EQ(VideoLayers().size(), 1u);
  TVideoLayerTrack* T = TL().LayerVideoLayers().GetVideoLayer(0);
  auto* L = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
  ASSERT_TRUE(L && L->Image() && L->Image()->AudioStreamCount > 0);
  TL().DeselectAll(-1);
  TL().SelectVideoLayer(0);
  W->PlxView()->SelectLayer(L, false);
  // The animation tab down and the panel closed, as the user may have left them.
  auto LeaveOnAnimationTab = [&] {
    W->SpeedButtonOptionsClick();
    ASSERT_TRUE(W->ImageButtonClipartAnimation);
    W->ImageButtonClipartOptionClick(W->ImageButtonClipartAnimation);
    ASSERT_TRUE(W->ImageButtonClipartAnimation->Down());
    W->ButtonOptionsCloseClick();
    ASSERT_FALSE(W->ContainerOptionsVisible());
  };
  auto ExpectSettingsTab = [&](const char* Command) {
    SCOPED_TRACE(Command);
    EXPECT_TRUE(W->ContainerOptionsVisible());
    EXPECT_TRUE(W->PanelClipartOptions->isVisible());
    EXPECT_TRUE(W->ImageButtonClipartOption->Down());
    EXPECT_FALSE(W->ImageButtonClipartAnimation->Down());
  };
  W->HistoryManager->Clear();

  LeaveOnAnimationTab();
  emit M->aboutToShow();
  ASSERT_TRUE(Item("ItemVideoLayerEdit")->isEnabled());
  Item("ItemVideoLayerEdit")->trigger();
  ExpectSettingsTab("ItemVideoLayerEdit");
  EXPECT_EQ(W->HistoryManager->Count(), 0);

  Item("ItemVideoLayerMute")->trigger();
  ASSERT_TRUE(T->Mute);
  EXPECT_FALSE(W->PosBarClipartAudioVolume->isEnabled());
  LeaveOnAnimationTab();
  emit M->aboutToShow();
  ASSERT_TRUE(Item("ItemVideoLayerChangeVolume")->isEnabled());
  Item("ItemVideoLayerChangeVolume")->trigger();
  EXPECT_FALSE(T->Mute);
  ExpectSettingsTab("ItemVideoLayerChangeVolume");
  EXPECT_TRUE(W->PosBarClipartAudioVolume->isEnabled());
  EXPECT_EQ(W->HistoryManager->Count(), 2);

  // Sound already on: nothing to give back.
  Item("ItemVideoLayerChangeVolume")->trigger();
  EXPECT_FALSE(T->Mute);
  EXPECT_EQ(W->HistoryManager->Count(), 2);
  W->HistoryManager->Undo();
  EXPECT_TRUE(TL().LayerVideoLayers().GetVideoLayer(0)->Mute);
}

// "Обрезать по краям" on the video-layer lane: the layer's video in the trim window (turned the way
// the layer is), its new cuts into the image and the track, which keeps its start and takes the new
// length, one undo step; a track the longer layer now overlaps on its level moves one level further;
// a cancelled or unchanged window leaves no step.
TEST_F(MainVideoLayers, VideoLayerLaneTrimItem) {
  QMenu* M = W->PopupMenuTimeLineVideoLayer;
  ASSERT_TRUE(M);
  QAction* Trim = M->findChild<QAction*>(QStringLiteral("ItemVideoLayerCut"));
  ASSERT_TRUE(Trim);
  const QString Copy = OwnCopy(QStringLiteral("gray.mp4"), QStringLiteral("trim.mp4"));
  W->AddFilesToVideoLayers({Copy}, 0);
  ASSERT_EQ(VideoLayers().size(), 1u);
  TVideoLayerTrack* T = TL().LayerVideoLayers().GetVideoLayer(0);
  auto* L = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
  ASSERT_TRUE(L && L->Image() && L->Image()->IsVideo());
  TL().DeselectAll(-1);
  TL().SelectVideoLayer(0);
  W->PlxView()->SelectLayer(L, false);
  emit M->aboutToShow();
  EXPECT_TRUE(Trim->isEnabled());

  TPlxImage& Image = *L->Image();
  const int64_t B0 = Image.VideoCutBgn(), E0 = Image.VideoCutEnd(), Start = T->CutBegin;
  ASSERT_GT(E0 - B0, 1000000);
  struct TAsked {
    bool Audio = true;
    QString Title, File;
    int32_t Angle = 0;
    int64_t B = -1, E = -1, Max = -1;
  } Asked;
  int32_t Answer = 1;
  int64_t NewB = B0 + 500000, NewE = E0 - 250000;
  W->ClipTools.CutVideo = [&](bool Audio, const QString& Title, const QString& File, const TCropInfo&, int32_t Angle,
                              int64_t& B, int64_t& E, int64_t Max, bool, double) {
    Asked = {Audio, Title, File, Angle, B, E, Max};
    if (Answer == 1) {
      B = NewB;
      E = NewE;
    }
    return Answer;
  };
  L->SetAngle(90);
  W->HistoryManager->Clear();
  Trim->trigger();
  EXPECT_FALSE(Asked.Audio);
  EXPECT_EQ(Asked.Title, QStringLiteral("Обрезать видео"));
  EXPECT_EQ(Asked.File, Copy);
  EXPECT_EQ(Asked.Angle, -90);
  EXPECT_EQ(Asked.B, B0);
  EXPECT_EQ(Asked.E, E0);
  EXPECT_EQ(Asked.Max, Image.VideoDuration());
  EXPECT_EQ(Image.VideoCutBgn(), NewB);
  EXPECT_EQ(Image.VideoCutEnd(), NewE);
  EXPECT_EQ(T->VideoCutBgn, NewB);
  EXPECT_EQ(T->VideoCutEnd, NewE);
  EXPECT_EQ(T->CutBegin, Start);
  EXPECT_EQ(T->CutEnd, Start + (NewE - NewB) / 1000);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());

  // Cancelled, or accepted unchanged: nothing changes and no step is added.
  for (int32_t A : {0, 1}) {
    Answer = A;
    NewB = Image.VideoCutBgn();
    NewE = Image.VideoCutEnd();
    Trim->trigger();
    EXPECT_EQ(W->HistoryManager->Count(), 1) << "answer " << A;
    EXPECT_EQ(T->CutEnd, Start + (NewE - NewB) / 1000) << "answer " << A;
  }

  // Another track right after it on its level: lengthened back, the layer overlaps it, and that
  // track makes room one level further.
  const QString Other = OwnCopy(QStringLiteral("gray.mp4"), QStringLiteral("trim-next.mp4"));
  W->AddFilesToVideoLayers({Other}, T->CutEnd + 2000);
  ASSERT_EQ(VideoLayers().size(), 2u);
  TLayerTrack* Next = TL().LayerVideoLayers().GetLayer(0) == T ? TL().LayerVideoLayers().GetLayer(1)
                                                              : TL().LayerVideoLayers().GetLayer(0);
  Next->Level = T->Level;
  // The layer grows by 750 ms; the other track starts 500 ms after its end.
  Next->CutEnd = T->CutEnd + 500 + (Next->CutEnd - Next->CutBegin);
  Next->CutBegin = T->CutEnd + 500;
  TL().DeselectAll(-1);
  TL().DeselectVideoLayers(-1);
  TL().SelectVideoLayer(TL().LayerVideoLayers().IndexOf(T));
  W->PlxView()->SelectLayer(L, false);
  W->HistoryManager->Clear();
  Answer = 1;
  NewB = B0;
  NewE = E0;
  Trim->trigger();
  EXPECT_EQ(T->CutEnd, Start + (E0 - B0) / 1000);
  EXPECT_EQ(Next->Level, T->Level + 1);
  EXPECT_EQ(TL().LayerVideoLayers().GetOverlayLayerLevelFirstIndex(T, T->Level), -1);
  ASSERT_EQ(W->HistoryManager->Count(), 1);
  const int64_t ID = T->ID;
  W->HistoryManager->Undo();
  TVideoLayerTrack* Back = dynamic_cast<TVideoLayerTrack*>(TL().LayerVideoLayers().FindLayerTrackByID(ID));
  ASSERT_TRUE(Back);
  EXPECT_EQ(Back->CutEnd, Start + (E0 - 250000 - B0 - 500000) / 1000);
}
