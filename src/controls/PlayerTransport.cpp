/*
 * Builds the row's widgets and returns plain pointers to them. Qt's parentage owns them: the panel
 * belongs to Parent and the rest to the panel, so the struct can be copied freely and goes stale
 * once the panel is deleted.
 */
#include "controls/PlayerTransport.h"

#include <QHBoxLayout>
#include <QLabel>

#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"

TPlayerTransport NewPlayerTransport(QWidget* Parent) {
  TPlayerTransport T;
  T.Panel = new QWidget(Parent);
  T.Panel->setObjectName(QStringLiteral("PanelPlayerBottom"));
  auto* Bar = new QHBoxLayout(T.Panel);
  T.ButtonPlay = NewSkinIconButton(T.Panel, "ButtonPlay", QStringLiteral("play"), 32, 0, QString(), QStringLiteral("pause"));
  // The buttons and the bar start disabled; enabling them is left to the caller.
  T.ButtonPlay->setEnabled(false);
  T.ButtonStop = NewSkinIconButton(T.Panel, "ButtonStop", QStringLiteral("stop"), 32, 0, QStringLiteral("Остановить"));
  T.ButtonStop->setEnabled(false);
  T.ProgressBar = new TPosbar(T.Panel);
  T.ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  T.ProgressBar->SetStyle(pbsGauge);
  T.ProgressBar->SetBackColor(SkinTColor(SkinLightestPanel));
  T.ProgressBar->SetBorderColor(SkinTColor(SkinBorder));
  T.ProgressBar->SetForeColor(SkinTColor(SkinAccent));
  T.ProgressBar->setMinimumHeight(16);
  T.ProgressBar->setEnabled(false);
  T.LabelTime = new QLabel(QStringLiteral("00:00 / 00:00"), T.Panel);
  T.LabelTime->setObjectName(QStringLiteral("LabelTime"));
  Bar->addWidget(T.ButtonPlay);
  Bar->addWidget(T.ButtonStop);
  // The stretch of 1 gives the bar the row's spare width, while the buttons and the label take
  // none.
  Bar->addWidget(T.ProgressBar, 1);
  Bar->addWidget(T.LabelTime);
  return T;
}
