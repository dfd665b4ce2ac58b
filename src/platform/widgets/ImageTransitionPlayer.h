// The image-transition control: a picture in a panel that plays a numbered transition (the effects of
// ImageTransitions.h) from an old picture to a new one, automatically on a thread of its own or by
// hand, percent by percent.
//
// Execute asks OnStart for the two pictures (Picture: the new one, Screen: the old one) and keeps
// them as one immutable set; every frame is drawn from the set current when its step began, so the
// owner may prepare new pictures at any time. In automatic mode (Manual false) a thread draws a frame
// every Delay ms, Step percent further, skipping steps when it falls behind, and posts each frame and
// its progress to the UI thread (it never waits for it); at 100 the play ends, OnProgress and then
// OnStop follow on the UI thread. In manual mode SetProgress draws the moment at once. Stop joins the
// thread within one step. Mask is passed to the effect as it stands (null: the effect's own choice).
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/Object.h"
#include "platform/raster/Bitmap32.h"

class TImageTransitionPlayer : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TImageTransitionPlayer(QWidget* Parent = nullptr);
  ~TImageTransitionPlayer() override;
  QString ClassName() const override { return QStringLiteral("TImageTransitionPlayer"); }

  // The picture shown while nothing plays (centred, stretched to fit keeping its proportions).
  TBitmap32& Picture() { return FPicture; }
  void PictureChanged();

  int32_t Style = 1;      // the effect number
  bool Manual = false;    // manual: the progress moves only by SetProgress
  int32_t Step = 1;       // percent per frame
  int32_t Delay = 10;     // ms per frame

  bool Busy() const { return FBusy; }
  // No picture to show.
  bool Empty() const { return FPicture.Empty() && !FSet; }
  int32_t Progress() const { return FProgress.load(); }
  void SetProgress(int32_t Percent);
  void Execute();
  void Stop();
  // The picture on screen now (the last frame drawn, or Picture).
  QImage Shown() const;

  std::function<void(TObject* Sender, TBitmap32& Picture, TBitmap32& Screen)> OnStart;
  TNotifyEvent OnProgress;
  TNotifyEvent OnStop;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  struct TSet {
    TBitmap32 Old, New;
    int32_t Style = 1;
  };
  void DrawAt(const TSet& Set, int32_t Percent, QImage& Out) const;
  // The play thread: from percent From, StepSize percent every DelayMs ms.
  void Run(std::shared_ptr<const TSet> Set, int32_t From, int32_t StepSize, int32_t DelayMs);
  void TakeFrame();
  void JoinThread();

  TBitmap32 FPicture;
  std::shared_ptr<const TSet> FSet;
  bool FBusy = false;
  std::atomic<int32_t> FProgress{0};
  std::thread FThread;
  std::atomic<bool> FStopAsked{false};
  mutable std::mutex FFrameLock;
  QImage FFrame;            // the last frame drawn, shown
  QImage FPending;          // a frame the thread posted, not yet taken
  int32_t FPendingProgress = 0;
  bool FPendingEnd = false;
  // A step is waiting to be taken; its frame may be empty (pictures not loaded yet, a failed
  // draw), yet its progress and its end still count.
  bool FHasPending = false;
  bool FPosted = false;
};
