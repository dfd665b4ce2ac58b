#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Dialogs/DlgPrjExport/DlgPrjExport.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/base/Format.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

namespace {

// The free-space query answers Free for every folder and records the folders asked about.
struct TFreeSpace {
  explicit TFreeSpace(int64_t Free) {
    FSaved = ExportFreeSpaceQuery;
    ExportFreeSpaceQuery = [this](const QString& Folder) {
      Asked << Folder;
      return this->Free;
    };
    this->Free = Free;
  }
  ~TFreeSpace() { ExportFreeSpaceQuery = FSaved; }
  int64_t Free = 0;
  QStringList Asked;
  std::function<int64_t(const QString&)> FSaved;
};

}  // namespace

// Each typed path asks for the free space of its nearest existing folder; the space shows in the
// warning look and the export button stays off while it is short or the path is empty; a failing
// query counts as nothing free.
TEST(DlgPrjExport, TypedPathsShowFreeSpaceAndGateTheButton) {
  const QString Root = MakeTestDir(QStringLiteral("export dialog"));
  ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("file.txt"), "x"));
  TFreeSpace Space(1000);
  TFormPrjExport Dialog;
  Dialog.NeedSize = 500;
  EXPECT_FALSE(Dialog.ButtonExport->isEnabled());
  struct {
    QString Path;
    int64_t Free;
    QString AskedFolder;  // "" when no folder is asked about
    bool Enabled, Warning;
  } Rows[] = {
      {Root + QStringLiteral("a/b/c"), 1000, QDir::cleanPath(Root), true, false},
      {QStringLiteral("  ") + Root + QStringLiteral("  "), 500, QDir::cleanPath(Root), true, false},
      {Root + QStringLiteral("new"), 499, QDir::cleanPath(Root), false, true},
      {Root + QStringLiteral("file.txt/under"), 1000, QDir::cleanPath(Root), true, false},
      {QStringLiteral("   "), 1000, QString(), false, true},
      {Root, -1, QDir::cleanPath(Root), false, true},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Path.toStdString());
    Space.Free = R.Free;
    Space.Asked.clear();
    Dialog.EditPath->setText(R.Path);
    EXPECT_EQ(Space.Asked, R.AskedFolder.isEmpty() ? QStringList() : QStringList{R.AskedFolder});
    EXPECT_EQ(Dialog.FreeAvailable, std::max<int64_t>(0, R.AskedFolder.isEmpty() ? 0 : R.Free));
    EXPECT_EQ(Dialog.LabelFreeSize->text(), FormatFileSize(Dialog.FreeAvailable));
    EXPECT_EQ(Dialog.ButtonExport->isEnabled(), R.Enabled);
    EXPECT_EQ(Dialog.LabelFreeSize->property("warning").toBool(), R.Warning);
  }
}

// The export button: a folder that is not empty is asked about (No keeps the dialog, Yes starts);
// a missing folder is made; a path naming a file is refused with the folder message.
TEST(DlgPrjExport, ExportButtonQuestions) {
  const QString Root = MakeTestDir(QStringLiteral("export button"));
  ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("full/a.txt"), "x"));
  ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("file.txt"), "x"));
  TFreeSpace Space(1 << 30);
  struct {
    QString Path;
    std::vector<TModalScript::TAction> Answers;
    QStringList Texts;
    int Result;
  } Rows[] = {
      {Root + QStringLiteral("full"), {TModalScript::No()}, {TxtConvertExportFolderNotEmpty}, -99},
      {Root + QStringLiteral("full"), {TModalScript::Yes()}, {TxtConvertExportFolderNotEmpty}, QDialog::Accepted},
      {Root + QStringLiteral("new/deep"), {}, {}, QDialog::Accepted},
      {Root + QStringLiteral("file.txt"), {TModalScript::Ok()},
       {Format(TxtConvertCannotCreateExportFolder, {Root + QStringLiteral("file.txt")})}, -99},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Path.toStdString());
    TFormPrjExport Dialog;
    Dialog.NeedSize = 1;
    Dialog.EditPath->setText(R.Path);
    ASSERT_TRUE(Dialog.ButtonExport->isEnabled());
    TModalScript Script(R.Answers);
    const int Result = WithModal<TFormPrjExport, int>([&] { return Dialog.exec(); },
                                                      [](TFormPrjExport* D) {
                                                        D->ButtonExport->click();
                                                        // Still open after the answers: closed as no user would.
                                                        if (D->isVisible()) D->done(-99);
                                                      });
    EXPECT_EQ(Result, R.Result);
    QStringList Expected;
    for (const QString& T : R.Texts) Expected << QString(T).remove(QLatin1Char('\r'));
    QStringList Shown;
    for (const QString& T : Script.Texts) Shown << QString(T).remove(QLatin1Char('\r'));
    EXPECT_EQ(Shown, Expected);
  }
  EXPECT_TRUE(QFileInfo(Root + QStringLiteral("new/deep")).isDir());
}

// Browsing from a path that does not exist creates nothing, whether the browser is cancelled or
// accepted; it starts at the nearest existing folder and an accepted folder goes into the path.
TEST(DlgPrjExport, BrowsingCreatesNothing) {
  const QString Root = MakeTestDir(QStringLiteral("browse"));
  ASSERT_TRUE(QDir().mkpath(Root + QStringLiteral("chosen")));
  TFreeSpace Space(1 << 30);
  for (bool Accept : {false, true}) {
    SCOPED_TRACE(Accept);
    TFormPrjExport Dialog;
    Dialog.EditPath->setText(Root + QStringLiteral("a/b/c"));
    QString StartFolder;
    TModalScript Script({[&](QWidget* W) {
      auto* D = qobject_cast<QFileDialog*>(W);
      ASSERT_NE(D, nullptr);
      StartFolder = D->directory().absolutePath();
      if (!Accept) return D->reject();
      D->setDirectory(Root + QStringLiteral("chosen"));
      QMetaObject::invokeMethod(D, "accept");
    }});
    Dialog.ButtonPathClick();
    EXPECT_EQ(Script.Seen(), 1);
    EXPECT_EQ(QDir::cleanPath(StartFolder), QDir::cleanPath(Root));
    EXPECT_FALSE(QFileInfo::exists(Root + QStringLiteral("a")));
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(Dialog.EditPath->text())),
              QDir::cleanPath(Accept ? Root + QStringLiteral("chosen") : Root + QStringLiteral("a/b/c")));
  }
}
