// ClipPlayer: TMyFFPlayer, the single-clip player of the clip dialogs (crop, trimming, censorship,
// colour curves, pan and zoom). It plays one media file on the owner's render target through an
// inner new-back-end player, with a separate sound player for files whose sound has more than two
// channels while the speed is not 1, and a subtitle extractor. It never touches the project.
//
// The sources: ClipPlayer.cpp (the object, commands, queries, sound, events), ClipPlayerOpen.cpp
// (opening and closing a file, the retry of a failed open), ClipPlayerFilters.cpp (the filter texts,
// orientation, speed, the sound and subtitle streams, the subtitle extraction and its hook) and
// ClipPlayerImagePath.cpp (the image preview path of turned pictures).
//
// Threads. Every command, query and timer runs on the user-interface thread. The frame hooks run on
// the inner player's threads: the frame hook copies the frame into CurrentBitmap (while no target is
// set) only when it gets CurrentBitmapLock at once; an owner that reads CurrentBitmap locks it for
// its copy, as the image preview path does. The subtitle-preparation hook shares only its locked
// record (the deferred pause and the text geometry) and posts the pause it carries out to the
// user-interface thread; it never calls the player itself.
//
// The sound at other speeds: the inner player keeps its sound at every speed, so while the sound
// player carries the sound (more than two channels, a speed from 0.5 to 2 other than 1) the inner
// player is muted; Mute tells and sets what the user chose.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/media/OldBackend.h"
#include "engine/project/StoryboardThumbnails.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class QTimer;
class QObject;
class TImage32;
struct TTerminateInfo;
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

// What the current filter text adds to the open-time one's sources.
struct TMyFFPlayerUpdateArgs {
  TMyFFPlayerFilterArgs Base;  // Kind is not read
  int32_t VideoStabFilter = 0;
  QString SubtitleExtFile;
  int32_t ExtSubtitleIndex = -1;
  QString ExtractedFile;  // the extracted subtitle file to burn in; empty: none
};

// The current filter text: colour, stabiliser, deinterlacer, crop, rotation, burned-in subtitles.
QString MyFFPlayerUpdateFilters(const TMyFFPlayerUpdateArgs& A);

// The subtitle stream a record chose, as a stream index of the file; -1 for none or one outside its
// list.
int32_t MyPlayerRecordSubtitle(const TInputInfo& Info);

// Whether AR and Width / Height agree to Precision decimals (truncated). A zero height or a ratio
// that is not finite agrees with anything: nothing is resampled for it.
bool EquallyAspectRatio(double AR, int32_t Width, int32_t Height, int32_t Precision);

// The picture one tick of the image preview path paints: Frame through Chain (its effects, turn and
// flips, once) in Work, corrected to the display aspect R when R and FrameSize disagree into
// Resampled; the one that holds the picture, null for an empty one. Both bitmaps are kept by the
// caller from tick to tick. The caller holds Chain's lock.
const TBitmap32* MyFFPlayerImagePathPicture(const QImage& Frame, TVideoEffectsManager& Chain, double R,
                                            TPoint FrameSize, int32_t AngleRotate, TBitmap32& Work,
                                            TBitmap32& Resampled);

// The size of a frame's picture shown at the display aspect ratio R: the width kept (turns of 0 and
// 180) or the height kept (quarter turns), the other side from R, rounded; Size itself when R is
// not above 0 or not finite or the size is empty.
TPoint MyFFPlayerAspectSize(TPoint Size, double R, int32_t AngleRotate);

class TMyFFPlayer : public TObject {
public:
  using TPlayStateEvent = TPlayerCustom::TPlayStateEvent;
  using TPositionEvent = TPlayerCustom::TPositionEvent;
  using TFileOpenEvent = TPlayerCustom::TFileOpenEvent;

  TMyFFPlayer();
  ~TMyFFPlayer() override;
  QString ClassName() const override { return QStringLiteral("TMyFFPlayer"); }

  // ---- Opening (ClipPlayerOpen.cpp) ----
  bool OpenFile(const QString& FileName, bool Play);
  bool OpenFileItem(TVideoItem* AVideoItem, bool Play, const QString& AVideoFilters);
  // AInputInfo is the caller's and must outlive the open.
  bool OpenFileInfo(TInputInfo* AInputInfo, bool Play);
  void CloseFile();
  void RestoreVideo();

  // ---- Filters, orientation, speed and streams (ClipPlayerFilters.cpp) ----
  // Hands the current filter text to the inner player, in force from its own position at once.
  void UpdateVideoFilters();
  // The current filter text as UpdateVideoFilters builds it.
  QString CurrentFilterText() const;
  // The input record's chosen sound stream, and its chosen subtitle stream, at the position shown.
  void UpdateActiveStreams();
  void UpdateActiveSubtitleStream();

  // ---- Image preview path (ClipPlayerImagePath.cpp) ----
  void PrepareImagePreview();
  // One tick of the path's timer (55 ms while it runs).
  void PreviewTimerTimer();
  // The picture control over the video panel; null before the path was first used.
  TImage32* ImagePreview() const;
  bool PreviewTimerActive() const;
  int32_t PreviewTimerTag() const { return FPreviewTimerTag; }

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
  void SetEffectsEnabled(bool Value);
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
  void SetDeinterlaced(bool Value);
  int32_t ExtSubtitleIndex() const { return FExtSubtitleIndex; }
  // -1 stores 0; a stream i of the file opened is extracted into a temporary ".ass" file and burned
  // in when the extraction ends (with SubtitleExtFile set, that file's stream i is burned in).
  void SetExtSubtitleIndex(int32_t Value);
  const QString& SubtitleExtFile() const { return FSubtitleExtFile; }
  void SetSubtitleExtFile(const QString& Value);
  // The temporary subtitle files the extractions wrote (the last one is burned in).
  const QStringList& DelFiles() const { return FDelFiles; }
  TFFEncoder* Encoder() const { return FFEncoder.get(); }
  // The deferred pause of an extraction and its frame count, and the geometry of the text drawn
  // while extracting (under their lock).
  bool PrepPause() const;
  int32_t Tag() const;
  int32_t WSubMsg() const;
  int32_t HSubMsg() const;
  int32_t FontSizeMsg() const;
  double PlaybackSpeed() const { return FPlaybackSpeed; }
  // A speed that is not above 0 or not finite counts as 1.
  void SetPlaybackSpeed(double Value);
  // The sound player carries the sound now (more than two channels, speed 0.5 .. 2 but not 1).
  bool AudioPlayerCarries() const;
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
  // The sound player follows the inner player's play, pause and seeks.
  bool MultiChannelSound() const { return AudioPlayerCarries(); }
  bool ItemPanZoom() const;
  void FrameHook(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate);
  // The inner player's mute: the user's, or on while the sound player carries the sound.
  void ApplyInnerMute();
  // Whether the image preview path shows the picture (the inner player plays off screen).
  bool WantsImagePath(bool Flips) const;
  void ShowImagePreview(bool Show);
  // The orientation switches' common steps after the chain took the value.
  void OrientationChanged();
  void SetFlip(bool Horizontal, bool Value);
  // The text geometry from a frame of width W (the text measured at 16 points first).
  void ComputeSubtitleGeometry(int32_t W);
  void ComputeSubtitleGeometryFromFrame();
  void SubtitleMessageVideoHook(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate);
  void FFEncoderTerminate(const TTerminateInfo& Info);
  // A seek of the inner player to its own position, waiting when it is paused: a new filter text or
  // stream choice takes effect at once.
  void RestartAtPosition();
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
  QPointer<TImage32> FImagePreview;  // a child of the video panel's widget, which may free it
  // The pictures of the image preview path, kept from tick to tick.
  TBitmap32 FPathWork;
  TBitmap32 FPathPicture;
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
  // What the subtitle-preparation hook shares with the user-interface thread.
  struct TSubtitleHookState {
    bool PrepPause = false;
    int32_t Tag = 0;
    int32_t WSubMsg = 0;
    int32_t HSubMsg = 0;
    int32_t FontSizeMsg = 16;
    QString Msg;  // MSG_Prepare_Subtitle as the hook draws it (taken when the hook is installed)
  };
  mutable std::mutex FSubLock;  // guards FSub
  TSubtitleHookState FSub;
  std::atomic<bool> FSubtitleHookOn{false};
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
