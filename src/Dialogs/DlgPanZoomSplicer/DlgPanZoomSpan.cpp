// The span of the video pan-and-zoom editor (which part of the clip the camera moves over) and the
// preview that plays the motion: the bar's cut handles, the span text, the set-start and set-end
// buttons, the frames of the span's ends asked from the worker, and the player's frames with the
// working copy's motion laid on them.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "engine/media/PlayerNewFrame.h"
#include "engine/media/OldBackend.h"
#include "engine/panzoom/PanZoomFrameThread.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/preview/ClipPlayer.h"
#include "controls/ImageButton.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/PosBar.h"
#include "foundation/MessageDialog.h"
#include "platform/base/Exceptions.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

// "hh:mm:ss.zzz" of a time in µs (negative counts as 0).
QString SpanTimeText(int64_t Us) {
  // Dividing drops the part below a millisecond. For example 3725045999 µs gives Ms = 3725045 and
  // the text 01:02:05.045.
  const int64_t Ms = std::max<int64_t>(Us, 0) / 1000;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(Ms / 3600000, 2, 10, QLatin1Char('0'))
      .arg(Ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(Ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(Ms % 1000, 3, 10, QLatin1Char('0'));
}

// Reads "hh:mm:ss.zzz" (blanks around it allowed) into µs; false when it does not read.
bool ReadSpanTime(const QString& Text, int64_t& Us) {
  // Us is written only when the whole text reads, so a caller's value survives a failure. Hours
  // have no upper limit, while minutes and seconds stop at 59.
  const QStringList Parts = Text.trimmed().split(QLatin1Char(':'));
  if (Parts.size() != 3) return false;
  const QStringList Sec = Parts[2].split(QLatin1Char('.'));
  if (Sec.size() > 2) return false;
  bool Ok[4] = {true, true, true, true};
  const int64_t H = Parts[0].trimmed().toLongLong(&Ok[0]);
  const int64_t M = Parts[1].trimmed().toLongLong(&Ok[1]);
  const int64_t S = Sec[0].trimmed().toLongLong(&Ok[2]);
  // The fraction is padded on the right, so ".5" reads as 500 ms and not 5. Digits past the third
  // are dropped, and a missing or empty fraction counts as zero.
  const int64_t Z = Sec.size() == 2 ? Sec[1].trimmed().leftJustified(3, QLatin1Char('0')).left(3).toLongLong(&Ok[3]) : 0;
  // The sign tests are needed because toLongLong also accepts "-5".
  if (!(Ok[0] && Ok[1] && Ok[2] && Ok[3]) || H < 0 || M < 0 || M > 59 || S < 0 || S > 59 || Z < 0) return false;
  Us = (((H * 60 + M) * 60 + S) * 1000 + Z) * 1000;
  return true;
}

}  // namespace

int64_t TFormPanZoomEditor::CutStart() const { return ProgressBar->CutBegin(); }
int64_t TFormPanZoomEditor::CutEnd() const { return ProgressBar->CutEnd(); }

// Times here are µs from the bar's zero, not from the start of the source. The end is clamped
// first and the start then to that end, which keeps 0 <= Start <= End <= Max. With a Max of 10 s,
// a span of 12 to 15 s becomes 10 to 10 s.
void TFormPanZoomEditor::SetSpan(int64_t Start, int64_t End) {
  const int64_t Max = ProgressBar->Max();
  End = std::clamp<int64_t>(End, 0, Max);
  Start = std::clamp<int64_t>(Start, 0, End);
  // The end first, so that a start beyond the old end is not held back by it.
  ProgressBar->SetCutEnd(End);
  ProgressBar->SetCutBegin(Start);
  // Written a second time so that the wanted end stands even if setting the start moved it.
  ProgressBar->SetCutEnd(End);
  // A play position left outside the new span jumps to its start. Both ends of the span count as
  // inside.
  if (ProgressBar->Position() < CutStart() || ProgressBar->Position() > CutEnd()) ProgressBar->SetPosition(CutStart());
  UpdateCutEdit();
  UpdateTimeLabels();
}

void TFormPanZoomEditor::UpdateCutEdit() {
  EditCut->setText(SpanTimeText(CutStart()) + QStringLiteral(" - ") + SpanTimeText(CutEnd()));
}

// The strict reading of the span text: nothing is corrected, and Start and End are set only when
// both halves read, are in order and fit the bar. Equal ends are accepted.
bool TFormPanZoomEditor::ReadCutEdit(const QString& Text, int64_t& Start, int64_t& End) const {
  const int32_t Dash = int32_t(Text.indexOf(QLatin1Char('-')));
  if (Dash < 0) return false;
  int64_t S = 0, E = 0;
  if (!ReadSpanTime(Text.left(Dash), S) || !ReadSpanTime(Text.mid(Dash + 1), E)) return false;
  if (S > E || E > ProgressBar->Max()) return false;
  Start = S;
  End = E;
  return true;
}

// Runs on each keystroke, so it has to cope with half-typed text. In the masked text the start
// fills columns 0 to 11, the dash stands at 13 and the end begins at 15; the caret tests below
// rest on that layout.
void TFormPanZoomEditor::EditCutChange(int32_t Caret) {
  if (FLoading) return;
  PausePreview();
  const QString Text = EditCut->text();
  const int32_t Dash = int32_t(Text.indexOf(QLatin1Char('-')));
  // A part that does not read counts as -1 ms.
  auto Part = [](const QString& T) {
    int64_t Us = 0;
    return ReadSpanTime(T, Us) ? Us : int64_t(-1000);
  };
  int64_t B = Part(Dash < 0 ? Text : Text.left(Dash));
  int64_t E = Dash < 0 ? int64_t(-1000) : Part(Text.mid(Dash + 1));
  const int64_t Max = ProgressBar->Max();
  bool Corrected = false;
  // Ends in the wrong order are pulled 100 ms apart. A start of 5 s with an end of 3 s moves the
  // start to 2.9 s; 0 and 0 move the end to 0.1 s, or to Max on a shorter clip.
  if (B >= E) {
    if (B > 0)
      B = std::max<int64_t>(E - 100000, 0);
    else
      E = std::min<int64_t>(B + 100000, Max);
    Corrected = true;
  }
  // Remembers, in source time, where the preview stood before the span was touched. FCutFlag keeps
  // later keystrokes from overwriting it, and ReturnFromSpanEdit goes back to it.
  if (!FCutFlag) FOldPosition = SpanBase() + ProgressBar->Position();
  // The start retyped as it was while the caret stands in the end part is left alone; the end is
  // taken when it changed or the caret stands in it.
  const bool SetStart = !(B == CutStart() && Caret > 12);
  const bool SetEnd = E != CutEnd() || Caret >= 14;
  // The end first when both move, so that a start beyond the old end is not held back by it.
  if (SetEnd) ProgressBar->SetCutEnd(E);
  if (SetStart) ProgressBar->SetCutBegin(B);
  if (SetEnd) ProgressBar->SetCutEnd(E);
  // The preview shows the handle that was moved, and the end wins when both were. The value is
  // read back from the bar, so it is what the bar really holds; -1 means no seek.
  int64_t Seek = SetStart ? CutStart() : -1;
  if (SetEnd) Seek = CutEnd();
  RequestSpanFrames();
  FCutFlag = true;
  if (Seek >= 0) {
    RefreshWorkingCopy();
    FSeekTime = SpanBase() + std::min(Seek, Max);
    // Starting the running single-shot timer again puts the seek off, so quick typing ends in one
    // seek and not one for each key.
    SeekTimer->start();
  }
  if (Corrected) {
    // setText moves the caret to the end of the line, so it is put back where the user was typing.
    const int32_t At = int32_t(EditCut->cursorPosition());
    UpdateCutEdit();
    EditCut->setCursorPosition(At);
  }
  UpdateTimeLabels();
  IsModified = true;
}

// After a handle was moved the preview shows an end of the span while the bar's position means
// another frame. This brings the two together again. The flag is consumed, so a second call does
// nothing; the play, step and set buttons call it before they use the position.
void TFormPanZoomEditor::ReturnFromSpanEdit() {
  if (!FCutFlag) return;
  FCutFlag = false;
  SeekPreviewNow(FOldPosition);
}

void TFormPanZoomEditor::ButtonSetCutBeginClick() {
  ReturnFromSpanEdit();
  // Read after ReturnFromSpanEdit, which may have moved the bar. A position on the end or past it
  // is refused, so this button cannot make an empty span.
  if (ProgressBar->Position() >= CutEnd()) return;
  SetSpan(ProgressBar->Position(), CutEnd());
  IsModified = true;
  RequestSpanFrames();
  RestartSeek();
}

// The mirror of ButtonSetCutBeginClick: a position on the start or before it changes nothing.
void TFormPanZoomEditor::ButtonSetCutEndClick() {
  ReturnFromSpanEdit();
  if (ProgressBar->Position() <= CutStart()) return;
  SetSpan(CutStart(), ProgressBar->Position());
  IsModified = true;
  RequestSpanFrames();
  RestartSeek();
}

void TFormPanZoomEditor::ProgressBarChangePosBegin(int32_t State) {
  ++FProgressBarChangePosBeginCnt;
  // Has to come before PausePreview, which clears FPlaying. ProgressBarChangePosEnd reads the tag
  // to go on playing after the drag.
  if (FPlaying) FPlayerTag = 1;
  PausePreview();
  if (!FCutFlag) FOldPosition = SpanBase() + ProgressBar->Position();
  const bool Cut = State == msLeftCut || State == msRightCut;
  // How a dragged handle sticks to the play position: 0 free, 1 caught by it, 2 not caught again
  // during this drag, 3 started on it and not caught until it has moved more than 10 pixels away.
  FMagneticState = 0;
  // Dragging the play position itself clears the flag, since the user has then chosen a new place
  // and there is nothing to go back to.
  FCutFlag = Cut;
  if (Cut) IsModified = true;
  const int64_t P = ProgressBar->Position();
  if (State == msLeftCut) {
    FBarTag = 1;
    // The play position on the other handle never catches this one; on this one, the handle
    // leaves it freely first.
    if (P == CutEnd()) FMagneticState = 2;
    else if (P == CutStart()) FMagneticState = 3;
  } else if (State == msRightCut) {
    FBarTag = 2;
    if (P == CutStart()) FMagneticState = 2;
    else if (P == CutEnd()) FMagneticState = 3;
  } else {
    FBarTag = 3;
  }
  FSeekTime = SpanBase() + P;
  SeekTimer->start();
  UpdateCutEdit();
}

void TFormPanZoomEditor::ProgressBarChangePosMoving(int32_t State) {
  const bool Start = State == msLeftCut, End = State == msRightCut;
  int64_t V = Start ? CutStart() : End ? CutEnd() : ProgressBar->Position();
  const int64_t P = ProgressBar->Position();
  if ((Start || End) && FMagneticState != 2) {
    const int32_t Width = ProgressBar->BarWidth();
    // Time per pixel, which turns the catching distance into pixels. A 60 s bar 600 pixels wide
    // gives 100000 µs a pixel, so a handle is caught within 1 s of the play position. A bar
    // without width or length skips the catching.
    const double Step = Width > 0 ? double(ProgressBar->Max() - ProgressBar->Min()) / Width : 0.0;
    if (Step != 0) {
      if (std::abs(double(V - P)) / Step <= 10) {
        if (FMagneticState == 0) FMagneticState = 1;
        if (FMagneticState != 3) {
          if (Start) ProgressBar->SetCutBegin(P);
          else ProgressBar->SetCutEnd(P);
          // Read back so that the seek and the labels below use the caught place and not the
          // mouse's.
          V = Start ? CutStart() : CutEnd();
        }
      } else if (FMagneticState == 3) {
        FMagneticState = 0;
      } else if (FMagneticState == 1) {
        // Pulled off after being caught: state 2 lets the handle move on freely for the rest of
        // the drag.
        FMagneticState = 2;
      }
    }
  }
  // The preview follows the drag at the seek timer's pace.
  FSeekTime = SpanBase() + V;
  // Started only when idle. Restarting it on each move, as the typing does, would hold the preview
  // back until the mouse rests.
  if (!SeekTimer->isActive()) SeekTimer->start();
  if (Start || End) {
    // Only the label is rounded to a frame; the handle keeps its exact time. With 40000 µs frames,
    // 1050000 is 26.25 frames, so the label shows frame 26 at 00:00:01.040.
    const double f = double(std::max<int64_t>(FrameDurationUs(), 1));
    const int64_t Snapped = int64_t(std::nearbyint(std::nearbyint(double(V) / f) * f));
    LabelCurTime->setText(SpanTimeText(std::min(Snapped, ProgressBar->Max())));
    UpdateCutEdit();
  } else {
    LabelCurTime->setText(SpanTimeText(std::min(P, ProgressBar->Max())));
  }
  LabelCutDuration->setText(SpanTimeText(CutEnd() - CutStart()));
}

void TFormPanZoomEditor::ProgressBarChangePosEnd(int32_t State) {
  const bool Cut = State == msLeftCut || State == msRightCut;
  if (Cut) IsModified = true;
  // A handle still caught on release is put exactly on the play position.
  if (FMagneticState == 1) {
    if (State == msLeftCut) ProgressBar->SetCutBegin(ProgressBar->Position());
    else if (State == msRightCut) ProgressBar->SetCutEnd(ProgressBar->Position());
  }
  FMagneticState = 0;
  // The pictures of the ends are asked for once on release and not on each move of the drag.
  if (Cut) RequestSpanFrames();
  const int64_t Target = State == msLeftCut ? CutStart() : State == msRightCut ? CutEnd() : ProgressBar->Position();
  RefreshWorkingCopy();
  FSeekTime = SpanBase() + Target;
  // The timer's work is done at once, so the released place shows without the delay, and the
  // stopped timer cannot repeat it.
  SeekTimer->stop();
  SeekTimerTimer();
  FProgressBarChangePosBeginCnt = std::max(0, FProgressBarChangePosBeginCnt - 1);
  UpdateCutEdit();
  UpdateTimeLabels();
  if (FProgressBarChangePosBeginCnt == 0) {
    FBarTag = 0;
    // Playing goes on only when no drag is open any more. After a handle's drag FCutFlag is still
    // set, so ButtonPlayClick first returns to the position from before the drag.
    if (FPlayerTag == 1 && !FPlaying) {
      FPlayerTag = 0;
      ButtonPlayClick();
    }
  }
}

void TFormPanZoomEditor::ButtonUpLeftMouseDown(int32_t Tag) {
  PausePreview();
  if (!FCutFlag) FOldPosition = SpanBase() + ProgressBar->Position();
  FCutFlag = true;
  TimerUpDown->setProperty("Tag", Tag);
  // The first step is made on the press itself. The tick sets the interval to 100 ms, so the 400
  // ms pause must be set after this call or it would be lost.
  TimerUpDownTimer();
  TimerUpDown->setInterval(400);
  TimerUpDown->start();
}

void TFormPanZoomEditor::ButtonUpLeftMouseUp() {
  TimerUpDown->stop();
  // The pictures are asked for once, when the holding ends. The zero tag makes a late tick do
  // nothing.
  if (TimerUpDown->property("Tag").toInt() > 0) RequestSpanFrames();
  TimerUpDown->setProperty("Tag", 0);
}

void TFormPanZoomEditor::TimerUpDownTimer() {
  // Held: a step every 100 ms after the first pause.
  TimerUpDown->setInterval(100);
  const int32_t Tag = TimerUpDown->property("Tag").toInt();
  if (Tag <= 0) return;
  // Up goes to the nearest frame and adds one; Down cuts to the frame below and takes one off.
  // With 40000 µs frames, 1050000 steps up to 1080000 and down to 1000000.
  const double f = double(std::max<int64_t>(FrameDurationUs(), 1));
  auto Up = [f](int64_t V) { return int64_t(std::nearbyint(std::nearbyint(V / f) * f)) + int64_t(std::nearbyint(f)); };
  auto Down = [f](int64_t V) { return int64_t(std::trunc(std::trunc(V / f) * f)) - int64_t(std::nearbyint(f)); };
  const bool Start = Tag == 1 || Tag == 2;
  if (Tag == 1) ProgressBar->SetCutBegin(Up(CutStart()));
  else if (Tag == 2) ProgressBar->SetCutBegin(std::max<int64_t>(Down(CutStart()), 0));
  else if (Tag == 3) ProgressBar->SetCutEnd(std::min(Up(CutEnd()), ProgressBar->Max()));
  else ProgressBar->SetCutEnd(Down(CutEnd()));
  IsModified = true;
  UpdateCutEdit();
  UpdateTimeLabels();
  RefreshWorkingCopy();
  FSeekTime = SpanBase() + (Start ? CutStart() : CutEnd());
  // The ticks come faster than this timer's 200 ms, so while a button is held in repeat the seek
  // waits until the steps stop.
  SeekTimer->start();
}

void TFormPanZoomEditor::UpdateTimeLabels() {
  LabelCurTime->setText(SpanTimeText(ProgressBar->Position()));
  LabelCutDuration->setText(SpanTimeText(CutEnd() - CutStart()));
}

// Only an end that moved since its last request is sent to the worker. LoadPictures fills the
// last-request times with the frames it decoded itself, so opening the window asks for nothing
// twice.
void TFormPanZoomSplicer::RequestSpanFrames() {
  if (!FVideoItem || !FUpdatePreviewTherad) return;
  const int64_t Base = SpanBase();
  const int64_t S = Base + CutStart(), E = Base + CutEnd();
  if (S != FLastStartRequest) {
    FLastStartRequest = S;
    FUpdatePreviewTherad->RequestStart(S);
  }
  if (E != FLastEndRequest) {
    FLastEndRequest = E;
    FUpdatePreviewTherad->RequestEnd(E);
  }
}

void TFormPanZoomSplicer::FrameArrived(bool End, int64_t, const TBitmap32& Frame) {
  if (FClose || Frame.Empty()) return;
  TImgView32* V = End ? Image32End : Image32Start;
  // A frame of another size (a stream that changes its size) keeps the rectangle inside it.
  const TBitmap32& B = V->Bitmap();
  // Compared before SetViewPicture, because B refers to the view's own bitmap and would hold the
  // new size afterwards.
  const bool SameSize = B.Width() == Frame.Width() && B.Height() == Frame.Height();
  SetViewPicture(V, Frame);
  if (!SameSize) {
    ResetRegions();
    LayoutViews();
  }
  // Repainted for a start frame too, because the end view's layer is linked to the start layer.
  Image32End->update();
}

// ---- The preview ----

void TFormPanZoomSplicer::OpenPreview() {
  // A file that does not open gives a message and leaves the play button hidden, but the loading
  // goes on, so the motion can still be edited on the two pictures.
  if (!FPlayer || !FVideoItemTmp) return;
  bool Opened = false;
  try {
    Opened = FPlayer->OpenFile(WorkingCopy()->VideoFile, false);
  } catch (const Exception& E) {
    ShowMessageDialog(QStringLiteral("Не удалось загрузить файл, возможно он поврежден.") + QLatin1Char('\n') +
                          E.ClassName() + QStringLiteral(" :") + E.Message(),
                      mtWarning, {mbOK}, 0, -1, -1, QString(), QString());
  } catch (const std::exception& E) {
    ShowMessageDialog(QStringLiteral("Не удалось загрузить файл, возможно он поврежден.") + QLatin1Char('\n') +
                          QStringLiteral("Exception :") + QString::fromUtf8(E.what()),
                      mtWarning, {mbOK}, 0, -1, -1, QString(), QString());
  }
  if (!Opened) return;
  // The clip gives its frame length in milliseconds, and the editor counts in µs: 33.367 ms
  // becomes 33367. Without a usable value 25 frames a second are taken.
  if (FFrameDuration <= 0) {
    const double Ms = WorkingCopy()->FrameDuration();
    FFrameDuration = Ms > 0 ? int64_t(std::llround(Ms * 1000)) : 40000;
  }
  ButtonImagePlay->show();
  ButtonImagePlay->raise();
  UpdateTimeLabels();
  // CutBegin is in milliseconds and the bar in µs from the clip's start: 2000 ms and 500000 µs
  // make 2500000 in the source.
  FSeekTime = WorkingCopy()->CutBegin * 1000 + ProgressBar->Position();
  FPlayer->Seek(FSeekTime, true);
  // The number of timer ticks that still draw while paused. Several are allowed so that a frame
  // arriving a little after the seek is shown as well.
  FPreviewTag = 3;
  ProgressTimer->start();
}

// ProgressTimer is left running here; it stops itself on a tick once nothing is left to draw.
void TFormPanZoomSplicer::PausePreview() {
  if (!FPlaying) return;
  FPlaying = false;
  if (FPlayer) FPlayer->Pause();
  ButtonPlay->SetDown(false);
  ButtonImagePlay->show();
}

void TFormPanZoomSplicer::ButtonPlayClick() {
  if (!FPlayer || FPlayer->FileName().isEmpty()) {
    ButtonPlay->SetDown(false);
    return;
  }
  ReturnFromSpanEdit();
  if (FPlaying) {
    PausePreview();
    return;
  }
  RefreshWorkingCopy();
  // At the span's end the motion plays again from its start.
  if (ProgressBar->Position() >= CutEnd() || ProgressBar->Position() < CutStart()) {
    ProgressBar->SetPosition(CutStart());
    FPlayer->Seek(WorkingCopy()->CutBegin * 1000 + CutStart(), true);
  }
  FPlaying = true;
  ButtonPlay->SetDown(true);
  ButtonImagePlay->hide();
  FPlayer->Resume();
  ProgressTimer->start();
}

// Time is source time, and the bar gets it less the base: with a clip starting at 2 s, a time of 5
// s puts the bar at 3 s. The pending seek is cancelled first, or its older target would replace
// this one.
void TFormPanZoomSplicer::SeekPreviewNow(int64_t Time) {
  const int64_t C = SpanBase();
  SeekTimer->stop();
  FSeekTime = Time;
  if (FPlayer && !FPlayer->FileName().isEmpty()) {
    RefreshWorkingCopy();
    FPlayer->Seek(Time, true);
    FPreviewTag = 3;
    ProgressTimer->start();
  }
  ProgressBar->SetPosition(std::clamp<int64_t>(Time - C, 0, ProgressBar->Max()));
  UpdateTimeLabels();
}

// Both step buttons end here, also after a failed seek, because this is where FStepping is
// released. Without that the step buttons would stay blocked.
void TFormPanZoomSplicer::FinishFrameStep() {
  // The bar follows where the player landed; the preview draws that frame.
  FStepping = false;
  ProgressBar->SetPosition(std::clamp<int64_t>(FPlayer->Time() - SpanBase(), 0, ProgressBar->Max()));
  FSeekTime = SpanBase() + ProgressBar->Position();
  UpdateTimeLabels();
  FPreviewTag = 3;
  ProgressTimer->start();
}

void TFormPanZoomSplicer::ButtonBackStepClick() {
  if (FStepping || !FPlayer || FPlayer->FileName().isEmpty()) return;
  ReturnFromSpanEdit();
  FStepping = true;
  PausePreview();
  const int64_t C = SpanBase();
  const int64_t f = std::max<int64_t>(FFrameDuration > 0 ? FFrameDuration : 20000, 1);
  const int64_t p = C + ProgressBar->Position();
  const int64_t Floor = std::max<int64_t>(C, 0);
  int64_t d = f;
  try {
    RefreshWorkingCopy();
    // A seek may land on the frame it started from: each retry reaches half a frame farther back.
    for (int32_t i = 0; i < 20; ++i) {
      // The position is cut to whole milliseconds before the step. From 2000000 with 40000 µs
      // frames the targets are 1960000, 1940000, 1920000 and so on, until the player lands before
      // the old position or the clip's start is reached.
      const int64_t Target = std::max(p / 1000 * 1000 - d, Floor);
      FPlayer->Seek(Target, true);
      if (FPlayer->Time() < p || Target <= Floor) break;
      d += f / 2;
    }
  } catch (const std::exception&) {
  }
  FinishFrameStep();
}

void TFormPanZoomSplicer::ButtonNextStepClick() {
  if (FStepping || !FPlayer || FPlayer->FileName().isEmpty()) return;
  FStepping = true;
  PausePreview();
  ReturnFromSpanEdit();
  const int64_t C = SpanBase();
  const double f = double(std::max<int64_t>(FFrameDuration > 0 ? FFrameDuration : 20000, 1));
  const int64_t End = C + ProgressBar->Max();
  try {
    RefreshWorkingCopy();
    const int64_t T = FPlayer->Time();
    // Within a frame of the end the step goes to the end itself. Elsewhere the time is rounded to
    // the frame grid and one frame added: 1050000 with 40000 µs frames gives 1080000. The grid
    // counts from the source's zero, not from the clip's start.
    const int64_t Target =
        T - C >= ProgressBar->Max() - int64_t(f)
            ? End
            : std::min(End, int64_t(std::nearbyint(std::nearbyint(std::nearbyint(double(T) / f) * f) + f)));
    FPlayer->Seek(Target, true);
  } catch (const std::exception&) {
  }
  FinishFrameStep();
}

// The delayed seek behind dragging, typing and changes of the rectangles. The bar is left where it
// is, so the preview can show an end of the span without moving the play position.
void TFormPanZoomSplicer::SeekTimerTimer() {
  SeekTimer->stop();
  if (!FPlayer || FPlayer->FileName().isEmpty()) return;
  RefreshWorkingCopy();
  FPlayer->Seek(FSeekTime, true);
  FPreviewTag = 3;
  ProgressTimer->start();
}

void TFormPanZoomSplicer::ProgressTimerTimer() {
  // A tick during a seek draws nothing and does not use up FPreviewTag, so the draws are kept for
  // the frame being sought.
  if (!FPlayer || FPlayer->Seeking()) return;
  QImage Image;
  int64_t PTS = 0;
  if (TPlayerCustom* Inner = FPlayer->FFMpegPlayer()) {
    // The picture and its time are taken under one lock so that they belong to the same frame.
    std::lock_guard Lock(FPlayer->CurrentBitmapLock);
    Image = Inner->CurrentFramePTS(PTS);
  }
  if (!Image.isNull() && (FPlaying || FPreviewTag > 0)) {
    // While paused the motion is worked out for the time asked for, since the decoded frame may
    // lie a little beside it.
    DrawPreviewFrame(Image, FPlaying ? PTS : FSeekTime);
    if (FPreviewTag > 0) --FPreviewTag;
  } else if (Image.isNull() && FPreviewTag > 0) {
    // Counted down without a picture too; otherwise the timer would run on for a player that gives
    // none.
    --FPreviewTag;
  }
  if (FPlaying && FVideoItemTmp) {
    const int64_t Base = WorkingCopy()->CutBegin * 1000;
    ProgressBar->SetPosition(std::clamp<int64_t>(PTS - Base, 0, ProgressBar->Max()));
    UpdateTimeLabels();
    // The motion ends with the span.
    if (PTS >= Base + CutEnd() || FPlayer->Paused()) PausePreview();
  }
  if (!FPlaying && FPreviewTag <= 0) ProgressTimer->stop();
}

// The order matters: the width is corrected first, because the rectangle is in fractions of the
// corrected picture, then the part is cut out, turned and mirrored. Left 0.25 and right 0.75 of
// 1920 pixels cut 960 pixels from x = 480. Without a motion the frame is shown as it came.
void TFormPanZoomSplicer::DrawPreviewFrame(const QImage& Frame, int64_t PTS) {
  if (Frame.isNull() || !FVideoItemTmp) return;
  QImage Shown = Frame.convertToFormat(QImage::Format_ARGB32);
  TPanZoomFrame P;
  if (FVideoItemTmp->PanZoomInfo.Apply && PanZoomFrameParams(*FVideoItemTmp, Shown.width(), Shown.height(), PTS, P)) {
    if (P.DW > 0 && P.DW != Shown.width())
      Shown = Shown.scaled(P.DW, Shown.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double W = Shown.width(), H = Shown.height();
    // The cut is kept within the picture, since QImage::copy fills whatever lies outside with
    // empty pixels.
    QRect Part = QRectF(P.Rect.Left * W, P.Rect.Top * H, (P.Rect.Right - P.Rect.Left) * W,
                        (P.Rect.Bottom - P.Rect.Top) * H)
                     .toAlignedRect()
                     .intersected(Shown.rect());
    if (!Part.isEmpty()) Shown = Shown.copy(Part);
    if (P.Angle != 0) Shown = Shown.transformed(QTransform().rotate(P.Angle));
    if (P.HFlip || P.VFlip) Shown = Shown.mirrored(P.HFlip, P.VFlip);
  }
  ShowInPreview(Shown);
}

void TFormPanZoomEditor::ShowInPreview(const QImage& Picture) {
  if (Picture.isNull()) return;
  // The picture at the project's shape.
  const TPoint A = PanZoomAspectTerms(HostAspect(FHost));
  const int32_t OH = std::max(1, Picture.height());
  // The height is kept and the width follows the project's shape: 1080 lines at 16:9 become 1920
  // wide. The picture is stretched to that, not cropped.
  const int32_t OW = std::max(1, int32_t(std::llround(double(OH) * A.X / std::max(1, A.Y))));
  const QImage Shown = Picture.scaled(OW, OH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  TBitmap32& B = ImagePreview->Bitmap();
  B.FromImage(Shown.convertToFormat(QImage::Format_ARGB32));
  B.ResetAlpha();
  B.SetDrawMode(dmOpaque);
  B.Changed();
  ImagePreview->update();
}
