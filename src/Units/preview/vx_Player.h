// vx_Player: TMyFFPlayer, the single-clip player of the clip dialogs (crop, trimming, censorship,
// colour curves, pan and zoom). It plays one media file on the owner's render target through an
// inner new-back-end player, with a separate sound player for files whose sound has more than two
// channels while the speed is not 1, and a subtitle extractor. It never touches the project.
//
// The sources: vx_Player.cpp (the object, commands, queries, sound, events) and vx_PlayerOpen.cpp
// (opening and closing a file, the retry of a failed open, the open-time filter text).
//
// Threads. Every command, query and timer runs on the user-interface thread. The frame hook runs on
// the inner player's threads: it copies the frame into CurrentBitmap (while no target is set) only
// when it gets CurrentBitmapLock at once; an owner that reads CurrentBitmap locks it for its copy.
//
// Still to come with the later work on this player: the filters, orientation and speed of a played
// file (UpdateVideoFilters hands on the open-time text, the orientation setters only store into the
// chain, PlaybackSpeed only sets the inner player's speed), subtitles (no subtitle stream is
// extracted yet) and the image preview path for turned pictures (it draws nothing).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "Units/media/vxFFMpegOld.h"
#include "Units/project/SP_Classes.h"
#include "platform/base/Types.h"

class QTimer;
class QObject;
class TFFEncoder;
class TFFPlayer;
class TInputInfo;
class TRenderTarget;
class TRenderTargetWidget;
class TVideoEffectsManager;
class TVideoItem;

// Which open builds a filter text: by name, by clip item, by input record.
enum TMyFFPlayerOpenKind : uint8_t { okFile, okItem, okInfo };

// What the open-time filter text is made of.
struct TMyFFPlayerFilterArgs {
  TMyFFPlayerOpenKind Kind = okFile;
  bool EffectsEnabled = false;
  int32_t Brightness = 0, Contrast = 0, Saturation = 0, Hue = 0;
  TPoint VideoSize{0, 0};
  bool Deinterlaced = false;
  QString FileName;
  TCropInfo CropInfo;
  bool NoRotateApplyFilter = false;
  int32_t AngleRotate = 0;
};

// The filter text an open hands the inner player: colour, scale, deinterlacer, crop, rotation.
QString MyFFPlayerOpenFilters(const TMyFFPlayerFilterArgs& A);

class TMyFFPlayer : public TObject {
public:
  using TPlayStateEvent = TPlayerCustom::TPlayStateEvent;
  using TPositionEvent = TPlayerCustom::TPositionEvent;
  using TFileOpenEvent = TPlayerCustom::TFileOpenEvent;

  TMyFFPlayer();
  ~TMyFFPlayer() override;
  QString ClassName() const override { return QStringLiteral("TMyFFPlayer"); }

  // ---- Opening (vx_PlayerOpen.cpp) ----
  bool OpenFile(const QString& FileName, bool Play);
  bool OpenFileItem(TVideoItem* AVideoItem, bool Play, const QString& AVideoFilters);
  // AInputInfo is the caller's and must outlive the open.
  bool OpenFileInfo(TInputInfo* AInputInfo, bool Play);
  void CloseFile();
  void RestoreVideo();
  void UpdateVideoFilters();

  // ---- Commands ----
  void PlayPause();
  void Resume();
  void Pause();
  void Stop(bool AWait);
  void Seek(int64_t Position, bool WaitForSeekEnd);
  void SeekAbort();
  bool Seeking();
  void StepToNextFrame();
  void BackFrame();
  void NextFrame();
  bool Playing();
  bool Paused();
  // A file is open and no open runs.
  bool Opening() const;
  void ForceRefresh();
  void UpdateScreenPosition();
  void SetTriggerEventInMainThread(bool Value);

  // ---- Properties ----
  int64_t Time();
  int64_t Duration();
  virtual int64_t GetFrameDuration();
  int64_t FrameDuration() { return GetFrameDuration(); }
  bool Mute();
  void SetMute(bool Value);
  int32_t Volume() const { return FVolume; }
  void SetVolume(int32_t Value);
  TRenderTarget* VideoPanel() const { return FVideoPanel; }
  void SetVideoPanel(TRenderTarget* Value) { FVideoPanel = Value; }
  // The inner player; null while a DVD title name is the current file.
  TPlayerCustom* FFMpegPlayer() const;
  TPlayerNew* InnerPlayer() const { return FFPlayer.get(); }
  TFFPlayer* AudioPlayer() const { return FFAudioPlayer.get(); }
  TInputInfo* InputInfo() const { return FInputInfo; }
  QImage CurrentFrame();
  QString CurrentFrameName();
  TPoint FrameSize() const { return FFrameSize; }
  TPoint ScreenFrameSize() const { return FScreenFrameSize; }
  TPoint VideoSize() const { return FVideoSize; }
  void SetVideoSize(TPoint Value) { FVideoSize = Value; }
  // Stored only: there is one screen driver.
  bool DirectDrawMode() const { return FDirectDrawMode; }
  void SetDirectDrawMode(bool Value) { FDirectDrawMode = Value; }
  bool EffectsEnabled() const { return FEffectsEnabled; }
  void SetEffectsEnabled(bool Value) { FEffectsEnabled = Value; }
  TVideoEffectsManager* Effects() const { return FEffectsManager.get(); }
  int32_t AngleRotate() const;
  void SetAngleRotate(int32_t Value);
  bool HFlip() const;
  void SetHFlip(bool Value);
  bool VFlip() const;
  void SetVFlip(bool Value);
  bool PreviewTimerOn() const { return FPreviewTimerOn; }
  void SetPreviewTimerOn(bool Value) { FPreviewTimerOn = Value; }
  bool DVDRip() const { return FDVDRip; }
  bool PreparingSubtitle() const { return FPreparingSubtitle; }
  const QString& FileName() const { return FFileName; }
  bool Deinterlaced() const { return FDeinterlaced; }
  void SetDeinterlaced(bool Value) { FDeinterlaced = Value; }
  int32_t ExtSubtitleIndex() const { return FExtSubtitleIndex; }
  const QString& SubtitleExtFile() const { return FSubtitleExtFile; }
  double PlaybackSpeed() const { return FPlaybackSpeed; }
  void SetPlaybackSpeed(double Value);
  float AspectRatio();
  void SetAspectRatio(float Value);
  TColor BackColor();
  void SetBackColor(TColor Value);
  int32_t CountChannels() const { return FCountChannels; }
  // The retry of a failed open: the timer's state and its tag (1: one failure passed over).
  bool OpenRetryPending() const;
  int32_t OpenRetryTag() const { return FTimerOpenFileTag; }
  // The restart after the end: the timer's state and its tag (10: resume).
  bool RestartPending() const;

  TPlayStateEvent OnState;
  TPositionEvent OnPosition() const { return FPositionEvent; }
  void SetOnPosition(TPositionEvent Handler);
  TFileOpenEvent OnFileOpen() const { return FOnFileOpen; }
  void SetOnFileOpen(TFileOpenEvent Handler);

  bool NoRotateApplyFilter = false;
  QString MSG_Prepare_Subtitle;
  int32_t Tag = 0;
  TCropInfo CropInfo;
  // The latest frame while no target is set, and the lock that guards it.
  std::mutex CurrentBitmapLock;
  QImage CurrentBitmap;

  // The pause before the restart after the end, and between a failed open and its retry, ms.
  static constexpr int32_t RestartMs = 55;
  static constexpr int32_t OpenRetryMs = 200;

private:
  // The open sequence shared by the three opens.
  bool OpenWith(TMyFFPlayerOpenKind Kind, const QString& Name, TVideoItem* Item, TInputInfo* Info, bool Play,
                const QString& Filters);
  bool OpenOnce(TMyFFPlayerOpenKind Kind, const QString& Name, TVideoItem* Item, TInputInfo* Info, bool Play,
                const QString& Filters, bool& Retry);
  QString OpenFiltersFor(TMyFFPlayerOpenKind Kind) const;
  // The record's picture ratio for the inner player (turned pictures: its inverse).
  void ApplyRecordAspect(const TInputInfo& Info);
  bool MultiChannelSound() const { return FCountChannels > 2 && FPlaybackSpeed != 1.0; }
  bool ItemPanZoom() const;
  void FrameHook(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate);
  void BugRemoveTimerTimer();
  void TimerOpenFileTimer();
  void RepaintPanel();

  std::unique_ptr<QObject> FContext;  // the timers' owner
  QTimer* BugRemoveTimer = nullptr;
  int32_t FBugRemoveTimerTag = 0;
  QTimer* TimerOpenFile = nullptr;
  int32_t FTimerOpenFileTag = 0;
  QTimer* PreviewTimer = nullptr;
  int32_t FPreviewTimerTag = 0;
  bool FDVDRip = false;
  bool FOpening = false;
  TInputInfo* FInputInfo = nullptr;
  TInputInfo* OInputInfo = nullptr;
  std::unique_ptr<TPlayerNew> FFPlayer;
  TRenderTarget* FVideoPanel = nullptr;
  TPoint FFrameSize{-1, -1};
  TPoint FScreenFrameSize{0, 0};
  bool FEffectsEnabled = false;
  std::unique_ptr<TVideoEffectsManager> FEffectsManager;
  bool FMute = false;
  int32_t FVolume = 128;
  int64_t FCurPTS = 0;
  int32_t FTagSeek = 0;
  std::unique_ptr<TRenderTargetWidget> FPnlPlayerPanZoom;
  bool FPreviewTimerOn = false;
  TVideoItem* FVideoItem = nullptr;
  TPositionEvent FPositionEvent;
  TFileOpenEvent FOnFileOpen;
  bool FDeinterlaced = false;
  QString FSubtitleExtFile;
  int32_t FExtSubtitleIndex = -1;
  std::unique_ptr<TFFEncoder> FFEncoder;
  QString FFileName;
  QStringList FDelFiles;
  bool PrepPause = false;
  bool FPreparingSubtitle = false;
  int32_t FCountChannels = 0;
  std::unique_ptr<TFFPlayer> FFAudioPlayer;
  double FPlaybackSpeed = 1.0;
  TPoint FVideoSize{0, 0};
  bool FDirectDrawMode = false;
  // The open a failure passed over tries again (by name, by item, or the record in OInputInfo).
  TMyFFPlayerOpenKind FRetryKind = okInfo;
  QString FRetryName;
  TVideoItem* FRetryItem = nullptr;
  QString FRetryFilters;
};
