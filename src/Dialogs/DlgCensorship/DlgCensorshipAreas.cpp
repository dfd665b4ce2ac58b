// The censorship window's areas: adding (at most twenty), deleting, ordering, their shape, mode,
// mosaic size, blur and colour, and the selected area's key points, kept in step with the strip
// and the band.
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "engine/preview/ClipPlayer.h"
#include "controls/PosBar.h"
#include "controls/RoundedShape.h"
#include "controls/NumberEdits.h"
#include "controls/RubberbandLayer.h"
#include "foundation/MessageDialog.h"
#include "platform/widgets/ImageWidgets.h"

// Row -1 (nothing selected) and a row past the end of FCensors both give null, which covers the
// moments when an area is deleted and the list still has its old rows. The result points into
// FCensors, so do not keep it across a delete.
TCensorArea* TFormCensorship::SelectedArea() const {
  const int32_t Row = SelectedAreaRow();
  return Row >= 0 && Row < FCensors.Count() ? FCensors.GetCensorArea(Row) : nullptr;
}

int32_t TFormCensorship::SelectedAreaRow() const { return ListCensorAreas->currentRow(); }

int32_t TFormCensorship::SelectedPointRow() const { return ListCensorPoints->currentRow(); }

// Only the number of rows is matched. The items are added without text, so it does not matter
// which one goes, and row 0 is taken. takeItem hands the item over, hence the delete. Taking a row
// can shift the current one, so callers set the selection again afterwards.
void TFormCensorship::SyncAreaRows() {
  while (ListCensorAreas->count() < FCensors.Count()) ListCensorAreas->addItem(QString());
  while (ListCensorAreas->count() > FCensors.Count()) delete ListCensorAreas->takeItem(0);
}

// Without a selected area N is 0 and the list empties.
void TFormCensorship::SyncPointRows() {
  const TCensorArea* A = SelectedArea();
  const int32_t N = A ? A->Count() : 0;
  while (ListCensorPoints->count() < N) ListCensorPoints->addItem(QString());
  while (ListCensorPoints->count() > N) delete ListCensorPoints->takeItem(0);
}

// Key point rectangles are fractions of the picture, scaled here to the preview's pixels: Left
// 0.25 on a 640 pixel wide preview gives 160, and -0.1 gives 0. With no picture or no selected
// point the band stays as it was, so callers that want it gone must hide it themselves.
void TFormCensorship::PlaceBandOnPoint() {
  const TBitmap32& View = PreviewImage->Bitmap();
  TCensorArea* A = SelectedArea();
  const TCensorKeyPoint* P = A ? A->GetCensorKeyPoint(SelectedPointRow()) : nullptr;
  if (View.Empty() || !P) return;
  // The stored rectangle may lie outside the picture: the band stays inside it.
  const TFloatRect R = P->Rect;
  // std::clamp passes a NaN through unchanged, so values that are not finite are turned into 0
  // first.
  const auto Clamp = [](float V) { return std::isfinite(V) ? std::clamp(V, 0.0f, 1.0f) : 0.0f; };
  const float W = float(View.Width()), H = float(View.Height());
  CensorLayer->SetLocation(TFloatRect(Clamp(R.Left) * W, Clamp(R.Top) * H, Clamp(R.Right) * W, Clamp(R.Bottom) * H));
  CensorLayer->SetVisible(true);
}

// ---- Areas ----

void TFormCensorship::ButtonAddArea_Click() {
  // Playback stops before the time is read, so the position does not run on while the area is
  // made.
  PausePreview();
  if (FCensors.Count() >= CensorMaxAreas) {
    ShowMessageDialog(QStringLiteral("Максимальное количество областей цензуры - 20. Удалите лишние области, чтобы "
                                     "добавить новую."),
                      mtInformation, {mbOK}, 0, -1, -1, QString(), windowTitle());
    return;
  }
  FTrackingNoChange = false;
  PreviewTimer->stop();
  try {
    int64_t T = StripTime() * 1000;
    // A settled player gives the time itself, cut to its frame, and the strip is corrected to
    // match: with 40000 µs frames a player at 130000 µs gives 120000, so the strip goes to 120 ms.
    // While a seek is running the player's time is not used: the seek is aborted and the strip's
    // time counts.
    if (VideoSource() && FFrameDuration > 0 && !Player->Seeking()) {
      T = FrameAligned(Player->Time());
      if (T / 1000 != StripTime()) SetStripTime(T / 1000);
    } else if (VideoSource() && FFrameDuration > 0) {
      Player->SeekAbort();
      T = FrameAligned(StripTime() * 1000);
    }
    const TCensorArea* Selected = SelectedArea();
    const int32_t Index = FCensors.AddCensorshipAt(T / 1000);
    // The new area takes over mode, sizes, colour and shape from the area selected until now. The
    // first area has nothing to copy from and keeps its defaults.
    if (Index > 0 && Selected) {
      TCensorArea* New = FCensors.GetCensorArea(Index);
      New->SetMode(Selected->Mode());
      New->Pixelization = Selected->Pixelization;
      New->BlurRadius = Selected->BlurRadius;
      New->Color = Selected->Color;
      New->SetShape(Selected->Shape());
    }
    SyncAreaRows();
    // The lock keeps ListCensorPointsClick from seeking: the new area starts at the time already
    // shown. It must be released on the exception path too, or later clicks on key points would no
    // longer move the video.
    FLockSeek = true;
    ListCensorAreas->setCurrentRow(ListCensorAreas->count() - 1);
    ListCensorAreasClick();
    if (ListCensorPoints->count() > 0) {
      ListCensorPoints->setCurrentRow(0);
      ListCensorPointsClick(this);
    }
    FLockSeek = false;
    PlaceBandOnPoint();
  } catch (...) {
    FLockSeek = false;
  }
  PreviewTimerTag = 1;
  PreviewTimer->start();
  ListCensorAreas->viewport()->update();
}

void TFormCensorship::ButtonAreaDeleteClick() {
  PausePreview();
  const int32_t Row = SelectedAreaRow();
  if (Row < 0 || Row >= FCensors.Count()) return;
  // The strip lets go of the area's key points before they go.
  CensorBrowserBlock().LayerFrames->SetCensorAreaIndex(-1);
  FCensors.Delete(Row);
  SyncAreaRows();
  FTrackingNoChange = false;
  // The area that moves up into the freed row is selected, or the last one when the bottom row
  // went: deleting row 2 of three selects row 1. An empty list gives -1.
  ListCensorAreas->setCurrentRow(Row < ListCensorAreas->count() ? Row : ListCensorAreas->count() - 1);
  HideKeyPointSelection();
  // No row equals -1 - 1, so ListCensorAreasClick takes the selection as new and fills the
  // controls, even though the same row number may now stand for another area.
  ListCensorAreasTag = -1;
  if (SelectedAreaRow() < 0) {
    ComboBoxAreaMode->setCurrentIndex(0);
    ButtonShapeRect->setChecked(true);
    ListCensorPoints->clear();
    CensorBrowser->SetFrameIndex(-1);
    UpdateAreaButtons();
  } else {
    ListCensorAreasClick();
  }
  CensorBrowser->update();
  PreviewTimerTag = 1;
  UpdateAreaCaptions();
  UpdateControls();
}

void TFormCensorship::ButtonAreaGoTopClick() {
  const int32_t Row = SelectedAreaRow();
  if (Row <= 0 || Row >= FCensors.Count()) return;
  FCensors.MoveUp(Row);
  // The selection follows the moved area, and the strip is given the new row because it addresses
  // areas by index.
  ListCensorAreas->setCurrentRow(Row - 1);
  CensorBrowserBlock().LayerFrames->SetCensorAreaIndex(Row - 1);
  CensorBrowserBlock().LayerFrames->SetSelectIndex(SelectedPointRow());
  UpdateAreaButtons();
  // The tag is the new row plus 1: moving row 3 up gives row 2 and tag 3. A click on the moved
  // area then still counts as a repeated click.
  ListCensorAreasTag = Row;
  PreviewTimerTag = 2;
  FTrackingNoChange = false;
  UpdateAreaCaptions();
}

void TFormCensorship::ButtonAreaGoBottomClick() {
  const int32_t Row = SelectedAreaRow();
  if (Row < 0 || Row >= FCensors.Count() - 1) return;
  FCensors.MoveDown(Row);
  ListCensorAreas->setCurrentRow(Row + 1);
  CensorBrowserBlock().LayerFrames->SetCensorAreaIndex(Row + 1);
  CensorBrowserBlock().LayerFrames->SetSelectIndex(SelectedPointRow());
  UpdateAreaButtons();
  // The new row is Row + 1, so its tag is Row + 2.
  ListCensorAreasTag = Row + 2;
  PreviewTimerTag = 2;
  FTrackingNoChange = false;
  UpdateAreaCaptions();
}

// A click on the row handled last (tag 3 means row 2) goes back to the area's first key point;
// another row loads that area into the controls. The strip then gets the area and the selected
// point, in that order, after the point list has been filled.
void TFormCensorship::ListCensorAreasClick() {
  const int32_t Row = SelectedAreaRow();
  if (Row >= 0 && ListCensorAreasTag - 1 == Row) {
    ListCensorPoints->setCurrentRow(0);
    ListCensorPointsClick(this);
  } else if (Row >= 0) {
    AreaToControls();
    ListCensorAreasTag = Row + 1;
  }
  UpdateAreaButtons();
  TCensorBrowserLayerFrames& Frames = *CensorBrowserBlock().LayerFrames;
  Frames.SetCensorAreaIndex(Row);
  Frames.SetSelectIndex(SelectedPointRow());
  // The colour belongs to the row, not to the area; the top byte makes it opaque.
  if (Row >= 0 && Row < CensorMaxAreas) CensorBrowserBlock().LayerTime->ColorActive = 0xFF000000 | CensorAreaColor(Row);
  CensorBrowser->update();
  UpdateAreaCaptions();
}

void TFormCensorship::AreaToControls() {
  FListCensorPointsIndexMouse = -1;
  ListCensorPoints->clear();
  TCensorArea* A = SelectedArea();
  if (A) {
    {
      // Without the blocker, showing an area would run the mode handler and count as a change by
      // the user.
      const QSignalBlocker Block(ComboBoxAreaMode);
      ComboBoxAreaMode->setCurrentIndex(int(A->Mode()));
    }
    (A->Shape() == tcsEllipse ? ButtonShapeEllipse : ButtonShapeRect)->setChecked(true);
    SyncPointRows();
    ListCensorPoints->setCurrentRow(0);
    // Selecting an area also moves the strip to its first key point. The null sender makes the
    // seek a waiting one.
    ListCensorPointsClick(nullptr);
    // While the tag is 1 the handlers of both the bar and the edit return at once, so loading
    // values neither writes to the area nor clears FTrackingNoChange.
    TrackBarPixelizationTag = 1;
    TrackBarPixelization->SetPosition(A->Pixelization);
    EditPixelization->SetValue(A->Pixelization);
    TrackBarPixelizationTag = 0;
    TrackBarBlurTag = 1;
    TrackBarBlur->SetPosition(A->BlurRadius);
    EditBlur->SetValue(A->BlurRadius);
    TrackBarBlurTag = 0;
    ShapeFillColor->Brush().SetColor(A->Color);
    ShapeFillColor->update();
    PanelMosaicParams->setVisible(A->Mode() == tcmMosaic);
    PanelBlurParams->setVisible(A->Mode() == tcmBlur);
    PanelFillColorParams->setVisible(A->Mode() == tcmColor);
  } else {
    CensorLayer->SetVisible(false);
  }
  // This must come after the panels are switched, since UpdateControls enables the bars by their
  // panels' visibility.
  UpdateControls();
}

void TFormCensorship::ButtonShapeClick(QToolButton* Sender) {
  TCensorArea* A = SelectedArea();
  if (A && (Sender == ButtonShapeRect || Sender == ButtonShapeEllipse)) {
    A->SetShape(Sender == ButtonShapeEllipse ? tcsEllipse : tcsRect);
    Sender->setChecked(true);
  }
  PreviewTimerTag = 2;
  FTrackingNoChange = false;
}

void TFormCensorship::ComboBoxAreaModeChange() {
  // Only the user's choice changes an area; showing another area sets the box without a signal.
  FTrackingNoChange = false;
  TCensorArea* A = SelectedArea();
  if (A && ComboBoxAreaMode->currentIndex() >= 0) {
    // The box's row number is used as the mode's value, so its rows must keep the order of
    // TCensorMode.
    A->SetMode(TCensorMode(std::clamp(ComboBoxAreaMode->currentIndex(), 0, 2)));
    PanelMosaicParams->setVisible(A->Mode() == tcmMosaic);
    PanelBlurParams->setVisible(A->Mode() == tcmBlur);
    PanelFillColorParams->setVisible(A->Mode() == tcmColor);
  }
  UpdateControls();
  PreviewTimerTag = 2;
}

// Takes a value from the bar, or from EditPixelizationChange with msNone; in that case the edit is
// not rewritten under the user's typing. The tag stops the edit's change from coming back here.
// The area stores 2 to 100: 1 becomes 2, 150 becomes 100.
void TFormCensorship::TrackBarPixelizationChangePosEnd(TMovingState State, int64_t Position) {
  if (TrackBarPixelizationTag == 1) return;
  TrackBarPixelizationTag = 1;
  if (TCensorArea* A = SelectedArea()) A->Pixelization = uint8_t(std::clamp<int64_t>(Position, 2, 100));
  if (State != msNone) EditPixelization->SetValue(double(Position));
  TrackBarPixelizationTag = 0;
  PreviewTimerTag = 2;
  FTrackingNoChange = false;
}

// Works as the mosaic handler does, with a stored range of 1 to 12.
void TFormCensorship::TrackBarBlurChangePosEnd(TMovingState State, int64_t Position) {
  if (TrackBarBlurTag == 1) return;
  TrackBarBlurTag = 1;
  if (TCensorArea* A = SelectedArea()) A->BlurRadius = uint8_t(std::clamp<int64_t>(Position, 1, 12));
  if (State != msNone) EditBlur->SetValue(double(Position));
  TrackBarBlurTag = 0;
  PreviewTimerTag = 2;
  FTrackingNoChange = false;
}

void TFormCensorship::EditPixelizationChange() {
  if (TrackBarPixelizationTag == 1) return;
  FTrackingNoChange = false;
  // The edit may hold a fraction, while the bar and the area take whole numbers: 7.6 becomes 8.
  const int64_t V = std::llround(EditPixelization->ClampValue(EditPixelization->Value()));
  TrackBarPixelization->SetPosition(V);
  // The direct call stores the value in the area whether or not setting the bar raised its own
  // event.
  TrackBarPixelizationChangePosEnd(msNone, V);
}

void TFormCensorship::EditBlurChange() {
  if (TrackBarBlurTag == 1) return;
  FTrackingNoChange = false;
  const int64_t V = std::llround(EditBlur->ClampValue(EditBlur->Value()));
  TrackBarBlur->SetPosition(V);
  TrackBarBlurChangePosEnd(msNone, V);
}

void TFormCensorship::ShapeFillColorMouseDown() {
  TCensorArea* A = SelectedArea();
  if (!A) return;
  TColor C = A->Color;
  bool Chosen = false;
  if (ChooseColor) {
    Chosen = ChooseColor(C);
  } else {
    // The area's colour is a canvas value (0x00BBGGRR).
    const QColor Start(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
    const QColor Q = QColorDialog::getColor(Start, this, QString(), QColorDialog::DontUseNativeDialog);
    Chosen = Q.isValid();
    // Red goes to the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
    if (Chosen) C = TColor(Q.red()) | (TColor(Q.green()) << 8) | (TColor(Q.blue()) << 16);
  }
  // A cancelled choice leaves the area and the change tracking as they were.
  if (!Chosen) return;
  A->Color = C;
  ShapeFillColor->Brush().SetColor(C);
  ShapeFillColor->update();
  PreviewTimerTag = 2;
  FTrackingNoChange = false;
}

// ---- Key points ----

void TFormCensorship::ListCensorPointsClick(QObject* Sender) {
  // A click by the user forgets the spacing ButtonAddPoint_Click last used, so the next added
  // point works out a new one.
  if (Sender == ListCensorPoints) FDistance = 0;
  TCensorArea* A = SelectedArea();
  const TCensorKeyPoint* P = A ? A->GetCensorKeyPoint(SelectedPointRow()) : nullptr;
  if (!P) {
    CensorLayer->SetVisible(false);
  } else {
    if (VideoSource() && Player->Seeking()) Player->SeekAbort();
    int64_t Target = StripTime() * 1000;
    if (FFrameDuration > 0) {
      // Key points keep whole milliseconds while frames start at microseconds, so plain cutting
      // can land one frame early. With 33367 µs frames a point at 100 ms cuts to 66734; the next
      // frame starts at 100101, which is also millisecond 100, so the target becomes 100101.
      Target = FrameAligned(P->Time * 1000);
      // A point whose millisecond is the next frame's start shows that frame.
      if ((Target + FFrameDuration) / 1000 <= P->Time) Target += FFrameDuration;
    }
    // The strip shows the point's own time, not the start of its frame, so that later comparisons
    // with key point times match exactly.
    SetStripTime(P->Time);
    if (FFrameDuration <= 0) Target = P->Time * 1000;
    FSeekPosition = Target;
    if (VideoSource() && Player->Time() != Target && !FLockSeek) {
      if (Player->Seeking()) {
        SeekTimer_->start();
      } else {
        // Code that passes null waits for the frame; a click, or a call with this window as
        // sender, does not. The delayed seek is then stopped, as its work is done.
        SeekTo(Target, Sender == nullptr);
        SeekTimer_->stop();
      }
    }
    PlaceBandOnPoint();
  }
  UpdateControls();
  PreviewTimerTag = 3;
  CensorBrowserBlock().LayerFrames->SetSelectIndex(SelectedPointRow());
  ListCensorPoints->viewport()->update();
}

void TFormCensorship::ButtonAddPoint_Click() {
  TCensorArea* A = SelectedArea();
  if (!A) return;
  PausePreview();
  FTrackingNoChange = false;
  PreviewTimer->stop();
  int64_t T = StripTime() * 1000;
  if (VideoSource() && Player->Seeking()) Player->SeekAbort();
  T = FrameAligned(T);
  const int64_t Now = StripTime();
  // One frame in whole milliseconds, at least 1: 40000 µs gives 40, and a source without a frame
  // duration gives 1.
  const int32_t Frame = std::max(FFrameDuration / 1000, 1);
  int32_t Index = -1;
  int32_t At = -1;
  // Finds a key point lying exactly at the strip's time. Without one the new point goes right
  // there; otherwise it goes a distance after the one found.
  for (int32_t I = 0; I < A->Count(); ++I)
    if (A->GetCensorKeyPoint(I)->Time == Now) At = I;
  if (At < 0) {
    Index = A->AddKeyPoint(Now);
  } else {
    const int64_t Base = A->GetCensorKeyPoint(At)->Time;
    const bool Last = At == A->Count() - 1;
    const int64_t Gap = (Last ? int64_t(CensorBrowserBlock().EndTime()) : A->GetCensorKeyPoint(At + 1)->Time) - Base;
    // The last distance is used again while it is at least a frame and stays before the next
    // point, or within the strip's end after the last point. Otherwise a tenth of the gap is
    // taken. With points at 1000 and 3000 ms and no distance yet, the new point lands at 1200;
    // pressing again keeps 200 and gives 1400.
    const bool Fits = FDistance >= Frame && (Last ? FDistance <= Gap : FDistance < Gap);
    if (!Fits) FDistance = int32_t(std::clamp<int64_t>(Gap / 10, 0, INT32_MAX));
    const int64_t Aligned = FrameAligned((Base + FDistance) * 1000);
    // Points closer than a frame are refused: a gap of 300 ms gives a distance of 30, less than a
    // 40 ms frame. The preview timer was stopped above, so this exit has to start it again.
    if (FDistance < Frame || Aligned > int64_t(CensorBrowserBlock().EndTime()) * 1000) {
      ShowMessageDialog(QStringLiteral("Расстояние между ключевыми кадрами слишком мало.") + QLatin1Char('\n') +
                            QStringLiteral("Пожалуйста, выберите другой диапазон для добавления ключевого кадра анимации."),
                        mtInformation, {mbOK}, 0, -1, -1, QString(), QString());
      PreviewTimerTag = 1;
      PreviewTimer->start();
      return;
    }
    T = Aligned;
    Index = A->AddKeyPoint(T / 1000);
  }
  // A point added at the strip's own time leaves the strip alone: T is then only the start of its
  // frame and may differ.
  if (T / 1000 != StripTime() && At >= 0) SetStripTime(T / 1000);
  SyncPointRows();
  ListCensorPoints->setCurrentRow(Index);
  ListCensorPointsClick(nullptr);
  if (!CensorLayer->Visible()) ListCensorPointsClick(this);
  FLockSeek = false;
  CensorBrowser->Refresh();
  ListCensorPoints->viewport()->update();
  PreviewTimerTag = 1;
  PreviewTimer->start();
}

void TFormCensorship::ButtonPointDeleteClick() {
  PausePreview();
  TCensorArea* A = SelectedArea();
  const int32_t Row = SelectedPointRow();
  // An area keeps at least one key point, so the last one cannot be deleted.
  if (!A || Row < 0 || A->Count() < 2) return;
  A->Delete(Row);
  SyncPointRows();
  HideKeyPointSelection();
  CensorBrowser->Refresh();
  PreviewTimerTag = 1;
  FTrackingNoChange = false;
}

void TFormCensorship::CensorBrowserSelectFrame() {
  PausePreview();
  const int32_t Frame = CensorBrowser->FrameIndex();
  // The strip's frame index and the point row are the same number. When they already agree nothing
  // is done, which avoids a needless seek.
  if (Frame != SelectedPointRow()) {
    ListCensorPoints->setCurrentRow(Frame);
    ListCensorPointsClick(this);
  }
}

// Runs as a key point is moved on the strip. The time and the labels follow at once, but the video
// seeks through SeekTimer_, which is stopped and started again on each move, so a quick drag does
// not seek at every step. The frame is chosen by the same rule as in ListCensorPointsClick.
void TFormCensorship::CensorBrowserMoveFrame(int32_t, int64_t NewTime, int64_t) {
  if (VideoSource() && Player->Seeking()) Player->SeekAbort();
  SetStripTime(NewTime);
  SeekTimer_->stop();
  int64_t Target = NewTime * 1000;
  if (FFrameDuration > 0) {
    Target = FrameAligned(NewTime * 1000);
    if ((Target + FFrameDuration) / 1000 <= NewTime) Target += FFrameDuration;
  }
  FSeekPosition = Target;
  PlayerPosition(Target);
  UpdateControls();
  ListCensorPoints->viewport()->update();
  PreviewTimerTag = 0;
  if (VideoSource()) SeekTimer_->start();
  PreviewTimerTag = std::max(PreviewTimerTag, 1);
  FTrackingNoChange = false;
}

// With three areas, row 0 can only go down and row 2 only up; a single area can only be deleted.
void TFormCensorship::UpdateAreaButtons() {
  const int32_t Row = SelectedAreaRow();
  const bool Delete = FCensors.Count() > 0 && Row >= 0;
  ButtonAreaDelete->setEnabled(Delete);
  ButtonAreaGoTop->setEnabled(Delete && Row > 0);
  ButtonAreaGoBottom->setEnabled(Delete && Row < FCensors.Count() - 1);
}

void TFormCensorship::UpdateControls() {
  const bool Playing = PlayState == psPlay;
  const bool Area = SelectedArea() != nullptr;
  // Matches the check in ButtonPointDeleteClick: two points at least and one selected. Playback
  // blocks it as well.
  ButtonPointDelete->setEnabled(FCensors.Count() > 0 && ListCensorPoints->count() >= 2 && SelectedPointRow() >= 0 &&
                                !Playing);
  ButtonAddPoint->setEnabled(Area && !Playing);
  ComboBoxAreaMode->setEnabled(Area);
  ButtonShapeRect->setEnabled(Area);
  ButtonShapeEllipse->setEnabled(Area);
  // isVisibleTo asks whether the panel would show within this window, so the answer also holds
  // before the window itself is shown.
  TrackBarPixelization->setEnabled(Area && PanelMosaicParams->isVisibleTo(this));
  EditPixelization->setEnabled(TrackBarPixelization->isEnabled());
  TrackBarBlur->setEnabled(Area && PanelBlurParams->isVisibleTo(this));
  EditBlur->setEnabled(TrackBarBlur->isEnabled());
  ShapeFillColor->setEnabled(Area && PanelFillColorParams->isVisibleTo(this));
}

// The captions carry the area's ID, not its row. Without an area the number is left empty.
void TFormCensorship::UpdateAreaCaptions() {
  const TCensorArea* A = SelectedArea();
  const QString Id = A ? QString::number(A->ID()) : QString();
  LabelAreaParams->setText(QStringLiteral("Настройки области %1").arg(Id));
  LabelAreaAnimationParams->setText(QStringLiteral("Настройки анимации Области %1").arg(Id));
}

// Clears the selected point in the band, the list and the strip together; the strip's time stays.
// UpdateControls then disables point deletion, as the row is -1.
void TFormCensorship::HideKeyPointSelection() {
  CensorLayer->SetVisible(false);
  ListCensorPoints->setCurrentRow(-1);
  CensorBrowserBlock().LayerFrames->SetSelectIndex(-1);
  UpdateControls();
}
