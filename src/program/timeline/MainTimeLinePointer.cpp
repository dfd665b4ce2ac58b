// The main window's answers to the timeline control's selection and pointer events: the delete
// button's hint, the popup menu and property pages that follow the selection, the overlay view's
// active layer, the preview paused around presses and loaded after selections, the balloon hints
// of lanes and items, and the lane header buttons kept beside their lanes.
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QStackedWidget>
#include <QToolTip>

#include "program/window/Main.h"
#include "program/routines/LibMainFormWorker.h"
#include "engine/media/ConversionTypes.h"
#include "engine/media/DVDRipping.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/DlgHintPointVolume.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/AppLog.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/CustomHint.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// Without a log the text is dropped silently, so the handlers below may report a failure at a time
// when AppLog is null.
void PointerLogWarning(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

// Runs Body; an exception is logged with Text and goes no further.
template <class F>
void Logged(const QString& Text, F&& Body) {
  // The two handlers split by what is known: a std::exception adds its what() text, read as UTF-8,
  // after a space, while an exception of another type leaves just Text. Steps of Body after the
  // throwing one are skipped, so work that must still happen belongs after the call to Logged, as
  // TimeLineMouseUp does with TimeLineEndPress.
  try {
    Body();
  } catch (const std::exception& E) {
    PointerLogWarning(Text + QStringLiteral(" ") + QString::fromUtf8(E.what()));
  } catch (...) {
    PointerLogWarning(Text);
  }
}

// Gives null for a null view, for a view without pages and for a first item that is not a
// TPlxPage, so the caller needs a single test. Pages after the first are not looked at.
TPlxPage* PointerFirstPage(const TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

}  // namespace

// Null while there is no project view. Callers test the result before use, since selection events
// can come in that state too.
TPlxView* TMainForm::PlxView() const { return PlxProjectView ? PlxProjectView->View() : nullptr; }

void TMainForm::BindTimeLinePointerEvents() {
  // The one-shot timers of the hints, the delayed repaint and the preview load (when no other area
  // made it), all off.
  const struct {
    // A reference to the form's own pointer, not a copy: the timer created in the loop below is
    // stored in the member through it. With a plain pointer here the members would stay null and
    // the hint handlers would do nothing.
    TTimer*& Timer;
    int32_t Interval;
    void (TMainForm::*Handler)();
  } Timers[] = {{TimerTimelineShowHint, 100, &TMainForm::TimerTimelineShowHintTimer},
                {TimerTimelineHideHint, 400, &TMainForm::TimerTimelineHideHintTimer},
                {TimerTimeLineInvalidate, 50, &TMainForm::TimerTimeLineInvalidateTimer},
                {TimerLoadVideo, 100, &TMainForm::TimerLoadVideoTimer}};
  for (const auto& T : Timers) {
    // An existing TimerLoadVideo is left as it is, with its interval, state and handler.
    // CreateEditingCommands also creates this timer when it is missing and points it to the same
    // TimerLoadVideoTimer, so the two methods can run in either order.
    if (T.Timer && T.Handler == &TMainForm::TimerLoadVideoTimer) continue;
    if (!T.Timer) T.Timer = new TTimer(this);
    T.Timer->SetEnabled(false);
    T.Timer->SetInterval(T.Interval);
    // The method pointer is copied into the lambda as H, because the Timers array is gone once
    // this method returns while the timer fires much later.
    T.Timer->OnTimer = [this, H = T.Handler](TObject*) { (this->*H)(); };
  }
  if (!TimeLineEx) return;
  TTimeLineEx& TL = *TimeLineEx;
  TL.SetOnSelectFrame([this](TObject* S) { TimeLineSelectFrame(S); });
  TL.SetOnUnSelectFrame([this](TObject* S) { TimeLineUnSelectFrame(S); });
  TL.SetOnSelectLayer([this](TObject* S) { TimeLineSelectLayer(S); });
  TL.SetOnUnSelectLayer([this](TObject* S) { TimeLineUnSelectLayer(S); });
  TL.SetOnSelectTrack([this](TObject* S) { TimeLineSelectTrack(S); });
  TL.SetOnUnSelectTrack([this](TObject* S) { TimeLineUnSelectTrack(S); });
  TL.OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    TimeLineMouseDown(S, B, Sh, X, Y);
  };
  TL.OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) { TimeLineMouseMove(S, Sh, X, Y); };
  TL.OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    TimeLineMouseUp(S, B, Sh, X, Y);
  };
  TL.OnSlideMouseEnter = [this](TObject* S, int32_t I) { TimeLineSlideMouseEnter(S, I); };
  TL.OnSlideMouseLeave = [this](TObject* S, int32_t I) { TimeLineSlideMouseLeave(S, I); };
  TL.OnTrackMouseEnter = [this](TObject* S, TTimeLineLayerTracks* L, int32_t I) { TimeLineTrackMouseEnter(S, L, I); };
  TL.OnTrackMouseLeave = [this](TObject* S, TTimeLineLayerTracks* L, int32_t I) { TimeLineTrackMouseLeave(S, L, I); };
  TL.VertScrollBarOnChange = [this](TObject* S) { TimeLineVertScrollBarOnChange(S); };
  // The zoom row of the timeline's tools: the buttons and the slider step through the control's zoom
  // steps, and the slider follows every change of the zoom.
  TL.SetButtonScaleUp(ButtonZoomIn);
  TL.SetButtonScaleDown(ButtonZoomOut);
  TL.SetScalePosbar(PosbarZoom);
  // Comes after the bindings, so if this layout raises an event, its handler and the zoom controls
  // are already in place.
  TL.TimeLineBlock->Resize();
}

// ---- Hints ----

QString TMainForm::TimeLineDeleteHint() const {
  if (!TimeLineEx) return QString();
  const TTimeLineEx& TL = *TimeLineEx;
  // Selected transitions are asked first and so win over clips, layers and tracks selected with
  // them. The value is used as a count: 1 gives the singular text, 3 the plural one, and 0 goes on
  // to the other kinds.
  const int32_t Transitions = TL.IsTransitionSelect();
  if (Transitions == 1) return QStringLiteral("Удалить выделенный переход");
  if (Transitions >= 2) return QStringLiteral("Удалить выделенные переходы");
  if (TL.IsSelect() > 0 || TL.IsVideoLayersSelect() > 0) return QStringLiteral("Удалить выделенные клипы из проекта");
  if (TL.IsLayersSelect() > 0) return QStringLiteral("Удалить выделенные титры из проекта");
  if (TL.IsTracksSelect() > 0 || TL.IsRecordsSelect() > 0) return QStringLiteral("Удалить выделенные аудиофайлы из проекта");
  // With nothing selected the text in use is handed back, so assigning the result to
  // SpeedButtonToolsDelHint changes nothing.
  return SpeedButtonToolsDelHint;
}

// Showing is delayed and hiding is immediate. A text is stored as the title and appears when
// TimerTimelineShowHint fires 100 ms later; an empty text takes a visible balloon down at once and
// cancels a pending show.
void TMainForm::TimeLineHintShow(const QString& Text) {
  if (!TimeLineEx || !TimeLineEx->BallonHint || !TimerTimelineShowHint) return;
  TCustomHint& Hint = *TimeLineEx->BallonHint;
  if (Text.isEmpty()) {
    if (Hint.Showing()) Hint.HideHint();
    Hint.SetTitle(QString());
    TimerTimelineShowHint->SetEnabled(false);
    return;
  }
  Hint.SetTitle(Text);
  // Switching the timer off and on starts the delay again, so of several quick calls just the last
  // title is shown, 100 ms after that last call.
  TimerTimelineShowHint->SetEnabled(false);
  TimerTimelineShowHint->SetEnabled(true);
}

QString TMainForm::TimeLineLaneIconHint(int32_t X, int32_t Y) const {
  if (!TimeLineEx || !TimeLineEx->TimeLineBlock) return QString();
  const TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
  // The lower edge of the ruler. Lanes scroll under it, so the part of a lane above this line is
  // covered and must not answer for its icon.
  const int32_t RulerBottom = B.LayerTime ? B.LayerTime->Top + B.LayerTime->Height() : 0;
  struct TLane {
    const TTimeLineLayer* Lane;
    const char* Hint;
  };
  const TLane Lanes[] = {
      {B.LayerSlides.get(), "Основная дорожка видео"},
      {B.LayerLayers.get(), "Текст, фото и картинки поверх видео"},
      {B.LayerVideoLayers.get(), "Наложение видео на видео"},
      {B.LayerMusic.get(), "Основная звуковая дорожка"},
      {B.LayerRecords.get(), "Запись микрофона или другие звуки"},
  };
  for (const TLane& L : Lanes) {
    if (!L.Lane || !L.Lane->Icon || L.Lane->Icon->Width() <= 0) continue;
    const int32_t W = L.Lane->Icon->Width();
    // The icon is taken as centred in a column 45 pixels wide. For an icon 24 wide, Left is (45 -
    // 24) / 2 = 10, and X from 10 to 34 counts as over it.
    const int32_t Left = (45 - W) / 2;
    if (X < Left || X > Left + W) continue;
    // The full visible height of the lane answers, not just the icon's own. With the ruler ending
    // at 30 and a lane at Top 10 and 40 high, Y from 30 to 50 is accepted. Both ends are included,
    // so where two lanes touch, the shared row goes to the one listed first.
    if (Y < std::max(RulerBottom, L.Lane->Top) || Y > L.Lane->Top + L.Lane->Height()) continue;
    return QString::fromUtf8(L.Hint);
  }
  return QString();
}

// Builds a two-line balloon text, the name above the length, with two spaces as a margin on both
// sides. The length is expected in microseconds; the callers hold milliseconds and multiply by
// 1000.
QString TMainForm::TimeLineItemHint(const QString& Name, int64_t DurationUs) {
  const QString Two = QStringLiteral("  ");
  return Two + Name + Two + QLatin1Char('\n') + Two + FormatMediaTime(DurationUs, true, true) + Two;
}

void TMainForm::TimeLineSlideMouseEnter(TObject*, int32_t FrameIndex) {
  if (!TimeLineEx) return;
  TFrame* F = TimeLineEx->FrameList().GetFrame(FrameIndex);
  // A negative index is refused even if the list returns a frame for it, and a frame without a
  // clip gives no hint.
  const TVideoItem* V = F && FrameIndex >= 0 ? F->DataPointer : nullptr;
  if (!V) return;
  QString Text;
  if (const auto* File = dynamic_cast<const TVideoItemFile*>(V)) {
    // The length as played, not as stored: the cut span in milliseconds is divided by the
    // effective speed and then turned into microseconds. A cut from 0 to 10000 at an effective
    // speed of 2 gives 5000 ms, so 5000000. The division is done in double, and the fraction is
    // dropped just once, at the end.
    const double Us = double(File->CutEnd - File->CutBegin) / EffectiveSpeed(V->UpdateVideo.SpeedVideo) * 1000;
    Text = TimeLineItemHint(ClipSourceName(File->VideoFile), int64_t(Us));
  } else if (const auto* Photo = dynamic_cast<const TVideoItemPhoto*>(V)) {
    // Photos, like titles below, have no cut span to measure, so their Duration is used directly
    // and speed plays no part.
    Text = TimeLineItemHint(QFileInfo(Photo->PhotoFile).fileName(), V->Duration * 1000);
  } else if (V->TypeItem == tiTitle) {
    Text = TimeLineItemHint(QStringLiteral("Титры"), V->Duration * 1000);
  } else {
    return;
  }
  TimeLineHintShow(Text);
  if (TimerTimelineShowHint->Enabled() && TimerTimelineHideHint) TimerTimelineHideHint->SetEnabled(false);
}

void TMainForm::TimeLineTrackMouseEnter(TObject*, TTimeLineLayerTracks* LayerTracks, int32_t TrackIndex) {
  if (!LayerTracks || !LayerTracks->Tracks || TrackIndex < 0) return;
  const TMusicTrack* T = LayerTracks->Tracks->GetTrack(TrackIndex);
  if (!T) return;
  // A title wins over the file name; a track without one shows the name without its folder.
  const QString Name = T->Title.isEmpty() ? QFileInfo(T->FileName).fileName() : T->Title;
  TimeLineHintShow(TimeLineItemHint(Name, (T->CutEnd - T->CutBegin) * 1000));
  // Moving straight from one item to the next leaves the 400 ms hide of the first one running. It
  // is stopped once a new show is pending, or it would take down the balloon that has just
  // appeared.
  if (TimerTimelineShowHint && TimerTimelineShowHint->Enabled() && TimerTimelineHideHint)
    TimerTimelineHideHint->SetEnabled(false);
}

void TMainForm::TimeLineSlideMouseLeave(TObject*, int32_t) {
  if (!TimeLineEx || !TimeLineEx->BallonHint) return;
  // The title goes at once but the window stays for another 400 ms. An empty title makes a show
  // that is still pending end without effect in TimerTimelineShowHintTimer, and the wait lets the
  // next item take over the balloon without a flicker.
  TimeLineEx->BallonHint->SetTitle(QString());
  if (TimerTimelineHideHint) {
    TimerTimelineHideHint->SetEnabled(false);
    TimerTimelineHideHint->SetEnabled(true);
  }
}

void TMainForm::TimeLineTrackMouseLeave(TObject* Sender, TTimeLineLayerTracks*, int32_t) {
  // The index is ignored by the slide handler, so -1 is just a filler; both kinds of item share
  // one way of leaving.
  TimeLineSlideMouseLeave(Sender, -1);
}

void TMainForm::TimerTimelineShowHintTimer() {
  // Switched off first, so the timer fires once per request. TimerTimelineHideHintTimer and
  // TimerTimeLineInvalidateTimer work the same way.
  if (TimerTimelineShowHint) TimerTimelineShowHint->SetEnabled(false);
  if (!TimeLineEx || !TimeLineEx->BallonHint) return;
  TCustomHint& Hint = *TimeLineEx->BallonHint;
  if (Hint.Title().isEmpty()) return;
  // Below the pointer: the control's last pointer position on the screen.
  QPoint P = TimeLineEx->mapToGlobal(QPoint(TimeLineEx->FLastMouseMove.X, TimeLineEx->FLastMouseMove.Y));
  // Leaves room for the pointer's own picture, with 8 pixels more for the hand than for the other
  // cursors.
  P.ry() += TimeLineEx->ScreenCursor() == crHandPoint ? 32 : 24;
  QFont Bold = TimeLineEx->font();
  Bold.setBold(true);
  const QSize Size = QFontMetrics(Bold).size(0, Hint.Title());
  // The offset follows the measured size of the title in bold. A title 200 wide and 32 high moves
  // the point (200 + 8) / 2 - 5 = 99 to the right and 37 further down, so 61 below the pointer
  // position with an ordinary cursor.
  P.rx() += (Size.width() + 8) / 2 - 5;
  P.ry() += Size.height() + 5;
  Hint.ShowHintNow(TPoint(P.x(), P.y()));
}

void TMainForm::TimerTimelineHideHintTimer() {
  if (TimerTimelineHideHint) TimerTimelineHideHint->SetEnabled(false);
  if (TimeLineEx && TimeLineEx->BallonHint && TimeLineEx->BallonHint->Showing()) TimeLineEx->BallonHint->HideHint();
}

void TMainForm::TimerTimeLineInvalidateTimer() {
  if (TimerTimeLineInvalidate) TimerTimeLineInvalidate->SetEnabled(false);
  TimeLineInvalidate();
}

void TMainForm::TimeLineInvalidate() {
  if (TimeLineEx) TimeLineEx->InvalidateComponent(false);
}

// ---- Selection ----

void TMainForm::TimeLineSelectFrame(TObject*) {
  if (!TimeLineEx || TimeLineEx->FrameIndex() < 0) return;
  TTimeLineEx& TL = *TimeLineEx;
  // Taken before the calls below, so the hint already matches the new selection when
  // SpeedButtonsToolsTestEnable runs.
  SpeedButtonToolsDelHint = TimeLineDeleteHint();
  TL.SetStoryboardPopupMenu(PopupMenuTimeLine());
  if (TimerView) TimerView->SetEnabled(true);
  // Selecting a clip releases the layer active in the overlay view, unless both layer lists still
  // have a last selected index. One list at -1 is enough to release it.
  if (PlxView() && PlxView()->GetActiveLayerCount() > 0 &&
      (TL.LayerLayers().LastSelectIndex() < 0 || TL.LayerVideoLayers().LastSelectIndex() < 0))
    PlxView()->UnSelectLayer(false);
  ManagerEffectsInvalidate();
  FUpdatePosition = true;
  if (TimerView) TimerView->SetEnabled(true);
  if (TL.Mode() == tlmStoryBoard && FFPlayers) {
    // The lock is held to the end of this block, so it also covers the direct call of
    // TimerLoadVideoTimer. The mutex is recursive, which lets code reached from here take it again
    // on the same thread.
    std::lock_guard<std::recursive_mutex> Guard(FFPlayers->GetCS_TimerView());
    FFPlayers->TimerSeekDisable();
    EnablePlayerConrtols(false);
    // Fast selections load only the last clip, 100 ms after it.
    if (!FFPlayers->Playing() && FFPlayers->Tag() != 1 && TimerLoadVideo) {
      TimerLoadVideo->SetEnabled(false);
      TimerLoadVideo->SetEnabled(true);
    } else {
      // No delay while playing or with Tag 1, which TimeLineMouseDown sets when a press interrupts
      // playback: the clip is loaded at once, so it does not wait for the timer while the release
      // is about to resume playing.
      TimerLoadVideoTimer();
    }
    TL.Repaint();
  }
  SpeedButtonsToolsTestEnable();
  // An options panel that is already open is brought up again for the new clip; a closed one stays
  // closed. TimeLineSelectLayer differs here and opens it.
  if (ContainerOptionsVisible()) SpeedButtonOptionsClick();
}

void TMainForm::TimeLineUnSelectFrame(TObject*) {
  if (TimeLineEx) TimeLineEx->SetStoryboardPopupMenu(nullptr);
  SpeedButtonsToolsTestEnable();
}

void TMainForm::TimeLineUnSelectTrack(TObject* Sender) { TimeLineUnSelectFrame(Sender); }

void TMainForm::TimeLineSelectTrack(TObject*) {
  // Cancels the resume that a press during playback asked for through Tag 1. TimeLineMouseUp then
  // starts the player again just when the play button is still down.
  if (FFPlayers) FFPlayers->SetTag(0);
  SpeedButtonsToolsTestEnable();
  SpeedButtonToolsDelHint = QStringLiteral("Удалить выделенные аудиофайлы из проекта");
  if (ContainerOptionsVisible()) SpeedButtonOptionsClick();
}

void TMainForm::TimeLineSelectLayer(TObject*) {
  if (!TimeLineEx) return;
  TTimeLineEx& TL = *TimeLineEx;
  // Reset ahead of the checks, so the cut values of the layer selected before do not survive even
  // when this call returns early.
  fLayerCutBeginOld = -1;
  fLayerCutEndOld = -1;
  const bool Overlay = TL.LayerIndex() >= 0;
  // The overlay lane has priority: with LayerIndex at -1 and VideoLayerIndex at 2 the work goes to
  // video layer 2, but a LayerIndex of 0 or more hides the video layer's index. With both negative
  // there is no list and the method ends.
  const int32_t Index = Overlay ? TL.LayerIndex() : TL.VideoLayerIndex();
  TlayersList* List = Overlay ? &TL.LayerLayers() : (Index >= 0 ? &TL.LayerVideoLayers() : nullptr);
  if (Index < 0 || !List || Index >= List->Count() || (TimerLoadVideo && TimerLoadVideo->Tag == 1)) return;
  try {
    SpeedButtonToolsDelHint =
        Overlay ? QStringLiteral("Удалить выделенные титры из проекта") : QStringLiteral("Удалить выделенные клипы из проекта");
    FSelectLayerFlag = true;
    // The destructor does the closing steps on each way out of the try block: the normal end, the
    // return for a missing track and an exception, where it runs before the catch body.
    // FSelectLayerFlag therefore cannot stay set. Video is true for a video layer, whose effects
    // preview is then restarted.
    struct TAlways {
      TMainForm* F;
      bool Video;
      ~TAlways() {
        F->ManagerEffectsInvalidate();
        F->FSelectLayerFlag = false;
        F->SpeedButtonsToolsTestEnable();
        if (Video) F->EffectsPreviewReset(TMainForm::erStartTimer);
      }
    } Always{this, !Overlay};
    TLayerTrack* L = List->GetLayer(Index);
    if (!L) return;
    // The track's page shows what the read of its video's frame learnt (behind an open).
    for (const TPlxRec& R : L->FArrPlxData) WaitVideoLayerFrame(R.PlxID);
    // The pictures page opens for a track whose layer object is gone while a picture is active.
    const auto* Active = PlxView() ? dynamic_cast<TPlxLayerPicture*>(PlxView()->GetActiveLayer()) : nullptr;
    // Two cases lead to the pictures page: another page is current, or the track has exactly one
    // object and the page control is hidden. A track with several objects whose page is current
    // but hidden is left alone.
    if (L->PlxCount() > 0 && !L->GetPlxLayerFromIndex(0) && Active && PageControl &&
        (PageControl->currentWidget() != PageLayers || (L->PlxCount() == 1 && !PageControl->isVisible())))
      ButtonLayersClick();
    TL.DeselectAll(-1);
    TL.DeselectTracks();
    if (TPlxPage* Page = PointerFirstPage(PlxView())) {
      auto* Layers = Page->Layers();
      for (int32_t i = 0; i < Layers->Count(); ++i) {
        auto* Layer = dynamic_cast<TPlxLayer*>(Layers->Item(i));
        // A layer of the view belongs to the track when the ids are equal or when the track finds
        // it among its own objects.
        if (!Layer || !(Layer->ID() == L->ID || L->PlxLayerFind(Layer) >= 0)) continue;
        Layer->SetVisible(true);
        // Text and picture layers can become the active one, and the first match ends the search.
        // A matching layer of another kind is made visible and the loop goes on.
        if (dynamic_cast<TPlxLayerText*>(Layer) || dynamic_cast<TPlxLayerPicture*>(Layer)) {
          PlxView()->SelectLayer(Layer, false);
          break;
        }
      }
    }
    const bool NoActive = !PlxView() || PlxView()->GetActiveLayerCount() == 0;
    // If no layer of the view became active, the track gives up its selected state too, so lane
    // and view agree.
    if (NoActive) L->SetSelect(false);
    if (!ContainerOptionsVisible()) SpeedButtonOptionsClick();
    UpdateLayerComponents();
    if (!Overlay) SettingsClipartAudioToPanel();
    if (FFPlayers) FFPlayers->SetTag(0);
  } catch (...) {
    PointerLogWarning(QStringLiteral("TMainForm.TimeLineSelectLayer except: FIndex= ") + QString::number(Index));
  }
}

void TMainForm::TimeLineUnSelectLayer(TObject*) {
  if (PlxView() && PlxView()->GetActiveLayerCount() > 0) {
    auto Handler = PlxView()->OnChangeActiveLayer;
    // The handler is taken off while the layer is released, so this release does not come back as
    // a change of the active layer. UpdateLayerComponents is called by hand in its place, and the
    // handler is put back after it.
    PlxView()->OnChangeActiveLayer = nullptr;
    PlxView()->UnSelectLayer(false);
    UpdateLayerComponents();
    PlxView()->OnChangeActiveLayer = Handler;
    SpeedButtonsToolsTestEnable();
  }
  // The panel is closed only when no layer remains active, since it may otherwise still show the
  // properties of one.
  if ((!PlxView() || PlxView()->GetActiveLayerCount() == 0) && ContainerOptionsVisible())
    ButtonOptionsCloseClick();
}

// ---- Pointer ----

void TMainForm::TimeLineMouseDown(TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
  Logged(QStringLiteral("TimeLineMouseDown exception"), [&] {
    if (!TimeLineEx) return;
    TTimeLineEx& TL = *TimeLineEx;
    // A press in the left 90 pixels deals with lane icon hints alone. It returns before the press
    // flag, the visibility pause and the stop of playback, so a click on a lane header does not
    // interrupt the preview.
    if (X < 90) {
      QToolTip::hideText();
      const QString Hint = TimeLineLaneIconHint(X, Y);
      if (Hint.isEmpty()) {
        TimeLineHintShow(QString());
      } else if (TL.BallonHint && (Hint != TL.BallonHint->Title() || !TL.BallonHint->Showing())) {
        TimeLineHintShow(Hint);
      }
      return;
    }
    FTimeLineMouseDown = true;
    // One pause per press: a press that follows one whose release never came pauses nothing more.
    if (!FPressPausedVisibility) {
      FPressPausedVisibility = true;
      // A counter beside the thread's own pause, raised once per press. FPressPausedVisibility
      // records that this press raised it, and TimeLineEndPress lowers it again on that evidence.
      ++FLayerVisibilityPauses;
      if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Pause_();
    }
    TL.setToolTip(QString());
    FrameAudioRecordStop();
    if (FFPlayers && (FFPlayers->Playing() || (ButtonPlay && ButtonPlay->Down()))) {
      // Tag 1 is the note for TimeLineMouseUp to resume. It is set before ButtonPlayClick stops
      // the player, and also when the button is down while the player is not running.
      FFPlayers->SetTag(1);
      if (FFPlayers->Playing()) ButtonPlayClick();
    }
    FrameProjectFilesStopVideo();
    // The selected clip's cut limits before a possible trim.
    if (TFrame* F = TL.FrameList().GetFrame(TL.FrameIndex()); F && F->DataPointer) {
      if (const auto* V = dynamic_cast<const TVideoItemFile*>(F->DataPointer)) {
        F->SetCutLeft(V->CutBegin);
        F->SetCutRight(V->CutEnd);
      } else {
        // Clips that are not files have no source range, so the limits are made from Duration. A
        // clip of 5000 gets 0 and 5000 as its cuts and 5000 - 600000 = -595000 as its minimum;
        // TimeLineMouseUp sets the minimum and the left cut back to 0.
        F->SetCutLeft(0);
        F->SetCutRight(F->DataPointer->Duration);
        F->SetMinDuration(F->CutRight() - 600000);
      }
    }
  });
}

void TMainForm::TimeLineMouseMove(TObject*, TShiftState Shift, int32_t X, int32_t Y) {
  Logged(QStringLiteral("TimeLineMouseMove exception"), [&] {
    if (!TimeLineEx) return;
    TTimeLineEx& TL = *TimeLineEx;
    // Each move starts a pending delay again, so the balloon appears when the pointer has rested
    // for 100 ms.
    if (TimerTimelineShowHint && TimerTimelineShowHint->Enabled()) {
      TimerTimelineShowHint->SetEnabled(false);
      TimerTimelineShowHint->SetEnabled(true);
    }
    // The same restart for the seek timer: while elements are being moved, the pending seek is
    // pushed back with each move.
    if (FMoveTimeLineElements && FFPlayers && FFPlayers->TimerSeekEnabled()) {
      FFPlayers->TimerSeekDisable();
      FFPlayers->TimerSeekEnable();
    }
    if (!(Shift & (ssLeft | ssRight | ssMiddle))) {
      const QString Hint = TimeLineLaneIconHint(X, Y);
      if (Hint.isEmpty())
        TimeLineHintShow(QString());
      else if (TL.BallonHint && Hint != TL.BallonHint->Title())
        TimeLineHintShow(Hint);
      return;
    }
    // An envelope point of an overlay or video layer is dragged: the cursor follows the volume
    // window, at most to the end of the position bar, and the preview seeks there.
    TFormHintPointVolume* Volume = FormHintPointVolumeIfAny();
    if (!Volume || !Volume->isVisible() || !TL.TimeLineBlock) return;
    TTimeLineBlock& B = *TL.TimeLineBlock;
    const bool OnLayer = (B.LayerLayers && B.LayerLayers->LastHitTestInfo().IsLayer) ||
                         (B.LayerVideoLayers && B.LayerVideoLayers->LastHitTestInfo().IsLayer);
    if (!OnLayer) return;
    // The volume window's top left corner, turned from screen into control coordinates, is what
    // gives the time here; the pointer's own X and Y are not used.
    const QPoint P = TL.mapFromGlobal(Volume->frameGeometry().topLeft());
    int64_t Time = B.GetTimeFromMousePos(P.x(), P.y());
    if (ProgressBar) Time = std::min(Time, TimePosbarMax(ProgressBar));
    TL.SetTimePosition(Time);
    SetProgressBarPosition(Time);
    SetVideoPositionThread(false, true);
  });
}

// Undoes what TimeLineMouseDown set up and decides whether playback goes on. The closing of the
// edit bracket and TimeLineEndPress stand outside the try block, so they run even when a step
// before them throws.
void TMainForm::TimeLineMouseUp(TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
  try {
    FMoveTimeLineElements = false;
    if (TimeLineEx) {
      TTimeLineEx& TL = *TimeLineEx;
      TFrame* F = TL.FrameList().GetFrame(TL.FrameIndex());
      // File clips keep the limits taken at the press; for the others the wide trimming range ends
      // with the release.
      if (F && F->DataPointer && !dynamic_cast<const TVideoItemFile*>(F->DataPointer)) {
        F->SetMinDuration(0);
        F->SetCutLeft(0);
      }
    }
    if (FBgnChangeFrame) {
      FUpdatePosition = true;
      FBgnChangeFrame = false;
    }
    if (FFPlayers) {
      TPlayers& P = *FFPlayers;
      const bool Resume = P.Tag() == 1 || (ButtonPlay && ButtonPlay->Down());
      // With no seek waiting or running, playback can resume right here. Otherwise Tag stays 1 and
      // TimerPlay is started afresh, which puts the resume off.
      if (!P.TimerSeekEnabled() && !P.Seeking()) {
        if (Resume) {
          // ButtonPlayClick also serves to stop a playing player, as in TimeLineMouseDown, so it
          // is called here just when nothing plays. If the player already runs, clearing the note
          // is enough.
          if (!P.Playing())
            ButtonPlayClick();
          else
            P.SetTag(0);
        }
      } else if (Resume) {
        P.SetTag(1);
        if (TimerPlay) {
          TimerPlay->SetEnabled(false);
          TimerPlay->SetEnabled(true);
        }
      }
    }
  } catch (const std::exception& E) {
    PointerLogWarning(QStringLiteral("TimeLineMouseUp exception ") + QString::fromUtf8(E.what()));
  } catch (...) {
    PointerLogWarning(QStringLiteral("TimeLineMouseUp exception"));
  }
  // An edit bracket that its closing event never closed ends here, its snapshot kept.
  Logged(QStringLiteral("TimeLineMouseUp exception"), [&] { CloseOpenEditBracket(); });
  TimeLineEndPress();
}

void TMainForm::TimeLineEndPress() {
  FTimeLineMouseDown = false;
  // The flag pairs one decrement with one increment, so a second call, or a release after a press
  // on the lane headers, leaves the counter and the thread alone.
  if (FPressPausedVisibility) {
    FPressPausedVisibility = false;
    --FLayerVisibilityPauses;
    if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Resume_();
  }
}

void TMainForm::TimeLineMouseEnter(TObject*) {
  if (TimeLineEx) TimeLineEx->setToolTip(QString());
}

void TMainForm::TimeLineMouseLeave(TObject*) {
  if (TimeLineEx) TimeLineEx->setToolTip(QString());
  QToolTip::hideText();
}

void TMainForm::TimeLineEnter(TObject*) {
  FrameProjectFilesStopVideo();
  PlayerShow();
}

// ---- Lane header buttons ----

void TMainForm::TimeLineVertScrollBarOnChange(TObject*) {
  if (!TimeLineEx || !TimeLineEx->TimeLineBlock) return;
  const TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
  // The switches stand beside the lanes: the storyboard, which shows no lanes, shows none of them.
  const bool Lanes = TimeLineEx->Mode() == tlmTimeLine;
  // The lanes scroll under the ruler: a switch of a lane scrolled up that far is not shown over it.
  const int32_t RulerBottom = B.LayerTime ? B.LayerTime->Top + B.LayerTime->Height() : 0;
  const auto Pair = [RulerBottom, Lanes](const TTimeLineLayer* Lane, TImageButton* On, TImageButton* Link,
                                         bool UnderRuler = false) {
    if (!Lane) return;
    // The two switches stand above and below the middle of the lane, 4 pixels apart. For a lane at
    // 100 and 60 high, Mid is 130: a switch 20 high goes to 108 and its partner to 132. Together
    // they need 2 * 20 + 4 = 44 pixels of lane height to be shown.
    const int32_t Mid = Lane->Top + Lane->Height() / 2;
    if (On) On->move(On->x(), Mid - On->height() - 2);
    if (Link) Link->move(Link->x(), Mid + 2);
    // A lane too low for its two switches (folded, nothing on it) shows none.
    for (TImageButton* B : {On, Link})
      if (B)
        B->setVisible(Lanes && Lane->Height() >= 2 * B->height() + 4 && (!UnderRuler || B->y() >= RulerBottom));
  };
  const auto Track = [&](const TTimeLineLayer* Lane, TImageButton* On, TImageButton* Link) {
    if (!Lane) return;
    if (Link && Link->isVisible()) {
      Pair(Lane, On, Link);
    } else if (On) {
      // Without a visible link button the remaining switch is centred alone: at Top 100, with a
      // lane 60 high and a button 20 high, it stands at 120.
      On->move(On->x(), Lane->Top + (Lane->Height() - On->height()) / 2);
      On->setVisible(Lanes);
    }
  };
  // Just these two lanes ask for the ruler check; their switches are hidden once their top rises
  // above the lower edge of the ruler.
  Pair(B.LayerLayers.get(), ButtonLayersOn, ButtonLayersLink, true);
  Pair(B.LayerVideoLayers.get(), ButtonVideoLayersOn, ButtonVideoLayersLink, true);
  Track(B.LayerMusic.get(), ButtonMusicOn, ButtonMusicLink);
  Track(B.LayerRecords.get(), ButtonRecordsOn, ButtonRecordsLink);
}
