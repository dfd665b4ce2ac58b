// TMyFFPlayer: opening and closing a file, the retry of a failed open, and reopening.
#include <QFileInfo>
#include <QTimer>
#include <thread>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/export/ExportPresets.h"
#include "engine/media/MediaProbe.h"
#include "engine/preview/ClipPlayer.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/base/Exceptions.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"

// Gives the player's stream number, or -1 when the record's active subtitle index falls outside
// its list. With FFirstSubtitleStream 3 and two streams, index 1 gives 4 and index 2 gives -1.
int32_t MyPlayerRecordSubtitle(const TInputInfo& Info) {
  if (Info.ActiveSubtitleStream < 0 || Info.ActiveSubtitleStream >= int32_t(Info.SubtitleStreams.size())) return -1;
  return Info.FFirstSubtitleStream + Info.ActiveSubtitleStream;
}

// A quarter turn swaps the picture's sides, so the ratio is inverted: at 90 degrees 1.78 becomes
// about 0.56. In that branch a ratio of 0 leaves the player's setting as it is, which avoids
// dividing by zero.
void TMyFFPlayer::ApplyRecordAspect(const TInputInfo& Info) {
  if (Info.VideoStreams.empty()) return;
  const int32_t a = AngleRotate();
  const float r = Info.VideoStreams[0].DisplayAspectRatio;
  if (a == 0 || a == 180)
    FFPlayer->SetAspectRatio(r);
  else if (r > 0)
    FFPlayer->SetAspectRatio(1 / r);
}

// ---- Opening ----

bool TMyFFPlayer::OpenFile(const QString& FileName, bool Play) {
  return OpenWith(okFile, FileName, nullptr, nullptr, Play, QString());
}

bool TMyFFPlayer::OpenFileItem(TVideoItem* AVideoItem, bool Play, const QString& AVideoFilters) {
  return OpenWith(okItem, QString(), AVideoItem, nullptr, Play, AVideoFilters);
}

bool TMyFFPlayer::OpenFileInfo(TInputInfo* AInputInfo, bool Play) {
  return OpenWith(okInfo, QString(), nullptr, AInputInfo, Play, QString());
}

// The common path of the three public opens. False can mean a refused input, a failed open, or one
// put off to TimerOpenFile, so a caller can't take it as final.
bool TMyFFPlayer::OpenWith(TMyFFPlayerOpenKind Kind, const QString& Name, TVideoItem* Item, TInputInfo* Info, bool Play,
                           const QString& Filters) {
  if (Kind == okItem) {
    FVideoItem = Item;
    if (!Item || Item->TypeItem != tiVideo) return false;
    FFPlayer->SetVideoHook(Item->PanZoomInfo.Apply);
  } else {
    // Clears what an earlier item with pan and zoom may have set.
    FFPlayer->SetVideoHook(false);
  }
  // The cast relies on the tiVideo test above.
  const QString File = Kind == okFile   ? Name
                       : Kind == okItem ? static_cast<TVideoItemFile*>(Item)->VideoFile
                       : Info           ? Info->IO.FileName
                                        : QString();
  // A record needs to be non-null here and its file is not checked; the other kinds need a name
  // that exists on disk.
  if (Kind == okInfo ? !Info : File.isEmpty() || !QFileInfo::exists(File)) return false;
  if (FOpening) {
    // An open runs: this one is turned into a retry.
    TimerOpenFile->stop();
    if (Kind == okInfo) OInputInfo = Info;
    TimerOpenFile->start();
    return false;
  }
  bool Retry = false;
  const bool Result = OpenOnce(Kind, File, Item, Info, Play, Filters, Retry);
  // FTimerOpenFileTag tells the attempts apart. OpenOnce fails silently and sets Retry while it is
  // 0; with 1 it shows the message and puts it back to 0.
  if (Retry) {
    // The first failure is passed over: the same file is tried once more a moment later.
    FTimerOpenFileTag = 1;
    TimerOpenFile->stop();
    // TimerOpenFileTimer reads these fields when it fires, so they are set before the start. Item
    // and Info are kept as plain pointers and must outlive the wait. The retry opens with Play
    // false, whatever was asked here.
    FRetryKind = Kind;
    FRetryName = File;
    FRetryItem = Item;
    FRetryFilters = Filters;
    if (Kind == okInfo) OInputInfo = Info;
    TimerOpenFile->start();
  }
  return Result;
}

// Makes one attempt: quiets what runs, closes the old file, picks the screen, opens the player,
// then sets sizes, effects and the preview timer from the result.
bool TMyFFPlayer::OpenOnce(TMyFFPlayerOpenKind Kind, const QString& File, TVideoItem* Item, TInputInfo* Info, bool Play,
                           const QString& Filters, bool& Retry) {
  FFPlayer->Pause();
  FDVDRip = IsDVDFileName(File);
  // Leaves before FOpening is set and before CloseFile, so the earlier file is paused but stays
  // open.
  if (FDVDRip) {
    FCountChannels = -1;
    return false;
  }
  FOpening = true;
  // Clears FOpening on the early returns below as well; a flag left on would turn each later open
  // into a timer start.
  struct TOpeningEnd {
    bool& Flag;
    ~TOpeningEnd() { Flag = false; }
  } OpeningEnd{FOpening};
  if (Kind == okInfo) FFileName.clear();
  if (FFEncoder->Working()) FFEncoder->Stop(true);
  {
    std::lock_guard<std::mutex> L(FSubLock);
    FSub.Tag = 0;
    FSub.PrepPause = false;
  }
  FPreparingSubtitle = false;
  FFPlayer->SetVideoFilters(QString());
  FExtSubtitleIndex = -1;
  // Compares addresses, not contents: an equal record at another address is opened anew.
  if (Kind == okInfo && Info == FInputInfo) return false;  // already open
  bool Result = false;
  try {
    if (Kind == okInfo) {
      FCountChannels = 0;
      if (!Info->AudioStreams.empty()) {
        int32_t First = 0;
        TFFDecoder Probe;
        if (Probe.LoadFile(File)) {
          First = std::max(0, Probe.FirstAudioStreamIndex());
          Probe.CloseFile();
        }
        // The active stream is numbered within the file, AudioStreams from the first audio stream.
        // With first 1 and active 2, n is 1, the second entry. An active value of -1 takes the
        // first entry, and an n outside the list counts as 0 channels.
        const int32_t Active = Info->AudioParams.ActiveAudioStream == -1 ? First : Info->AudioParams.ActiveAudioStream;
        const int32_t n = Active - First;
        FCountChannels = n >= 0 && n < int32_t(Info->AudioStreams.size()) ? Info->AudioStreams[size_t(n)].Channels : 0;
      }
    }
    FFileName = File;
    FPreviewTimerTag = 0;
    PreviewTimer->stop();
    // CloseFile can stop this timer, so its state is read beforehand and a pending retry is set
    // going again.
    const bool RetryWasOn = TimerOpenFile->isActive();
    // This also nulls FInputInfo, so after a failure the retry of the same record passes the
    // already open check above.
    CloseFile();
    if (RetryWasOn) TimerOpenFile->start();
    // The picture goes to the owner's target (none: no screen), or, for a picture the filter does
    // not turn, off screen to the image preview path.
    TRenderTarget* Screen = FVideoPanel;
    const bool PanZoom = Kind == okItem && Item->PanZoomInfo.Apply;
    // Flips count for items alone, and pan and zoom rules the image path out.
    const bool ImagePath = !PanZoom && WantsImagePath(Kind == okItem);
    PreviewTimer->stop();
    if (!NoRotateApplyFilter || PanZoom) {
      if (auto* W = dynamic_cast<QWidget*>(FVideoPanel))
        FFPlayer->SetBackColor(WinColor(TColor32(W->palette().color(W->backgroundRole()).rgba())));
    } else if (ImagePath) {
      PrepareImagePreview();
      Screen = FPnlPlayerPanZoom.get();
      ShowImagePreview(true);
    }
    // Replaces the empty text set at the start. An item's own non-empty filters win over
    // OpenFiltersFor.
    FFPlayer->SetVideoFilters(Kind == okItem && !Filters.isEmpty() ? Filters : OpenFiltersFor(Kind));
    FFrameSize = TPoint(-1, -1);
    FFPlayer->SetDeinterlace(false);
    // An exception in this inner block counts as a failed open and so gets the retry; one caught
    // by the outer block is reported at once.
    try {
      if (Kind == okInfo) {
        if (!Info->VideoStreams.empty()) {
          FFPlayer->SetDisableVideo(false);
          FFPlayer->SetDisableDisplay(false);
        } else {
          FFPlayer->SetDisableDisplay(true);
        }
      }
      // The record's subtitle stream is drawn from the open on.
      FFPlayer->SetSubtitleStreamIndex(Kind == okInfo ? MyPlayerRecordSubtitle(*Info) : -1);
      Result = FFPlayer->Open(File, Kind == okItem ? Item : nullptr, Screen, FPnlPlayerPanZoom.get(), !Play, -1, -1);
      if (Result)
        ForceRefresh();
      else if (Kind == okFile)
        FFileName.clear();
      if (!Play) {
        FFPlayer->TogglePause();
        FFPlayer->Pause();
      }
      // With more than two channels, say 6, the file is opened a second time in the audio player
      // with its picture turned off.
      if (FCountChannels > 2) {
        FFAudioPlayer->SetDisableVideo(true);
        FFAudioPlayer->SetDisableDisplay(true);
        Result = FFAudioPlayer->Open(File, nullptr, !Play);
        FFAudioPlayer->Pause();
      }
      ComputeSubtitleGeometryFromFrame();
      if (Kind == okInfo) ApplyRecordAspect(*Info);
    } catch (...) {
      Result = false;
    }
    FFPlayer->Pause();
    FCurPTS = 0;
    FTagSeek = 0;
    // A first failure returns here, ahead of the message and the preview timer. A second one
    // resets the tag and goes on to the message.
    if (Result) {
      FTimerOpenFileTag = 0;
      FFPlayer->SetSubtitleStreamIndex(Kind == okInfo ? MyPlayerRecordSubtitle(*Info) : -1);
      FPreviewTimerTag = 20;
    } else if (FTimerOpenFileTag == 0) {
      Retry = true;
      return false;
    } else {
      FTimerOpenFileTag = 0;
    }
    if (Kind == okInfo && Info->AudioParams.ActiveAudioStream != -1)
      FFPlayer->SetAudioStreamIndex(Info->AudioParams.ActiveAudioStream);
    if (Result) {
      if (Kind == okInfo) FInputInfo = Info;
      if (!Play) {
        if (!FFPlayer->DisableVideo() && !FFPlayer->DisableDisplay()) {
          FFPlayer->Pause();
        } else {
          FFPlayer->TogglePause();
          FFPlayer->Pause();
        }
      }
      const bool Video = Kind != okInfo || !Info->VideoStreams.empty();
      const TVideoStreamInfo First = FFPlayer->FirstVideoStreamInfo();
      if (Kind != okInfo)
        FFrameSize = TPoint(First.Width, First.Height);
      else if (Video && FEffectsEnabled)
        FFrameSize = TPoint(Info->VideoStreams[0].Width, Info->VideoStreams[0].Height);
      if (FEffectsEnabled && Video) {
        {
          // PreviewTimerTimer runs the chain under this same lock, so it can't meet a half
          // prepared one.
          std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
          FEffectsManager->Prepare(FFrameSize);
        }
        // The width stays and the height follows the display ratio: 720x576 at 1.7778 becomes
        // 720x405. A ratio of 0 keeps the frame's height.
        FScreenFrameSize = FFrameSize;
        if (First.DisplayAspectRatio != 0)
          FScreenFrameSize.Y = int32_t(std::nearbyint(FScreenFrameSize.X / First.DisplayAspectRatio));
      }
    } else {
      MsgBox(TxtMessageCannotOpenForPlayback + QStringLiteral("\r\n(") + FFPlayer->LastErrMsg() + QLatin1Char(')'),
             MB_ICONINFORMATION);
    }
  } catch (const Exception& E) {
    MsgBox(TxtMessageCannotOpenForPlayback + QStringLiteral("\r\n") + FFPlayer->LastErrMsg() + QStringLiteral("\r\n") +
               E.ClassName() + QLatin1Char(' ') + E.Message(),
           MB_ICONINFORMATION);
    Result = false;
  }
  // Cleared ahead of the guard so that the calls below already run with the flag off. Until here,
  // message boxes included, another open becomes a timer start.
  FOpening = false;
  ApplyInnerMute();
  // Asked again because the open may have changed DisableVideo or DisableDisplay, which
  // WantsImagePath reads; a record without video turns the display off.
  if (WantsImagePath(Kind == okItem) && !(Kind == okItem && Item->PanZoomInfo.Apply)) {
    // While the tag is above 0 the preview paints even when paused, so a file opened paused still
    // shows its picture. 20 ticks of 55 ms give about 1.1 seconds.
    FPreviewTimerTag = 20;
    PreviewTimer->start();
  } else {
    ShowImagePreview(false);
  }
  return Result;
}

void TMyFFPlayer::TimerOpenFileTimer() {
  if (FOpening) return;  // fires again
  TimerOpenFile->stop();
  // The fields are copied and cleared before the open, since a failing open may fill them again.
  // The kind falls back to okInfo, so a bare timer start reopens OInputInfo; if that is null,
  // OpenWith returns false.
  const TMyFFPlayerOpenKind Kind = FRetryKind;
  const QString Name = FRetryName;
  TVideoItem* Item = FRetryItem;
  const QString Filters = FRetryFilters;
  FRetryKind = okInfo;
  FRetryName.clear();
  FRetryItem = nullptr;
  FRetryFilters.clear();
  if (Kind == okFile)
    OpenFile(Name, false);
  else if (Kind == okItem)
    OpenFileItem(Item, false, Filters);
  else
    OpenFileInfo(OInputInfo, false);
}

void TMyFFPlayer::CloseFile() {
  if (FFPlayer) {
    FPreviewTimerTag = 0;
    PreviewTimer->stop();
    // Drops a pending retry of the very record being closed; a retry waiting for another record
    // stays.
    if (OInputInfo && OInputInfo == FInputInfo) {
      TimerOpenFile->stop();
      OInputInfo = nullptr;
    }
    try {
      // The sound goes to 0 and 100 ms pass before the stop, blocking the calling thread. FVolume
      // is written back after each SetVolume, so it holds the user's level and not the temporary
      // 0.
      const bool WasMuted = Mute();
      const int32_t Volume = FVolume;
      SetVolume(0);
      FVolume = Volume;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Stop(true);
      SetVolume(Volume);
      FVolume = Volume;
      SetMute(WasMuted);
    } catch (...) {
    }
  }
  // Reached even when the stop threw, so no record counts as open afterwards.
  FInputInfo = nullptr;
  ShowImagePreview(false);
}

// Reopens the current record with its present turn, filters and streams, keeping position and
// pause state. It skips CloseFile, so FInputInfo stays set; after an open by name or item that is
// null and nothing happens.
void TMyFFPlayer::RestoreVideo() {
  try {
    if (FOpening) {
      // A retry already waiting is left to do the work.
      if (TimerOpenFile->isActive()) return;
      OInputInfo = FInputInfo;
      if (OInputInfo) {
        FRetryKind = okInfo;
        TimerOpenFile->stop();
        TimerOpenFile->start();
      }
      return;
    }
    TInputInfo* Info = FInputInfo;
    if (!Info) return;
    // Pause state and position are read before the reopen replaces the file they belong to.
    const bool WasPaused = FFPlayer->Paused();
    FFPlayer->Pause();
    const int64_t t = FFPlayer->CurrentPTS();
    FPreviewTimerTag = 0;
    PreviewTimer->stop();
    TRenderTarget* Screen = FVideoPanel;
    const bool ImagePath = WantsImagePath(false);
    if (ImagePath) {
      PrepareImagePreview();
      Screen = FPnlPlayerPanZoom.get();
      ShowImagePreview(true);
    }
    // The text the reopen starts with (no seek of the file being closed).
    if (!NoRotateApplyFilter && !FDVDRip) FFPlayer->SetVideoFilters(CurrentFilterText());
    ApplyRecordAspect(*Info);
    FFrameSize = TPoint(-1, -1);
    // No guard object here: the catch below clears the flag if the reopen throws.
    FOpening = true;
    FFPlayer->SetDeinterlace(false);
    // The record's streams from the reopen on.
    FFPlayer->SetSubtitleStreamIndex(MyPlayerRecordSubtitle(*Info));
    if (Info->AudioParams.ActiveAudioStream != -1) FFPlayer->SetAudioStreamIndex(Info->AudioParams.ActiveAudioStream);
    // Opened paused, so the seek comes before playback resumes and the start of the file isn't
    // played first.
    FFPlayer->Open(Info->IO.FileName, nullptr, Screen, FPnlPlayerPanZoom.get(), true, -1, -1);
    FOpening = false;
    if (t != INT64_MIN) FFPlayer->Seek(t, TSeekFlags{}, false);
    if (!WasPaused) FFPlayer->Resume();
    if (ImagePath) {
      FPreviewTimerTag = 20;
      PreviewTimer->start();
    } else {
      ShowImagePreview(false);
    }
  } catch (...) {
    FOpening = false;
  }
}
