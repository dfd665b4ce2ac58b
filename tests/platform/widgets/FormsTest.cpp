// The toolkit's file dialog closes the completion list of its name field with itself.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "platform/widgets/Forms.h"
#include "support/TestSupport.h"

// A path typed into the name field opens the toolkit's completion list; however the dialog ends
// (accepted or cancelled), the list goes with it.
TEST(FileDialogCompletions, CloseWithTheDialog) {
  QTemporaryDir Folder;
  ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("abc1")));
  ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("abc2")));
  for (const bool Accept : {false, true}) {
    SCOPED_TRACE(Accept);
    QFileDialog Dialog(nullptr, QString(), Folder.path());
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::AnyFile);
    CloseCompletionsWithDialog(&Dialog);
    QAbstractItemView* List = nullptr;
    bool Shown = false;
    QTimer::singleShot(0, &Dialog, [&] {
      auto* Name = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(Name, nullptr);
      auto* Model = Dialog.findChild<QFileSystemModel*>();
      ASSERT_NE(Model, nullptr);
      // The list fills from the file system's model, away from this thread: the name is typed once
      // the model has read the folder, and the list opens from it.
      ASSERT_TRUE(WaitFor([&] {
        const QModelIndex Dir = Model->index(Folder.path());
        return Dir.isValid() && Model->rowCount(Dir) == 2;
      }));
      Name->setFocus();
      QTest::keyClicks(Name, QStringLiteral("ab"));
      Shown = WaitFor([&] {
        List = Name->completer() ? Name->completer()->popup() : nullptr;
        return List && List->isVisible();
      });
      if (Accept)
        static_cast<QDialog&>(Dialog).done(QDialog::Accepted);
      else
        Dialog.reject();
    });
    Dialog.exec();
    ASSERT_TRUE(Shown) << "the completion list opened";
    EXPECT_FALSE(List->isVisible());
  }
}
