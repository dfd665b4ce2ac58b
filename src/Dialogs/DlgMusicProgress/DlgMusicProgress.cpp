/*
 * Runs a track list through one download at a time behind a single progress bar. Showing the
 * window starts a short timer whose handler begins the first download; a successful end begins the
 * next, until the list runs out and the window closes with Accepted. LastDownloadThread marks the
 * current download, and progress from another sender is dropped. Closing goes through done(),
 * which ends a running download first. Key, MusicLibraryPath and Tracks must be filled in before
 * the timer fires.
 */
#include "Dialogs/DlgMusicProgress/DlgMusicProgress.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Dialogs/DlgMusicError/DlgMusicError.h"
#include "engine/audio/VlmMusicLibraryUtils.h"
#include "foundation/Localization.h"
#include "foundation/Utils.h"
#include "platform/base/MathUtils.h"

TFormMusicProgress::TFormMusicProgress(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormMusicProgress"));
  setWindowTitle(TxtTimelineMusicCatalogCaption);
  // No system buttons: the window closes by its own button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(420, 118);
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(10, 8, 10, 10);
  GroupBox = new QGroupBox(QStringLiteral("Загрузка музыки, пожалуйста, подождите..."), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  auto* Inside = new QVBoxLayout(GroupBox);
  ProgressBar = new QProgressBar(GroupBox);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setTextVisible(false);
  Inside->addWidget(ProgressBar);
  Column->addWidget(GroupBox);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  ButtonCancel = new QPushButton(TxtGeneralCancel, this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setDefault(true);
  ButtonCancel->setMinimumWidth(100);
  Buttons->addWidget(ButtonCancel);
  Column->addLayout(Buttons);
  TimerStart = new QTimer(this);
  TimerStart->setObjectName(QStringLiteral("TimerStart"));
  TimerStart->setSingleShot(true);
  TimerStart->setInterval(200);
  connect(TimerStart, &QTimer::timeout, this, [this] { StartDownload(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
}

// Covers a window destroyed without done() having run: the thread's two callbacks hold this
// object's pointer, so a running download must not outlive it.
TFormMusicProgress::~TFormMusicProgress() {
  if (LastDownloadThread) LastDownloadThread->Terminate();
}

// The "Started" property on the timer lets just the first show start the list. A later show resets
// Stop and the bar but begins no second chain of downloads.
void TFormMusicProgress::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  Stop = false;
  ProgressBar->setValue(0);
  // The first download starts a moment after the window appeared.
  if (TimerStart->property("Started").toBool()) return;
  TimerStart->setProperty("Started", true);
  TimerStart->start();
}

// Clears LastDownloadThread first, so that done(), called on the early exits, finds no thread to
// stop.
void TFormMusicProgress::StartDownload() {
  LastDownloadThread = nullptr;
  if (Tracks.empty() || Key.isEmpty() || LastDownloadTrack < 0 || LastDownloadTrack >= int32_t(Tracks.size()) ||
      MusicLibraryPath.isEmpty() || !QFileInfo(MusicLibraryPath).isDir())
    return done(QDialog::Accepted);
  TLibraryTrack* Track = Tracks[size_t(LastDownloadTrack)];
  // The index moves on before the download starts, so during a fetch it is one ahead of the track;
  // DownloadProgress takes that one off again.
  ++LastDownloadTrack;
  if (!Track) return done(QDialog::Accepted);
  const QString URL = MusicTrackRequestURL(Key, *Track, false);
  if (URL.isEmpty()) return done(QDialog::Accepted);
  const QString TempFile = GetUniqueFileName(MusicLibraryPath + QStringLiteral("Temp/"), QStringLiteral("TempDownload"),
                                             QStringLiteral(".dat"), QStringLiteral("_"),
                                             TDownloadTrackThread::TempFilesInUse());
  LastDownloadThread = TDownloadTrackThread::Create(
      true, URL, TempFile, MusicLibraryPath + QStringLiteral("Audio/") + Track->FileName,
      [this](TDownloadTrackThread* S, int32_t P, bool& AStop) { DownloadProgress(S, P, AStop); },
      [this](TDownloadTrackThread* S, bool IsStopped) { DownloadFinal(S, IsStopped); });
  LastDownloadThread->Start();
}

void TFormMusicProgress::DownloadProgress(TDownloadTrackThread* Sender, int32_t Progress, bool& AStop) {
  AStop = Stop;
  if (Sender != LastDownloadThread || Stop || Tracks.empty()) return;
  // k counts the finished tracks. With five tracks and the third at 50 percent, LastDownloadTrack
  // is 3, k is 2, and the bar shows (2 + 0.5) / 5 * 100 = 50.
  const double k = LastDownloadTrack - 1, n = double(Tracks.size());
  ProgressBar->setValue(int32_t(Round((k + Progress / 100.0) / n * 100.0)));
}

void TFormMusicProgress::DownloadFinal(TDownloadTrackThread* Sender, bool IsStopped) {
  if (IsStopped) return done(QDialog::Rejected);
  if (Sender != LastDownloadThread) return;
  // Cleared before the next step, so that done() does not stop and terminate a thread that has
  // already reported its end.
  LastDownloadThread = nullptr;
  // Success needs code 200 and both texts empty; a 200 that carries a text is shown as a failed
  // access.
  if (Sender->ResponseCode == 200 && Sender->ResponseText.isEmpty() && Sender->ErrMessage.isEmpty())
    return StartDownload();
  if (Sender->ResponseCode == 404)
    ShowMusicError(this, TxtTimelineMusicFileNotFound + QStringLiteral("\r\n\r\n(") + Sender->ResponseText + QLatin1Char(')'));
  else
    ShowMusicError(this, TxtTimelineMusicNoAccess + QStringLiteral("\r\n\r\n(") + Sender->ErrMessage + QLatin1Char(')'));
  done(QDialog::Rejected);
}

void TFormMusicProgress::ButtonCancelClick() {
  Stop = true;
  ButtonCancel->setEnabled(false);
  done(QDialog::Rejected);
}

void TFormMusicProgress::done(int Result) {
  if (Result != QDialog::Accepted) {
    Stop = true;
    ButtonCancel->setEnabled(false);
  }
  // A download still running ends with the window and reaches it no more.
  if (LastDownloadThread) {
    LastDownloadThread->StopThread();
    LastDownloadThread->Terminate();
    LastDownloadThread = nullptr;
  }
  // A close within the first 200 ms must also cancel the timer, or StartDownload would run for a
  // closed window.
  TimerStart->stop();
  QDialog::done(Result);
}
