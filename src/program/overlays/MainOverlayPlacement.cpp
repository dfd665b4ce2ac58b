// The canvas over the player: its place and size for the project's ratio, the preview frame size
// that follows it, and the page of the layer document sized to that frame.
#include <QLabel>

#include "program/window/Main.h"

#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "program/routines/LibMainForm.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxFormat.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

TPlxPage* PlacementFirstPage(const TPlxView* View) {
  return View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

// Releases the painting freeze on leaving a scope.
struct TPlacementFreeze {
  explicit TPlacementFreeze(QWidget* Window) { LockWindowUpdateNested(Window); }
  ~TPlacementFreeze() { LockWindowUpdateNested(nullptr); }
  TPlacementFreeze(const TPlacementFreeze&) = delete;
  TPlacementFreeze& operator=(const TPlacementFreeze&) = delete;
};

}  // namespace

void TMainForm::SetFrameWidth(int32_t Value) {
  if (Value == _FFrameWidth) return;
  _FFrameWidth = Value;
  if (FFPlayers) FFPlayers->SetFrameWidth(Value);
}

void TMainForm::SetFrameHeight(int32_t Value) {
  if (Value == _FFrameHeight) return;
  _FFrameHeight = Value;
  if (FFPlayers) FFPlayers->SetFrameHeight(Value);
}

TPoint TMainForm::GetEditorRatio() {
  const TPoint R = Editor ? Editor->Ratio() : TPoint(0, 0);
  return R.X != 0 && R.Y != 0 ? R : TPoint(FVideoWidth, FVideoHeigth);
}

double TMainForm::GetAspect() {
  const TPoint R = GetEditorRatio();
  return R.X == 0 || R.Y == 0 ? 16.0 / 9.0 : double(R.X) / double(R.Y);
}

void TMainForm::CalcClipFrameSize(TVideoItem* Clip) {
  if (!Clip) return;
  TClipFrameSizeIn In;
  In.IsVideo = Clip->TypeItem == tiVideo;
  In.Own = ClipOwnSize(Clip);
  In.Placed = In.IsVideo && Clip->PositionInfo.Tp == 2;
  In.PlacedSize = TPoint(Clip->PositionInfo.Width, Clip->PositionInfo.Height);
  In.Ratio = Editor ? Editor->Ratio() : TPoint(0, 0);
  In.VideoWidth = FVideoWidth;
  In.VideoHeigth = FVideoHeigth;
  Clip->Size = ClipFrameSize(In);
}

void TMainForm::FitViewScale() {
  const TFloatPoint F = PlxProjectView->View()->Format()->Size();
  if (F.X != 0 && F.Y != 0)
    PlxProjectView->SetViewScale(
        TFloatPoint(float(double(PlxProjectView->width()) / F.X), float(double(PlxProjectView->height()) / F.Y)));
}

void TMainForm::SetCanvasFormatToFrame(bool RescaleLayers) {
  // A frame without a size would scale the page and every layer to nothing, which no later size
  // brings back.
  if (FrameWidth() <= 0 || FrameHeight() <= 0) return;
  const TFloatPoint Size{float(FrameWidth()), float(FrameHeight())};
  TPlxView* View = PlxProjectView->View();
  if (RescaleLayers)
    SetViewFormatSize(View, Size, PlxProjectView->width(), PlxProjectView->height());
  else
    View->Format()->SetSize(Size);
}

// The first page's picture and the page format sized to the frame.
static void PlacementSizePage(TPlxView* View, int32_t W, int32_t H) {
  if (W <= 0 || H <= 0) return;
  TPlxPage* Page = PlacementFirstPage(View);
  if (!Page) return;
  TBitmap32 Copy;
  if (Page->Bitmap()) Copy.Assign(*Page->Bitmap());
  if (!Copy.Empty()) ResizeBitmap32(&Copy, W, H, false);
  View->Format()->SetSize(TFloatPoint(float(W), float(H)));
  if (Page->Bitmap() && !Copy.Empty()) Page->Bitmap()->Assign(Copy);
}

void TMainForm::CalcPLXViewScale() {
  TPlacementFreeze Freeze(this);
  const int32_t Index = CurrentClipIndex();
  if (Index >= 0)
    if (TFrame* F = TimeLine->FrameList().GetFrame(Index)) CalcClipFrameSize(F->DataPointer);
  PlacementSizePage(PlxProjectView->View(), FrameWidth(), FrameHeight());
  FitViewScale();
  if (Index < 0) PlxProjectView->update();
}

void TMainForm::PlxProjectViewRealign() {
  int32_t Index = CurrentClipIndex();
  TPlayerContext* Main = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
  if (Index < 0 && ClipCount() > 0 && Main) Index = Main->IndexVideo();
  QWidget* Panel = PanelPlayer ? PanelPlayer : PanelPLX;
  if (Panel->isHidden() || Index < 0 || ClipCount() == 0) return;
  const TCanvasPlacement P = PlaceCanvas(PanelPLX->width(), PanelPLX->height(), Editor ? Editor->Ratio() : TPoint(0, 0),
                                         FVideoWidth, FVideoHeigth);
  // A panel without a size (hidden, or laid out to nothing) leaves everything as it was.
  if (P.Width <= 0 || P.Height <= 0) return;
  // Placed at the panel's size of now: a realign the panel's earlier resizes asked for is done.
  TimerPlxProjectViewRealign->SetEnabled(false);
  if (TPlayerCustom* Player = FFPlayers ? FFPlayers->MainPlayer() : nullptr)
    if (Player->Seeking()) Player->SeekAbort();
  TPlacementFreeze Freeze(this);
  PreparePLXUpdate();
  bool RecordPaused = false;
  try {
    PlxProjectView->setHidden(false);
    ImageLogo->setHidden(true);
    PlxProjectView->setGeometry(P.Left, P.Top, P.Width, P.Height);
    if (FFPlayers) {
      TFrameAudioRecord* Recorder = GetAudioRecordFrame();
      if (Recorder && Recorder->Working() && OverlayPlaying()) {
        // A take with the project playing pauses together with the preview.
        Recorder->ButtonPauseRecordClick(this);
        FFPlayers->SetTag(FFPlayers->Tag() + 1);
        RecordPaused = true;
      } else if (ClipCount() > 0 && (OverlayPlaying() || (ButtonPlay && ButtonPlay->Down())) && FFPlayers->Tag() == 0) {
        FFPlayers->SetTag(FFPlayers->Tag() + 1);
        if (OverlayPlaying()) ButtonPlayClick();
      }
    }
    SetFrameWidth(PlxProjectView->width());
    SetFrameHeight(PlxProjectView->height());
    if (Main) Main->UpdateVideoFilters();
    if (FFPlayers && ClipCount() > 0 && FFPlayers->Tag() == 0) {
      if (TimerView) TimerView->SetEnabled(false);
      FFPlayers->ForcedSeek = true;
      const int64_t Position = FFPlayers->TimerSeekEnabled() || FFPlayers->TimerSeekTag() == 1
                                   ? FFPlayers->SeekPosition()
                                   : ProgressBarPosition() * 1000;
      FFPlayersSeekThread(Position, false, false);
    }
    TPlxView* View = PlxProjectView->View();
    if (!PlacementFirstPage(View)) TPlxPage::Create(View);
    PlacementSizePage(View, FrameWidth(), FrameHeight());
    if (FFPlayers && ClipCount() > 0 && Main) {
      Main->ResetProcessedFrames();
      const int32_t Playing = FFPlayers->FilePlayIndex();
      if (Main->IndexVideo() < ClipCount() - 1 && Playing >= 0 && Playing < ClipCount() - 1)
        if (TPlayerContext* NextSlot = FFPlayers->GetPlayerContext((FFPlayers->MainPlayerIndex() + 1) % 3))
          NextSlot->ResetProcessedFrames();
    }
    FitViewScale();
    if (RecordPaused) {
      if (TFrameAudioRecord* Recorder = GetAudioRecordFrame()) Recorder->ButtonPauseRecordClick(this);
      FFPlayers->SetTag(FFPlayers->Tag() - 1);
    } else if (FFPlayers && FFPlayers->Tag() > 0) {
      FFPlayers->SetTag(FFPlayers->Tag() - 1);
      if (FFPlayers->Tag() == 0) ButtonPlayClick();
    }
  } catch (...) {
    PLXUpdated();
    if (FFPlayers && FFPlayers->Tag() == 1 && !OverlayPlaying()) ButtonPlayClick();
    throw;
  }
  PLXUpdated();
  if (FFPlayers && FFPlayers->Tag() == 1 && !OverlayPlaying()) ButtonPlayClick();
}

void TMainForm::TimerPlxProjectViewRealignTimer() {
  // A project's open or save under way lets the window's events pass: the realign waits for its end
  // (an open places the canvas itself as it ends), instead of seeking a project half loaded.
  if (FProjectBusy) return;
  // A seek under way ends first (the timer ticks again): given up here, the seek's run would show
  // the frame from before it and put the cursor at that frame's time.
  if (TPlayerCustom* Player = FFPlayers ? FFPlayers->MainPlayer() : nullptr)
    if (Player->Seeking()) return;
  TimerPlxProjectViewRealign->SetEnabled(false);
  PlxProjectViewRealign();
}

void TMainForm::TimerFormEditPresetResizeTimer() {
  TimerFormEditPresetResize->SetEnabled(false);
  if (PresetEditorVisible()) FormEditPreset->FormResize();
}

void TMainForm::PanelPLXResize() { TimerPlxProjectViewRealign->SetEnabled(true); }
