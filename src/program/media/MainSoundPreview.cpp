// The sound preview in the player's place: a music picture with the file's name, and a transport
// row (steps, play, position bar, time) over the window's audio player. The page whose sounds it
// previews binds the row's events and runs its progress timer.
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QSplitter>

#include "Dialogs/FrameAddSounds/FrameAddSounds.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "program/window/Main.h"
#include "engine/audio/BassPlayer.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "foundation/AppLog.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"

// Builds the widgets once and leaves them hidden until PlayerSoundShow reveals them. A second call
// returns at once because PanelPlayerSound is already set, and without PanelPlayerViews there is
// no parent to build in.
void TMainForm::CreateSoundPreview() {
  if (PanelPlayerSound || !PanelPlayerViews) return;
  PanelPlayerSound = new QFrame(PanelPlayerViews);
  PanelPlayerSound->setObjectName(QStringLiteral("PanelPlayerSound"));
  auto* Box = new QVBoxLayout(PanelPlayerSound);
  // The bottom margin is 0, so the transport row reaches the panel's lower edge.
  Box->setContentsMargins(8, 8, 8, 0);
  Box->setSpacing(0);
  // The picture fills the panel; the name stands under the note.
  ImagePreviewSound = new QFrame(PanelPlayerSound);
  ImagePreviewSound->setObjectName(QStringLiteral("ImagePreviewSound"));
  ImagePreviewSound->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* Picture = new QVBoxLayout(ImagePreviewSound);
  Picture->setContentsMargins(12, 12, 12, 12);
  Picture->setSpacing(12);
  // This stretch and the equal one after the name share the spare height, which keeps the note and
  // the name centred as a pair.
  Picture->addStretch(1);
  auto* Note = new QLabel(ImagePreviewSound);
  Note->setObjectName(QStringLiteral("ImagePreviewSoundNote"));
  Note->setAlignment(Qt::AlignCenter);
  Note->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("music"), 112, 112, SkinTextDim)));
  Picture->addWidget(Note);
  LabelSoundName = new TLabel(QString(), ImagePreviewSound);
  LabelSoundName->setObjectName(QStringLiteral("LabelSoundName"));
  LabelSoundName->setAlignment(Qt::AlignCenter);
  // A long name wraps onto more lines instead of forcing the panel wider.
  LabelSoundName->setWordWrap(true);
  LabelSoundName->SetFontColor(0xE5DCD6);
  Picture->addWidget(LabelSoundName);
  Picture->addStretch(1);
  Box->addWidget(ImagePreviewSound, 1);

  PanelPlayerSoundBottom = new QFrame(PanelPlayerSound);
  PanelPlayerSoundBottom->setObjectName(QStringLiteral("PanelPlayerSoundBottom"));
  // The height is read once, here: a later change of PanelPlayerControls does not reach this row.
  // 44 serves when that panel does not exist.
  PanelPlayerSoundBottom->setFixedHeight(PanelPlayerControls ? PanelPlayerControls->height() : 44);
  auto* Bar = new QHBoxLayout(PanelPlayerSoundBottom);
  Bar->setContentsMargins(6, 4, 6, 4);
  Bar->setSpacing(4);
  QWidget* Row = PanelPlayerSoundBottom;
  ButtonBackSoundStep = TransportButton(Row, "ButtonBackSoundStep", QStringLiteral("Назад"), QStringLiteral("stepback"));
  ButtonSoundPlay = TransportButton(Row, "ButtonSoundPlay", QStringLiteral("Воспроизвести"), QStringLiteral("play"),
                                    QStringLiteral("pause"));
  ButtonNextSoundStep = TransportButton(Row, "ButtonNextSoundStep", QStringLiteral("Вперёд"), QStringLiteral("stepnext"));
  ButtonSoundPlay->OnDblClick = [this](TObject*) { RunHandler([this] { ButtonSoundPlayDblClick(); }); };
  ProgressBarSound = new TPosbar(PanelPlayerSoundBottom);
  ProgressBarSound->setObjectName(QStringLiteral("ProgressBarSound"));
  ProgressBarSound->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ProgressBarSound->setFixedHeight(24);
  SkinPosbar(ProgressBarSound);
  LabelSoundTime = new TLabel(QStringLiteral("00:00:00.000"), PanelPlayerSoundBottom);
  LabelSoundTime->setObjectName(QStringLiteral("LabelSoundTime"));
  LabelSoundTime->SetFontColor(0xDCD1C9);
  // Only the position bar gets stretch 1, so it takes the spare width while the buttons and the
  // time keep their own.
  for (QWidget* W : std::initializer_list<QWidget*>{ButtonBackSoundStep, ButtonSoundPlay, ButtonNextSoundStep,
                                                   ProgressBarSound, LabelSoundTime})
    Bar->addWidget(W, W == ProgressBarSound ? 1 : 0, Qt::AlignVCenter);
  Box->addWidget(PanelPlayerSoundBottom);
  // The explicit hide comes before the panel joins the layout; otherwise Qt would show it together
  // with its parent.
  PanelPlayerSound->hide();
  PanelPlayerViews->layout()->addWidget(PanelPlayerSound);
}

// Pauses a playing sound and never starts one; in any other mode the double click only releases
// the button.
void TMainForm::ButtonSoundPlayDblClick() {
  if (BassPlayer && BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  if (ButtonSoundPlay) ButtonSoundPlay->SetDown(false);
}

// May be called again while the panel is up: the swap of panels happens only if it was hidden, but
// the bar's range and the timers are renewed on each call. An exception is logged and goes no
// further.
void TMainForm::PlayerSoundShow() {
  if (!PanelPlayerSound) return;
  try {
    if (PanelPlayerSound->isHidden()) {
      PanelPlayerSound->show();
      for (QWidget* P : {PanelPlayer, PanelTitleSlidePreview, PanelPlayerTransition})
        if (P) P->hide();
      // Runs after the show and the hides, so the arrangement starts from the new visibility.
      ArrangePlayerViews();
      HintPanelsUpdate();
    }
    TFrameProjectFiles* Frame = ProjectFilesFrame();
    // With no file or a closed player the bar keeps its former maximum. The range is set before
    // the timer handlers below run.
    if (BassPlayer && !BassPlayer->FileName().isEmpty() && BassPlayer->Mode() != bsmClose && ProgressBarSound)
      ProgressBarSound->SetMax(BassPlayer->Length());
    // The handler is called directly first, so the first update does not wait for a timer
    // interval. A hidden page's timer is not started.
    if (Frame && Frame->isVisible()) {
      Frame->TimerSoundProgressTimer();
      Frame->TimerSoundProgress->SetEnabled(true);
    }
    // Tested independently of the project files page: if both are visible, both timers run.
    if (TFrameAddSounds* Sounds = SoundsFrame(); Sounds && Sounds->isVisible()) {
      Sounds->TimerSoundProgressTimer();
      Sounds->TimerSoundProgress->SetEnabled(true);
    }
  } catch (...) {
    if (AppLog) AppLog->LogW(QStringLiteral("PlayerSoundShow exception"));
  }
}
