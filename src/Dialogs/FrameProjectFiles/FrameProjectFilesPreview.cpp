// The preview of the browser's selected file in the window's player area: a picture or a video's
// first frame in the still picture, a video played there by the footage preview player (play, bar
// seeking, frame steps, mute, full screen, frame save), a sound in the sound preview played by the
// window's audio player.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "engine/audio/BassPlayer.h"
#include "engine/media/ConversionTypes.h"
#include "engine/preview/FrameFootagePlayer.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "platform/base/Exceptions.h"
#include "platform/media/FFPlayer.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"
#include "platform/widgets/Label.h"

namespace {

const QString TxtPreviewFailed = QStringLiteral("Не удалось загрузить файл предпросмотра.");

// The bar and the captions count in milliseconds while FormatMediaTime is given a thousand times
// that, so 1500 goes in as 1500000 microseconds.
QString TimeText(int64_t Ms) { return FormatMediaTime(Ms * 1000, true, true); }

// isHidden looks at the widget's own hidden state, so a panel that was shown but sits in a hidden
// parent still counts as visible. A null control counts as not visible.
bool Visible(const QWidget* W) { return W && !W->isHidden(); }

}  // namespace

// Has to run before the first CreatePreviewPlayer, which hands FPreview.Still to the player when
// it constructs it. The sound preview gets its own copy of the controls and asks for the current
// file through CurrentSound. That callback returns false when no item is current.
void TFrameProjectFiles::BindPreviewControls(const TProjectFilesPreviewControls& Controls) {
  FPreview = Controls;
  FSoundPreview.Controls = Controls;
  // The browser's current item, shown by its file's name.
  FSoundPreview.CurrentSound = [this](QString& File, QString& Name) {
    const int32_t Current = CurrentItem();
    if (Current < 0) return false;
    File = ImageEnFiles->ImageTopText(Current);
    Name = QFileInfo(File).fileName();
    return true;
  };
  UpdateMuteTitleButton();
}

// ---- The preview player ----

void TFrameProjectFiles::CreatePreviewPlayer() {
  // One player serves the frame for all its videos, so callers may call this before each use and
  // only the first call builds anything.
  if (FFramePlayerVideo) return;
  if (QWidget* B = FPreview.Still.ButtonPlayFootage) B->hide();
  auto* P = new TFramePlayerFootage(FPreview.Still);
  P->setObjectName(QStringLiteral("FFramePlayerVideo"));
  // Parked far to the left and hidden: the visible picture is the still image control, not this
  // widget.
  P->move(-10000, P->y());
  P->hide();
  // The browser's videos play with their sound (muted by the mute button).
  P->SetSoundEnabled(true);
  P->OnPlayerPosition = [this](int64_t Position) { PlayerPositionEvent(Position); };
  P->OnPlayerState = [this](TPlayState State) { PlayerStateEvent(State); };
  // The opened video's still is the player's frame, also when the open's position report came while
  // the player's hooks were off: the player's tick paints it, trying again until it has a frame.
  P->OnFileOpened = [this] {
    // With the play button down no extra paint is asked for; TimerPreviewTag = 1 is the request
    // for a single repaint of the frame the player holds.
    if (FFramePlayerVideo && !(FPreview.Still.ButtonTitlePlay && FPreview.Still.ButtonTitlePlay->Down()))
      FFramePlayerVideo->TimerPreviewTag = 1;
  };
  FFramePlayerVideo = P;
}

// Both the state and the pause flag are tested, because a player can be in psPlay or psResume and
// still be paused.
bool TFrameProjectFiles::PreviewPlaying() const {
  if (!FFramePlayerVideo || !FFramePlayerVideo->PlayerFootage()) return false;
  const TPlayState S = FFramePlayerVideo->PlayerFootage()->PlayState();
  return (S == psPlay || S == psResume) && !FFramePlayerVideo->PlayerFootage()->Paused();
}

// Also puts the two play buttons into their paused look, and does so even when there is no player
// yet. Code that pauses the player directly has to set the buttons itself, as StopVideo does.
void TFrameProjectFiles::PausePreview() {
  if (FFramePlayerVideo && FFramePlayerVideo->PlayerFootage()) FFramePlayerVideo->PlayerFootage()->Pause();
  if (QWidget* B = FPreview.Still.ButtonPlayFootage) B->show();
  if (FPreview.Still.ButtonTitlePlay) FPreview.Still.ButtonTitlePlay->SetDown(false);
}

void TFrameProjectFiles::ShowTitleTime() {
  if (FPreview.LabelTitleTime && FPreview.Still.ProgressBarTitle)
    FPreview.LabelTitleTime->SetCaption(TimeText(FPreview.Still.ProgressBarTitle->Position()));
}

// Aborts a running seek and waits for it to end, so that the caller can start another. Events run
// during the wait, so callers must expect changed state afterwards; user input is held back, which
// keeps clicks from re-entering the handlers here.
void TFrameProjectFiles::WaitSeekEnd() {
  if (!FFramePlayerVideo) return;
  TFFPlayer* P = FFramePlayerVideo->PlayerFootage();
  if (!P || !P->Seeking()) return;
  P->SeekAbort();
  QElapsedTimer Clock;
  Clock.start();
  // The wait for an aborted seek never passes a second; the window stays alive meanwhile.
  while (FFramePlayerVideo && P->Seeking() && Clock.elapsed() < 1000)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

// ---- Stopping ----

void TFrameProjectFiles::StopVideo() {
  // Taken before the player is stopped and hidden below, so it tells what was on show when the
  // call came.
  const bool NeedMain = Visible(FPreview.PanelPlayerSound) || Visible(FPreview.Still.PanelTitleSlidePreview);
  if (FFramePlayerVideo && FFramePlayerVideo->PlayerFootage()) {
    // Only a preview that was really playing gets its play button and bottom panel brought back;
    // one already paused has its buttons set.
    if (PreviewPlaying()) {
      FFramePlayerVideo->PlayerFootage()->Pause();
      if (QWidget* B = FPreview.Still.ButtonPlayFootage) B->show();
      if (FPreview.PanelPlayerTitleBottom) FPreview.PanelPlayerTitleBottom->show();
    }
    FFramePlayerVideo->PlayerStop();
    FFramePlayerVideo->hide();
  }
  if (TimerVideoProgress) TimerVideoProgress->SetEnabled(false);
  // The project player returns only when a preview was on show and no item is current. While an
  // item is selected its preview stays in place.
  if (NeedMain && CurrentItem() < 0 && FHost) FHost->FilesPlayerShow();
}

// ---- Selection ----

void TFrameProjectFiles::ImageEnFilesImageSelect(int32_t) {
  // Off for each new selection; only the video branch at the end turns it on again, so a picture
  // or a sound leaves it stopped.
  if (TimerVideoProgress) TimerVideoProgress->SetEnabled(false);
  ButtonDeleteUpdate();
  const int32_t Current = CurrentItem();
  if (Current < 0) {
    if (FHost) FHost->FilesPlayerShow();
    return;
  }
  if (PreviewPlaying()) PausePreview();
  ImageEnFiles->viewport()->update();
  // With two or more items selected there is no single file to show, so the preview keeps what it
  // has.
  if (ImageEnFiles->MultiSelectedImages().size() >= 2) return;
  // An item's tag packs two numbers: the last digit is the kind and the rest is the state. A tag
  // of 23 gives kind 3 and state 2.
  const int32_t Kind = ImageEnFiles->ImageTag(Current) % 10;
  QString File = ImageEnFiles->ImageTopText(Current);
  TBassPlayer* Bass = FPreview.BassPlayer;
  if (Kind == pfkAudio) {
    const bool SoundHidden = !Visible(FPreview.PanelPlayerSound);
    // Closing before the mode is read below makes a hidden sound panel start afresh: the player
    // then reports bsmClose, and the file is opened even if it was the last one played.
    if (SoundHidden && Bass) Bass->Close();
    const bool WasClosed = !Bass || Bass->Mode() == bsmClose;
    // A sound that is already open under the same name is left alone, so selecting it again does
    // not interrupt it.
    if (Bass && (Bass->Mode() == bsmClose || Bass->FileName() != File)) {
      // A sound that fails to open must not break the selection: the error is dropped here and the
      // sound panel is still shown.
      try {
        OpenSoundItem(false);
        TimerSoundProgressTimer();
      } catch (...) {
      }
    }
    if ((SoundHidden || WasClosed) && FHost) FHost->FilesPlayerSoundShow();
    if (FPreview.ButtonSoundPlay) FPreview.ButtonSoundPlay->setEnabled(true);
    return;
  }
  // Any other kind silences the sound preview first. The file stays open in the audio player,
  // which is why the sound branch compares file names.
  if (Bass && Bass->Mode() != bsmClose) {
    if (Bass->Mode() == bsmPlay) Bass->Pause();
    Bass->Stop();
  }
  // When FileOf refuses the item, the project player comes back and no preview is requested.
  if (!FileOf(Current, File)) {
    if (FHost) FHost->FilesPlayerShow();
    return;
  }
  if (FHost) FHost->FilesStillShow();
  // Created with the first picture or video and then kept. Its results reach ShowFilePreview on
  // the main thread, after this method has returned.
  if (!ThreadFilePreview)
    ThreadFilePreview = std::make_unique<TThreadFilePreview>(this, [this](TFilePreviewResult& R) { ShowFilePreview(R); });
  TFilePreviewRequest Request;
  Request.FileName = File;
  Request.Kind = Kind;
  Request.State = ImageEnFiles->ImageTag(Current) / 10;
  Request.Height = FHost ? FHost->FilesStillHeight() : 1080;
  // The still of this selection is the player's once it paints a frame, whichever comes first.
  if (FFramePlayerVideo) FFramePlayerVideo->StillPainted = false;
  // Replaces a request that is still waiting, so quick browsing through many files does not pile
  // up decodes.
  ThreadFilePreview->Update(Request);
  // A video gets its still from two sides: the preview thread decodes the first frame while the
  // player opens the file. StillPainted, cleared above, lets ShowFilePreview tell whether the
  // player was first.
  if (Kind == pfkVideo) {
    CreatePreviewPlayer();
    if (QWidget* B = FPreview.Still.ButtonPlayFootage) {
      B->show();
      B->setEnabled(true);
    }
    if (FPreview.PanelPlayerTitleBottom) FPreview.PanelPlayerTitleBottom->show();
    TFFPlayer* P = FFramePlayerVideo->PlayerFootage();
    // A stopped player has to load again even when it carries the right file name.
    if (FFramePlayerVideo->FileName() != File || P->PlayState() == psStop)
      FFramePlayerVideo->ThreadPlayFootage(File);
    else
      FFramePlayerVideo->TimerPreviewTag = 1;  // it holds this file already: it paints its frame again
    if (TimerVideoProgress) TimerVideoProgress->SetEnabled(true);
  } else {
    if (FFramePlayerVideo) FFramePlayerVideo->hide();
    if (QWidget* B = FPreview.Still.ButtonPlayFootage) B->hide();
    if (FPreview.PanelPlayerTitleBottom) FPreview.PanelPlayerTitleBottom->hide();
  }
}

// Arrives some time after the request, so the selection is checked again. The thread drops results
// overtaken by a newer request, but selecting a sound or nothing makes no request; the file name
// comparison catches those cases.
void TFrameProjectFiles::ShowFilePreview(TFilePreviewResult& Result) {
  const int32_t Current = CurrentItem();
  if (!FHost || Current < 0 || ImageEnFiles->ImageTopText(Current) != Result.Request.FileName) return;
  if (ImageEnFiles->MultiSelectedImages().size() >= 2) return;
  const int32_t Tag = ImageEnFiles->ImageTag(Current);
  // A file given up by the thumbnail thread shows the project player.
  if (Tag / 10 == 4) {
    FHost->FilesPlayerShow();
    return;
  }
  // Tags below 20 are states 0 and 1. A picture in state 2 or 3 brings the project player back
  // without a message, and a failed video changes nothing here, since its player may still paint.
  if (!Result.Success) {
    // A picture that leaves the preview empty says so; a video without a first frame shows the player.
    if (Result.Request.Kind == pfkPicture && Tag < 20) {
      FHost->FilesPlayerShow();
      ShowMessageBox(TxtPreviewFailed, MB_ICONINFORMATION);
    } else if (Result.Request.Kind != pfkVideo) {
      FHost->FilesPlayerShow();
    }
    return;
  }
  // A video that already plays, or whose player has painted its frame, paints its own frames: the
  // picture made here would replace the player's frame with the file's first one.
  if (Result.Request.Kind == pfkVideo && (PreviewPlaying() || (FFramePlayerVideo && FFramePlayerVideo->StillPainted)))
    return;
  FHost->FilesShowStill(*Result.Bitmap, Result.Request.Kind == pfkVideo);
}

// ---- Playing ----

void TFrameProjectFiles::PlayVideo() {
  QString File;
  if (CurrentItem() >= 0 && FileOf(CurrentItem(), File)) StartPlayVideoFile(File);
}

void TFrameProjectFiles::StartPlayVideoFile(const QString& FileName) {
  // A press that turned into a drag of files must not start playback.
  if (MediaDragActive) return;
  // A visible bottom panel means a video is already previewed, so the call acts as a click on play
  // or pause. That click works on the current item and does not use FileName.
  if (Visible(FPreview.PanelPlayerTitleBottom)) {
    ButtonVideoPlayClick();
    return;
  }
  if (!QFileInfo(FileName).isFile()) {
    StopVideo();
    return;
  }
  if (QWidget* B = FPreview.Still.ButtonPlayFootage) B->hide();
  CreatePreviewPlayer();
  TFFPlayer* P = FFramePlayerVideo->PlayerFootage();
  // The same file already playing is stopped first; the test below then looks at the state this
  // stop has left.
  if (FFramePlayerVideo->FileName() == FileName && PreviewPlaying()) {
    P->Pause();
    FFramePlayerVideo->PlayerStop();
  }
  // Either the file is loaded on the player's thread, or a file already open and not stopped is
  // rewound to 0 and resumed in place.
  if (FFramePlayerVideo->FileName() != FileName || FFramePlayerVideo->Loading() || P->PlayState() == psStop) {
    FFramePlayerVideo->ThreadPlayFootage(FileName);
  } else {
    P->Pause();
    P->Seek(int64_t(0), TSeekFlags{sfBackward}, true);
    FFramePlayerVideo->SetMute(FPreview.PanelPlayerTitleBottom && Visible(FPreview.PanelPlayerTitleBottom) &&
                               FPreview.Still.ButtonMuteTitle && FPreview.Still.ButtonMuteTitle->Tag == 1);
    FFramePlayerVideo->PlayerResume();
  }
}

// A toggle: it pauses a running preview and otherwise opens the file if needed and plays. Bar
// seeking, full screen and frame saving call it in pairs, once to pause and once to resume, so a
// change to either half affects them too.
void TFrameProjectFiles::ButtonVideoPlayClick() {
  const int32_t Current = CurrentItem();
  if (Current < 0 || ImageEnFiles->ImageTag(Current) % 10 != pfkVideo) return;
  // After the last frame PlayerStateEvent pauses the player, so a click at the end does not count
  // as a pause and goes on to the rewind below.
  if (FFramePlayerVideo && FFramePlayerVideo->PlayerFootage() && !FFramePlayerVideo->PlayerFootage()->Paused() &&
      FFramePlayerVideo->PlayerFootage()->PlayState() != psStop) {
    PausePreview();
    return;
  }
  QString File;
  if (PanelProjectFiles->isHidden() || !FileOf(Current, File)) return;
  CreatePreviewPlayer();
  // A load under way will bring its own frame and position; a second open on top of it is refused.
  if (FFramePlayerVideo->Loading() || FFramePlayerVideo->LoadingFile()) return;
  TFFPlayer* P = FFramePlayerVideo->PlayerFootage();
  if (FFramePlayerVideo->FileName() != File || P->PlayState() == psStop) {
    // Unlike ThreadPlayFootage this open gives its result at once, which the steps below need
    // before they can resume.
    if (!FFramePlayerVideo->PlayerFootageOpenFile(File)) return;
    // The open's own posts (the bar, the timer) run before playing starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // Set again on each start, because the button's Tag holds the choice even while no player
  // exists.
  FFramePlayerVideo->SetMute(Visible(FPreview.PanelPlayerTitleBottom) && FPreview.Still.ButtonMuteTitle &&
                             FPreview.Still.ButtonMuteTitle->Tag == 1);
  TPosbar* Bar = FPreview.Still.ProgressBarTitle;
  // Playing from the end starts over. The end begins one and a half frames before the bar's
  // maximum: with 40000 microseconds a frame that is 60 ms, so a bar of 10000 rewinds from 9940
  // on.
  if (Bar && (P->PlayState() == psEnd ||
              Bar->Position() >= Bar->Max() - int64_t(double(FFramePlayerVideo->FrameDuration()) * 1.5 / 1000))) {
    Bar->SetPosition(0);
    ShowTitleTime();
    // Cleared too, so that a SeekTimer tick still due goes to the start and not back to an old
    // position.
    FSeekTime = 0;
    if (!P->Seeking()) P->Seek(int64_t(0), TSeekFlags{sfBackward}, true);
  }
  FFramePlayerVideo->PlayerResume();
  if (FPreview.Still.ButtonTitlePlay) FPreview.Still.ButtonTitlePlay->SetDown(true);
  if (QWidget* B = FPreview.Still.ButtonPlayFootage) B->hide();
}

// ---- Position display ----

void TFrameProjectFiles::PlayerPositionEvent(int64_t Position) {
  TPosbar* Bar = FPreview.Still.ProgressBarTitle;
  // Tag 1 means the user holds the bar; the player must not move it under the mouse.
  if (!Bar || Bar->Tag != 0) return;
  if (PreviewPlaying())
    if (QWidget* B = FPreview.Still.ButtonPlayFootage; B && B->isVisible()) B->hide();
  TFFPlayer* P = FFramePlayerVideo ? FFramePlayerVideo->PlayerFootage() : nullptr;
  // During a seek or a load the reported position may belong to the old place, so the bar keeps
  // its value. Positions come in microseconds: 1234567 puts the bar at 1234.
  if (!P || (!P->Seeking() && !FFramePlayerVideo->LoadingFile())) Bar->SetPosition(std::max<int64_t>(0, Position / 1000));
  ShowTitleTime();
  // While not playing, a new position means a new still frame, so one repaint is requested.
  if (FFramePlayerVideo && FPreview.Still.ButtonTitlePlay && !FPreview.Still.ButtonTitlePlay->Down())
    FFramePlayerVideo->TimerPreviewTag = 1;
}

void TFrameProjectFiles::TimerVideoProgressTimer() {
  TPosbar* Bar = FPreview.Still.ProgressBarTitle;
  if (!FFramePlayerVideo || !Bar || Bar->Tag != 0) return;
  try {
    TFFPlayer* P = FFramePlayerVideo->PlayerFootage();
    TImageButton* Play = FPreview.Still.ButtonTitlePlay;
    TImageButton* Back = FPreview.Still.ButtonBackTitleStep;
    TImageButton* Next = FPreview.Still.ButtonNextTitleStep;
    // A paused player is read only while one of the three buttons carries Tag 1; otherwise its
    // position would overwrite what a step or a seek has put on the bar.
    if (!P->Paused() || (Play && Play->Tag == 1) || (Back && Back->Tag == 1) || (Next && Next->Tag == 1)) {
      const int64_t Time = std::max<int64_t>(0, P->CurrentPTS());
      // Skips the moment when the play button is already down but the player is still paused.
      if (!(Play && Play->Down()) || !P->Paused()) {
        if (!P->Seeking() && !FFramePlayerVideo->LoadingFile()) Bar->SetPosition(Time / 1000);
        ShowTitleTime();
      }
    }
    if (!FFramePlayerVideo->LoadingFile()) {
      // Stepping is offered only where there is room: not back at 0 and not forward at the
      // maximum. During a load the buttons keep their state, as the bar does not yet describe the
      // new file.
      if (Back) Back->setEnabled(Bar->Position() > 0);
      if (Next) Next->setEnabled(Bar->Position() < Bar->Max());
    }
  } catch (...) {
  }
}

// Only the end of the video matters here. The buttons return to their paused look and the bar to
// 0, while the seek to the start is left to SeekTimer and so happens outside the player's own
// callback.
void TFrameProjectFiles::PlayerStateEvent(int32_t State) {
  if (State != psEnd || !FFramePlayerVideo) return;
  if (FPreview.Still.ButtonTitlePlay) FPreview.Still.ButtonTitlePlay->SetDown(false);
  if (QWidget* B = FPreview.Still.ButtonPlayFootage) B->show();
  FFramePlayerVideo->PlayerFootage()->Pause();
  if (TPosbar* Bar = FPreview.Still.ProgressBarTitle) Bar->SetPosition(0);
  ShowTitleTime();
  FSeekTime = 0;
  if (SeekTimer) SeekTimer->SetEnabled(true);
}

// ---- Seeking with the bar ----

void TFrameProjectFiles::ProgressBarVideoChangePosBegin() {
  if (!FFramePlayerVideo) return;
  TFFPlayer* P = FFramePlayerVideo->PlayerFootage();
  TPosbar* Bar = FPreview.Still.ProgressBarTitle;
  // Tag 1 on the player means "resume when the bar is released". Finding it already set at the
  // start of a drag means the last one was not finished: the mark is cleared and the preview stays
  // paused.
  if (P->Tag() == 1) {
    P->SetTag(0);
    PausePreview();
    return;
  }
  try {
    P->SetTag(0);
    if (PreviewPlaying() || (FPreview.Still.ButtonTitlePlay && FPreview.Still.ButtonTitlePlay->Down())) {
      // Marked before the click below pauses the player, since afterwards nothing would tell that
      // it had been playing.
      P->SetTag(1);
      ButtonVideoPlayClick();
    }
    // The pause above has shown the large play button again; it would cover the frames during the
    // drag.
    if (QWidget* B = FPreview.Still.ButtonPlayFootage) B->hide();
    // Locks the bar against PlayerPositionEvent and TimerVideoProgressTimer until
    // ProgressBarVideoChangePosEnd sets it back to 0.
    if (Bar) Bar->Tag = 1;
    ShowTitleTime();
  } catch (...) {
  }
  // FSeekTime is in microseconds, the bar in milliseconds: 2500 on the bar seeks to 2500000.
  FSeekTime = Bar ? Bar->Position() * 1000 : 0;
  if (SeekTimer) SeekTimer->SetEnabled(true);
}

void TFrameProjectFiles::ProgressBarVideoChangePosMoving() {
  if (!FFramePlayerVideo) return;
  ShowTitleTime();
  FSeekTime = FPreview.Still.ProgressBarTitle ? FPreview.Still.ProgressBarTitle->Position() * 1000 : 0;
  // A running timer keeps its interval: a long drag seeks at most every 100 ms.
  if (SeekTimer && !SeekTimer->Enabled()) SeekTimer->SetEnabled(true);
}

void TFrameProjectFiles::SeekTimerTimer() {
  if (!FFramePlayerVideo) return;
  // Tag 1 shows that this handler is inside its wait, where events are processed;
  // ProgressBarVideoChangePosEnd checks it before making its own seek.
  SeekTimer->Tag = 1;
  // Each start gives one seek. ProgressBarVideoChangePosMoving starts the timer again when the bar
  // has moved on.
  SeekTimer->SetEnabled(false);
  WaitSeekEnd();
  // The events run during the wait may have removed the player, hence the second check. FSeekTime
  // is read only now, so the newest position counts.
  if (FFramePlayerVideo) FFramePlayerVideo->PlayerFootage()->Seek(FSeekTime, TSeekFlags{sfBackward}, false);
  SeekTimer->Tag = 0;
}

void TFrameProjectFiles::ProgressBarVideoChangePosEnd() {
  if (!FFramePlayerVideo) return;
  TFFPlayer* P = FFramePlayerVideo->PlayerFootage();
  TPosbar* Bar = FPreview.Still.ProgressBarTitle;
  // A drag seek still pending is dropped, because the final position is sought directly below.
  SeekTimer->SetEnabled(false);
  FSeekTime = Bar ? Bar->Position() * 1000 : 0;
  if (SeekTimer->Tag == 1 || P->Seeking()) WaitSeekEnd();
  ShowTitleTime();
  if (!P->Seeking()) P->Seek(FSeekTime, TSeekFlags{sfBackward}, true);
  // Released before playing resumes, so that the player's positions move the bar again.
  if (Bar) Bar->Tag = 0;
  // The preview was playing when the drag began: the toggle, which paused it then, now starts it
  // again. Otherwise the large play button returns.
  if (P->Tag() == 1) {
    P->SetTag(0);
    ButtonVideoPlayClick();
  } else if (QWidget* B = FPreview.Still.ButtonPlayFootage) {
    B->show();
  }
}

// ---- Frame steps ----

void TFrameProjectFiles::ButtonBackVideoStepClick() {
  TPosbar* Bar = FPreview.Still.ProgressBarTitle;
  // Needs a known frame duration, since stepping back is a seek to a computed time.
  if (!FFramePlayerVideo || FFramePlayerVideo->FrameDuration() <= 0 || !Bar || Bar->Position() <= 0) return;
  if (PreviewPlaying()) PausePreview();
  // In microseconds and not below 0. With the bar at 1000 and frames of 40000 the target is
  // 960000, and the bar is then set to 960.
  const int64_t To = std::max<int64_t>(0, Bar->Position() * 1000 - FFramePlayerVideo->FrameDuration());
  FFramePlayerVideo->PlayerFootage()->Seek(To, TSeekFlags{sfBackward}, true);
  FFramePlayerVideo->TimerPreviewTag = 1;
  // Called before the bar is set, because this tick may itself write the player's position to the
  // bar.
  TimerVideoProgressTimer();
  // A paused player reports no position: the bar follows the seek.
  Bar->SetPosition(To / 1000);
  ShowTitleTime();
}

void TFrameProjectFiles::ButtonNextVideoStepClick() {
  TPosbar* Bar = FPreview.Still.ProgressBarTitle;
  if (!FFramePlayerVideo || !Bar || Bar->Position() >= Bar->Max()) return;
  if (PreviewPlaying()) PausePreview();
  // Forward needs no computed time: the player decodes on to the next frame, and the bar follows
  // from its position.
  FFramePlayerVideo->PlayerFootage()->StepToNextFrame();
  FFramePlayerVideo->TimerPreviewTag = 1;
  TimerVideoProgressTimer();
}

// ---- Mute ----

void TFrameProjectFiles::ButtonMuteTitleClick() {
  TImageButton* B = FPreview.Still.ButtonMuteTitle;
  if (!B) return;
  // The Tag is the mute state itself; the button's look, the hint and the player are derived from
  // it. Without a player the choice waits for the next start.
  B->Tag = B->Tag == 1 ? 0 : 1;
  UpdateMuteTitleButton();
  if (FFramePlayerVideo) FFramePlayerVideo->SetMute(B->Tag == 1);
}

// The hint names what a click will do, not the present state. BindPreviewControls calls this too,
// so both agree from the beginning.
void TFrameProjectFiles::UpdateMuteTitleButton() {
  TImageButton* B = FPreview.Still.ButtonMuteTitle;
  if (!B) return;
  B->SetDown(B->Tag == 1);
  B->setToolTip(B->Tag == 1 ? QStringLiteral("Включить звук") : QStringLiteral("Выключить звук"));
}

// ---- Full screen ----

void TFrameProjectFiles::ButtonPlayFullScreenTitleClick() {
  if (FPreview.ButtonPlayFullScreenTitle && !FPreview.ButtonPlayFullScreenTitle->isEnabled()) return;
  if (FHost) SetTitleFullScreen(!FHost->FilesFullScreen());
}

void TFrameProjectFiles::SetTitleFullScreen(bool Full) {
  if (!FFramePlayerVideo || !FHost) return;
  // Judged by the play button, and playback is halted while the window changes its layout.
  const bool Resume = FPreview.Still.ButtonTitlePlay && FPreview.Still.ButtonTitlePlay->Down();
  if (Resume) ButtonVideoPlayClick();
  try {
    FHost->FilesSetFullScreen(Full);
    if (FPreview.ButtonPlayFullScreenTitle)
      FPreview.ButtonPlayFullScreenTitle->setToolTip(Full ? QStringLiteral("Выйти из полноэкранного режима")
                                                          : QStringLiteral("Развернуть плеер на весь экран"));
    if (!Full && FPreview.PanelPlayerTitleBottom) FPreview.PanelPlayerTitleBottom->setFocus();
  } catch (...) {
    // The toggle has to run on failure as well, or a preview paused for the switch would stay
    // paused.
    if (Resume) ButtonVideoPlayClick();
    throw;
  }
  if (Resume) ButtonVideoPlayClick();
}

// ---- Saving the shown frame ----

QString TFrameProjectFiles::FrameSaveName() const {
  const QString File = FFramePlayerVideo ? FFramePlayerVideo->FileName() : QString();
  QString Base = QFileInfo(File).completeBaseName();
  // A picture has no player file, so the name then comes from the current item.
  if (Base.isEmpty() && CurrentItem() >= 0) Base = QFileInfo(ImageEnFiles->ImageTopText(CurrentItem())).completeBaseName();
  QString Time = TimeText(FPreview.Still.ProgressBarTitle ? FPreview.Still.ProgressBarTitle->Position() : 0);
  // Colons are not allowed in Windows file names, so the time is written with hyphens.
  Time.replace(QLatin1Char(':'), QLatin1Char('-'));
  return QStringLiteral("Кадр ") + Base + QStringLiteral(" (") + Time + QLatin1Char(')');
}

void TFrameProjectFiles::ButtonTitleFrameSaveClick() {
  TImageButton* Button = FPreview.Still.ButtonFrameSaveTitle;
  if (!FHost || !FPreview.Still.PreviewTitleSlideImage) return;
  // Disabled until the method ends, so that a second click cannot start another save while the
  // dialog is open.
  if (Button) Button->setEnabled(false);
  try {
    const bool Playing = !(FFramePlayerVideo && FFramePlayerVideo->PlayerFootage()->Paused()) && PreviewPlaying();
    // Pausing first keeps the picture from changing between the click and the copy, and keeps the
    // time in the suggested name in step with it.
    if (Playing) ButtonVideoPlayClick();
    TBitmap32 Picture;
    // The dialog works with this copy, so later painting of the still does not alter what gets
    // saved.
    Picture.Assign(FPreview.Still.PreviewTitleSlideImage->Bitmap());
    if (Picture.Width() > 0 && Picture.Height() > 0) {
      const QString FileName = FHost->FilesSaveFrameDialog(FrameSaveName());
      if (FileName.isEmpty()) {
        // A cancelled dialog lets the preview play on; after a save attempt this method leaves it
        // paused.
        if (Playing) ButtonVideoPlayClick();
      } else {
        QString Error;
        if (FHost->FilesSaveFramePicture(Picture, FileName, Error))
          FHost->FilesFrameSaved(FileName);
        else
          ShowMessageBox(QStringLiteral("Не удалось сохранить изображение:") + QStringLiteral("\r\n") + Error,
                         MB_ICONWARNING);
      }
    }
  } catch (const std::exception& E) {
    ShowMessageBox(QStringLiteral("Не удалось сохранить изображение:") + QStringLiteral("\r\n") +
                       ExceptionClassName(E) + QStringLiteral(" - ") + ExceptionMessage(E),
                   MB_ICONWARNING);
  }
  // Reached after the handler above too, so a failed save does not leave the button disabled.
  if (Button) Button->setEnabled(true);
}

// ---- Sound preview ----

bool TFrameProjectFiles::OpenSoundItem(bool Report) { return FSoundPreview.Open(Report); }

void TFrameProjectFiles::ButtonSoundPlayClick() { FSoundPreview.PlayClick(); }
void TFrameProjectFiles::ButtonBackSoundStepClick() { FSoundPreview.BackStep(); }
void TFrameProjectFiles::ButtonNextSoundStepClick() { FSoundPreview.NextStep(); }
void TFrameProjectFiles::ProgressBarSoundChangePosBegin() { FSoundPreview.BarBegin(); }
void TFrameProjectFiles::ProgressBarSoundChangePosMoving() { FSoundPreview.BarMoving(); }
// The release of the bar is handled like one more move to its last position.
void TFrameProjectFiles::ProgressBarSoundChangePosEnd() { FSoundPreview.BarMoving(); }

void TFrameProjectFiles::TimerSoundProgressTimer() {
  FSoundPreview.Refresh();
  // The timer switches itself off once the files page or the panel is out of sight, after one last
  // refresh. The method is also called directly when a sound is selected.
  if (TimerSoundProgress && ((FHost && !FHost->FilesPageActive()) || PanelProjectFiles->isHidden()))
    TimerSoundProgress->SetEnabled(false);
}
