/*
 * Asks before an effect is added, unless a stored flag says not to. ConfirmAddEffect reads the
 * flag first, runs the dialog if needed, and stores the tick after it closes.
 */
#include "Dialogs/DlgAddEffectQuery/DlgAddEffectQuery.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/Consts.h"
#include "platform/base/Registry.h"

TFormAddEffectQuery::TFormAddEffectQuery(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormAddEffectQuery"));
  setWindowTitle(QStringLiteral("Добавление эффекта"));
  auto* box = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(32, 32));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* text = new QLabel(
      QStringLiteral("При применении большого количества эффектов может произойти существенное снижение скорости "
                     "конвертации."),
      this);
  text->setWordWrap(true);
  text->setMinimumWidth(320);
  row->addWidget(text, 1);
  box->addLayout(row);
  CheckBoxNoShow = new QCheckBox(QStringLiteral("Больше не показывать данное сообщение"), this);
  CheckBoxNoShow->setObjectName(QStringLiteral("CheckBoxNoShow"));
  box->addWidget(CheckBoxNoShow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ButtonBuy = new QPushButton(QStringLiteral("Добавить эффект"), this);
  ButtonBuy->setObjectName(QStringLiteral("ButtonBuy"));
  ButtonBuy->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  buttons->addWidget(ButtonBuy);
  buttons->addWidget(ButtonCancel);
  box->addLayout(buttons);
  // The buttons end exec() with 1 or 2, while Esc and the close box give 0; ConfirmAddEffect takes
  // 1 alone as consent.
  connect(ButtonBuy, &QPushButton::clicked, this, [this] { done(1); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

bool ConfirmAddEffect(QWidget* Owner) {
  const QString name = QStringLiteral("ShowAddEffectQuery");
  try {
    TRegistry reg;
    if (OpenProgramRegKey(&reg)) {
      // A missing value means ask, and testing for it first keeps ReadBool from being called on
      // it. A key that does not open also falls through to the question.
      const bool ask = !reg.ValueExists(name) || reg.ReadBool(name);
      reg.CloseKey();
      if (!ask) return true;
    }
  } catch (...) {
    // An unreadable value asks.
  }
  TFormAddEffectQuery query(Owner);
  const bool ok = query.exec() == 1;
  // The box can still be read because the dialog object outlives exec(). An unticked box writes
  // nothing, and a failed write does not change the answer.
  if (query.CheckBoxNoShow->isChecked()) try {
      TRegistry reg;
      if (OpenProgramRegKey(&reg)) {
        reg.WriteBool(name, false);
        reg.CloseKey();
      }
    } catch (...) {
      // The question comes again next time.
    }
  return ok;
}
