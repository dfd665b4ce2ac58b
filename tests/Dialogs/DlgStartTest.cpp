#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "Dialogs/DlgFormCreateProject/DlgFormCreateProject.h"
#include "Dialogs/DlgRecentFiles/DlgRecentFiles.h"
#include "Dialogs/DlgStart/DlgStart.h"
#include "controls/ImageButton.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

namespace {

// The main window's side, recorded: every command called, the start panel hidden by the commands
// that make or open a project, a recent list that drops its gone entries as the project object does.
class TFakeStartHost : public IStartWindowHost {
public:
  QStringList Calls;
  bool PanelShown = true;
  // The commands that hide the start panel when called (as opening or making a project does).
  QStringList Hiding;
  QStringList Unavailable;
  QString Page;
  QStringList Recent;
  QMap<QString, QImage> Previews;  // by file name
  // Answers of the wizard, in order (True: accepted).
  QList<bool> WizardAnswers;

  bool StartPanelShown() const override { return PanelShown; }
  void CloseStartWindow() override { Calls << QStringLiteral("Close"); }
  void StartNewProject() override { Run(QStringLiteral("NewProject")); }
  bool StartProjectWizard() override {
    Run(QStringLiteral("Wizard"));
    const bool Accepted = !WizardAnswers.isEmpty() && WizardAnswers.takeFirst();
    if (Accepted) PanelShown = false;
    return Accepted;
  }
  void StartOpenProject() override { Run(QStringLiteral("Open")); }
  void StartCutting() override { Run(QStringLiteral("Cutting")); }
  void StartChromakey() override { Run(QStringLiteral("Chromakey")); }
  void StartWebCam() override { Run(QStringLiteral("WebCam")); }
  void StartPostcard() override { Run(QStringLiteral("Postcard")); }
  bool StartCommandAvailable(const QString& Card) const override { return !Unavailable.contains(Card); }
  QString ScreenRecorderPage() const override { return Page; }
  void OpenPage(const QString& Address) override { Calls << QStringLiteral("Page ") + Address; }
  int32_t RecentProjectsCount() const override { return int32_t(Recent.size()); }
  QString RecentProject(int32_t Index) override {
    if (Index < 0 || Index >= Recent.size()) return {};
    if (QFileInfo::exists(Recent[Index])) return Recent[Index];
    Recent.removeAt(Index);
    return {};
  }
  QImage RecentProjectPreview(int32_t Index, int32_t) override { return Previews.value(Recent.value(Index)); }
  void OpenRecentProject(const QString& FileName) override { Calls << QStringLiteral("Recent ") + FileName; }

private:
  void Run(const QString& Name) {
    Calls << Name;
    if (Hiding.contains(Name)) PanelShown = false;
  }
};

// Counts the showings of the window it watches.
struct TShowCounter : QObject {
  int Count = 0;
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::Show) ++Count;
    return false;
  }
};

void Click(QWidget* W) { QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center()); }

QString MakeProject(const QString& Folder, const QString& Name) {
  const QString File = Folder + Name;
  EXPECT_TRUE(WriteTestFile(File, "<Project/>"));
  return File;
}

// The distinct colours inside R of a grab of W.
int Colours(QWidget* W, const QRect& R) {
  const QImage Image = W->grab().toImage();
  QSet<QRgb> Seen;
  for (int y = R.top(); y <= R.bottom(); ++y)
    for (int x = R.left(); x <= R.right(); ++x) Seen.insert(Image.pixel(x, y));
  return int(Seen.size());
}

}  // namespace

// Each card runs its command; the start window closes only when the command hid the start panel; a
// card whose command has no window is disabled and a click on it runs nothing.
TEST(DlgStart, CardsRunTheirCommandsAndCloseOnlyWhenThePanelWent) {
  struct {
    const char* Card;
    const char* Command;
    bool Hides;       // the command opened or made a project
    bool Available;   // its window exists
  } Rows[] = {
      {"ButtonOpenProject", "Open", true, true},   {"ButtonOpenProject", "Open", false, true},
      {"ButtonCutting", "Cutting", false, true},   {"ButtonCutting", "Cutting", false, false},
      {"ButtonChromakey", "Chromakey", true, true}, {"ButtonChromakey", "Chromakey", false, false},
      {"ButtonWebCam", "WebCam", true, true},      {"ButtonWebCam", "WebCam", false, false},
      {"ButtonCard", "Postcard", true, true},      {"ButtonCard", "Postcard", false, false},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(std::string(R.Card) + (R.Hides ? " hides" : "") + (R.Available ? "" : " unavailable"));
    TFakeStartHost Host;
    if (R.Hides) Host.Hiding << QLatin1String(R.Command);
    if (!R.Available) Host.Unavailable << QLatin1String(R.Card);
    TFormStart Start(&Host);
    Start.show();
    auto* Card = Start.findChild<TImageButton*>(QLatin1String(R.Card));
    ASSERT_NE(Card, nullptr);
    EXPECT_EQ(Card->isEnabled(), R.Available);
    Click(Card);
    QStringList Expected;
    if (R.Available) Expected << QLatin1String(R.Command);
    if (R.Available && R.Hides) Expected << QStringLiteral("Close");
    EXPECT_EQ(Host.Calls, Expected);
  }
}

// The pointer over a card lights its icon and leaving puts it back; a disabled card keeps its dim
// icon.
TEST(DlgStart, HoverLightsTheIcon) {
  TFakeStartHost Host;
  Host.Unavailable << QStringLiteral("ButtonWebCam");
  TFormStart Start(&Host);
  Start.show();
  // The icon's brightest pixel.
  auto Brightest = [](TImageButton* B) {
    const QImage I = B->IconRigth().Graphic();
    int Best = 0;
    for (int y = 0; y < I.height(); ++y)
      for (int x = 0; x < I.width(); ++x)
        if (qAlpha(I.pixel(x, y)) > 200) Best = std::max(Best, qGray(I.pixel(x, y)));
    return Best;
  };
  for (TImageButton* B : {static_cast<TImageButton*>(Start.ButtonCutting), static_cast<TImageButton*>(Start.ButtonWebCam)}) {
    SCOPED_TRACE(B->objectName().toStdString());
    const int Before = Brightest(B);
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), B->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(B, &Enter);
    const int Over = Brightest(B);
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(B, &Leave);
    if (B->isEnabled()) {
      EXPECT_GT(Over, Before);
    } else {
      EXPECT_EQ(Over, Before);
    }
    EXPECT_EQ(Brightest(B), Before);
  }
}

// A card made unavailable or available again while the window shows follows at the next refresh.
TEST(DlgStart, CardsFollowTheCommandsWindows) {
  TFakeStartHost Host;
  Host.Unavailable << QStringLiteral("ButtonCard");
  TFormStart Start(&Host);
  EXPECT_FALSE(Start.ButtonCard->isEnabled());
  Host.Unavailable.clear();
  Start.UpdateCardsAvailable();
  EXPECT_TRUE(Start.ButtonCard->isEnabled());
}

// The screen-recording card shows only with its page, and opens that page.
TEST(DlgStart, ScreenRecorderCardWithAndWithoutItsPage) {
  for (const QString& Page : {QString(), QStringLiteral("https://example.test/from-soft-special.php?x=1")}) {
    SCOPED_TRACE(Page.toStdString());
    TFakeStartHost Host;
    Host.Page = Page;
    TFormStart Start(&Host);
    Start.show();
    EXPECT_EQ(Start.ButtonGrabix->isVisible(), !Page.isEmpty());
    if (Page.isEmpty()) continue;
    Click(Start.ButtonGrabix);
    EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("Page ") + Page});
  }
}

// The arrow shows only with recent projects; the open card is then narrower by the arrow's part,
// and whole without it.
TEST(DlgStart, ArrowOnlyWithRecentProjects) {
  const QString Folder = MakeTestDir(QStringLiteral("start arrow"));
  for (bool Recent : {false, true}) {
    SCOPED_TRACE(Recent);
    TFakeStartHost Host;
    if (Recent) Host.Recent << MakeProject(Folder, QStringLiteral("a.prjnsp"));
    TFormStart Start(&Host);
    Start.show();
    EXPECT_EQ(Start.ButtonOpenRecentFiles->isVisible(), Recent);
    if (Recent) {
      EXPECT_LT(Start.ButtonOpenProject->width(), Start.ButtonNewProject->width());
    } else {
      EXPECT_EQ(Start.ButtonOpenProject->width(), Start.ButtonNewProject->width());
    }
    // Every card shows its own drawing: a tile with its texts and icon.
    for (TImageButton* Card : {static_cast<TImageButton*>(Start.ButtonNewProject),
                               static_cast<TImageButton*>(Start.ButtonOpenProject),
                               static_cast<TImageButton*>(Start.ButtonCutting)})
      EXPECT_GT(Colours(Card, Card->rect()), 8) << Card->objectName().toStdString();
  }
}

// The popup's rows follow the recent list: gone entries leave the list and the next entries take
// their place; three at most; folders are passed over; a long name is cut; a preview that cannot
// be made leaves the design icon.
TEST(DlgRecentFiles, RowsFollowTheRecentList) {
  const QString Folder = MakeTestDir(QStringLiteral("recent rows"));
  const QString A = MakeProject(Folder, QStringLiteral("Alpha.prjnsp"));
  const QString B = Folder + QStringLiteral("Beta.prjnsp");  // never written: gone
  const QString C = MakeProject(Folder, QStringLiteral("Gamma.prjnsp"));
  const QString D = MakeProject(Folder, QStringLiteral("Delta.prjnsp"));
  const QString Long = MakeProject(
      Folder, QStringLiteral("A holiday by the sea with the whole family and the dog, day one of seven.prjnsp"));
  const QString Dir = Folder + QStringLiteral("Folder.prjnsp");
  ASSERT_TRUE(QDir().mkpath(Dir));
  const QString Gone1 = Folder + QStringLiteral("gone1.prjnsp"), Gone2 = Folder + QStringLiteral("gone2.prjnsp");
  // A pipe named like a project: never opened (reading it would wait for a writer).
  const QString Pipe = Folder + QStringLiteral("Pipe.prjnsp");
  ASSERT_EQ(mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
  QImage Picture(160, 90, QImage::Format_RGB32);
  Picture.fill(QColor(200, 40, 40));
  struct {
    const char* Name;
    QStringList List;
    QStringList Shown;
    QStringList ListAfter;
  } Rows[] = {
      {"all there", {A, C, D, Long}, {A, C, D}, {A, C, D, Long}},
      {"second gone", {A, B, C, D}, {A, C, D}, {A, C, D}},
      {"all gone", {B, Gone1, Gone2}, {}, {}},
      {"a folder passed over", {Dir, A}, {A}, {Dir, A}},
      {"a pipe passed over", {Pipe, C}, {C}, {Pipe, C}},
      {"a long name", {Long}, {Long}, {Long}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFakeStartHost Host;
    Host.Recent = R.List;
    Host.Previews[A] = Picture;
    TFormRecentFiles Popup(&Host);
    EXPECT_EQ(Popup.RecentFiles, R.Shown);
    EXPECT_EQ(Host.Recent, R.ListAfter);
    int Visible = 0;
    for (TImageButton* Row : Popup.RecentFilesButtons) Visible += Row->isVisibleTo(&Popup);
    EXPECT_EQ(Visible, R.Shown.size());
    if (R.Shown.isEmpty()) {
      EXPECT_EQ(Popup.height(), TFormRecentFiles::TopHeight + TFormRecentFiles::BottomHeight);
    }
    for (int k = 0; k < R.Shown.size(); ++k) {
      TImageButton* Row = Popup.RecentFilesButtons[size_t(k)];
      const QString Base = QFileInfo(R.Shown[k]).completeBaseName();
      const int Room = Row->width() - Row->OffsetTextX() - 10;
      if (QFontMetrics(Row->font()).horizontalAdvance(Base) < Room) {
        EXPECT_EQ(Row->Text(), Base);
      } else {
        EXPECT_TRUE(Row->Text().endsWith(QStringLiteral("..."))) << Row->Text().toStdString();
        EXPECT_TRUE(Base.startsWith(Row->Text().chopped(3)));
        EXPECT_GE(QFontMetrics(Row->font()).horizontalAdvance(Row->Text()), Room);
      }
      EXPECT_EQ(Popup.RowHasPreview[size_t(k)], R.Shown[k] == A);
      // The preview sits in its light frame: 48 x 43.
      if (R.Shown[k] == A) {
        EXPECT_EQ(Row->IconRigth().Width(), TFormRecentFiles::PreviewWidth);
      }
    }
  }
}

// Projects of one name in different folders are told apart by their folders' names, or by the whole
// folders when those names are the same too; a name of its own stays bare.
TEST(DlgRecentFiles, RowsOfTheSameNameShowTheirFolders) {
  const QString Folder = MakeTestDir(QStringLiteral("recent twins"));
  for (const char* Sub : {"trip", "packed", "a/packed"}) ASSERT_TRUE(QDir().mkpath(Folder + QLatin1String(Sub)));
  const QString Own = MakeProject(Folder + QStringLiteral("trip/"), QStringLiteral("trip.prjnsp"));
  const QString Packed = MakeProject(Folder + QStringLiteral("packed/"), QStringLiteral("trip.prjnsp"));
  const QString Deeper = MakeProject(Folder + QStringLiteral("a/packed/"), QStringLiteral("trip.prjnsp"));
  const QString Other = MakeProject(Folder, QStringLiteral("other.prjnsp"));
  struct {
    const char* Name;
    QStringList List;
    QStringList Texts;
  } Rows[] = {
      {"two twins", {Own, Packed, Other},
       {QStringLiteral("trip (trip)"), QStringLiteral("trip (packed)"), QStringLiteral("other")}},
      {"folders of one name", {Packed, Deeper},
       {QStringLiteral("trip (") + QDir::toNativeSeparators(Folder + QStringLiteral("packed")) + QLatin1Char(')'),
        QStringLiteral("trip (") + QDir::toNativeSeparators(Folder + QStringLiteral("a/packed")) + QLatin1Char(')')}},
      {"no twin", {Own, Other}, {QStringLiteral("trip"), QStringLiteral("other")}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFakeStartHost Host;
    Host.Recent = R.List;
    TFormRecentFiles Popup(&Host);
    ASSERT_EQ(Popup.RecentFiles, R.List);
    for (int k = 0; k < R.Texts.size(); ++k) {
      TImageButton* Row = Popup.RecentFilesButtons[size_t(k)];
      EXPECT_EQ(Row->Text(), CutTextToWidth(R.Texts[k], Row->font(), Row->width() - Row->OffsetTextX() - 10));
    }
  }
}

// The cut keeps the rule: whole when it fits, else the head up to the character that reaches the
// width, then "...".
TEST(DlgRecentFiles, CutTextToWidth) {
  QFont Font;
  const QFontMetrics M(Font);
  const QString Text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(CutTextToWidth(Text, Font, M.horizontalAdvance(Text) + 1), Text);
  const int Width = M.horizontalAdvance(QStringLiteral("abcdef..."));
  const QString Cut = CutTextToWidth(Text, Font, Width);
  ASSERT_TRUE(Cut.endsWith(QStringLiteral("...")));
  EXPECT_GE(M.horizontalAdvance(Cut), Width);
  EXPECT_LT(M.horizontalAdvance(Cut.chopped(4) + QStringLiteral("...")), Width);
}

// A row opens the name it shows, even when the list changed after the popup was made; a file gone
// since the listing gives the message and opens nothing.
TEST(DlgRecentFiles, RowOpensItsOwnNameAndAGoneFileIsReported) {
  const QString Folder = MakeTestDir(QStringLiteral("recent click"));
  const QString A = MakeProject(Folder, QStringLiteral("a.prjnsp"));
  const QString B = MakeProject(Folder, QStringLiteral("b.prjnsp"));
  TFakeStartHost Host;
  Host.Recent = {A, B};
  TFormRecentFiles Popup(&Host);
  Host.Recent = {B, A};  // a later save moved B to the top
  Popup.show();
  Click(Popup.RecentFilesButtons[0]);
  EXPECT_FALSE(Popup.isVisible());
  EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("Recent ") + A});

  Host.Calls.clear();
  ASSERT_TRUE(QFile::remove(B));
  TModalScript Script({TModalScript::Ok()});
  Popup.RecentFileButtonClick(1);
  EXPECT_EQ(Script.Texts, QStringList{TxtMessageFileNotFoundMaybeDeleted});
  EXPECT_TRUE(Host.Calls.isEmpty());
}

// The arrow opens the popup under the open card and hides the recorder card; pressed again it
// hides the popup (the press that closes it does not reopen it) and the recorder card comes back.
TEST(DlgStart, ArrowOpensAndClosesThePopup) {
  const QString Folder = MakeTestDir(QStringLiteral("start popup"));
  TFakeStartHost Host;
  Host.Page = QStringLiteral("https://example.test/page");
  Host.Recent << MakeProject(Folder, QStringLiteral("a.prjnsp")) << MakeProject(Folder, QStringLiteral("b.prjnsp"));
  TFormStart Start(&Host);
  Start.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Start));
  TFormRecentFiles* Popup = Start.FormRecentFiles;
  ASSERT_NE(Popup, nullptr);
  EXPECT_EQ(Popup->RecentFiles.size(), 2);
  Click(Start.ButtonOpenRecentFiles);
  ASSERT_TRUE(Popup->isVisible());
  EXPECT_TRUE(Start.ButtonOpenRecentFiles->Down());
  EXPECT_FALSE(Start.ButtonGrabix->isVisible());
  const QPoint Card = Start.ButtonOpenProject->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(Popup->y(), Card.y() + Start.ButtonOpenProject->height() + 8);

  // The second press lands on the arrow outside the popup: the popup sees it first and closes.
  const QPoint OnArrow = Start.ButtonOpenRecentFiles->mapToGlobal(Start.ButtonOpenRecentFiles->rect().center());
  QTest::mousePress(Popup, Qt::LeftButton, Qt::NoModifier, Popup->mapFromGlobal(OnArrow));
  QTest::mouseRelease(Start.ButtonOpenRecentFiles, Qt::LeftButton, Qt::NoModifier,
                      Start.ButtonOpenRecentFiles->rect().center());
  QApplication::processEvents();
  EXPECT_FALSE(Popup->isVisible());
  EXPECT_FALSE(Start.ButtonOpenRecentFiles->Down());
  EXPECT_TRUE(Start.ButtonGrabix->isVisible());
  // And the next click opens it again.
  Click(Start.ButtonOpenRecentFiles);
  EXPECT_TRUE(Popup->isVisible());
  // Closed by a press on the arrow whose release never reaches it: the next click still opens it.
  QTest::mousePress(Popup, Qt::LeftButton, Qt::NoModifier, Popup->mapFromGlobal(OnArrow));
  QApplication::processEvents();
  EXPECT_FALSE(Popup->isVisible());
  Click(Start.ButtonOpenRecentFiles);
  EXPECT_TRUE(Popup->isVisible());
  Popup->hide();
}

// The chooser: from scratch runs the new project and closes with OK; the close box cancels; the
// wizard card hides the chooser while the wizard runs, shows it again after a cancelled wizard and
// closes with OK after an accepted one; without a wizard the card is disabled.
TEST(DlgFormCreateProject, ScratchWizardAndClose) {
  struct {
    const char* Name;
    QStringList Clicks;      // cards clicked in the chooser, one per showing
    QList<bool> Wizard;      // the wizard's answers
    int Result;
    QStringList Calls;
  } Rows[] = {
      {"from scratch", {"ButtonNewProject"}, {}, QDialog::Accepted, {"NewProject"}},
      {"close box", {"ButtonFormClose"}, {}, QDialog::Rejected, {}},
      {"wizard accepted", {"ButtonWizardProject"}, {true}, QDialog::Accepted, {"Wizard"}},
      {"wizard cancelled, then closed", {"ButtonWizardProject", "ButtonFormClose"}, {false}, QDialog::Rejected,
       {"Wizard"}},
      {"wizard cancelled, then from scratch", {"ButtonWizardProject", "ButtonNewProject"}, {false},
       QDialog::Accepted, {"Wizard", "NewProject"}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFakeStartHost Host;
    Host.WizardAnswers = R.Wizard;
    TFormCreateProject Chooser(&Host);
    EXPECT_EQ(Chooser.size(), QSize(570, 333));
    EXPECT_TRUE(Chooser.ButtonWizardProject->isEnabled());
    // Each showing of the chooser gets the next click.
    TShowCounter Shows;
    Chooser.installEventFilter(&Shows);
    int Answered = 0;
    QTimer Finder;
    Finder.setInterval(5);
    QObject::connect(&Finder, &QTimer::timeout, [&] {
      if (!Chooser.isVisible() || Answered >= Shows.Count || Answered >= R.Clicks.size()) return;
      const QString Card = R.Clicks[Answered++];
      QTimer::singleShot(0, &Chooser, [&Chooser, Card] { Click(Chooser.findChild<TImageButton*>(Card)); });
    });
    Finder.start();
    EXPECT_EQ(Chooser.exec(), R.Result);
    Finder.stop();
    EXPECT_EQ(Answered, R.Clicks.size());
    EXPECT_EQ(Shows.Count, R.Clicks.size());
    EXPECT_EQ(Host.Calls, R.Calls);
  }
  TFakeStartHost Host;
  Host.Unavailable << QStringLiteral("ButtonWizardProject");
  TFormCreateProject Chooser(&Host);
  EXPECT_FALSE(Chooser.ButtonWizardProject->isEnabled());
  Chooser.ButtonWizardProjectClick();
  EXPECT_TRUE(Host.Calls.isEmpty());
}

// The start window's new-project card runs the chooser; the chooser's choice decides whether the
// start window closes.
TEST(DlgStart, NewProjectCardRunsTheChooser) {
  for (const char* Choice : {"ButtonNewProject", "ButtonFormClose"}) {
    SCOPED_TRACE(Choice);
    TFakeStartHost Host;
    Host.Hiding << QStringLiteral("NewProject");
    TFormStart Start(&Host);
    Start.show();
    const int Answered = AnswerModalsDuring<TFormCreateProject>(
        [&] { Click(Start.ButtonNewProject); },
        [&](TFormCreateProject* C) { Click(C->findChild<TImageButton*>(QLatin1String(Choice))); });
    EXPECT_EQ(Answered, 1);
    const bool Scratch = QLatin1String(Choice) == QLatin1String("ButtonNewProject");
    const QStringList Expected = Scratch ? QStringList{QStringLiteral("NewProject"), QStringLiteral("Close")} : QStringList();
    EXPECT_EQ(Host.Calls, Expected);
  }
}
