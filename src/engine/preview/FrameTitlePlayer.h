// TFrameTitleTemplatePlayer: the frame that plays an animated title template in the main window's
// still-preview area. A request (ThreadPlayTemplate) goes to a loader thread, which reads the
// template into a layer document of its own (no editor control) with its duration and effects; one
// posted call then opens it in the frame's image player and shows the frame over the still picture,
// where a timer paints the animation with the template's effects, 16:9 inside the panel. The still
// picture and its play button come back when the animation ends; a template that cannot be read
// leaves the still picture (and the template played before stays the frame's file).
//
// Threads. The loader never touches the frame's widgets or player and never waits for the
// user-interface thread; it reads the frame's file name under FNameLock. Everything else runs on the
// user-interface thread. Destroying the frame stops and joins the loader.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/preview/StillPreviewControls.h"
#include "platform/base/Types.h"
#include "platform/media/FFDecoder.h"

class QTimer;
class TImage32;
class TBitmap32;
class TPlayerImage;
class TPreviewLoader;
class TVideoEffectsManager;
class TVideoItemTitles;
enum TPlayState : uint8_t;

// What the loader read of a template (a failed read: Result holds the error key).
struct TLoadedTitleTemplate {
  QString FileName;
  QString Result;  // "" on success, else "MSG_ERR_FILE_NOT_READ_1" or "_2"
  QString LayersData;
  QString EffectsData;
  int64_t Duration = 0;  // ms
  TFloatPoint PageSize;
  QString Folder;  // the work folder the template's files were unpacked into
};

class TFrameTitleTemplatePlayer : public QWidget {
  Q_OBJECT
public:
  TFrameTitleTemplatePlayer(const TStillPreviewControls& Controls, QWidget* Owner = nullptr);
  ~TFrameTitleTemplatePlayer() override;

  // Controls of the frame.
  QWidget* PanelFrame = nullptr;
  TImage32* ImagePreview = nullptr;  // draft resampler, centred, optimal scaling
  QTimer* PlayerTitleRealign = nullptr;
  QTimer* TimerPreview = nullptr;
  // Forced repaints still to come (the timer's tag).
  int32_t TimerPreviewTag = 0;

  void ThreadPlayTemplate(const QString& AFileName);
  void PlayerResume();
  void PlayerSeek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd);
  void PlayerStop();
  bool IsPlayng();
  void PreviewRealign();
  void TimerPreviewTimer();
  // The template the frame plays (changed only by a load that succeeded).
  QString FileName() const;
  bool Loading() const { return FLoading; }
  TPlayerImage* PlayerTitle() const { return FPlayerTitle.get(); }
  TPreviewLoader* Loader() const { return FLoader.get(); }
  // Loads of templates tried so far.
  int32_t LoadAttempts() const { return FLoadAttempts; }

  // Steps 1 to 4 of a load, on any thread: the template into a headless layer document, its text,
  // a plain copy "ClearTemplate.acdt", its duration and effects.
  static TLoadedTitleTemplate LoadTemplate(const QString& FileName);

private:
  // On the loader thread.
  bool Serve(const QString& Name, uint64_t Generation);
  // On the user-interface thread: the result of a load, then the ready step.
  void TemplateLoaded(const TLoadedTitleTemplate& Loaded, uint64_t Generation);
  void TemplateReady();
  void ShowStillPicture();
  void PlayerState(TPlayState State);
  void AttachPlayerHandlers(bool Attach);

  bool eventFilter(QObject* Watched, QEvent* Event) override;

  TStillPreviewControls FControls;
  std::unique_ptr<TVideoItemTitles> FTitle;
  std::unique_ptr<TPlayerImage> FPlayerTitle;
  std::atomic<bool> FUpdatePosition{false};
  std::unique_ptr<TVideoEffectsManager> FManagerEffects;
  std::unique_ptr<TBitmap32> FPaintBitMap;
  int32_t FPlayerTag = 0;
  bool FClose = false;
  bool FStartPaint = false;
  std::atomic<bool> FLoading{false};
  bool FFillParent = false;
  QString FFolder;  // the work folder of the template played
  QString _LoadPlxTemplateFromFileResult;
  mutable std::mutex FNameLock;  // guards FTitle->TitleFile, which the loader reads
  std::atomic<int32_t> FLoadAttempts{0};
  std::unique_ptr<TPreviewLoader> FLoader;
};
