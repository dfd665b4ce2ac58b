/*
 * Records a take from the microphone into a file the user picks, plays it back and lets the user
 * accept it. Starting runs in two stages: the start handler prepares the recorder and waits, and
 * the recorder's OnSound callback then begins the actual take. Handlers, recorder callbacks and a
 * half-second timer all lead to UpdateRecordButtons, which works out the visible buttons and the
 * time label afresh from the recorder, the recorded file and the player. The player may be null,
 * and each use checks for that. Every way of closing goes through EndRecording, so no take is
 * still running when the dialog returns.
 */
#include "Dialogs/DlgAudioRecord/DlgAudioRecord.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/audio/BassPlayer.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// Takes milliseconds; a negative value counts as 0 and part seconds are dropped, so 61500 shows as
// 61 seconds.
QString TimeText(int64_t Ms) { return SecondsToTimeText(std::max<int64_t>(0, Ms) / 1000, true); }

void SetTimeColour(QLabel* Label, const char* Colour) {
  // setStyleSheet replaces the whole sheet, so the font size has to be repeated with each colour.
  Label->setStyleSheet(QStringLiteral("color: %1; font-size: 20pt;").arg(QLatin1String(Colour)));
}

}  // namespace

TFormAudioRecord::TFormAudioRecord(QWidget* Owner) : QDialog(Owner), FRecorder(std::make_unique<TMicrophoneRecorder>(FWavePauseFlag)) {
  setObjectName(QStringLiteral("FormAudioRecord"));
  setWindowTitle(QStringLiteral("Запись с микрофона"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* Info = new QLabel(this);
  Info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(24, 24));
  LabelInfo = new QLabel(QStringLiteral("Запись звука будет происходить с микрофона по умолчанию"), this);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setWordWrap(true);
  LabelTime = new QLabel(QStringLiteral("0:00:00"), this);
  LabelTime->setObjectName(QStringLiteral("LabelTime"));
  LabelTime->setAlignment(Qt::AlignCenter);
  SetTimeColour(LabelTime, "#FF8080");
  LabelCodecInfo = new QLabel(this);
  LabelCodecInfo->setObjectName(QStringLiteral("LabelCodecInfo"));
  LabelCodecInfo->setAlignment(Qt::AlignCenter);
  LabelCodecInfo->setCursor(Qt::PointingHandCursor);
  LabelCodecInfo->setStyleSheet(QStringLiteral("color: #0080FF; text-decoration: underline;"));
  // A QLabel has no clicked signal, so the clicks and the hover colours of this link-like label
  // are handled in eventFilter.
  LabelCodecInfo->installEventFilter(this);

  auto Button = [this](const char* Name, const QString& Caption) {
    auto* B = new QPushButton(Caption, this);
    B->setObjectName(QString::fromLatin1(Name));
    return B;
  };
  ButtonStartRecord = Button("ButtonStartRecord", QStringLiteral("Начать запись"));
  ButtonStartRecord->setDefault(true);
  ButtonStopRecord = Button("ButtonStopRecord", QStringLiteral("Остановить"));
  ButtonPauseRecord = Button("ButtonPauseRecord", QStringLiteral("Пауза"));
  ButtonPlayRecord = Button("ButtonPlayRecord", QStringLiteral("Прослушать"));
  ButtonRestartRecord = Button("ButtonRestartRecord", QStringLiteral("Записать заново"));
  ButtonSave = Button("ButtonSave", QStringLiteral("Добавить в проект"));
  ButtonCancel = Button("ButtonCancel", QStringLiteral("Отмена"));

  PanelCodecInfo = new QWidget(this);
  PanelCodecInfo->setObjectName(QStringLiteral("PanelCodecInfo"));
  MakeRecordChoiceBoxes(PanelCodecInfo, 3, ComboBoxCodec, ComboBoxMode, ComboBoxSample, ComboBoxBitrate);
  ButtonCloseCodec = new QPushButton(QStringLiteral("×"), PanelCodecInfo);
  ButtonCloseCodec->setObjectName(QStringLiteral("ButtonCloseCodec"));
  ButtonCloseCodec->setFixedWidth(28);
  auto* Grid = new QGridLayout(PanelCodecInfo);
  Grid->setContentsMargins(0, 0, 0, 0);
  Grid->addWidget(new QLabel(QStringLiteral("Формат:"), PanelCodecInfo), 0, 0);
  Grid->addWidget(ComboBoxCodec, 0, 1);
  Grid->addWidget(new QLabel(QStringLiteral("Режим:"), PanelCodecInfo), 0, 2);
  Grid->addWidget(ComboBoxMode, 0, 3);
  Grid->addWidget(ButtonCloseCodec, 0, 4);
  Grid->addWidget(new QLabel(QStringLiteral("Частота:"), PanelCodecInfo), 1, 0);
  Grid->addWidget(ComboBoxSample, 1, 1);
  Grid->addWidget(new QLabel(QStringLiteral("Битрейт:"), PanelCodecInfo), 1, 2);
  Grid->addWidget(ComboBoxBitrate, 1, 3);
  // The explicit hide makes isVisibleTo answer false from the start, even before the dialog itself
  // is on screen.
  PanelCodecInfo->hide();
  // Defaults: MP3, mono, 44100 Hz, 128 kbit/s.
  ComboBoxCodec->setCurrentIndex(1);
  ComboBoxMode->setCurrentIndex(0);
  ComboBoxSample->setCurrentIndex(1);
  ComboBoxBitrate->setCurrentIndex(3);

  auto* Top = new QHBoxLayout;
  Top->addWidget(Info, 0, Qt::AlignTop);
  Top->addWidget(LabelInfo, 1);
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  for (QPushButton* B : {ButtonStartRecord, ButtonPauseRecord, ButtonStopRecord, ButtonPlayRecord, ButtonRestartRecord})
    Row->addWidget(B);
  Row->addStretch(1);
  auto* Bottom = new QHBoxLayout;
  Bottom->addStretch(1);
  Bottom->addWidget(ButtonSave);
  Bottom->addWidget(ButtonCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Top);
  Layout->addWidget(LabelTime);
  Layout->addWidget(LabelCodecInfo);
  Layout->addLayout(Row);
  Layout->addWidget(PanelCodecInfo);
  Layout->addStretch(1);
  Layout->addLayout(Bottom);
  setMinimumWidth(460);

  connect(ButtonStartRecord, &QPushButton::clicked, this, [this] { ButtonStartRecordClick(); });
  // Recording again is the same as starting: a new file is asked for, and the earlier take stays
  // current until the new one hears sound.
  connect(ButtonRestartRecord, &QPushButton::clicked, this, [this] { ButtonStartRecordClick(); });
  connect(ButtonStopRecord, &QPushButton::clicked, this, [this] { ButtonStopRecordClick(); });
  connect(ButtonPauseRecord, &QPushButton::clicked, this, [this] { ButtonPauseRecordClick(); });
  connect(ButtonPlayRecord, &QPushButton::clicked, this, [this] { ButtonPlayRecordClick(); });
  connect(ButtonCloseCodec, &QPushButton::clicked, this, [this] { ToggleCodecPanel(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  // Connected after the defaults are set, so those do not trigger UpdateCodecInfo; from here on
  // each change of a box refreshes the summary label.
  for (QComboBox* C : {ComboBoxCodec, ComboBoxMode, ComboBoxSample, ComboBoxBitrate})
    connect(C, &QComboBox::currentIndexChanged, this, [this] { UpdateCodecInfo(); });

  FRecorder->OnProgress = [this](int64_t Duration) { Progress(Duration); };
  FRecorder->OnFinished = [this](bool Ok, const QString& Error) { Finished(Ok, Error); };
  FRecorder->OnSound = [this] { SoundHeard(); };
  FRecorder->OnSilent = [this](const QString& Why) {
    // The buttons are refreshed before the message box, so that while it is open they already
    // match a recorder that is no longer waiting.
    UpdateRecordButtons();
    ShowMessageBox(Why, MB_OK | MB_ICONINFORMATION);
  };
  TimerForBassPlayer = new TTimer(this);
  TimerForBassPlayer->SetInterval(500);
  // The tick is how the play position and the end of playback reach the window. The timer passes
  // itself as sender so that UpdateRecordButtons can leave out the format panel.
  TimerForBassPlayer->OnTimer = [this](TObject*) { UpdateRecordButtons(TimerForBassPlayer); };
  TimerForBassPlayer->SetEnabled(true);

  LoadRecordParams();
  // This also runs UpdateCodecInfo, so the format label gets its text even when LoadRecordParams
  // returned early because the registry key did not open.
  UpdateRecordButtons();
}

TFormAudioRecord::~TFormAudioRecord() {
  // The callbacks are cut before the recorder is stopped; otherwise the stop could report progress
  // or an error to a dialog that is being destroyed.
  FRecorder->OnFinished = nullptr;
  FRecorder->OnProgress = nullptr;
  if (FRecorder->Working()) FRecorder->StopAndWait();
  // The choices are stored whichever way the dialog ended, cancelling included.
  SaveRecordParams();
}

void TFormAudioRecord::SetButtonSaveCaption(const QString& Caption) { ButtonSave->setText(Caption); }

TMicRecordChoice TFormAudioRecord::Choice() const {
  TMicRecordChoice C;
  C.Format = ComboBoxCodec->currentIndex();
  C.Mode = ComboBoxMode->currentIndex();
  C.RateText = ComboBoxSample->currentText();
  C.BitRateText = ComboBoxBitrate->currentText();
  // The bit rate box is enabled only for format index 1 and only with no take under way, so the
  // choice has to be read before recording starts, as ButtonStartRecordClick does.
  C.BitRateEnabled = ComboBoxBitrate->isEnabled();
  return C;
}

// ---- Settings: "FormAudioParams" = format, mode, rate, bit rate, panel shown ("-1" or "0") ----

void TFormAudioRecord::LoadRecordParams() {
  TRegistry Reg;
  // Without the key the defaults set in the constructor stay.
  if (!OpenProgramRegKey(&Reg)) return;
  // isVisibleTo is used because the dialog is not on screen yet during construction, when
  // isVisible would be false whatever the panel's own state.
  bool Shown = PanelCodecInfo->isVisibleTo(this);
  ReadRecordChoices(Reg.ReadString(QStringLiteral("FormAudioParams")), ComboBoxCodec, ComboBoxMode, ComboBoxSample,
                    ComboBoxBitrate, Shown);
  PanelCodecInfo->setVisible(Shown);
  UpdateCodecInfo();
}

void TFormAudioRecord::SaveRecordParams() {
  TRegistry Reg;
  if (!OpenProgramRegKey(&Reg)) return;
  Reg.WriteString(QStringLiteral("FormAudioParams"), RecordChoicesText(ComboBoxCodec, ComboBoxMode, ComboBoxSample,
                                                                       ComboBoxBitrate, PanelCodecInfo->isVisibleTo(this)));
}

// ---- The format panel ----

void TFormAudioRecord::UpdateCodecInfo() {
  // Waiting for the first sound counts as working: the output options were already given to the
  // recorder, so the boxes must not change any more.
  const bool Working = FRecorder->Working() || FRecorder->WaitingForSound();
  for (QComboBox* C : {ComboBoxCodec, ComboBoxMode, ComboBoxSample}) C->setEnabled(!Working);
  ComboBoxBitrate->setEnabled(!Working && ComboBoxCodec->currentIndex() == 1);
  // During a take the label keeps the settings the take was started with. Rebuilding it then would
  // also lose the bit rate, since that box is disabled. The form is "format (mode), rate", with ",
  // bit rate" added when it applies.
  if (!Working) {
    QString Text = ComboBoxCodec->currentText() + QStringLiteral(" (") + ComboBoxMode->currentText() +
                   QStringLiteral("), ") + ComboBoxSample->currentText();
    if (ComboBoxBitrate->isEnabled()) Text += QStringLiteral(", ") + ComboBoxBitrate->currentText();
    LabelCodecInfo->setText(Text);
  }
  // Fits the window to the panel, which may just have been shown or hidden.
  adjustSize();
}

void TFormAudioRecord::ToggleCodecPanel() {
  PanelCodecInfo->setVisible(!PanelCodecInfo->isVisibleTo(this));
  // Called mainly for its adjustSize, as the choices themselves have not changed.
  UpdateCodecInfo();
}

bool TFormAudioRecord::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == LabelCodecInfo) {
    switch (Event->type()) {
      case QEvent::MouseButtonRelease:
        // Only the left button toggles the panel, but a release of any button is consumed here.
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) ToggleCodecPanel();
        return true;
      case QEvent::Enter:
        LabelCodecInfo->setStyleSheet(QStringLiteral("color: #0040AA; text-decoration: underline;"));
        break;
      case QEvent::Leave:
        LabelCodecInfo->setStyleSheet(QStringLiteral("color: #0080FF; text-decoration: underline;"));
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

// ---- Recording ----

QFileDialog* TFormAudioRecord::SaveDialog() {
  // Created on first use and kept for later takes; as a child of this dialog it is deleted with
  // it.
  if (!FSaveDialog) {
    FSaveDialog = new QFileDialog(this);
    FSaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    FSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    FSaveDialog->setFileMode(QFileDialog::AnyFile);
    FSaveDialog->setOption(QFileDialog::DontUseNativeDialog, true);
  }
  return FSaveDialog;
}

void TFormAudioRecord::ButtonStartRecordClick() {
  // One recorder serves the whole dialog, so a second start during a take or a wait is ignored.
  if (FRecorder->Working() || FRecorder->WaitingForSound()) return;
  // Playback of the earlier take is ended first, since the user may choose that same file for the
  // new one.
  if (FBassPlayer) FBassPlayer->Close();
  TOldOutputOptions Options;
  FillOutputOptions(Choice(), Options);
  QFileDialog* Dialog = SaveDialog();
  const QString Ext = Options.FileExt;
  // The extension carries its dot, and mid(1) removes it: ".mp3" gives the suffix "mp3" and a
  // filter ending in "MP3 (*.mp3)".
  Dialog->setDefaultSuffix(Ext.mid(1));
  Dialog->setNameFilters({QStringLiteral("Аудио в формате ") + Ext.mid(1).toUpper() + QStringLiteral(" (*") + Ext +
                          QLatin1Char(')')});
  Dialog->selectFile(FDefaultFileName);
  // Backing out of the file dialog leaves FRecordFileName alone, so an earlier take can still be
  // played or saved.
  if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty()) return;
  const QString File = Dialog->selectedFiles().constFirst();
  ButtonStartRecord->setEnabled(false);
  const TMicStart Started = FRecorder->Prepare(Options, File);
  if (Started != TMicStart::Ok) {
    // Prepare tells two failures apart: no microphone, and everything else, which is reported as a
    // file that cannot be written. Nothing is waiting after either, so the start button comes
    // back.
    ButtonStartRecord->setEnabled(true);
    if (Started == TMicStart::NoMicrophone)
      ShowMessageBox(TMicrophoneRecorder::TextNoMicrophone, MB_OK | MB_ICONINFORMATION);
    else
      ShowMessageBox(TMicrophoneRecorder::TextNotWritable, MB_OK | MB_ICONQUESTION);
    UpdateRecordButtons();
    return;
  }
  // The take starts with the microphone's first sound; one that sends nothing, or only silence, is
  // refused with its reason, and a take recorded before stays.
  FRecorder->WaitForSound();
  UpdateRecordButtons();
}

void TFormAudioRecord::SoundHeard() {
  // The file name is taken over only now, when sound has arrived. A take refused for silence
  // therefore never replaces the earlier one.
  FRecordFileName = FRecorder->FileName();
  FRecorder->Start();
  UpdateRecordButtons();
}

void TFormAudioRecord::ButtonStopRecordClick() {
  // The recorder has to finish the file before the player opens it, because the length shown
  // afterwards is read from that file.
  FRecorder->StopAndWait();
  OpenRecordInPlayer();
  UpdateRecordButtons();
}

void TFormAudioRecord::ButtonPauseRecordClick() {
  FRecorder->PauseResume();
  UpdateRecordButtons();
}

void TFormAudioRecord::ButtonPlayRecordClick() {
  if (!FBassPlayer) return;
  // The button is a toggle without a pause: the second click closes the player, and the next one
  // opens the file again before playing.
  if (FBassPlayer->Mode() == bsmPlay) {
    FBassPlayer->Close();
  } else {
    OpenRecordInPlayer();
    FBassPlayer->Play();
  }
  UpdateRecordButtons();
}

void TFormAudioRecord::OpenRecordInPlayer() {
  if (!FBassPlayer || FRecordFileName.isEmpty() || !QFileInfo::exists(FRecordFileName)) return;
  FBassPlayer->ClearParams();
  FBassPlayer->SetFileName(FRecordFileName);
  // A result other than 0 from Open means success; after a failure the previous duration is kept.
  // The length is in milliseconds, as TimeText expects.
  if (FBassPlayer->Open() != 0) FLastDuration = FBassPlayer->Length();
}

void TFormAudioRecord::Progress(int64_t Duration) {
  // Duration is in microseconds. For 3500000 this gives 3, an odd second and so the bright red,
  // while TimeText gets 3500 ms; the label thus blinks once a second as a sign of recording.
  const int64_t Seconds = Duration / 1000000;
  LabelTime->setText(TimeText(Duration / 1000));
  SetTimeColour(LabelTime, Seconds % 2 ? "#FF0000" : "#FF8080");
  UpdateRecordButtons();
}

void TFormAudioRecord::Finished(bool Ok, const QString& Error) {
  if (!Ok) ShowMessageBox(TMicrophoneRecorder::TextRecordingFailed + QLatin1Char('\n') + Error, MB_OK | MB_ICONWARNING);
  UpdateRecordButtons();
}

void TFormAudioRecord::UpdateRecordButtons(QObject* Sender) {
  const bool Working = FRecorder->Working() || FRecorder->WaitingForSound();
  // The file is looked for on every call, timer ticks included, so if it is deleted meanwhile,
  // saving and playing go away and the start button returns.
  const bool Have = !FRecordFileName.isEmpty() && QFileInfo::exists(FRecordFileName) && !Working;
  ButtonSave->setEnabled(Have);
  ButtonStopRecord->setVisible(Working);
  // Pause needs a running take; while the recorder only waits for sound, the stop button is shown
  // without it.
  ButtonPauseRecord->setVisible(FRecorder->Working());
  ButtonStartRecord->setVisible(!Working && !Have);
  ButtonStartRecord->setEnabled(!Working);
  ButtonPlayRecord->setVisible(Have && !Working);
  ButtonRestartRecord->setVisible(Have && !Working);
  // The player has a file name only after OpenRecordInPlayer has set one, so a take that was never
  // opened there cannot be played.
  ButtonPlayRecord->setEnabled(FBassPlayer && !FBassPlayer->FileName().isEmpty());
  ButtonPauseRecord->setText(FRecorder->Paused() ? QStringLiteral("Возобновить") : QStringLiteral("Пауза"));
  // Either button showing means that no take is running, so the blinking colour goes back to the
  // idle one.
  if (!ButtonStartRecord->isHidden() || !ButtonRestartRecord->isHidden()) SetTimeColour(LabelTime, "#FF8080");
  if (FBassPlayer && !ButtonPlayRecord->isHidden()) {
    if (FBassPlayer->Mode() == bsmPlay) {
      ButtonPlayRecord->setText(QStringLiteral("Остановить"));
      // While playing, the label shows position and total; otherwise it returns to zero and the
      // total, which also covers playback that reached its end by itself.
      LabelTime->setText(TimeText(FBassPlayer->Position()) + QStringLiteral(" / ") + TimeText(FLastDuration));
    } else {
      ButtonPlayRecord->setText(QStringLiteral("Прослушать"));
      LabelTime->setText(QStringLiteral("0:00:00 / ") + TimeText(FLastDuration));
    }
  }
  // Left out on timer ticks because UpdateCodecInfo calls adjustSize, which would undo the user's
  // own resizing of the window twice a second.
  if (Sender != TimerForBassPlayer) UpdateCodecInfo();
}

// ---- Closing: a take being recorded is finished first ----

void TFormAudioRecord::EndRecording() {
  // A running take is stopped and waited for, so its file is finished before the dialog returns to
  // its caller.
  if (FRecorder->Working()) FRecorder->StopAndWait();
  FRecorder->Cancel();  // a take still waiting for the microphone
  // Clearing the player's parameters ends its use of the take, which the caller may want to work
  // with next.
  if (FBassPlayer && !FBassPlayer->FileName().isEmpty()) FBassPlayer->ClearParams();
}

void TFormAudioRecord::done(int Result) {
  // The save and cancel buttons and Escape all arrive here, so recording ends before QDialog
  // closes the window and hands over the result.
  EndRecording();
  QDialog::done(Result);
}

void TFormAudioRecord::closeEvent(QCloseEvent* Event) {
  // For a visible dialog QDialog::closeEvent goes on to reject and so to done, which means
  // EndRecording can run twice in one close and its steps have to stand being repeated.
  EndRecording();
  QDialog::closeEvent(Event);
}
