// The clipboard and duplicate commands as a user drives them (the Edit menu, the pop-ups, the keys)
// on a generated project in the real window: each change one undo step that gives the project back;
// the clip paste's placing, frame size and checks; the mended faults; the progress window and the
// clear question as they look.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Dialogs/DlgProgress/DlgProgress.h"
#include "program/window/Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/SimploXML.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/ContainerStream.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxText.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

class MainClipboard : public ::testing::Test {
public:
  static TProjectShape Shape() {
    TProjectShape S = TProjectShape::Small();
    S.Clips = 6;
    S.OverlayTracks = 6;
    S.OverlayLevels = 2;
    return S;
  }
  static QString ProjectFile() {
    static const QString File =
        GenerateProjectFile(TestRootDir() + QStringLiteral("mainclipboard/"), Shape(), QStringLiteral("clip.prjnsp"));
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    const QString File = ProjectFile();
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    OpenSharedProject(*W, File);
    ASSERT_EQ(W->Editor->Count(), Shape().Clips);
    TL().SetLaneLinks(true, true, true, true);
    // Three titles of text on the overlay lane, as the titles page adds them.
    Texts.clear();
    TPlxPage* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
    for (int32_t i = 0; i < 3; ++i) {
      auto* L = TPlxLayerText::Create(Page);
      L->Text()->SetText(QStringLiteral("Титр %1").arg(i));
      TL().SetTimePosition(1000 * i);
      Texts.push_back(W->AddLayerTrackAtCursor(L, 1500));
    }
    TL().SetTimePosition(0);
    W->SaveTemplate();
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
  }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  // Exactly the clips Indexes selected, the first current; every lane track deselected.
  void SelectClips(const std::vector<int32_t>& Indexes) {
    TL().DeselectAll(-1);
    TL().DeselectLayers(-1);
    TL().DeselectTracks();
    TL().SetFrameIndex(Indexes.empty() ? -1 : Indexes.front());
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) TL().FrameList().GetFrame(i)->SetSelect(false);
    for (int32_t i : Indexes) TL().FrameList().GetFrame(i)->SetSelect(true);
  }
  void SelectOverlay(int32_t Index) {
    SelectClips({});
    Texts[size_t(Index)]->SetSelect(true);
  }
  // Selects with the lists' selection events held back, so that items of several kinds stay
  // selected together.
  void SelectQuietly(const std::function<void()>& Select) {
    TTrackList& Music = TL().LayerMusic();
    TlayersList& Layers = TL().LayerLayers();
    const TNotifyEvent M = Music.OnSelect, L = Layers.OnSelect;
    Music.OnSelect = nullptr;
    Layers.OnSelect = nullptr;
    Select();
    Music.OnSelect = M;
    Layers.OnSelect = L;
  }
  void SelectMusic(int32_t Index) {
    SelectClips({});
    TL().LayerMusic().GetTrack(Index)->SetSelect(true);
  }
  // A menu item fired as its key fires it (the menu refreshed first).
  bool Key(const char* Item) { return W->MenuShortcutActivated(W->MenuItem(QString::fromLatin1(Item))); }
  void Trigger(QMenu* Menu, const char* Name) {
    QAction* A = Menu->findChild<QAction*>(QString::fromLatin1(Name));
    ASSERT_NE(A, nullptr) << Name;
    A->trigger();
  }
  std::vector<const TVideoItem*> Order() {
    std::vector<const TVideoItem*> O;
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) O.push_back(TL().FrameList().GetFrame(i)->DataPointer);
    return O;
  }
  // The layers of the canvas that no lane entry holds.
  int32_t LooseLayers() {
    TPlxPage* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
    int32_t Loose = 0;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
      if (!TL().FindLayerTrack(dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i)))) ++Loose;
    return Loose;
  }
  std::unique_ptr<TMainForm> W;
  std::vector<TLayerTrack*> Texts;
};

// Puts a container whose document is Xml (no records) on the clipboard.
void PutContainer(const QString& Xml) {
  TProjectStream S;
  S.SimploXML()->LoadFromString(Xml);
  S.FlushXML();
  S.CopyToClipboard();
}

// Changes the document of the clipboard's container with Edit; its records stay where they are.
void EditClipboard(const std::function<void(TElementDocXML* Root)>& Edit) {
  TProjectStream S;
  ASSERT_TRUE(S.LoadFromClipboard());
  Edit(S.GetRoot());
  S.Stream()->seek(S.Stream()->size());
  S.FlushXML();
  S.CopyToClipboard();
}

}  // namespace

// Every command as a user reaches it: one undo step from A to B whose undo gives A and redo B; the
// history open again afterwards. Copies, a No and refused pastes leave project and history alone.
TEST_F(MainClipboard, CommandsRoundTripThroughOneUndoStep) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    std::function<void(MainClipboard&)> Before;  // copies and selections, no change of the project
    std::function<void(MainClipboard&)> Run;
    int32_t Steps;  // the undo steps Run adds
  };
  const std::vector<TCase> Cases{
      {"clips copied from the Edit menu and appended", [](MainClipboard& T) {
         T.SelectClips({1, 2});
         T.W->MenuItemEditCopyClpbrdClick(nullptr);
         T.SelectClips({});
       }, [](MainClipboard& T) { T.W->MenuItemEditPasteClick(nullptr); }, 1},
      {"clips copied from the clip pop-up and inserted", [](MainClipboard& T) {
         T.SelectClips({4});
         T.Trigger(T.W->PopupMenuTimeLine(), "PopupMenuTimeLineCopy");
         T.SelectClips({1});
       }, [](MainClipboard& T) { T.Trigger(T.W->PopupMenuTimeLine(), "PopupMenuTimeLinePaste"); }, 1},
      {"clips cut with Ctrl+X", [](MainClipboard& T) { T.SelectClips({2, 3}); },
       [](MainClipboard& T) { EXPECT_TRUE(T.Key("MenuItemEditCut")); }, 1},
      {"an overlay track copied and pasted with Ctrl+C and Ctrl+V", [](MainClipboard& T) {
         T.SelectOverlay(1);
         EXPECT_TRUE(T.Key("MenuItemEditCopyClpbrd"));
         T.TL().SetTimePosition(500);
       }, [](MainClipboard& T) { EXPECT_TRUE(T.Key("MenuItemEditPaste")); }, 1},
      {"an overlay track cut from the layer pop-up", [](MainClipboard& T) { T.SelectOverlay(0); },
       [](MainClipboard& T) { T.Trigger(T.W->PopupMenuTimeLineLayer, "ItemCutLayer"); }, 1},
      {"a music track copied and pasted", [](MainClipboard& T) {
         T.SelectMusic(0);
         T.W->MenuItemEditCopyClpbrdClick(nullptr);
         T.TL().SetTimePosition(0);
       }, [](MainClipboard& T) { T.W->MenuItemEditPasteClick(nullptr); }, 1},
      {"an overlay track duplicated from the layer pop-up", [](MainClipboard& T) { T.SelectOverlay(2); },
       [](MainClipboard& T) { T.Trigger(T.W->PopupMenuTimeLineLayer, "ItemDoubleLayer"); }, 1},
      {"a music track duplicated from the Edit menu", [](MainClipboard& T) { T.SelectMusic(0); },
       [](MainClipboard& T) { T.W->MenuItemEditDoubleClick(nullptr); }, 1},
      {"a clip duplicated from the clip pop-up", [](MainClipboard& T) { T.SelectClips({3}); },
       [](MainClipboard& T) { T.Trigger(T.W->PopupMenuTimeLine(), "PopupMenuTimeLineDouble"); }, 1},
      {"an overlay track, a music track and a clip duplicated at once", [](MainClipboard& T) {
         T.SelectClips({0});
         T.SelectQuietly([&] {
           T.Texts[1]->SetSelect(true);
           T.TL().LayerMusic().GetTrack(1)->SetSelect(true);
         });
       }, [](MainClipboard& T) { T.W->MenuItemEditDoubleClick(nullptr); }, 3},
      {"the clip list cleared", [](MainClipboard& T) {
         // The generated video layers show layers of a kind the layer parameters cannot make again.
         // Their players let them go first, as the window's own removals of layers have them do.
         TlayersList& Videos = T.TL().LayerVideoLayers();
         T.W->fPlayerVideoLayers->ReleaseLayers();
         for (int32_t i = 0; i < Videos.Count(); ++i)
           for (int64_t j = 0; j < Videos.GetLayer(i)->PlxCount(); ++j)
             if (TPlxLayer* L = Videos.GetLayer(i)->GetPlxLayerFromIndex(j)) L->Free();
         Videos.Clear();
         T.W->SaveTemplate();
         T.W->HistoryManager->Clear();
         T.SelectClips({0});
       },
       [](MainClipboard& T) {
         const int Answered = AnswerModalsDuring<TMessageForm>([&] { T.W->MenuItemEditClearClick(nullptr); },
                                                               [](TMessageForm* M) { M->done(IDYES); });
         EXPECT_EQ(Answered, 1);
         EXPECT_EQ(T.W->Editor->Count(), 0);
         EXPECT_EQ(dynamic_cast<TPlxPage*>(T.W->PlxView()->Pages()->Item(0))->Layers()->Count(), 0);
       },
       1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    if (HasFatalFailure()) return;
    C.Before(*this);
    const QStringList A = ProjectModel(*W->Editor);
    const int32_t Steps = W->HistoryManager->Count();
    C.Run(*this);
    const QStringList B = ProjectModel(*W->Editor);
    EXPECT_NE(A, B);
    EXPECT_EQ(LooseLayers(), 0);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + C.Steps);
    EXPECT_FALSE(W->HistoryManager->Locked());
    for (int32_t i = 0; i < C.Steps; ++i) W->SpeedButtonUndoClick();
    EXPECT_TRUE(SameProject(*W->Editor, A));
    for (int32_t i = 0; i < C.Steps; ++i) W->SpeedButtonRedoClick();
    EXPECT_TRUE(SameProject(*W->Editor, B));
    EXPECT_FALSE(W->HistoryManager->Locked());
    TearDown();
  }

  SetUp();
  const QStringList A = ProjectModel(*W->Editor);
  // Copies take no step; a No keeps everything; a layer paste without clips and an empty clipboard
  // paste nothing.
  SelectClips({1});
  W->MenuItemEditCopyClpbrdClick(nullptr);
  SelectOverlay(0);
  W->MenuItemEditCopyClpbrdClick(nullptr);
  const int No = AnswerModalsDuring<TMessageForm>([&] { W->MenuItemEditClearClick(nullptr); },
                                                   [](TMessageForm* M) { M->done(IDNO); });
  EXPECT_EQ(No, 1);
  QApplication::clipboard()->clear();
  W->MenuItemEditPasteClick(nullptr);
  EXPECT_TRUE(SameProject(*W->Editor, A));
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  PutContainer(QStringLiteral("<CutLayer><LayerItem><PLXCount>1</PLXCount></LayerItem></CutLayer>"));
  W->MenuItemEditPasteClick(nullptr);
  EXPECT_TRUE(SameProject(*W->Editor, A));
  EXPECT_EQ(W->HistoryManager->Count(), 0);
}

// The text box with the focus keeps its own clipboard: its selection is copied instead of the
// timeline's, and plain text pastes into it.
TEST_F(MainClipboard, AFocusedTextBoxCopiesAndPastesItsText) {
  TWatchdog Watchdog;
  // A clip selected, then the text page's text box, its page shown.
  SelectClips({1});
  ASSERT_TRUE(W->MemoText);
  W->PanelContainerOptions->show();
  W->PanelTextOptions->show();
  QPlainTextEdit* Box = W->MemoText;
  Box->setEnabled(true);  // as it is while a text layer is active
  Box->setPlainText(QStringLiteral("Привет"));
  W->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == W.get(); }));
  Box->setFocus();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Box; }));
  Box->selectAll();
  W->MenuItemEditCopyClpbrdClick(nullptr);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Привет"));
  EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(ContainerMimeType));
  QTextCursor Cursor = Box->textCursor();
  Cursor.clearSelection();
  Box->setTextCursor(Cursor);
  W->MenuItemEditCopyClpbrdClick(nullptr);
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(ContainerMimeType));
  QApplication::clipboard()->setText(QStringLiteral(" мир"));
  Cursor.movePosition(QTextCursor::End);
  Box->setTextCursor(Cursor);
  W->MenuItemEditPasteClick(nullptr);
  EXPECT_EQ(Box->toPlainText(), QStringLiteral("Привет мир"));
  EXPECT_EQ(W->Editor->Count(), Shape().Clips);
}

// The clip paste's placing: appended in clipboard order without a current clip, inserted in front
// of it (the first pasted selected at the end) with one; a child it cannot paste still counts in the
// index, and no clip around changes.
TEST_F(MainClipboard, ClipsAppendOrInsertInClipboardOrder) {
  TWatchdog Watchdog;
  const std::vector<const TVideoItem*> Before = Order();
  // A video, a picture and a video.
  SelectClips({0, 1, 4});
  ASSERT_EQ(Before[1]->TypeItem, tiPhoto);
  ASSERT_EQ(Before[4]->TypeItem, tiVideo);
  ASSERT_TRUE(W->PopupMenuTimeLineCopyClpbrdClick());
  // The second copied clip's file goes missing for the paste.
  EditClipboard([](TElementDocXML* Root) {
    for (TElementDocXML* E : Root->ElementsByName(QStringLiteral("Item"))[1]->Elements())
      if (E->Name().compare(QStringLiteral("FileName"), Qt::CaseInsensitive) == 0) E->SetText(QStringLiteral("/gone/clip.mp4"));
  });
  // What each clip's frame shows of its envelope and icons.
  const auto Frames = [&] {
    QStringList F;
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) {
      const TFrame* Frame = TL().FrameList().GetFrame(i);
      if (std::find(Before.begin(), Before.end(), Frame->DataPointer) == Before.end()) continue;
      QString Line = QString::number(Frame->VolumeMapControl ? Frame->VolumeMapControl->Count() : -1);
      for (bool Icon : Frame->IconsVisible) Line += Icon ? QLatin1Char('1') : QLatin1Char('0');
      F << Line;
    }
    return F;
  };
  // The opened project's pictures are made and delivered first: a paste lets a paused renderer go
  // on, and a picture of the load arriving then would set its clip's icons in the middle of it.
  ThumbnailThreadResume();
  ASSERT_TRUE(WaitFor([] { return ThumbnailPicturesSettled(); }, 120));
  const QStringList FramesBefore = Frames();
  SelectClips({3});
  W->MenuItemEditPasteClick(nullptr);
  const std::vector<const TVideoItem*> After = Order();
  ASSERT_EQ(After.size(), Before.size() + 2);
  EXPECT_EQ(After[0], Before[0]);
  EXPECT_EQ(After[2], Before[2]);
  EXPECT_EQ(After[3]->TypeItem, Before[0]->TypeItem);
  EXPECT_EQ(After[4], Before[3]);
  EXPECT_EQ(After[5]->TypeItem, Before[4]->TypeItem);
  EXPECT_EQ(TL().FrameIndex(), 3);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_EQ(Frames(), FramesBefore);

  SelectClips({});
  W->MenuItemEditPasteClick(nullptr);
  const std::vector<const TVideoItem*> Appended = Order();
  ASSERT_EQ(Appended.size(), After.size() + 2);
  EXPECT_EQ(Appended[After.size()]->TypeItem, Before[0]->TypeItem);
  EXPECT_EQ(Appended[After.size() + 1]->TypeItem, Before[4]->TypeItem);
  EXPECT_EQ(TL().FrameIndex(), int32_t(Appended.size()) - 1);
  EXPECT_EQ(W->Editor->Count(), int32_t(Appended.size()));
}

// An empty timeline takes its frame size from the first pasted clip, the project's fixed ratio
// deciding the height, an odd height made even.
TEST_F(MainClipboard, TheFirstPastedClipSetsTheFrameSize) {
  TWatchdog Watchdog;
  const QString Dir = MakeTestDir(QStringLiteral("pastefirst"));
  const QString Wide = MakeMediaFile(QStringLiteral("paste-1280.mp4"),
                                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("testsrc=size=1280x720:rate=25"), QStringLiteral("-t"),
                                      QStringLiteral("0.4"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
  ASSERT_FALSE(Wide.isEmpty());
  const auto Png = [&](int W, int H) {
    const QString F = Dir + QStringLiteral("p%1x%2.png").arg(W).arg(H);
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(Qt::darkGreen);
    EXPECT_TRUE(I.save(F));
    return F;
  };
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TVideoItem>()> Clip;
    TPoint Ratio;
    TPoint Frame;
  };
  const std::vector<TCase> Cases{
      {"a 1280 x 720 video at 4:3",
       [&] {
         auto V = std::make_unique<TVideoItemFile>();
         EXPECT_TRUE(V->LoadFromFileVideo(Wide));
         return std::unique_ptr<TVideoItem>(std::move(V));
       },
       TPoint(4, 3), TPoint(1280, 960)},
      {"a 1000 x 750 picture without a ratio",
       [&] {
         auto P = std::make_unique<TVideoItemPhoto>();
         P->PhotoFile = Png(1000, 750);
         return std::unique_ptr<TVideoItem>(std::move(P));
       },
       TPoint(0, 0), TPoint(720, 540)},
      {"a 1920 x 1080 picture without a ratio",
       [&] {
         auto P = std::make_unique<TVideoItemPhoto>();
         P->PhotoFile = Png(1920, 1080);
         return std::unique_ptr<TVideoItem>(std::move(P));
       },
       TPoint(0, 0), TPoint(720, 406)},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStoryboardModel Board;
    TProjectSplicer Source;
    Source.StoryBoard = &Board;
    Source.AddItem(C.Clip(), false, true, 0, false, nullptr);
    TProjectStream S;
    S.Clear();
    TElementDocXML* Root = S.AddElementXML(QStringLiteral("Cut"));
    Source.List.front()->SaveToStream(Root, S);
    S.FlushXML();
    S.CopyToClipboard();
    W->Editor->Modified = false;
    W->MI_NewProjectClick(false);
    W->Editor->SetRatio(C.Ratio);
    W->MenuItemEditPasteClick(nullptr);
    ASSERT_EQ(W->Editor->Count(), 1);
    EXPECT_EQ(TPoint(W->VideoWidth(), W->VideoHeigth()), C.Frame);
  }
}

// A container whose root is not the layers' but which holds a layer item pastes its clip and ends;
// the clip pop-up hands a layer container to the layer paste.
TEST_F(MainClipboard, ALayerItemOutsideALayerContainerIsSkipped) {
  TWatchdog Watchdog;
  SelectClips({1});
  ASSERT_TRUE(W->PopupMenuTimeLineCopyClpbrdClick());
  EditClipboard([](TElementDocXML* Root) { Root->AddElement(QStringLiteral("LayerItem")); });
  SelectClips({});
  W->PopupMenuTimeLinePasteClick(nullptr);
  EXPECT_EQ(W->Editor->Count(), Shape().Clips + 1);
  W->MenuItemEditPasteClick(nullptr);
  EXPECT_EQ(W->Editor->Count(), Shape().Clips + 2);

  SelectOverlay(0);
  ASSERT_TRUE(W->TimeLineCopyClpbrdSelectedLayers());
  const int32_t Overlays = TL().LayerLayers().Count();
  SelectClips({0});
  W->PopupMenuTimeLinePasteClick(nullptr);
  EXPECT_EQ(TL().LayerLayers().Count(), Overlays + 1);
  EXPECT_EQ(W->Editor->Count(), Shape().Clips + 2);
}

// Commands that change nothing keep the history as it was, its redo step included.
TEST_F(MainClipboard, CommandsThatChangeNothingKeepTheHistory) {
  TWatchdog Watchdog;
  SelectClips({1});
  W->PopupMenuTimeLineDoubleClick();
  W->SpeedButtonUndoClick();
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  const int32_t Steps = W->HistoryManager->Count();
  // A track of a shape alone: nothing to duplicate.
  TLayerTrack* T = Texts[0];
  TPlxLayer* Text = T->GetPlxLayerFromIndex(0);
  T->SetPlxLayerToIndex(0, TPlxLayerShapeRect::Create(W->PlxView()->Pages()->Item(0)));
  SelectQuietly([&] {
    SelectClips({});
    T->SetSelect(true);
  });
  W->MenuItemEditDoubleClick(nullptr);
  T->SetPlxLayerToIndex(0, Text);
  // A double-click on a music lane where no track lies under the pointer.
  TMusicTrack* Music = TL().LayerMusic().GetTrack(0);
  Music->VolumeMapControl->Clear();
  TL().FLastMouseMove = TPoint(-500, -500);
  if (TL().OnDblClickTrack) TL().OnDblClickTrack(TL().TimeLineBlock->LayerMusic.get(), 0);
  EXPECT_EQ(Music->VolumeMapControl->Count(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), Steps);
  EXPECT_TRUE(W->HistoryManager->RedoActive());
  EXPECT_FALSE(W->HistoryManager->Locked());
}

// A cancelled paste keeps what it placed, as one step.
TEST_F(MainClipboard, ACancelledPasteKeepsThePlacedClipsAsOneStep) {
  TWatchdog Watchdog;
  SelectClips({0, 1, 2, 3});
  ASSERT_TRUE(W->PopupMenuTimeLineCopyClpbrdClick());
  SelectClips({});
  const QStringList A = ProjectModel(*W->Editor);
  // The cancel comes once the window shows its second step.
  QTimer Cancel;
  Cancel.setInterval(1);
  QObject::connect(&Cancel, &QTimer::timeout, [&] {
    if (ProgressForm && ProgressForm->isVisible() && !ProgressForm->Stop && ProgressForm->ProgressBar->value() >= 1) {
      EXPECT_EQ(ProgressForm->windowTitle(), QStringLiteral("Идет обработка.."));
      EXPECT_TRUE(ProgressForm->CancelBtn->isEnabled());
      ProgressForm->CancelBtn->click();
    }
  });
  Cancel.start();
  W->PopupMenuTimeLinePasteClick(nullptr);
  Cancel.stop();
  const int32_t Placed = W->Editor->Count() - Shape().Clips;
  EXPECT_GE(Placed, 1);
  EXPECT_LT(Placed, 4);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_EQ(ProgressForm, nullptr);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, A));
}

// The paste's progress window and the clear question as they are drawn: the bar filled up to the
// step shown and no further, beside its stop button; the question's text, icon and two answers.
TEST_F(MainClipboard, TheProgressWindowAndTheClearQuestionAsTheyLook) {
  TWatchdog Watchdog;
  SelectClips({0, 1, 2, 3});
  ASSERT_TRUE(W->PopupMenuTimeLineCopyClpbrdClick());
  SelectClips({});
  QImage Window, Bar;
  QString Caption;
  int Value = 0, Maximum = 0;
  QTimer Look;
  Look.setInterval(1);
  QObject::connect(&Look, &QTimer::timeout, [&] {
    if (!Window.isNull() || !ProgressForm || !ProgressForm->isVisible() || ProgressForm->ProgressBar->value() < 1)
      return;
    Caption = ProgressForm->windowTitle();
    Value = ProgressForm->ProgressBar->value();
    Maximum = ProgressForm->ProgressBar->maximum();
    Window = ProgressForm->grab().toImage();
    Bar = ProgressForm->ProgressBar->grab().toImage();
    EXPECT_TRUE(ProgressForm->CancelBtn->isVisible());
  });
  Look.start();
  W->PopupMenuTimeLinePasteClick(nullptr);
  Look.stop();
  ASSERT_FALSE(Window.isNull());
  EXPECT_EQ(Caption, QStringLiteral("Идет обработка.."));
  ASSERT_GT(Maximum, Value);
  // The filled part's colour at its start; the empty end of the bar shows another.
  const int Row = Bar.height() / 2;
  const QRgb Filled = Bar.pixel(Bar.width() * Value / Maximum / 2, Row);
  EXPECT_NE(Bar.pixel(Bar.width() - 1 - Bar.width() * (Maximum - Value) / Maximum / 2, Row), Filled);
  EXPECT_TRUE(std::any_of(Window.bits(), Window.bits() + Window.sizeInBytes(), [&](uchar B) { return B != Window.bits()[0]; }));

  QImage Question;
  QStringList Texts, Buttons;
  const int Asked = AnswerModalsDuring<TMessageForm>([&] { W->MenuItemEditClearClick(nullptr); },
                                                     [&](TMessageForm* M) {
                                                       Question = M->grab().toImage();
                                                       for (QLabel* L : M->findChildren<QLabel*>())
                                                         if (!L->text().isEmpty()) Texts << L->text();
                                                       for (QPushButton* B : M->findChildren<QPushButton*>())
                                                         Buttons << B->text();
                                                       M->done(IDNO);
                                                     });
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(Texts.contains(TxtClipConfirmDeleteAllClips)) << Texts.join(u'|').toStdString();
  EXPECT_EQ(Buttons.size(), 2) << Buttons.join(u'|').toStdString();
  // The question's icon lies left of its text: the picture is no flat colour there.
  ASSERT_FALSE(Question.isNull());
  const QRgb Ground = Question.pixel(1, 1);
  bool Icon = false;
  for (int y = 0; y < Question.height() && !Icon; ++y)
    for (int x = 0; x < Question.width() / 4 && !Icon; ++x) Icon = Question.pixel(x, y) != Ground;
  EXPECT_TRUE(Icon);
}
