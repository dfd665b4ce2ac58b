#include "Dialogs/DlgFirstSave/DlgFirstSave.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/DialogButtons.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"

namespace {
const QString ShowFirstSaveValue = QStringLiteral("ShowFirstSave");
}

TFormFirstSave::TFormFirstSave(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormFirstSave"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(QStringLiteral("Сохранение проекта"));
  LabelTitle = new QLabel(QStringLiteral("Сохранение проекта"), this);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  QFont Bold = LabelTitle->font();
  Bold.setBold(true);
  QFont Title = Bold;
  Title.setPointSizeF(Bold.pointSizeF() * 1.3);
  LabelTitle->setFont(Title);
  LabelInfo1 = new QLabel(QStringLiteral("Сохранить проект - это значит сохранить все настройки и содержимое вашего "
                                         "проекта для дальнейшей работы."),
                          this);
  LabelInfo1->setObjectName(QStringLiteral("LabelInfo1"));
  LabelInfo1->setWordWrap(true);
  LabelInfo2 = new QLabel(QStringLiteral("Чтобы сохранить проект в видео формате (для отправки по e-mail,\n"
                                         "размещения на YouTube, в социальных сетях и т.п.) используйте"),
                          this);
  LabelInfo2->setObjectName(QStringLiteral("LabelInfo2"));
  LabelInfo3 = new QLabel(QStringLiteral("кнопку \"СОХРАНИТЬ ВИДЕО\" в нижней части окна программы."), this);
  LabelInfo3->setObjectName(QStringLiteral("LabelInfo3"));
  LabelInfo3->setFont(Bold);
  QHBoxLayout* Buttons = DialogOkCancelRow(this, QStringLiteral("Сохранить проект"), ButtonSave, ButtonCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(20, 16, 20, 14);
  Layout->setSpacing(10);
  Layout->addWidget(LabelTitle);
  Layout->addWidget(LabelInfo1);
  Layout->addWidget(LabelInfo2);
  Layout->addWidget(LabelInfo3);
  Layout->addStretch(1);
  Layout->addLayout(Buttons);
  setMinimumWidth(520);
}

bool ShowFirstSaveNote(QWidget* Owner) {
  {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return true;
    try {
      if (Reg.ValueExists(ShowFirstSaveValue)) return true;
      Reg.WriteBool(ShowFirstSaveValue, true);
      Reg.CloseKey();
    } catch (...) {
      // Settings that cannot be written let the save go on without the note.
      return true;
    }
  }
  TFormFirstSave Note(Owner ? Owner : QApplication::activeWindow());
  return Note.exec() == QDialog::Accepted;
}
