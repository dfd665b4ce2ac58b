// The question shown before a fourth or later effect is added to a chain, and whether to ask it.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

class TFormAddEffectQuery : public QDialog {
  Q_OBJECT
public:
  explicit TFormAddEffectQuery(QWidget* Owner = nullptr);
  QCheckBox* CheckBoxNoShow = nullptr;
  QPushButton* ButtonBuy = nullptr;
  QPushButton* ButtonCancel = nullptr;
};

// True when the effect may be added: at once when the registry value "ShowAddEffectQuery" is false,
// else the question's answer. A ticked "do not show" stores false whichever button closed it.
bool ConfirmAddEffect(QWidget* Owner);
