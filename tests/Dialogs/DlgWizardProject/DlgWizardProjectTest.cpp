// The slideshow wizard's window on a host of the test: the steps and their buttons, the hint time,
// cancelling, the files page driven as a user does (the file and folder dialogs, double clicks, the
// time panels and the windows they open, the floating buttons, moving, shuffling, deleting and
// clearing), the transition styles, the set files, and the working folders it leaves behind. After
// every command the grid shows the files FileItems holds, in the same order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <random>

#include "Dialogs/DlgCrop/DlgCrop.h"
#include "Dialogs/DlgCutPhoto/DlgCutPhoto.h"
#include "Dialogs/DlgCutVideo/DlgCutVideo.h"
#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "controls/DlgProgressEvent.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/NumberEdits.h"
#include "controls/PosBar.h"
#include "engine/transitions/TransitionTables.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxManagerFolder.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace {

// The main window's side as the wizard's window uses it: a file dialog of its own, the usage
// record, and the calls it got.
class TWizardTestHost : public IWizardProjectHost {
public:
  TWizardTestHost() {
    Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    Dialog.setFileMode(QFileDialog::ExistingFiles);
  }
  QFileDialog Dialog;
  int32_t Kind = 2;
  bool Saved = true, Exported = true;
  QStringList Calls;

  QFileDialog* OpenDialogFiles() override { return &Dialog; }
  TPoint GetEditorRatio() override { return TPoint(16, 9); }
  int32_t TrkTpPrj() const override { return Kind; }
  void SetTrkTpPrj(int32_t Value) override { Kind = Value; }
  bool TrkPrjSave() const override { return Saved; }
  void SetTrkPrjSave(bool Value) override { Saved = Value; }
  bool TrkVideoCreate() const override { return Exported; }
  void SetTrkVideoCreate(bool Value) override { Exported = Value; }
  void SendProjectUsageEvent() override { Calls << QStringLiteral("report"); }
  bool StartPanelVisible() override { return false; }
  void NewProjectForWizard() override { Calls << QStringLiteral("new"); }
  void SetAutoVideoSize(int32_t, int32_t) override {}
  void FixProjectRatio(TPoint) override {}
  void PreparePLXUpdate() override {}
  void PLXUpdated() override {}
  void CorrectEffectDuration(int32_t) override {}
  void BindTimeLineSelectEvents() override {}
  void ResetOverlayTimes() override {}
  void SelectTimeLineFrame() override {}
  void PlxProjectViewRealign() override {}
  void LoadVideo() override {}
  void RefreshAfterGeneration() override {}
  void FillVolumeMapAll() override {}
  void UpdateMediaPanel() override {}
};

QString PictureFile(const QString& Folder, const QString& Name, QRgb Colour, int W = 320, int H = 240) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(Colour);
  const QString File = Folder + Name;
  EXPECT_TRUE(WriteTestFile(File, EncodedPicture(I, Name.endsWith(QLatin1String(".png")) ? "png" : "jpeg")));
  return File;
}

class WizardWindow : public ::testing::Test {
protected:
  void SetUp() override {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    Folder = MakeTestDir(QStringLiteral("wizard"));
    const QRgb Colours[] = {qRgb(220, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 220), qRgb(220, 220, 40),
                            qRgb(40, 220, 220), qRgb(220, 40, 220)};
    for (int i = 0; i < 6; ++i) Pictures << PictureFile(Folder, QStringLiteral("photo%1.png").arg(i), Colours[i]);
    Video = Folder + QStringLiteral("gray.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), Video));
    Rotated = Folder + QStringLiteral("rotated.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("rotated.mp4")), Rotated));
    W = std::make_unique<TFormWizardProject>(&Host, nullptr, nullptr);
    W->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    if (W) W->hide();
    W.reset();
  }

  // "Добавить файлы" (or a double click's replace) answered with Files typed into the dialog.
  void AddFiles(const QStringList& Files, QObject* Sender = nullptr) {
    WithModal<QFileDialog, int>(
        [&] {
          W->ButtonAddPhotos1Click(Sender ? Sender : W->ButtonAddPhotos1);
          return 0;
        },
        [&](QFileDialog* D) {
          EXPECT_EQ(D->fileMode(), Files.size() > 1 ? QFileDialog::ExistingFiles : D->fileMode());
          ASSERT_TRUE(TypeFileNames(D, Files));
          static_cast<QDialog*>(D)->accept();
        });
    ExpectGridIsItems();
  }
  // The grid's files and FileItems' in order.
  void ExpectGridIsItems() {
    QStringList Grid, Items;
    for (int32_t i = 0; i < W->BrowserFiles->ImageCount(); ++i) Grid << W->BrowserFiles->ImageFileName(i);
    for (const TWizardFileItem& I : W->FileItems) Items << I.FileName;
    EXPECT_EQ(Grid, Items);
  }
  QStringList Names() const {
    QStringList L;
    for (const TWizardFileItem& I : W->FileItems) L << QFileInfo(I.FileName).fileName();
    return L;
  }
  void Select(const std::vector<int32_t>& Indexes) {
    W->BrowserFiles->Deselect();
    for (int32_t I : Indexes) W->BrowserFiles->SelectImage(I, true);
    if (!Indexes.empty()) W->BrowserFiles->SetSelectedImage(Indexes.front());
    for (size_t k = 1; k < Indexes.size(); ++k) W->BrowserFiles->SelectImage(Indexes[k], true);
    W->UpdateComponents();
  }
  // The centre of thumbnail Index's time panel, once the grid has drawn it.
  QPoint TimePanelCentre(int32_t Index) {
    W->BrowserFiles->viewport()->repaint();
    const TRect& P = W->BrowserTimePanels.at(size_t(Index));
    return QPoint((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2);
  }
  // A click on the time panel of Index; the window it opens (of T) is handed to Act.
  template <class T>
  void ClickTimePanel(int32_t Index, const std::function<void(T*)>& Act) {
    const QPoint At = TimePanelCentre(Index);
    ASSERT_EQ(W->HitTestTimePanel(At.x(), At.y()), Index);
    WithModal<T, int>(
        [&] {
          QTest::mouseClick(W->BrowserFiles->viewport(), Qt::LeftButton, Qt::NoModifier, At);
          EXPECT_EQ(W->TimerClickForTimePanel->Tag, Index);
          EXPECT_TRUE(WaitFor([&] { return W->TimerClickForTimePanel->Tag == -1; }));
          return 0;
        },
        Act);
  }

  TWizardTestHost Host;
  std::unique_ptr<TFormWizardProject> W;
  QString Folder, Video, Rotated;
  QStringList Pictures;
};

}  // namespace

TEST_F(WizardWindow, StepsTheirButtonsAndTheHintTime) {
  TWatchdog Dog(120);
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Создание нового проекта"));
  EXPECT_EQ(W->ActivePageIndex(), 0);
  EXPECT_FALSE(W->PageControl->isVisible());
  // "Далее" needs a file.
  EXPECT_FALSE(W->ButtonNext->isEnabled());
  W->ButtonNextClick();
  EXPECT_EQ(W->ActivePageIndex(), 0);
  AddFiles({Pictures[0]});
  EXPECT_TRUE(W->ButtonNext->isEnabled());
  const int32_t Old = W->HintHidePause();
  struct TRow {
    int32_t Step;
    QString Title;
    QWidget* Panel;
    bool Back, Next, Finish, Skip;
  };
  const std::vector<TRow> Rows = {
      {0, TxtClipSlideshowAddPhotosAndVideos, W->PanelPageFiles, false, true, false, false},
      {1, TxtClipSlideshowChooseTitles, W->PanelTitles, true, true, false, true},
      {2, TxtClipSlideshowAddMusic, W->PanelClientMusic, true, true, false, true},
      {3, TxtClipSlideshowChooseTransitions, W->PanelTransitions, true, true, false, true},
      {4, TxtClipSlideshowChooseEffect, W->PanelPageEffects, true, false, true, false},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Step);
    ASSERT_EQ(W->ActivePageIndex(), R.Step);
    EXPECT_EQ(W->LabelPage->text(), R.Title);
    for (QWidget* P : {W->PanelPageFiles, W->PanelTitles, W->PanelClientMusic, W->PanelTransitions, W->PanelPageEffects})
      EXPECT_EQ(P->isVisible(), P == R.Panel) << P->objectName().toStdString();
    EXPECT_EQ(W->ButtonBack->isEnabled(), R.Back);
    EXPECT_EQ(W->ButtonNext->isVisible(), R.Next);
    EXPECT_EQ(W->ButtonFinish->isVisible(), R.Finish);
    EXPECT_EQ(W->ButtonSkip->isVisible(), R.Skip);
    EXPECT_EQ(W->LabelProjectDuration->isVisible(), R.Step == 0);
    // The transitions step's long hints stay readable; elsewhere the window's own time.
    EXPECT_EQ(W->HintHidePause(), R.Step == 3 ? 4500 : Old);
    // The steps that are not there yet are greyed.
    if (R.Step == 1) {
      EXPECT_FALSE(W->ButtonAddTitleBgn->isEnabled());
    }
    if (R.Step == 2) {
      EXPECT_FALSE(W->ButtonMusicLibrary->isEnabled());
    }
    if (R.Step == 4) {
      EXPECT_FALSE(W->BrowserEffects->isEnabled());
    }
    if (R.Step < 4) (R.Step % 2 ? W->ButtonSkip : W->ButtonNext)->click();
  }
  // "Назад" to the transitions step leaves the hint time; "Далее" from there restores it.
  W->ButtonBack->click();
  EXPECT_EQ(W->ActivePageIndex(), 3);
  EXPECT_EQ(W->HintHidePause(), Old);
  W->ButtonBack->click();
  W->ButtonNext->click();
  EXPECT_EQ(W->HintHidePause(), 4500);
  W->ButtonNext->click();
  EXPECT_EQ(W->HintHidePause(), Old);
  // "ГОТОВО" ends the window with 1 and sends nothing.
  W->ButtonFinish->click();
  EXPECT_EQ(W->result(), 1);
  EXPECT_FALSE(W->isVisible());
  EXPECT_TRUE(Host.Calls.isEmpty());
  EXPECT_EQ(Host.Kind, 2);
}

class WizardWindowCancel : public TTrackingServerTest {};

TEST_F(WizardWindowCancel, CancelSendsTheReportAndMarksTheProjectNew) {
  TWatchdog Dog(120);
  for (int Way = 0; Way < 3; ++Way) {
    TWizardTestHost Host;
    TFormWizardProject W(&Host, nullptr, nullptr);
    W.show();
    if (Way == 0) W.ButtonClose->click();
    else if (Way == 1) QTest::keyClick(&W, Qt::Key_Escape);
    else W.close();
    EXPECT_EQ(W.result(), 2) << Way;
    EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("report")}) << Way;
    EXPECT_EQ(Host.Kind, 1);
    EXPECT_FALSE(Host.Saved);
    EXPECT_FALSE(Host.Exported);
  }
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  EXPECT_EQ(SentUsageEventsWithValues(Server, {QStringLiteral("FnFastVideo")}, 1),
            QStringList(3, QStringLiteral("FnFastVideo|CancelDialog")));
}

TEST_F(WizardWindow, AddingFilesAndFolders) {
  TWatchdog Dog(300);
  // Four files: no progress window; a picture shows 7 s, a video its length, a turned one turned.
  int ProgressWindows = 0;
  QTimer Watch;
  Watch.setInterval(5);
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    for (QWidget* T : QApplication::topLevelWidgets())
      if (qobject_cast<TFormProgressEvent*>(T) && T->isVisible() && !T->property("seen").toBool()) {
        T->setProperty("seen", true);
        ++ProgressWindows;
      }
  });
  Watch.start();
  AddFiles({Pictures[0], Video, Rotated, Pictures[1]});
  EXPECT_EQ(ProgressWindows, 0);
  ASSERT_EQ(W->FileItems.size(), 4u);
  EXPECT_EQ(Names(), (QStringList{"photo0.png", "gray.mp4", "rotated.mp4", "photo1.png"}));
  EXPECT_EQ(W->FileItems[0].Duration, 7000);
  EXPECT_FALSE(W->FileItems[0].IsVideoFile);
  EXPECT_TRUE(W->FileItems[1].IsVideoFile);
  EXPECT_NEAR(W->FileItems[1].Duration, 2000, 50);
  EXPECT_EQ(W->FileItems[1].MaxDuration, W->FileItems[1].Duration);
  EXPECT_EQ(W->FileItems[2].MetaInfo.AngleRotate, 270);
  EXPECT_EQ(W->FileItems[2].RotateAngle, 270);
  EXPECT_EQ(W->FileItems[2].CropInfo, TCropInfo());
  EXPECT_EQ(W->BrowserFiles->ImageBottomText(1), QStringLiteral("gray.mp4"));
  // The columns fill the grid's width: the four in one row.
  EXPECT_GE(W->BrowserFiles->ColumnCount(), 5);
  EXPECT_EQ(W->BrowserFiles->ImageY(0), W->BrowserFiles->ImageY(3));
  EXPECT_FALSE(W->LabelEmptyPhotos->isVisible());
  // The length label: every file's time, hours, minutes and seconds.
  int64_t Total = 0;
  for (const TWizardFileItem& I : W->FileItems) Total += I.Duration;
  EXPECT_EQ(W->LabelProjectDuration->text(),
            TxtClipTotalProjectDuration + QStringLiteral(" 00:00:%1").arg(Total / 1000, 2, 10, QLatin1Char('0')));
  // Five files: the progress window shows.
  AddFiles({Pictures[2], Pictures[3], Pictures[4], Pictures[5], Video});
  EXPECT_EQ(ProgressWindows, 1);
  EXPECT_EQ(W->FileItems.size(), 9u);
  // A ".DAT" the dialog offers among the videos comes in as a picture.
  const QString Dat = Folder + QStringLiteral("clip.DAT");
  ASSERT_TRUE(QFile::copy(Pictures[0], Dat));
  AddFiles({Dat});
  EXPECT_FALSE(W->FileItems.back().IsVideoFile);
  EXPECT_EQ(W->FileItems.back().Duration, 7000);

  // A folder: its pictures and videos in natural order; an empty one says so and adds nothing.
  const QString Holiday = MakeTestDir(QStringLiteral("holiday"));
  for (const QString& N : {QStringLiteral("b10.png"), QStringLiteral("b9.png")}) PictureFile(Holiday, N, qRgb(1, 2, 3));
  ASSERT_TRUE(QFile::copy(Video, Holiday + QStringLiteral("b1.mp4")));
  ASSERT_TRUE(WriteTestFile(Holiday + QStringLiteral("notes.txt"), "not a picture"));
  const size_t Before = W->FileItems.size();
  WithModal<QFileDialog, int>(
      [&] {
        W->ButtonAddPhotos2Click();
        return 0;
      },
      [&](QFileDialog* D) {
        D->setDirectory(Holiday);
        static_cast<QDialog*>(D)->accept();
      });
  ExpectGridIsItems();
  ASSERT_EQ(W->FileItems.size(), Before + 3);
  EXPECT_EQ(Names().mid(int(Before)), (QStringList{"b1.mp4", "b9.png", "b10.png"}));
  const QString Empty = MakeTestDir(QStringLiteral("empty"));
  TModalScript Script({[&](QWidget* D) {
                         auto* F = qobject_cast<QFileDialog*>(D);
                         ASSERT_NE(F, nullptr);
                         F->setDirectory(Empty);
                         static_cast<QDialog*>(F)->accept();
                       },
                       TModalScript::Ok()});
  W->ButtonAddPhotos2Click();
  EXPECT_EQ(Script.Texts, (QStringList{QStringLiteral("<file dialog>"), TxtClipNoImagesInFolder}));
  EXPECT_EQ(W->FileItems.size(), Before + 3);
  ExpectGridIsItems();
}

// A double click on a thumbnail replaces its file; one beside the thumbnails adds.
TEST_F(WizardWindow, ReplacingAFileByADoubleClick) {
  TWatchdog Dog(300);
  AddFiles({Pictures[0], Video, Pictures[1]});
  W->FileItems[0].Duration = 3000;
  W->FileItems[0].RotateAngle = 90;
  W->FileItems[0].CropInfo.FApply = true;
  W->FileItems[1].IsVideoMute = true;
  W->FileItems[1].CutBegin = 400;
  W->FileItems[1].Duration = 800;
  W->BrowserFiles->viewport()->repaint();
  // Low on the thumbnail, below the floating buttons its first click brings up.
  const auto Centre = [&](int32_t I) {
    return QPoint(W->BrowserFiles->ImageX(I) + 30, W->BrowserFiles->ImageY(I) + 110);
  };
  const auto Replace = [&](int32_t Index, const QString& File) {
    WithModal<QFileDialog, int>(
        [&] {
          // A double click's first press, then its second.
          QTest::mouseClick(W->BrowserFiles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(Index));
          QTest::mouseDClick(W->BrowserFiles->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(Index));
          return 0;
        },
        [&](QFileDialog* D) {
          EXPECT_EQ(D->fileMode(), QFileDialog::ExistingFile);
          ASSERT_TRUE(TypeFileNames(D, {File}));
          static_cast<QDialog*>(D)->accept();
        });
    ExpectGridIsItems();
  };
  // The same picture: its time stays, its turn and crop go.
  Replace(0, Pictures[0]);
  EXPECT_EQ(W->FileItems[0].Duration, 3000);
  EXPECT_EQ(W->FileItems[0].RotateAngle, 0);
  EXPECT_FALSE(W->FileItems[0].CropInfo.FApply);
  // Another picture: the record starts afresh and shows 7 s, as a picture that comes in does.
  Replace(0, Pictures[2]);
  EXPECT_EQ(W->FileItems[0].FileName, Pictures[2]);
  EXPECT_EQ(W->FileItems[0].Duration, 7000);
  // The same video keeps its mute and loses its trim.
  Replace(1, Video);
  EXPECT_TRUE(W->FileItems[1].IsVideoMute);
  EXPECT_EQ(W->FileItems[1].CutBegin, 0);
  EXPECT_NEAR(W->FileItems[1].Duration, 2000, 50);
  // A picture replaced by a video takes the video's length.
  Replace(2, Rotated);
  EXPECT_TRUE(W->FileItems[2].IsVideoFile);
  EXPECT_NEAR(W->FileItems[2].Duration, 2000, 50);
  EXPECT_EQ(W->FileItems.size(), 3u);
  // Beside the thumbnails a double click adds.
  WithModal<QFileDialog, int>(
      [&] {
        const QPoint Free(W->BrowserFiles->viewport()->width() - 5, W->BrowserFiles->viewport()->height() - 5);
        QTest::mouseClick(W->BrowserFiles->viewport(), Qt::LeftButton, Qt::NoModifier, Free);
        QTest::mouseDClick(W->BrowserFiles->viewport(), Qt::LeftButton, Qt::NoModifier, Free);
        return 0;
      },
      [&](QFileDialog* D) {
        // The adding dialog: several files may be chosen. Cancelled, nothing changes.
        EXPECT_EQ(D->fileMode(), QFileDialog::ExistingFiles);
        D->reject();
      });
  ExpectGridIsItems();
  EXPECT_EQ(W->FileItems.size(), 3u);
}

// A time panel opens the trim window over a video and the display-time window over a picture.
TEST_F(WizardWindow, TimePanelsTrimAndTime) {
  TWatchdog Dog(300);
  AddFiles({Pictures[0], Video, Pictures[1]});
  ClickTimePanel<TFormCutVideo>(1, [](TFormCutVideo* D) {
    EXPECT_EQ(D->windowTitle(), TxtClipTrimVideo);
    EXPECT_FALSE(D->SoundButton->isVisible());
    D->ProgressBar->SetCutBegin(400000);
    D->ProgressBar->SetCutEnd(1600000);
    D->CutModified = true;  // as a drag of the handles leaves it
    D->ButtonSave->click();
  });
  EXPECT_EQ(W->FileItems[1].CutBegin, 400);
  EXPECT_EQ(W->FileItems[1].Duration, 1200);
  // Cancelled, nothing changes.
  ClickTimePanel<TFormCutVideo>(1, [](TFormCutVideo* D) {
    D->ProgressBar->SetCutBegin(0);
    D->CutModified = true;
    D->ButtonClose->click();
  });
  EXPECT_EQ(W->FileItems[1].CutBegin, 400);
  // The photo's time for every picture, and no video.
  ClickTimePanel<TFormCutPhoto>(2, [](TFormCutPhoto* D) {
    EXPECT_EQ(D->windowTitle(), TxtClipPhotoDuration);
    EXPECT_TRUE(D->CheckBoxApplyAll->isVisible());
    D->EditDuration->SetValue(3.5);
    D->CheckBoxApplyAll->setChecked(true);
    D->ButtonSave->click();
  });
  EXPECT_EQ(W->FileItems[0].Duration, 3500);
  EXPECT_EQ(W->FileItems[2].Duration, 3500);
  EXPECT_EQ(W->FileItems[1].Duration, 1200);
  EXPECT_EQ(W->LabelProjectDuration->text(), TxtClipTotalProjectDuration + QStringLiteral(" 00:00:08"));
  // Hours have no limit.
  W->FileItems[0].Duration = int64_t(100) * 3600 * 1000;
  W->UpdateProjectDuration();
  EXPECT_EQ(W->LabelProjectDuration->text(), TxtClipTotalProjectDuration + QStringLiteral(" 100:00:04"));
  // Beside a time panel a click arms nothing.
  const QPoint Below(W->BrowserFiles->ImageX(0) + 70, W->BrowserFiles->ImageY(0) + 100);
  EXPECT_EQ(W->HitTestTimePanel(Below.x(), Below.y()), -1);
  // A video gone since: the trim window does not open; the damaged-file message shows.
  QFile::remove(Video);
  TModalScript Script({TModalScript::Ok()});
  W->OnClickForTimePanel(1);
  EXPECT_EQ(Script.Texts, QStringList{TxtClipCannotLoadFileDamaged});
  ExpectGridIsItems();
}

// The floating buttons: turn four times, crop accepted and cancelled, mute over videos only.
TEST_F(WizardWindow, TurnCropAndMute) {
  TWatchdog Dog(300);
  AddFiles({Pictures[0], Video});
  Select({0});
  W->BrowserFiles->viewport()->repaint();
  EXPECT_TRUE(W->ButtonRotate->isVisible());
  EXPECT_TRUE(W->ButtonCrop->isVisible());
  EXPECT_FALSE(W->ButtonMute->isVisible());
  EXPECT_EQ(W->ButtonCrop->Tag, 0);
  const QImage Upright = W->BrowserFiles->Thumbnail(0);
  for (const int32_t Want : {90, 180, 270, 0}) {
    W->ButtonRotate->OnClick(W->ButtonRotate);
    EXPECT_EQ(W->FileItems[0].RotateAngle, Want);
  }
  EXPECT_EQ(W->BrowserFiles->Thumbnail(0), Upright);
  W->FileItems[0].RotateAngle = -90;
  W->ButtonRotate->OnClick(W->ButtonRotate);
  EXPECT_EQ(W->FileItems[0].RotateAngle, 0);
  // The crop window: accepted, the record takes its rectangle and the thumbnail changes.
  const int32_t Accepted = WithModal<TFormCrop, int32_t>(
      [&] {
        W->ButtonCrop->OnClick(W->ButtonCrop);
        return 0;
      },
      [](TFormCrop* F) {
        F->CropWEdit->setFocus();
        F->CropWEdit->SetValue(160);
        F->ButtonApply->click();
      });
  (void)Accepted;
  EXPECT_TRUE(W->FileItems[0].CropInfo.FApply);
  EXPECT_EQ(W->FileItems[0].CropInfo.W, 160);
  EXPECT_NE(W->BrowserFiles->Thumbnail(0), Upright);
  ExpectGridIsItems();
  // Cancelled: nothing changes.
  const TCropInfo Kept = W->FileItems[0].CropInfo;
  WithModal<TFormCrop, int32_t>(
      [&] {
        W->ButtonCrop->OnClick(W->ButtonCrop);
        return 0;
      },
      [](TFormCrop* F) {
        F->CropWEdit->setFocus();
        F->CropWEdit->SetValue(100);
        F->ButtonClose->click();
      });
  EXPECT_EQ(W->FileItems[0].CropInfo, Kept);
  // The video: its mute button shows and toggles the record's sound.
  Select({1});
  W->BrowserFiles->viewport()->repaint();
  EXPECT_TRUE(W->ButtonMute->isVisible());
  EXPECT_EQ(W->ButtonMute->toolTip(), TxtClipMuteSound);
  W->ButtonMute->OnClick(W->ButtonMute);
  EXPECT_TRUE(W->FileItems[1].IsVideoMute);
  EXPECT_TRUE(W->ButtonMute->Down());
  EXPECT_EQ(W->ButtonMute->toolTip(), TxtClipUnmuteSound);
  W->ButtonMute->OnClick(W->ButtonMute);
  EXPECT_FALSE(W->FileItems[1].IsVideoMute);
  // Nothing selected: the buttons hide.
  Select({});
  EXPECT_FALSE(W->ButtonRotate->isVisible());
  EXPECT_EQ(W->ButtonCrop->Tag, -1);
}

// Moving the selection back and forward (the window's own cases), with the move buttons' states.
TEST_F(WizardWindow, MovingTheSelection) {
  TWatchdog Dog(120);
  AddFiles({Pictures[0], Pictures[1], Pictures[2], Pictures[3], Pictures[4]});
  struct TRow {
    std::vector<int32_t> Selected;
    bool Back, Forward;
    int Press;  // 1 back, 2 forward, 0 none
    const char* After;
  };
  const std::vector<TRow> Rows = {
      {{0, 1}, false, true, 0, "0 1 2 3 4"},
      {{2, 3}, true, true, 1, "0 2 3 1 4"},
      {{3, 4}, true, false, 1, "0 1 3 4 2"},
      {{0, 2}, true, true, 1, "0 2 1 3 4"},
      {{0, 2}, true, true, 2, "1 0 3 2 4"},
      {{0, 1, 2, 3, 4}, false, false, 0, "0 1 2 3 4"},
      {{4}, true, false, 2, "0 1 2 3 4"},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(testing::Message() << "row after " << R.After);
    // Back to the order 0 .. 4, in the grid and the records alike.
    for (int32_t t = 0; t < 5; ++t) {
      int32_t At = t;
      while (W->FileItems[size_t(At)].FileName != Pictures[t]) ++At;
      W->BrowserFiles->MoveImage(At, t);
      MoveWizardFileItem(W->FileItems, At, t);
    }
    ExpectGridIsItems();
    Select(R.Selected);
    EXPECT_EQ(W->ButtonMoveImage1->isEnabled(), R.Back);
    EXPECT_EQ(W->ButtonMoveImage2->isEnabled(), R.Forward);
    if (R.Press == 1) W->ButtonMoveImage1Click();
    if (R.Press == 2) W->ButtonMoveImage2Click();
    QStringList Order;
    for (const TWizardFileItem& I : W->FileItems) Order << QFileInfo(I.FileName).completeBaseName().mid(5);
    EXPECT_EQ(Order.join(QLatin1Char(' ')), QString::fromLatin1(R.After));
    ExpectGridIsItems();
  }
}

// Delete without asking, clear after "Нет" and "Да", and the seeded shuffle.
TEST_F(WizardWindow, DeleteClearAndShuffle) {
  TWatchdog Dog(120);
  AddFiles({Pictures[0], Pictures[1], Pictures[2], Pictures[3], Pictures[4]});
  Select({1, 3});
  {
    TModalScript None({});
    W->ButtonDelPhotosClick();
    EXPECT_EQ(None.Seen(), 0);
  }
  EXPECT_EQ(Names(), (QStringList{"photo0.png", "photo2.png", "photo4.png"}));
  ExpectGridIsItems();
  Select({});
  W->ButtonDelPhotosClick();
  EXPECT_EQ(W->FileItems.size(), 3u);
  // The shuffle: one draw per place, as seeded.
  AddFiles({Pictures[1], Pictures[3], Pictures[5]});
  QStringList Expected = Names();
  W->Random.seed(7);
  std::mt19937 Same(7);
  std::uniform_int_distribution<int32_t> Draw(0, int32_t(Expected.size()) - 1);
  for (int32_t i = 0; i < Expected.size(); ++i) {
    const int32_t To = Draw(Same);
    if (To != i) Expected.move(i, To);
  }
  W->ButtonRandomClick();
  EXPECT_EQ(Names(), Expected);
  ExpectGridIsItems();
  // Clear: "Нет" keeps everything, "Да" empties the page.
  {
    TModalScript Script({TModalScript::No()});
    W->ButtonClearPhotosClick();
    EXPECT_EQ(Script.Texts, QStringList{TxtClipConfirmClearFileList});
  }
  EXPECT_EQ(W->FileItems.size(), 6u);
  {
    TModalScript Script({TModalScript::Yes()});
    W->ButtonClearPhotosClick();
  }
  EXPECT_TRUE(W->FileItems.empty());
  EXPECT_EQ(W->BrowserFiles->ImageCount(), 0);
  EXPECT_TRUE(W->LabelEmptyPhotos->isVisible());
  EXPECT_FALSE(W->ButtonNext->isEnabled());
  EXPECT_FALSE(W->ButtonClearPhotos->isEnabled());
}

TEST_F(WizardWindow, OneTransitionStyleIsDown) {
  const auto Down = [&] {
    QStringList D;
    for (TImageButton* B : {W->ButtonNoTransition, W->ButtonRndTransition, W->ButtonSimpleTransition,
                            W->ButtonDissolvingTransition, W->ButtonArtTransition})
      if (B->Down()) D << B->objectName();
    return D;
  };
  EXPECT_EQ(Down(), QStringList{QStringLiteral("ButtonNoTransition")});
  W->ButtonDissolvingTransition->OnClick(W->ButtonDissolvingTransition);
  W->ButtonDissolvingTransition->OnClick(W->ButtonDissolvingTransition);
  EXPECT_EQ(Down(), QStringList{QStringLiteral("ButtonDissolvingTransition")});
  EXPECT_EQ(W->ButtonRndTransition->toolTip(),
            QStringLiteral("Между клипами будут размещены \nсовершенно случайные переходы \nиз всей коллекции редактора"));
  EXPECT_EQ(W->ButtonNoTransition->OffsetIconRigthX(), -68);
  EXPECT_EQ(W->ButtonArtTransition->OffsetTextY(), 30);
  // Two centred rows of three and two.
  W->PanelTransitions_->resize(700, 400);
  W->PanelTransitions_Resize();
  EXPECT_EQ(W->ButtonNoTransition->y(), W->ButtonSimpleTransition->y());
  EXPECT_EQ(W->ButtonDissolvingTransition->y(), W->ButtonNoTransition->y() + W->ButtonNoTransition->height() + 2);
  EXPECT_EQ(W->ButtonNoTransition->x(), (700 - 3 * 181 - 4) / 2);
  EXPECT_EQ(W->ButtonDissolvingTransition->x(), (700 - 2 * 181 - 2) / 2);
}

// The wizard's working folders go with it; a folder another window listed stays.
TEST(WizardWindowFolders, OnlyTheWizardsOwnFoldersGo) {
  ASSERT_NE(PlxManager, nullptr);
  const QString Other = MakeTestDir(QStringLiteral("other-window"));
  ASSERT_TRUE(WriteTestFile(Other + QStringLiteral("keep.txt"), "kept"));
  PlxManager->AddTempFolder(Other);
  QStringList Own;
  {
    TWizardTestHost Host;
    TFormWizardProject W(&Host, nullptr, nullptr);
    Own = {W.FSlideTemplatesFolder1, W.FSlideTemplatesFolder2};
    ASSERT_FALSE(Own[0].isEmpty());
    EXPECT_NE(Own[0], Own[1]);
    for (const QString& F : Own) {
      EXPECT_TRUE(QFileInfo(F).isDir());
      EXPECT_TRUE(PlxManager->FolderTemp.contains(F));
      EXPECT_TRUE(F.contains(QStringLiteral("SLIDETemplates")));
    }
  }
  for (const QString& F : Own) {
    EXPECT_FALSE(QFileInfo::exists(F));
    EXPECT_FALSE(PlxManager->FolderTemp.contains(F));
  }
  EXPECT_TRUE(QFileInfo::exists(Other + QStringLiteral("keep.txt")));
  EXPECT_TRUE(PlxManager->FolderTemp.contains(Other));
  PlxManager->RemoveTempFolder(Other);
}

TEST(WizardTransitionSets, LinesThatAreIndexes) {
  const QString Dir = MakeTestDir(QStringLiteral("sets"));
  struct TRow {
    const char* Name;
    QByteArray Bytes;
    std::vector<int32_t> Want;
  };
  const std::vector<TRow> Rows = {
      {"mixed", "5\nnot a number\n  3  \n-1\n999\n\n118\r\n119\n", {5, 3, 118}},
      {"empty", "", {}},
      {"binary", QByteArray("\x00\x01\xff\xfe\x10", 5), {}},
      {"junk", "3.5\n0x10\n1e2\nfive\n", {}},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    const QString File = Dir + QString::fromLatin1(R.Name) + QStringLiteral(".dat");
    ASSERT_TRUE(WriteTestFile(File, R.Bytes));
    EXPECT_EQ(TFormWizardProject::ReadTransitionSet(File, TransitionCount), R.Want);
  }
  EXPECT_TRUE(TFormWizardProject::ReadTransitionSet(Dir + QStringLiteral("missing.dat"), TransitionCount).empty());
  // The shipped sets: every line an index of the tables.
  for (const char* Name : {"Simple.dat", "Dissolving.dat", "Art.dat"}) {
    SCOPED_TRACE(Name);
    const QString File = TFormWizardProject::TransitionSetsFolder() + QString::fromLatin1(Name);
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << File.toStdString();
    const QList<QByteArray> Lines = F.readAll().trimmed().split('\n');
    const std::vector<int32_t> Set = TFormWizardProject::ReadTransitionSet(File, TransitionCount);
    EXPECT_GE(Set.size(), 10u);
    EXPECT_EQ(Set.size(), size_t(Lines.size()));
  }
}

TEST(WizardTitleLength, SecondsRoundToMilliseconds) {
  struct TRow {
    double Seconds;
    int64_t Ms;
  };
  for (const TRow& R : {TRow{0.5, 500}, TRow{2.3, 2300}, TRow{7, 7000}, TRow{10800, 10800000}, TRow{2.0005, 2001}})
    EXPECT_EQ(TFormWizardProject::TitleDurationMs(R.Seconds), R.Ms) << R.Seconds;
}
