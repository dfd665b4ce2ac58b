// New layers at the cursor as a user adds them, over projects of two lengths and cursors at the start,
// in the middle and close to the end: a caption from the titles page, a sticker from the pictures
// page and a long video from "Наложить видео" each start at the cursor and end no later than the
// project (the video's cut shortened to its track), and a full-frame title template becomes a clip
// at the project's end. Each addition is one undo step.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <functional>

#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "program/MainQueueSupport.h"
#include "program/window/Main.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

QString CursorLayersProject(int32_t Clips) {
  TProjectShape S = TProjectShape::ClipsOnly(Clips);
  return GenerateProjectFile(TestRootDir() + QStringLiteral("cursorlayers-%1/").arg(Clips), S,
                             QStringLiteral("cursor.prjnsp"));
}

// A video far longer than either project: 60 s of a small still picture.
QString LongVideo() {
  return MakeMediaFile(QStringLiteral("cursorlayers-long.mp4"),
                       {"-f", "lavfi", "-i", "color=c=0x336699:s=64x36:r=5:d=60", "-c:v", "libx264", "-g", "50",
                        "-pix_fmt", "yuv420p"});
}

class MainLayersAtTheCursor : public TWindowProjectTest {
protected:
  void TearDown() override {
    NewFilesQueue.clear();
    TWindowProjectTest::TearDown();
  }
  // The cursor at Ms, the preview's seek to it landed.
  void PutCursor(int64_t Ms) {
    ASSERT_TRUE(WaitPreviewSettled(*W));
    W->SetProgressBarPosition(Ms);
    W->TimeLineEx->SetTimePosition(Ms);
    ASSERT_TRUE(WaitPreviewSettled(*W));
  }
  // A user's double click on a browser's tile: a click, then the double-click event.
  static void DoubleClickTile(TImageEnMView* B, int32_t Index, const QPoint& Offset) {
    const QPoint At(B->ImageX(Index) + Offset.x(), B->ImageY(Index) + Offset.y());
    ASSERT_TRUE(MovePointerTo(B->viewport(), At));
    QTest::mouseClick(B->viewport(), Qt::LeftButton, Qt::NoModifier, At);
    QTest::mouseDClick(B->viewport(), Qt::LeftButton, Qt::NoModifier, At);
  }
  void AddCaption() {
    W->ShowDlgAfterAddTextLayer = false;
    QTest::mouseClick(W->ButtonTitles, Qt::LeftButton);
    // Back from the templates, the first text category.
    if (W->PanelTitlesType->property("Tag").toInt() != 1) {
      W->ListBoxTitleCtg->setCurrentRow(-1);
      W->ListBoxSimpleTextCtg->setCurrentRow(0);
      W->ListBoxSimpleTextCtgClick();
    }
    ASSERT_EQ(W->PanelTitlesType->property("Tag").toInt(), 1);
    ASSERT_TRUE(W->BrowserAddText->isVisible());
    DoubleClickTile(W->BrowserAddText, 0, QPoint(54, 20));
  }
  void AddSticker() {
    W->SetActivePageIndex(2);
    W->PageControlChange();
    ASSERT_TRUE(W->BrowserPictures->isVisible());
    ASSERT_GT(W->BrowserPictures->ImageCount(), 1);
    DoubleClickTile(W->BrowserPictures, 1, QPoint(40, 40));
  }
  void AddVideo(const QString& File) {
    WithModal<QFileDialog, int>(
        [&] {
          QTest::mouseClick(W->SpeedButtonAddVideoLayer, Qt::LeftButton);
          return 0;
        },
        [&](QFileDialog* D) {
          D->setDirectory(QFileInfo(File).absolutePath());
          D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(File).fileName());
          static_cast<QDialog*>(D)->done(QDialog::Accepted);
        });
  }
  void AddTemplate() {
    W->ShowDlgAfterTitles = false;
    W->ButtonTitlesClick();
    W->ListBoxSimpleTextCtg->setCurrentRow(-1);
    W->ListBoxTitleCtg->setCurrentRow(1);
    W->ListBoxTitleCtgClick();
    ASSERT_TRUE(W->ImageEnTitles->isVisible());
    DoubleClickTile(W->ImageEnTitles, 0, QPoint(70, 45));
    RunAddMediaQueue(*W);
  }
};

}  // namespace

TEST_F(MainLayersAtTheCursor, NewLayersEndWithTheProjectAndTitleClipsGoToItsEnd) {
  TWatchdog Dog{600};
  const QString Video = LongVideo();
  ASSERT_FALSE(Video.isEmpty());
  enum TKind { kCaption, kSticker, kVideo, kTemplate };
  const struct {
    const char* Name;
    TKind Kind;
    int64_t Length;  // what the addition gives a layer with room enough
  } Kinds[] = {{"caption", kCaption, 7000}, {"sticker", kSticker, 7000}, {"video", kVideo, 60000},
               {"title template", kTemplate, 0}};
  for (int32_t Clips : {2, 5}) {
    OpenProject(CursorLayersProject(Clips), Clips);
    const int64_t End = W->Editor->GetProjectDuration();
    ASSERT_GT(End, 3000);
    for (const int64_t Cursor : {int64_t(0), End / 2, End - 3000, End - 400}) {
      for (const auto& K : Kinds) {
        SCOPED_TRACE(testing::Message() << Clips << " clips, " << End << " ms, cursor " << Cursor << ", " << K.Name);
        PutCursor(Cursor);
        const int64_t At = W->ProgressBarPosition();
        W->HistoryManager->Clear();
        W->UndoRedoTestEnable();
        const int32_t ClipsBefore = W->Editor->Count();
        const QString LastBefore = W->Editor->FrameItem(ClipsBefore - 1)->MediaFile();
        switch (K.Kind) {
          case kCaption: AddCaption(); break;
          case kSticker: AddSticker(); break;
          case kVideo: AddVideo(Video); break;
          case kTemplate: AddTemplate(); break;
        }
        ASSERT_EQ(W->HistoryManager->Count(), 1);
        EXPECT_FALSE(W->HistoryManager->Locked());
        if (K.Kind == kTemplate) {
          // Queued by the double click, the title clip goes after the last clip whatever the cursor.
          ASSERT_EQ(W->Editor->Count(), ClipsBefore + 1);
          EXPECT_EQ(W->Editor->FrameItem(ClipsBefore - 1)->MediaFile(), LastBefore);
          EXPECT_NE(dynamic_cast<TVideoItemTitles*>(W->Editor->FrameItem(ClipsBefore)), nullptr);
        } else {
          TlayersList& Lane = K.Kind == kVideo ? W->TimeLineEx->LayerVideoLayers() : W->TimeLineEx->LayerLayers();
          ASSERT_EQ(Lane.Count(), 1);
          const TLayerTrack* T = Lane.GetLayer(0);
          EXPECT_NEAR(double(T->CutBegin), double(At), 41) << "at the cursor";
          EXPECT_EQ(T->CutEnd, std::min(T->CutBegin + K.Length, End)) << "the layer ends with the project";
          if (K.Kind == kVideo) {
            const auto* V = dynamic_cast<const TVideoLayerTrack*>(T);
            ASSERT_TRUE(V);
            auto* L = dynamic_cast<TPlxLayerPicture*>(V->GetPlxLayerFromIndex(0));
            ASSERT_TRUE(L && L->Image());
            EXPECT_EQ(V->VideoCutEnd - V->VideoCutBgn, (T->CutEnd - T->CutBegin) * 1000) << "the track's cut";
            EXPECT_EQ(L->Image()->VideoCutEnd() - L->Image()->VideoCutBgn(), (T->CutEnd - T->CutBegin) * 1000)
                << "the layer's cut";
          }
        }
        W->HistoryManager->Undo();
        EXPECT_EQ(W->Editor->Count(), ClipsBefore);
        EXPECT_EQ(W->TimeLineEx->LayerLayers().Count() + W->TimeLineEx->LayerVideoLayers().Count(), 0);
      }
    }
  }
}
