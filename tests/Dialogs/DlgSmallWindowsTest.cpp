#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "Dialogs/AboutDlg/AboutDlg.h"
#include "Dialogs/DlgFirstSave/DlgFirstSave.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "support/DesktopSupport.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

namespace {

// The program's settings key with the first-save mark removed (or set to Value when given).
void SetFirstSaveMark(const QVariant& Value) {
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  Reg.DeleteValue(QStringLiteral("ShowFirstSave"));
  if (Value.isValid()) Reg.WriteString(QStringLiteral("ShowFirstSave"), Value.toString());
  Reg.CloseKey();
}

}  // namespace

// The note shows once: the first answer decides the first save, every later save goes on without
// it; a mark of another type counts as shown.
TEST(DlgFirstSave, ShownOnceCancelCancelsOnlyThisSave) {
  struct {
    QVariant Mark;  // invalid: none
    const char* Button;  // pressed in the first note; nullptr: none expected
    bool First;
  } Rows[] = {
      {QVariant(), "ButtonSave", true},
      {QVariant(), "ButtonCancel", false},
      {QVariant(QStringLiteral("not a bool")), nullptr, true},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Button ? R.Button : "none");
    SetFirstSaveMark(R.Mark);
    int Notes = 0;
    const QString Button = R.Button ? QLatin1String(R.Button) : QString();
    TModalScript Script({[&](QWidget* W) {
      ++Notes;
      auto* Note = qobject_cast<TFormFirstSave*>(W);
      ASSERT_NE(Note, nullptr);
      EXPECT_EQ(Note->windowTitle(), QStringLiteral("Сохранение проекта"));
      EXPECT_EQ(Note->LabelInfo3->text(), QStringLiteral("кнопку \"СОХРАНИТЬ ВИДЕО\" в нижней части окна программы."));
      W->findChild<QPushButton*>(Button)->click();
    }});
    Script.Windows << QStringLiteral("FormFirstSave");
    EXPECT_EQ(ShowFirstSaveNote(), R.First);
    EXPECT_EQ(ShowFirstSaveNote(), true);
    EXPECT_EQ(Notes, R.Button ? 1 : 0);
  }
  SetFirstSaveMark(true);
}

// The about box: name, version, author and notice; the links show and open only with the site's
// address; without the about picture the background stays plain.
TEST(AboutDlg, TextsAndLinks) {
  for (const QString& Host : {QString(), QStringLiteral("https://tessaro.example")}) {
    SCOPED_TRACE(Host.toStdString());
    SetHostSetting(QStringLiteral("Site"), Host);
    TAboutForm About;
    EXPECT_EQ(About.windowTitle(), QStringLiteral("О программе..."));
    EXPECT_EQ(About.TextLabel1->text(), ProductName);
    EXPECT_EQ(About.TextLabel3->text(), QStringLiteral("Версия: ") + DisplayVersion + QStringLiteral(" (64-разрядная версия)"));
    EXPECT_EQ(About.TextLabel5->text(), QStringLiteral("Автор: ") + MakerName);
    EXPECT_EQ(About.TextLabelNotice->text(), AboutNotice);
    EXPECT_EQ(About.CloseButton->text(), QStringLiteral("Закрыть"));
    EXPECT_EQ(About.SiteLabel1->isVisibleTo(&About), !Host.isEmpty());
    EXPECT_EQ(About.SiteLabel2->isVisibleTo(&About), !Host.isEmpty());
    if (Host.isEmpty()) continue;
    TUrlCatcher Catcher({QStringLiteral("https")});
    emit About.SiteLabel1->linkActivated(QString());
    emit About.SiteLabel2->linkActivated(QString());
    ASSERT_EQ(Catcher.Urls.size(), 2);
    EXPECT_EQ(Catcher.Urls[0].toString(), Host + QStringLiteral("/"));
    EXPECT_EQ(Catcher.Urls[1].toString(), Host + QStringLiteral("/support.php"));
  }
  SetHostSetting(QStringLiteral("Site"), QString());
  const int Result = WithModal<TAboutForm, int>(
      [] {
        TAboutForm About;
        return About.exec();
      },
      [](TAboutForm* D) { D->CloseButton->click(); });
  EXPECT_EQ(Result, QDialog::Accepted);
}
