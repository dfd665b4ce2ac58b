// The modal window that fetches a list of music library tracks one after another (to add them to
// the project): a bar over the whole list and "Отмена". It closes with OK once every track was
// handled and with Cancel when the user cancelled or a download failed (the failure was shown).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "engine/audio/VlmMusicLibrary.h"
#include "platform/base/Object.h"

class QGroupBox;
class QProgressBar;
class QPushButton;
class QTimer;
class TDownloadTrackThread;

class TFormMusicProgress : public QDialog, public TObject {
  Q_OBJECT
public:
  explicit TFormMusicProgress(QWidget* Owner = nullptr);
  ~TFormMusicProgress() override;
  QString ClassName() const override { return QStringLiteral("TFormMusicProgress"); }

  QGroupBox* GroupBox = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QTimer* TimerStart = nullptr;

  bool Stop = false;
  int32_t LastDownloadTrack = 0;
  TDownloadTrackThread* LastDownloadThread = nullptr;  // only to recognise its events
  // Set by the caller: the access value, the user's library folder (ending with "/") and the tracks.
  QString Key;
  QString MusicLibraryPath;
  TDynArrayOfLibraryTracks Tracks;

  // The next track's download, or the OK result when none is left (or nothing can be fetched).
  void StartDownload();
  void DownloadProgress(TDownloadTrackThread* Sender, int32_t Progress, bool& AStop);
  void DownloadFinal(TDownloadTrackThread* Sender, bool IsStopped);
  void ButtonCancelClick();

  void done(int Result) override;

protected:
  void showEvent(QShowEvent* Event) override;
};
