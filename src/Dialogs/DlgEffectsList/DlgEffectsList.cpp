/*
 * Offers the effect types in a list and reports the choice in two parts: the dialog's result code
 * says whether to add, and SelectedTypeName() says which type.
 */
#include "Dialogs/DlgEffectsList/DlgEffectsList.h"

#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/effects/Effects.h"

TFormEffectsList::TFormEffectsList(const QString& UserFolder, QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormEffectsList"));
  setWindowTitle(QStringLiteral("Список эффектов"));
  setFixedSize(408, 354);
  auto* box = new QVBoxLayout(this);
  ListBoxEffects = new QListWidget(this);
  ListBoxEffects->setObjectName(QStringLiteral("ListBoxEffects"));
  box->addWidget(ListBoxEffects, 1);
  // Both ends are included, and rows follow the enum's order, so a value inserted between them
  // gets a row by itself.
  for (int32_t k = eftGrayScaleEffect; k <= eftVertLineEffect; ++k) {
    auto* item = new QListWidgetItem(EffTypeToName(static_cast<TEffTypes>(k)), ListBoxEffects);
    // The row shows the display name; the enum name kept here is what SelectedTypeName() returns.
    item->setData(Qt::UserRole, EffTypeEnumName(static_cast<TEffTypes>(k)));
    item->setSizeHint(QSize(0, 22));
  }
  // UserFolder must end with a separator: "/u/" gives "/u/VEff", but "/u" gives "/uVEff".
  const QDir veff(UserFolder + QStringLiteral("VEff"));
  if (veff.exists() && !veff.entryList({QStringLiteral("*.tsrclip")}, QDir::Files).isEmpty()) {
    auto* item = new QListWidgetItem(EffTypeToName(eftVideoOverlayEffect), ListBoxEffects);
    item->setData(Qt::UserRole, EffTypeEnumName(eftVideoOverlayEffect));
    item->setSizeHint(QSize(0, 22));
  }
  ListBoxEffects->setCurrentRow(0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnApplyEffect = new QPushButton(QStringLiteral("Добавить"), this);
  BtnApplyEffect->setObjectName(QStringLiteral("BtnApplyEffect"));
  BtnApplyEffect->setDefault(true);
  BtnCancelEditEffect = new QPushButton(QStringLiteral("Отмена"), this);
  BtnCancelEditEffect->setObjectName(QStringLiteral("BtnCancelEditEffect"));
  buttons->addWidget(BtnApplyEffect);
  buttons->addWidget(BtnCancelEditEffect);
  box->addLayout(buttons);
  connect(BtnApplyEffect, &QPushButton::clicked, this, [this] { done(1); });
  // Escape closes a QDialog with 0, so callers must compare with 1; a non-zero test would take
  // this 2 as consent.
  connect(BtnCancelEditEffect, &QPushButton::clicked, this, [this] { done(2); });
  connect(ListBoxEffects, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
}

// Ignores the result code: after a cancel it still names the highlighted row. Empty without a
// current row.
QString TFormEffectsList::SelectedTypeName() const {
  const QListWidgetItem* item = ListBoxEffects->currentItem();
  return item ? item->data(Qt::UserRole).toString() : QString();
}
