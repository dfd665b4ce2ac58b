/*
 * Shows a short text in a small tool-tip window that takes neither activation nor focus.
 * FormHintPointVolume makes the shared window on the first request and registers HpvFree with Qt
 * in the same step, so the window is deleted once, as the application object goes down.
 */
#include "engine/timeline/DlgHintPointVolume.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace {
TFormHintPointVolume* HpvInstance = nullptr;

void HpvFree() {
  delete HpvInstance;
  HpvInstance = nullptr;
}
}  // namespace

TFormHintPointVolume::TFormHintPointVolume()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  LabelVolume = new QLabel(QStringLiteral("100%"), this);
  LabelVolume->setAlignment(Qt::AlignCenter);
  layout->addWidget(LabelVolume);
  setStyleSheet(QStringLiteral("background: #FFFFF0; border: 1px solid #404040;"));
}

void TFormHintPointVolume::ShowAt(const QString& Text, int X, int Y) {
  ParentForm = QApplication::activeWindow();
  LabelVolume->setText(Text);
  adjustSize();
  // adjustSize has to come first, because the centring uses the width the new text gives: X 200
  // and a width of 40 put the left edge at 180.
  move(X - width() / 2, Y);
  show();
}

TFormHintPointVolume* FormHintPointVolume() {
  if (!HpvInstance) {
    HpvInstance = new TFormHintPointVolume();
    qAddPostRoutine(HpvFree);
  }
  return HpvInstance;
}

TFormHintPointVolume* FormHintPointVolumeIfAny() { return HpvInstance; }
