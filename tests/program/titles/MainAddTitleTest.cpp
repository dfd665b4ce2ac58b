// Title clips through the add-media queue: a record of kind 2 names a template packed at test time
// beside it; the clip takes the template's layers, its printed first page, its length and effects.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <mutex>
#include <memory>

#include "program/window/Main.h"
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>

#include "Dialogs/DlgAfterTitles/DlgAfterTitles.h"
#include "program/MainQueueSupport.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/AddMediaPreparer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "platform/base/Registry.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPacked.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/TitleTemplatePack.h"
#include "support/Watchdog.h"

namespace {

struct TDocumentFree {
  void operator()(TPlxView* V) const { V->Free(); }
};
using TDocument = std::unique_ptr<TPlxView, TDocumentFree>;

class MainAddTitle : public ::testing::Test {
public:
  void SetUp() override {
    ProgramClosing = false;
    NewFilesQueue.clear();
    Folder = MakeTestDir(QStringLiteral("addtitle"));
    W = std::make_unique<TMainForm>();
    W->resize(1200, 800);
    // The texts window offered after each title is the business of its own test below.
    W->ShowDlgAfterTitles = false;
  }
  void TearDown() override {
    W.reset();
    NewFilesQueue.clear();
    ProgramClosing = false;
  }

  // Packs Folder + Name + ".acdt": a page of Width x Height with one text (none: no page at all) and
  // the description's length and effects; the record's name is Folder + Name.
  QString Template(const QString& Name, int32_t Width, int32_t Height, const QString& Description) {
    const QString Made = PackTitleTemplate(Folder, Name, TTitleTemplateShape{Width, Height, 1, false}, Description);
    EXPECT_FALSE(Made.isEmpty());
    return Made;
  }

  void Queue(const QStringList& Names) {
    // The queue is made (and its timer started) by an add of nothing; the title records follow.
    W->AddFiles({});
    W->TimerAddNewFiles->SetEnabled(false);
    int32_t Number = 0;
    for (const QString& N : Names) W->EnqueueNewFile(2, ++Number, N);
    W->TimerAddNewFiles->SetEnabled(true);
    RunAddMediaQueue(*W);
  }

  static QString Description(int64_t Total, const QString& Effects = QString()) {
    return TitleTemplateDescription(Total, Effects);
  }

  TVideoItemTitles* Title(int32_t Index) const { return dynamic_cast<TVideoItemTitles*>(W->Editor->FrameItem(Index)); }

  std::unique_ptr<TMainForm> W;
  QString Folder;
};

}  // namespace

// The first title of an empty project decides the frame (720 wide, an odd height made even) and
// keeps the template's length; the clip carries the layers and its own copy of the template; the
// queue's run is one undo step.
TEST_F(MainAddTitle, FirstTitleDecidesTheFrame) {
  TWatchdog Watchdog;
  const QString Name = Template(QStringLiteral("wide"), 1920, 1080, Description(7000));
  const int32_t Records = W->HistoryManager->Count();
  Queue({Name});
  ASSERT_EQ(W->Editor->Count(), 1);
  TVideoItemTitles* T = Title(0);
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->Duration, 7000);
  // The printed page (its border included) is the title's picture.
  EXPECT_GE(T->TitleSize.X, 1920);
  EXPECT_GE(T->TitleSize.Y, 1080);
  EXPECT_LE(T->TitleSize.Y, 1090);
  EXPECT_TRUE(T->LayersData.contains(QStringLiteral("Title")));
  EXPECT_TRUE(T->TitleTemplateFile.endsWith(QStringLiteral("ClearTemplate.acdt")));
  EXPECT_TRUE(QFileInfo(T->TitleTemplateFile).isFile());
  EXPECT_TRUE(T->TitleFile.endsWith(QStringLiteral("ClearTemplate.jpg")));
  EXPECT_EQ(W->VideoWidth(), 720);
  // 720 / (w / h) rounded and made even; the automatic ratio of the run may take 405 after it.
  EXPECT_NEAR(W->VideoHeigth(), 405, 1);
  EXPECT_EQ(W->HistoryManager->Count(), Records + 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->HistoryManager->Undo();
  EXPECT_EQ(W->Editor->Count(), 0);
}

// Records whose template is missing add nothing; a template whose document has no page gives a
// title that sets no frame size (nothing divides by its zero size); a title behind a clip keeps the
// frame as it was.
TEST_F(MainAddTitle, MissingAndEmptyTemplates) {
  TWatchdog Watchdog;
  const int32_t Records = W->HistoryManager->Count();
  Queue({Folder + QStringLiteral("nothing-here")});
  EXPECT_EQ(W->Editor->Count(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), Records);

  const int32_t Width = W->VideoWidth(), Height = W->VideoHeigth();
  Queue({Template(QStringLiteral("nopage"), 0, 0, QString())});
  ASSERT_EQ(W->Editor->Count(), 1);
  ASSERT_NE(Title(0), nullptr);
  EXPECT_EQ(Title(0)->TitleSize, TPoint(0, 0));
  EXPECT_EQ(W->VideoWidth(), Width);
  EXPECT_EQ(W->VideoHeigth(), Height);

  Queue({Template(QStringLiteral("square"), 800, 800, Description(3000))});
  ASSERT_EQ(W->Editor->Count(), 2);
  EXPECT_EQ(Title(1)->Duration, 3000);
  EXPECT_EQ(W->VideoWidth(), Width);
  EXPECT_EQ(W->VideoHeigth(), Height);
}

// Title records are read, unpacked and printed by the queue's workers, not by the window's step:
// each template reaches the preparer off the window's thread, and the clips come out as the step
// alone made them (layers, length, the effects' small preview, each in its own work folder).
TEST_F(MainAddTitle, TemplatesArePreparedOffTheWindowThread) {
  TWatchdog Watchdog;
  const QString A = Template(QStringLiteral("first"), 1920, 1080, Description(4000));
  const QString B = Template(QStringLiteral("second"), 1280, 720, Description(6000));
  W->AddFiles({});  // makes the preparer
  std::mutex Lock;
  QStringList Prepared;
  std::atomic<int32_t> OnWindowThread{0};
  W->FAddMediaPreparer->BeforePrepare = [&](const TAddMediaJob& J) {
    if (IsMainThread()) ++OnWindowThread;
    std::lock_guard<std::mutex> G(Lock);
    if (J.Tag == 2) Prepared << QFileInfo(J.FileName).completeBaseName();
  };
  Queue({A, B});
  ASSERT_EQ(W->Editor->Count(), 2);
  EXPECT_EQ(OnWindowThread, 0);
  {
    std::lock_guard<std::mutex> G(Lock);
    Prepared.sort();  // the workers take them side by side
    EXPECT_EQ(Prepared, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  }
  EXPECT_EQ(Title(0)->Duration, 4000);
  EXPECT_EQ(Title(1)->Duration, 6000);
  EXPECT_NE(Title(0)->PlxTempDir(), Title(1)->PlxTempDir());
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Title(i)->LayersData.contains(QStringLiteral("Title")));
    EXPECT_TRUE(Title(i)->TitleTemplateFile.startsWith(Title(i)->PlxTempDir()));
    EXPECT_TRUE(QFileInfo(Title(i)->TitleTemplateFile).isFile());
  }
}

// With the texts window on, adding a title clip offers the template's texts; what the user types and
// applies is in the clip's document, the add still one undo step; "Отмена" keeps the template's
// text; the "Не показывать этот диалог" box turns the window off for the titles after.
TEST_F(MainAddTitle, TextsWindowAfterATitle) {
  TWatchdog Watchdog;
  struct {
    const char* Name;
    bool Apply;
    bool NoShow;
    const char* Expected;  // the clip's first text afterwards
  } const Rows[] = {
      {"applied", true, false, "Мой текст"},
      {"cancelled", false, false, "Title"},
      {"applied, never again", true, true, "Мой текст"},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    W = std::make_unique<TMainForm>();
    W->resize(1200, 800);
    ASSERT_TRUE(W->ShowDlgAfterTitles);
    const QString Name = Template(QStringLiteral("texts"), 1280, 720, Description(5000));
    const int32_t Records = W->HistoryManager->Count();
    W->AddFiles({});
    W->TimerAddNewFiles->SetEnabled(false);
    W->EnqueueNewFile(2, 1, Name);
    W->TimerAddNewFiles->SetEnabled(true);
    QStringList Offered;
    WithModal<TFormAfterTitles, bool>(
        [&] {
          RunAddMediaEventsUntil([&] {
            return NewFilesQueue.empty() && W->TimerAddNewFiles && W->TimerAddNewFiles->Tag == 0 &&
                   !W->TimerAddNewFiles->Enabled();
          });
          return true;
        },
        [&](TFormAfterTitles* D) {
          for (QLineEdit* E : D->EditText)
            if (!E->isHidden()) Offered << E->text();
          D->EditText[0]->setText(QStringLiteral("Мой текст"));
          D->CheckBoxNoShow->setChecked(R.NoShow);
          (R.Apply ? D->ButtonApply : D->ButtonCancel)->click();
        });
    EXPECT_EQ(Offered, QStringList{QStringLiteral("Title")});
    ASSERT_EQ(W->Editor->Count(), 1);
    TVideoItemTitles* T = Title(0);
    ASSERT_NE(T, nullptr);
    TDocument Doc(TPlxView::Create(nullptr));
    ASSERT_TRUE(Doc->LoadFromString(T->LayersData));
    auto* Page = dynamic_cast<TPlxPage*>(Doc->Pages()->Item(0));
    ASSERT_NE(Page, nullptr);
    auto* Text = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(0));
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(Text->Text()->Text(), QString::fromUtf8(R.Expected));
    EXPECT_EQ(W->ShowDlgAfterTitles, !R.NoShow);
    EXPECT_EQ(W->HistoryManager->Count(), Records + 1);
    W->HistoryManager->Undo();
    EXPECT_EQ(W->Editor->Count(), 0);
  }
}

// "Не показывать этот диалог" holds across a restart: the setting is saved with the window's
// settings, and the next run adds its titles without the texts window.
TEST_F(MainAddTitle, TextsWindowStaysOffAcrossARestart) {
  TWatchdog Watchdog;
  const QString SavedRegistry = TRegistry::FileName();
  TRegistry::SetFileName(Folder + QStringLiteral("reg.conf"));
  struct TRestore {
    QString File;
    ~TRestore() { TRegistry::SetFileName(File); }
  } Restore{SavedRegistry};
  const QString Name = Template(QStringLiteral("restart"), 1280, 720, Description(5000));
  const auto AddTitle = [&] {
    W->AddFiles({});
    W->TimerAddNewFiles->SetEnabled(false);
    W->EnqueueNewFile(2, 1, Name);
    W->TimerAddNewFiles->SetEnabled(true);
    RunAddMediaEventsUntil([&] {
      return NewFilesQueue.empty() && W->TimerAddNewFiles && W->TimerAddNewFiles->Tag == 0 &&
             !W->TimerAddNewFiles->Enabled();
    });
  };
  W->ShowDlgAfterTitles = true;
  WithModal<TFormAfterTitles, bool>(
      [&] {
        AddTitle();
        return true;
      },
      [&](TFormAfterTitles* D) {
        D->CheckBoxNoShow->setChecked(true);
        D->ButtonCancel->click();
      });
  EXPECT_FALSE(W->ShowDlgAfterTitles);
  W->SaveSettings();
  W.reset();
  ProgramClosing = false;
  W = std::make_unique<TMainForm>();
  W->resize(1200, 800);
  W->LoadSettings();
  EXPECT_FALSE(W->ShowDlgAfterTitles);
  EXPECT_EQ(ModalWindowsDuring(AddTitle), 0);
  EXPECT_EQ(W->Editor->Count(), 1);
}
