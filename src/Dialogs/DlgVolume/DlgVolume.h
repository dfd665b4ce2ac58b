// The volume pop-up: a small frameless window with a vertical volume bar and a mute button that
// fades in next to a button, reports every change at once, and fades out after ten seconds without
// use or when the user clicks elsewhere. One pop-up serves the whole program, reached only through
// the four routines below.
//
// The pop-up follows the owner it was last shown for: when that owner is destroyed, it closes
// without a report and forgets the report event and the places it would have written to.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QPropertyAnimation;
class TImageButton;
class TPosbar;
class TTimer;

// One pop-up serves the program's players; the cutting tool has a second one of its own, without the
// mute button (DlgVolumeCuttingVideo.h).
//
// A report: the pop-up, the mute state and the volume.
using TVolumeChangeEvent = std::function<void(QWidget* Sender, bool NewMute, int32_t NewVolume)>;

class TFormVolume : public QWidget {
  Q_OBJECT
public:
  explicit TFormVolume(QWidget* Owner = nullptr);
  ~TFormVolume() override;

  TPosbar* PosBarVolume = nullptr;
  TImageButton* ButtonMute = nullptr;
  TTimer* TimerShow = nullptr;
  TTimer* TimerClose = nullptr;
  // Set: the next close reports nothing.
  int32_t Tag = 0;

  QPointer<QWidget> FOwner;
  bool FAnimClose = false;
  TVolumeChangeEvent FCloseCallback;
  bool* FMutePtr = nullptr;
  int32_t* FVolumePtr = nullptr;
  int32_t FOldVolume = 0;
  // The window's opacity in steps of 0 .. 255 (the fade-in's alpha value).
  int32_t AlphaBlendValue() const { return FAlpha; }
  void SetAlphaBlendValue(int32_t Value);
  bool Closing() const;
  // Without its mute button the pop-up sets the volume alone: its bar takes the whole height and
  // never changes the mute state, which it reports as the caller gave it.
  void SetMuteButtonShown(bool Value);

  // Stores the owner and where to report, places the window standing centred on (X, Y), shows the
  // state and fades in when hidden; the close timer starts again.
  void Arm(QWidget* AOwner, int32_t X, int32_t Y, TVolumeChangeEvent CloseCallback, bool* MutePtr, int32_t* VolumePtr,
           int32_t Max);
  void TimerShowTimer();
  void TimerCloseTimer();
  void PosBarVolumeChangePosEnd(int64_t NewPosition);
  void ButtonMuteClick();
  // Closes: reports the final state unless Tag is set; faded out over 1 s when FAnimClose.
  void FormClose();
  void FormDeactivate();

protected:
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void UpdateHint();
  void SetShape();
  void OwnerDestroyed();
  void Report();
  int32_t FAlpha = 255;
  bool FOwnMute = true;
  QPropertyAnimation* FFadeOut = nullptr;
  QMetaObject::Connection FOwnerWatch;
};

// Shows the pop-up for AOwner standing centred on the screen point (X, Y), or re-arms it when it
// shows; Max is the bar's maximum. With CloseCallback every change is reported to it; without one
// the final state is written to MutePtr and VolumePtr when the pop-up closes.
void ShowFormVolume(QWidget* AOwner, int32_t X, int32_t Y, TVolumeChangeEvent CloseCallback, bool* MutePtr,
                    int32_t* VolumePtr, int32_t Max);
// Closes the pop-up when it shows.
void CloseFormVolume();
// The pop-up exists and shows.
bool IsFormVolumeActive();
// The pop-up shows and Window is the pop-up or one of its children.
bool IsFormVolumeWindow(const QWidget* Window);
// The pop-up (null until first shown).
TFormVolume* FormVolume();
// Frees the pop-up (at the end of the program).
void FreeFormVolume();
