/*
 * Turns clicks, steps and bar drags into calls on one audio player and shows that player's state
 * on a strip of controls. The steps and the bar's press pause a playing sound before they seek,
 * and a sound is opened through Open when an action needs one. Most actions end in Refresh, which
 * copies the player's position and mode back to the bar, the time label and the buttons. Positions
 * and lengths are in milliseconds, and the controls may be null.
 */
#include "engine/audio/SoundPreview.h"

#include <QFileInfo>
#include <algorithm>

#include "engine/audio/BassPlayer.h"
#include "engine/media/ConversionTypes.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "foundation/MessageDialog.h"
#include "platform/widgets/Label.h"

namespace {

const QString TxtSoundOpenError =
    QStringLiteral("Ошибка при открытии файла.") + QStringLiteral("\r\n") + QStringLiteral("Пожалуйста, выберите другой файл.");
const QString TxtNoSoundOutput = QStringLiteral("Звук не будет слышен: на этом компьютере нет доступного устройства "
                                                "вывода звука.") +
                                 QStringLiteral("\r\n") +
                                 QStringLiteral("Подключите колонки или наушники и проверьте настройки звука.");

}  // namespace

// An exception from the player counts as a failed open, so callers need to test only the result.
// Having no current sound returns False without the error box, even with Report.
bool TSoundPreview::Open(bool Report) {
  TBassPlayer* Bass = Controls.BassPlayer;
  QString File, Name;
  if (!Bass || !CurrentSound || !CurrentSound(File, Name)) return false;
  bool Opened = false;
  try {
    Bass->Close();
    Bass->SetFileName(File);
    if (Controls.LabelSoundName) Controls.LabelSoundName->SetCaption(Name);
    Opened = Bass->Open() != 0;
    if (Opened && Controls.ProgressBarSound) Controls.ProgressBarSound->SetMax(Bass->Length());
  } catch (...) {
    Opened = false;
  }
  if (!Opened && Report) ShowMessageBox(TxtSoundOpenError, MB_ICONERROR);
  return Opened;
}

void TSoundPreview::PlayClick() {
  TBassPlayer* Bass = Controls.BassPlayer;
  QString File, Name;
  if (!Bass || !CurrentSound || !CurrentSound(File, Name) || !QFileInfo(File).isFile()) return;
  if (Bass->Mode() == bsmPlay && Bass->FileName() == File) {
    Bass->Pause();
  } else {
    if (Bass->Mode() == bsmPlay) Bass->Pause();
    bool Opened = true;
    // A paused sound of the same file skips Open and so keeps its position.
    if (Bass->Mode() == bsmClose || Bass->FileName() != File) Opened = Open(true);
    // A device that does not open at the play is no sound output either.
    if (Opened && (!Bass->Play() || !Bass->SoundOutput())) ReportNoSoundOutput();
  }
  Refresh();
}

void TSoundPreview::ReportNoSoundOutput() {
  if (FToldNoSoundOutput) return;
  FToldNoSoundOutput = true;
  ShowMessageBox(TxtNoSoundOutput, MB_ICONWARNING);
}

void TSoundPreview::BackStep() {
  TBassPlayer* Bass = Controls.BassPlayer;
  if (!Bass) return;
  if (Bass->Mode() == bsmPlay) Bass->Pause();
  // At 20 ms, 20 - 30 gives -10, so the position becomes 0.
  Bass->SetPosition(std::max<int64_t>(0, Bass->Position() - Step));
  Refresh();
}

void TSoundPreview::NextStep() {
  TBassPlayer* Bass = Controls.BassPlayer;
  if (!Bass) return;
  if (Bass->Mode() == bsmPlay) Bass->Pause();
  if (Bass->Mode() == bsmClose) {
    if (Open(true)) Bass->SetPosition(std::min(Bass->Length(), Bass->Position() + Step));
  } else {
    // With a length of 100 and a position of 80, the smaller of 100 and 110 is taken.
    Bass->SetPosition(std::min(Bass->Length(), Bass->Position() + Step));
  }
  Refresh();
}

void TSoundPreview::BarBegin() {
  TBassPlayer* Bass = Controls.BassPlayer;
  TPosbar* Bar = Controls.ProgressBarSound;
  if (!Bass || !Bar) return;
  if (Bass->Mode() == bsmPlay) Bass->Pause();
  if (Bass->Mode() == bsmClose) {
    if (Open(true)) {
      Bar->update();
      // The bar is read after Open, which has just given it this sound's length as its maximum.
      Bass->SetPosition(std::min(Bass->Length(), Bar->Position()));
    }
  } else {
    Bass->SetPosition(std::min(Bass->Length(), Bar->Position()));
    Refresh();
  }
}

void TSoundPreview::BarMoving() {
  TBassPlayer* Bass = Controls.BassPlayer;
  TPosbar* Bar = Controls.ProgressBarSound;
  // A closed player has nothing to seek in; opening is left to BarBegin.
  if (!Bass || !Bar || Bass->Mode() == bsmClose) return;
  Bass->SetPosition(std::min(Bass->Length(), Bar->Position()));
  Refresh();
}

void TSoundPreview::Refresh() {
  TBassPlayer* Bass = Controls.BassPlayer;
  TPosbar* Bar = Controls.ProgressBarSound;
  // The buttons and the time are worked out from the bar's position, so without a bar nothing is
  // refreshed, and during a drag they follow the drag.
  if (!Bass || !Bar) return;
  // The player's length can shrink once the sound's end is decoded (an MP3 states its padding too):
  // the bar follows, so that the forward step is off at the true end.
  if (Bar->Moving() == msNone && Bass->Mode() != bsmClose && Bass->Length() != Bar->Max()) Bar->SetMax(Bass->Length());
  if (Bar->Moving() == msNone && Bass->Mode() != bsmClose) Bar->SetPosition(std::clamp<int64_t>(Bass->Position(), 0, Bar->Max()));
  if (Controls.ButtonBackSoundStep) Controls.ButtonBackSoundStep->setEnabled(Bar->Position() > 0);
  // Strictly more than a step must remain: with a maximum of 100, position 69 leaves 31 and keeps
  // the button on, position 70 leaves 30 and turns it off.
  if (Controls.ButtonNextSoundStep) Controls.ButtonNextSoundStep->setEnabled(Bar->Max() - Bar->Position() > Step);
  if (Controls.LabelSoundTime) Controls.LabelSoundTime->SetCaption(FormatMediaTime(Bar->Position() * 1000, true, true));
  if (Controls.ButtonSoundPlay) Controls.ButtonSoundPlay->SetDown(Bass->Mode() == bsmPlay);
}
