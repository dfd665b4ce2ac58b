// TFramePlayerFootage: the frame that previews one video (a stock-footage clip, a footage project
// ".tsrclip", a file of the media browser) in the main window's still picture. It owns a player
// without sound and a loader thread that opens a requested file without blocking the window; a
// 33 ms timer copies each frame into the still picture and the title transport bar follows the
// player. A request that cannot be opened (a file still being downloaded) is tried again once a
// second until another one comes.
//
// Threads. The loader opens the player itself (no screen: frames are read through the player's
// frame buffer), with the player's events detached meanwhile, and posts the rest (the display size,
// the bars, the buttons, the timer) to the user-interface thread; FLoading clears there. It never
// waits for the user-interface thread and touches no widget. Destroying the frame stops the player
// (an open running on the loader ends) and joins the loader.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/preview/StillPreviewControls.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class QTimer;
class TFFPlayer;
struct TBitmapHandle;
class TPreviewLoader;
enum TPlayState : uint8_t;

// The display size of a coded W x H picture with sample aspect SarNum:SarDen (not a positive ratio:
// 1:1): the coded height, and the width at that height with its lowest bit cleared. (0, 0) for a
// side that is not positive or a width past 16384.
TPoint FootageDisplaySize(int32_t W, int32_t H, int32_t SarNum, int32_t SarDen);
// The footage preview's copy of a 32-bit frame buffer into Still: its rows one by one (a decoder's
// rows may be padded past the picture), resized (linear, not fitted) to Display when that is known
// and differs, through Work. False for a buffer that is not 32-bit or is empty.
bool FootageCopyFrame(const TBitmapHandle& Raw, TPoint Display, TBitmap32& Work, TBitmap32& Still);
// One frame's duration in microseconds for a frame rate Num:Den; 40000 when it gives none.
int64_t FootageFrameDuration(int32_t Num, int32_t Den);

class TFramePlayerFootage : public QWidget {
  Q_OBJECT
public:
  TFramePlayerFootage(const TStillPreviewControls& Controls, QWidget* Owner = nullptr);
  ~TFramePlayerFootage() override;

  QWidget* PanelFrame = nullptr;
  QTimer* TimerPreview = nullptr;
  // Forced copies still to come (the timer's tag).
  int32_t TimerPreviewTag = 0;
  // Whether a frame of the player went into the still since the owner last cleared it: the still is
  // then the player's, and a picture made elsewhere of the same file does not go over it.
  bool StillPainted = false;

  // Asks the loader for a file; errors are ignored.
  void ThreadPlayFootage(const QString& AFileName);
  // Opens the file now on the calling thread (the loader's); true when it opened.
  bool PlayerFootageOpenFile(const QString& AFileName, bool Deinterlace = false);
  void PlayerResume();
  void PlayerStop();
  bool IsPlayng() const;
  void TimerPreviewTimer();
  // The player's file.
  QString FileName() const;
  bool Loading() const { return FLoading; }
  bool LoadingFile() const { return FLoadingFile; }
  int64_t FrameDuration() const { return FFrameDuration; }
  TPoint Size() const;
  TFFPlayer* PlayerFootage() const { return FFPlayer.get(); }
  TPreviewLoader* Loader() const { return FLoader.get(); }
  // Sound for the files opened from now on (the footage previews play none), and its mute.
  void SetSoundEnabled(bool Value);
  void SetMute(bool Value);

  // An owner's hooks, run on the user-interface thread after the frame's own handling: the player's
  // position in microseconds and its state. Detached while the loader opens a file.
  std::function<void(int64_t)> OnPlayerPosition;
  std::function<void(TPlayState)> OnPlayerState;
  // Run on the user-interface thread once the loader has opened a file: the open's own position
  // report may have come while the hooks were detached.
  std::function<void()> OnFileOpened;

private:
  bool Serve(const QString& Name, uint64_t Generation);
  void PlayerState(TPlayState State);
  void AttachPlayerHandlers(bool Attach);
  // The controls of the transport bar on or off (none opened: Max 0).
  void BarOpened(bool Opened, int64_t DurationMs);

  TStillPreviewControls FControls;
  std::unique_ptr<TFFPlayer> FFPlayer;
  std::atomic<bool> FUpdatePosition{false};
  std::atomic<bool> FClose{true};
  bool FStartPaint = false;
  std::atomic<bool> FLoading{false};
  std::atomic<int64_t> FFrameDuration{0};
  std::atomic<bool> FLoadingFile{false};
  mutable std::mutex FSizeLock;  // guards FSize (written by the loader, read by the timer)
  TPoint FSize{0, 0};
  std::atomic<bool> FDeinterlace{false};  // the window's setting when the request was made
  TBitmap32 FWork;  // a frame on its way to the display size
  std::unique_ptr<TPreviewLoader> FLoader;
};
