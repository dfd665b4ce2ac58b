/*
 * Keeps a second TFormVolume without its mute button and passes show, hide and query calls on to
 * it, so the fading, timing and reporting stay in that class.
 */
#include "Dialogs/DlgVolumeCuttingVideo/DlgVolumeCuttingVideo.h"

#include <QPointer>

namespace {

QPointer<TFormVolume> gFormVolumeCuttingVideo;

}  // namespace

void ShowVolumeCuttingVideo(QWidget* AOwner, int32_t X, int32_t Y, TVolumeChangeEvent OnChange, bool* MutePtr,
                            int32_t* VolumePtr, int32_t Max) {
  if (!gFormVolumeCuttingVideo) {
    gFormVolumeCuttingVideo = new TFormVolume(nullptr);
    gFormVolumeCuttingVideo->setObjectName(QStringLiteral("FormVolumeCuttingVideo"));
    // Must come before Arm, which reads this setting when it places the bar for a muted caller.
    gFormVolumeCuttingVideo->SetMuteButtonShown(false);
  }
  gFormVolumeCuttingVideo->Arm(AOwner, X, Y, std::move(OnChange), MutePtr, VolumePtr, Max);
}

void HideVolumeCuttingVideo() {
  TFormVolume* F = gFormVolumeCuttingVideo.data();
  if (!F || !F->isVisible()) return;
  // Tag stops the report in FormClose, and the cleared FAnimClose hides the window instead of
  // starting a fade.
  F->Tag = 1;
  F->FAnimClose = false;
  F->FormClose();
}

bool IsVolumeCuttingVideoShown() {
  const TFormVolume* F = gFormVolumeCuttingVideo.data();
  return F && (F->isVisible() || F->Tag >= 1);
}

bool IsVolumeCuttingVideoWindow(const QWidget* Window) {
  const TFormVolume* F = gFormVolumeCuttingVideo.data();
  if (!F || !F->isVisible() || !Window) return false;
  return Window == F || F->isAncestorOf(Window);
}

TFormVolume* FormVolumeCuttingVideo() { return gFormVolumeCuttingVideo.data(); }

void FreeFormVolumeCuttingVideo() { delete gFormVolumeCuttingVideo.data(); }
