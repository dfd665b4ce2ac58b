/*
 * Puts a render target above a row of buttons and ties a TFFPlayer to the dialog's life: showEvent
 * creates and opens it, done and the destructor stop it.
 */
#include "Units/preview/PlayerFrm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"

TPlayerFrm* PlayerFrm = nullptr;

TPlayerFrm::TPlayerFrm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("PlayerFrm"));
  resize(720, 460);
  auto* root = new QVBoxLayout(this);
  Screen = new TRenderTargetWidget(this);
  root->addWidget(Screen, 1);
  auto* buttons = new QHBoxLayout();
  BitBtnAddPrj = new QPushButton(QStringLiteral("Добавить в проект"), this);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  buttons->addWidget(BitBtnAddPrj);
  buttons->addStretch(1);
  buttons->addWidget(close);
  root->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

TPlayerFrm::~TPlayerFrm() {
  // Screen still exists here, because Qt deletes child widgets in the base destructor, after
  // FPlayer is gone.
  if (FPlayer) FPlayer->Stop(true);
}

void TPlayerFrm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  setWindowTitle(QFileInfo(NameFile).fileName());
  if (FPlayer || !QFileInfo(NameFile).isFile()) return;
  FPlayer = std::make_unique<TFFPlayer>();
  FPlayer->Open(NameFile, Screen, false);
}

void TPlayerFrm::done(int Result) {
  // Close reaches this through reject(), so playback stops before the dialog hides.
  if (FPlayer) FPlayer->Stop(true);
  QDialog::done(Result);
}
