#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QMap>
#include <QMenu>

#include "Dialogs/DlgPrjExport/DlgPrjExport.h"
#include "program/window/Main.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassRecent.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainForm.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxProject.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The export dialog answered with Target and its start button.
TModalScript::TAction ExportInto(const QString& Target, const std::function<void()>& After = {}) {
  return [Target, After](QWidget* W) {
    auto* D = qobject_cast<TFormPrjExport*>(W);
    ASSERT_NE(D, nullptr);
    D->EditPath->setText(Target);
    D->ButtonExport->click();
    if (After) After();
  };
}

QString Plain(QString Text) { return Text.remove(QLatin1Char('\r')); }

QStringList PlainTexts(const QStringList& Texts) {
  QStringList Out;
  for (const QString& T : Texts) Out << Plain(T);
  return Out;
}

// Every file the project's lists name.
QStringList ProjectMedia(TMainForm& W) {
  TTaggedFileList Media, Pictures;
  CollectProjectMediaFiles(W.Editor, W.TimeLine, &Media);
  CollectLayerImageFiles(W.PlxProjectView->View(), Pictures);
  QStringList Names;
  for (const auto* L : {&Media, &Pictures})
    for (const TTaggedFile& F : *L) Names << F.FileName;
  return Names;
}

}  // namespace

// The export of a generated project whose two pictures share a name: both are copied, the project
// keeps its name, references, autosave and view tick; moved to another place with its originals
// gone, the exported project opens without a question and finds every file.
TEST(MainProjectExport, ExportedFolderOpensElsewhereWithEveryFile) {
  TWatchdog Watchdog(600);
  const QString Folder = MakeTestDir(QStringLiteral("export run"));
  TProjectShape Shape;
  Shape.Clips = 20;
  Shape.PhotoFiles = 2;
  const QString File = GenerateProjectFile(Folder, Shape, QStringLiteral("trip.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  auto W = ShownMainWindow();
  OpenSharedProject(*W, File);
  W->SetAutosaveEnabled(true);

  // The clips of the second picture take a file of the first picture's name in another folder.
  QString First, Second;
  for (auto& Item : W->Editor->List)
    if (auto* Photo = dynamic_cast<TVideoItemPhoto*>(Item.get())) {
      if (First.isEmpty()) First = Photo->PhotoFile;
      if (Photo->PhotoFile != First && Second.isEmpty()) Second = Photo->PhotoFile;
    }
  ASSERT_FALSE(Second.isEmpty());
  const QString Twin = Folder + QStringLiteral("other/") + QFileInfo(First).fileName();
  ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("other")));
  ASSERT_TRUE(QFile::copy(Second, Twin));
  for (auto& Item : W->Editor->List)
    if (auto* Photo = dynamic_cast<TVideoItemPhoto*>(Item.get()))
      if (Photo->PhotoFile == Second) Photo->PhotoFile = Twin;
  W->Editor->Modified = true;
  const QStringList Before = ProjectMedia(*W);
  const QString Name = W->Editor->Name;
  const bool ViewOn = W->TimerView->Enabled();

  const QString Target = Folder + QStringLiteral("out/");
  {
    TModalScript Script({ExportInto(Target), TModalScript::No()});
    Script.Windows << QStringLiteral("FormPrjExport");
    W->MenuItemExportProjectClick(nullptr);
    EXPECT_EQ(PlainTexts(Script.Texts),
              (QStringList{QStringLiteral("<FormPrjExport>"), Plain(TxtConvertExportFinishedOpenFolder)}));
  }
  for (const char* Sub : {"Video", "Image", "Image/Layers", "Audio"}) EXPECT_TRUE(QFileInfo(Target + QLatin1String(Sub)).isDir()) << Sub;
  const QString FirstName = QFileInfo(First).fileName();
  const QString TwinCopy = Target + QStringLiteral("Image/") + QFileInfo(First).completeBaseName() + QStringLiteral(" (2).") +
                           QFileInfo(First).suffix();
  EXPECT_EQ(ReadTestFile(Target + QStringLiteral("Image/") + FirstName), ReadTestFile(First));
  EXPECT_EQ(ReadTestFile(TwinCopy), ReadTestFile(Second));
  EXPECT_TRUE(QFileInfo::exists(Target + QStringLiteral("trip.prjnsp")));

  // The open project is as it was.
  EXPECT_EQ(W->Editor->PrjFileName(), File);
  EXPECT_EQ(W->Editor->Name, Name);
  EXPECT_TRUE(W->Editor->Modified);
  EXPECT_EQ(ProjectMedia(*W), Before);
  EXPECT_TRUE(W->TimerPrjBakup->Enabled());
  EXPECT_EQ(W->TimerView->Enabled(), ViewOn);
  ASSERT_TRUE(W->MenuItemFileSaveProjectClick(true));
  EXPECT_GT(QFileInfo(File).lastModified(), QFileInfo(Target + QStringLiteral("trip.prjnsp")).lastModified().addSecs(-1));

  // Elsewhere, with the originals gone.
  const QString Moved = Folder + QStringLiteral("moved/");
  ASSERT_TRUE(QDir().rename(Target, Moved));
  ASSERT_TRUE(QDir().rename(Folder + QStringLiteral("media"), Folder + QStringLiteral("media.gone")));
  ASSERT_TRUE(QDir().rename(Folder + QStringLiteral("other"), Folder + QStringLiteral("other.gone")));
  {
    TModalScript Script({});
    Script.Windows << QStringLiteral("FormFileNotFound");
    QFile::remove(TProjectSplicer::BackupNameFor(Moved + QStringLiteral("trip.prjnsp")));
    W->Editor->Modified = false;
    W->ProjectOpen(Moved + QStringLiteral("trip.prjnsp"));
    EXPECT_EQ(Script.Texts, QStringList());
  }
  const QStringList After = ProjectMedia(*W);
  EXPECT_EQ(After.size(), Before.size());
  for (const QString& F : After) {
    EXPECT_TRUE(F.startsWith(Moved)) << F.toStdString();
    EXPECT_TRUE(QFileInfo(F).isFile()) << F.toStdString();
  }
  int Twins = 0;
  for (auto& Item : W->Editor->List)
    if (auto* Photo = dynamic_cast<TVideoItemPhoto*>(Item.get()))
      Twins += QFileInfo(Photo->PhotoFile).fileName() == QFileInfo(TwinCopy).fileName();
  EXPECT_GT(Twins, 0);
  W->SetAutosaveEnabled(false);
}

// A project file that cannot be written after the dialog (a folder took its name): the save
// message instead of the success question, and the open project keeps its name, autosave and view
// tick.
TEST(MainProjectExport, FailedWriteGivesTheSaveFailure) {
  TWatchdog Watchdog(600);
  const QString Folder = MakeTestDir(QStringLiteral("export locked"));
  const QString File = GenerateProjectFile(Folder, TProjectShape::Small(), QStringLiteral("small.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  auto W = ShownMainWindow();
  OpenSharedProject(*W, File);
  W->SetAutosaveEnabled(true);
  const bool ViewOn = W->TimerView->Enabled();
  const QString Target = Folder + QStringLiteral("blocked/");
  {
    TModalScript Script(
        {ExportInto(Target, [Target] { QDir().mkpath(Target + QStringLiteral("small.prjnsp/taken")); }),
         TModalScript::Ok()});
    Script.Windows << QStringLiteral("FormPrjExport");
    W->MenuItemExportProjectClick(nullptr);
    ASSERT_EQ(Script.Texts.size(), 2);
    EXPECT_TRUE(Script.Texts[1].startsWith(TxtConvertFileSaveErrorNotSaved)) << Script.Texts[1].toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(Target + QStringLiteral("small.prjnsp/taken")));
  EXPECT_EQ(W->Editor->PrjFileName(), File);
  EXPECT_TRUE(W->TimerPrjBakup->Enabled());
  EXPECT_EQ(W->TimerView->Enabled(), ViewOn);
  W->SetAutosaveEnabled(false);
}

// File → "Экспорт проекта" changes nothing in the open project: it leaves no undo step, also when it
// writes the selected clip's effects back from the effects page first.
TEST(MainProjectExport, ExportLeavesNoUndoStep) {
  TWatchdog Watchdog(600);
  const QString Folder = MakeTestDir(QStringLiteral("export undo"));
  const QString File = GenerateProjectFile(Folder, TProjectShape::Small(), QStringLiteral("undo.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  auto W = ShownMainWindow();
  OpenSharedProject(*W, File);
  QAction* Export = W->MenuItem(QStringLiteral("MenuItemExportProject"));
  QAction* Undo = W->MenuItem(QStringLiteral("MenuItemUndo"));
  ASSERT_NE(Export, nullptr);
  ASSERT_NE(Undo, nullptr);
  for (const bool EffectsPage : {false, true}) {
    SCOPED_TRACE(EffectsPage);
    if (EffectsPage) {
      W->MenuItem(QStringLiteral("MenuItemVideoEffect"))->trigger();
      // The clip's stored effects are written back the way the effects manager writes them.
      TVideoItem* Item = W->TimeLine->FrameList().GetFrame(W->TimeLine->FrameIndex())->DataPointer;
      Item->EffectsData.clear();
    }
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    ASSERT_FALSE(Undo->isEnabled());
    const QStringList Before = ProjectModel(*W->Editor);
    W->MainMenuFileDrawItem();
    ASSERT_TRUE(Export->isEnabled());
    {
      TModalScript Script({ExportInto(Folder + QStringLiteral("out%1/").arg(int(EffectsPage))), TModalScript::No()});
      Script.Windows << QStringLiteral("FormPrjExport");
      Export->trigger();
      ASSERT_EQ(Script.Texts.size(), 2) << Script.Texts.join(QStringLiteral(" | ")).toStdString();
    }
    W->MainMenuEditDrawItem();
    EXPECT_EQ(W->HistoryManager->Count(), 0);
    EXPECT_FALSE(Undo->isEnabled());
    // The effects written back say what the clip had; without them nothing is written at all.
    if (!EffectsPage) {
      EXPECT_TRUE(SameProject(*W->Editor, Before));
    }
  }
}

// A project packed twice stands three times in "Недавние проекты" under one name: each entry says
// which folder it is in.
TEST(MainProjectExport, RecentEntriesOfTheSameNameShowTheirFolders) {
  TWatchdog Watchdog(600);
  const QString Folder = MakeTestDir(QStringLiteral("export recent"));
  ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("trip")));
  const QString File =
      GenerateProjectFile(Folder + QStringLiteral("trip/"), TProjectShape::ClipsOnly(2), QStringLiteral("trip.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  auto W = ShownMainWindow();
  OpenSharedProject(*W, File);
  QAction* Export = W->MenuItem(QStringLiteral("MenuItemExportProject"));
  ASSERT_NE(Export, nullptr);
  for (const char* Out : {"packed", "again"}) {
    TModalScript Script({ExportInto(Folder + QLatin1String(Out) + QLatin1Char('/')), TModalScript::No()});
    Script.Windows << QStringLiteral("FormPrjExport");
    W->MainMenuFileDrawItem();
    Export->trigger();
    ASSERT_EQ(Script.Texts.size(), 2) << Script.Texts.join(QStringLiteral(" | ")).toStdString();
  }
  ASSERT_NE(W->MenuItemRecentProjects, nullptr);
  const QStringList& List = W->Editor->RecentFile->RecentListProjects;
  QMap<QString, QString> Captions;  // entry -> its item's caption
  for (QAction* A : W->MenuItemRecentProjects->actions()) {
    const int i = A->data().toInt();
    if (A->isVisible() && i >= 0 && i < List.size() && List[i].startsWith(Folder)) Captions[List[i]] = A->text();
  }
  EXPECT_EQ(Captions.value(File), QStringLiteral("trip (trip)"));
  EXPECT_EQ(Captions.value(Folder + QStringLiteral("packed/trip.prjnsp")), QStringLiteral("trip (packed)"));
  EXPECT_EQ(Captions.value(Folder + QStringLiteral("again/trip.prjnsp")), QStringLiteral("trip (again)"));
}

// The first-save note comes with the menu's Save only, once: cancelled, that save does not happen
// and the next one goes on without it; the save questions of the other commands never show it.
TEST(MainFirstSave, MenuSaveShowsTheNoteOnce) {
  TWatchdog Watchdog(600);
  const QString Folder = MakeTestDir(QStringLiteral("first save"));
  const QString File = GenerateProjectFile(Folder, TProjectShape::Small(), QStringLiteral("note.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  auto W = ShownMainWindow();
  OpenSharedProject(*W, File);
  const QByteArray Saved = ReadTestFile(File);
  auto ClearMark = [] {
    TRegistry Reg;
    ASSERT_TRUE(OpenProgramRegKey(&Reg));
    Reg.DeleteValue(QStringLiteral("ShowFirstSave"));
  };
  auto Cancel = TModalScript::Press(QStringLiteral("Отмена"));
  struct {
    const char* Step;
    std::function<bool()> Save;
    std::vector<TModalScript::TAction> Answers;
    QStringList Texts;
    bool Result;
  } Rows[] = {
      {"menu save, note cancelled", [&] { return W->MenuItemFileSaveProjectClick(true); }, {Cancel},
       {QStringLiteral("<FormFirstSave>")}, false},
      {"menu save again", [&] { return W->MenuItemFileSaveProjectClick(true); }, {}, {}, true},
  };
  ClearMark();
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Step);
    W->Editor->Modified = true;
    TModalScript Script(R.Answers);
    Script.Windows << QStringLiteral("FormFirstSave");
    EXPECT_EQ(R.Save(), R.Result);
    EXPECT_EQ(Script.Texts, R.Texts);
    if (!R.Result) {
      EXPECT_EQ(ReadTestFile(File), Saved);
    }
  }
  // The save question of a new project saves without the note, though none was shown yet.
  ClearMark();
  {
    W->Editor->Modified = true;
    TModalScript Script({TModalScript::Yes()});
    Script.Windows << QStringLiteral("FormFirstSave");
    W->MI_NewProjectClick(false);
    EXPECT_EQ(PlainTexts(Script.Texts), QStringList{Plain(TxtMessageProjectChangedSave)});
  }
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  EXPECT_FALSE(Reg.ValueExists(QStringLiteral("ShowFirstSave")));
  Reg.WriteBool(QStringLiteral("ShowFirstSave"), true);
}
