#include <gtest/gtest.h>

#include <QPushButton>
#include <QUrl>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "support/DesktopSupport.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

// "Открыть файл" opens the file (a name with blanks reaches the desktop whole) and answers 1; the
// close box answers 2 and starts nothing.
TEST(DlgFinalSave, OpenAnswersOneAndCloseStartsNothing) {
  const QString File = MakeTestDir(QStringLiteral("final save")) + QStringLiteral("Кадр с пробелами.jpg");
  ASSERT_TRUE(WriteTestFile(File, "x"));
  TUrlCatcher Catcher({QStringLiteral("file")});
  {
    TFormFinalSave Dialog;
    const int32_t Result = WithModal<TFormFinalSave, int32_t>(
        [&] { return Dialog.Execute(QStringLiteral("Текущий кадр успешно сохранен."), QStringLiteral("T"), File); },
        [](TFormFinalSave* D) { D->ButtonOpen1->click(); });
    EXPECT_EQ(Result, 1);
    EXPECT_EQ(Dialog.size(), QSize(403, 108));
    EXPECT_EQ(Dialog.LabelMsg->text(), QStringLiteral("Текущий кадр успешно сохранен."));
  }
  ASSERT_EQ(Catcher.Urls.size(), 1);
  EXPECT_EQ(Catcher.Urls[0].toLocalFile(), File);
  {
    TFormFinalSave Dialog;
    const int32_t Result = WithModal<TFormFinalSave, int32_t>(
        [&] { return Dialog.Execute(QStringLiteral("x"), QStringLiteral("T"), File); },
        [](TFormFinalSave* D) { D->close(); });
    EXPECT_EQ(Result, 2);
  }
  EXPECT_EQ(Catcher.Urls.size(), 1);
}
