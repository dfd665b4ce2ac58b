/*
 * Fits the shared pan-and-zoom editor to a still photo, whose display time can be edited and whose
 * motion is drawn from one picture instead of a video player. The progress bar counts
 * microseconds, while clips store milliseconds and the duration field shows seconds. Playing,
 * stepping and seeking all move the bar and then redraw the part of the picture that belongs to
 * its position. The edits go to a working copy, and a new display time reaches the real clip
 * through the project host when the result is applied.
 */
#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "controls/ImageButton.h"
#include "engine/media/PlayerNewFrame.h"
#include "engine/panzoom/PanZoomFrameThread.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "platform/widgets/ImageWidgets.h"

TFormPanZoomPhotoEditor* FormPanZoomPhotoEditor = nullptr;

TFormPanZoomPhotoEditor::TFormPanZoomPhotoEditor(QWidget* Owner, IProjectHost* Host)
    : TFormPanZoomEditor(Owner, Host, QStringLiteral("FormPanZoomPhotoEditor")) {
  setMinimumSize(1080, 600);
  // The span is set with the bar's handles only; the top bar holds the display time instead.
  for (QWidget* W : {static_cast<QWidget*>(LabelDuration), static_cast<QWidget*>(ButtonSetCutBegin),
                     static_cast<QWidget*>(ButtonSetCutEnd), static_cast<QWidget*>(EditCut),
                     static_cast<QWidget*>(SoundButton), static_cast<QWidget*>(ButtonStartUp),
                     static_cast<QWidget*>(ButtonStartDown), static_cast<QWidget*>(ButtonEndUp),
                     static_cast<QWidget*>(ButtonEndDown)})
    W->hide();
  LabelDurationSlide = new QLabel(QStringLiteral("Длительность фото:"), PanelTop);
  EditDurationSlide = new TsVxDecimalSpinEdit(PanelTop);
  EditDurationSlide->setObjectName(QStringLiteral("EditDurationSlide"));
  // ClampValue holds later input to these limits before it is turned into a time.
  EditDurationSlide->SetMinValue(0.5);
  EditDurationSlide->SetMaxValue(9999);
  EditDurationSlide->SetIncrement(0.5);
  EditDurationSlide->SetDecimalPlaces(2);
  EditDurationSlide->SetValue(5);
  EditDurationSlide->setMinimumWidth(90);
  auto* Seconds = new QLabel(QStringLiteral("сек."), PanelTop);
  if (auto* Box = qobject_cast<QHBoxLayout*>(PanelTop->layout())) {
    Box->insertWidget(1, LabelDurationSlide);
    Box->insertWidget(2, EditDurationSlide);
    Box->insertWidget(3, Seconds);
  }
  TimerChangeDuration = new QTimer(this);
  TimerChangeDuration->setInterval(1000);
  // Each change restarts the second, so a number is applied once typing pauses and not digit by
  // digit. If the focus has gone by then, OnExit has already applied it.
  TimerChangeDuration->setSingleShot(true);
  connect(TimerChangeDuration, &QTimer::timeout, this, [this] {
    if (EditDurationSlide->hasFocus()) EditDurationSlideExit();
  });
  EditDurationSlide->OnChange = [this](TObject*) { EditDurationSlideChange(); };
  EditDurationSlide->OnExit = [this](TObject*) { EditDurationSlideExit(); };
  if (QLineEdit* Line = EditDurationSlide->findChild<QLineEdit*>())
    connect(Line, &QLineEdit::returnPressed, this, [this] { EditDurationSlideExit(); });
  FormPanZoomPhotoEditor = this;
}

TFormPanZoomPhotoEditor::~TFormPanZoomPhotoEditor() {
  // A newer editor may have taken the pointer over, and then it must stay.
  if (FormPanZoomPhotoEditor == this) FormPanZoomPhotoEditor = nullptr;
  StopPreview();
  TimerChangeDuration->stop();
}

// Both the tag and the class are checked because CopySourceFields and LoadPictures cast to the
// photo type without a check.
bool TFormPanZoomPhotoEditor::AcceptsItem(const TVideoItem& Item) const {
  return Item.TypeItem == tiPhoto && dynamic_cast<const TVideoItemPhoto*>(&Item) != nullptr;
}

// Has to be a photo item, as CopySourceFields casts the working copy to that type.
std::unique_ptr<TVideoItem> TFormPanZoomPhotoEditor::NewWorkingCopy() const {
  return std::make_unique<TVideoItemPhoto>();
}

void TFormPanZoomPhotoEditor::CopySourceFields(const TVideoItem& Item) {
  const auto& Photo = static_cast<const TVideoItemPhoto&>(Item);
  auto* W = static_cast<TVideoItemPhoto*>(FVideoItemTmp.get());
  W->PhotoFile = Photo.PhotoFile;
  W->PhotoSize = Photo.PhotoSize;
}

// Gives false when the file is missing, cannot be read or yields an empty picture. The duration
// field and the shortest span, three frames, are set before that is known.
bool TFormPanZoomPhotoEditor::LoadPictures(const TVideoItem& Item) {
  const auto& Photo = static_cast<const TVideoItemPhoto&>(Item);
  EditDurationSlide->SetValue(double(Item.CutDuration()) / 1000);
  ProgressBar->SetMinCutSize(3 * PhotoFrameDuration);
  if (Photo.PhotoFile.isEmpty() || !QFileInfo(Photo.PhotoFile).isFile()) return false;
  TBitmap32 Raw, Picture;
  try {
    const_cast<TVideoItemPhoto&>(Photo).GetPreview(&Raw, QString());
  } catch (const std::exception&) {
    Raw.SetSize(0, 0);
  }
  if (Raw.Empty()) return false;
  // Turned as the clip shows it; the end view starts from the same picture.
  TUpdatePreviewTherad::PrepareFrame(Raw, TPoint(0, 0), FAngle, Picture);
  SetViewPicture(Image32Start, Picture);
  SetViewPicture(Image32End, Picture);
  return true;
}

void TFormPanZoomPhotoEditor::OpenPreview() {
  ButtonImagePlay->show();
  ButtonImagePlay->raise();
  UpdateTimeLabels();
  DrawPhotoPreview();
}

// Draws the motion at At, or at the bar's position when At is negative. Before the span the start
// rectangle shows, after it the end rectangle.
void TFormPanZoomPhotoEditor::DrawPhotoPreview(int64_t At) {
  if (!RubLayerStart || !RubLayerEnd || Image32Start->Bitmap().Empty()) return;
  const int64_t S = CutStart(), E = CutEnd();
  const int64_t P = At >= 0 ? At : ProgressBar->Position();
  // The share of the span that has passed: at 2000000 in a span from 1000000 to 5000000 it is
  // 0.25. An empty span would divide by zero, so it jumps from start to end instead.
  const double T = E > S ? std::clamp(double(P - S) / double(E - S), 0.0, 1.0) : (P >= S ? 1.0 : 0.0);
  // A combo box without a selection has index -1, which becomes the first motion.
  const int32_t Motion = std::clamp(ComboBoxAnimation->currentIndex(), 0, 5);
  const float e = PanZoomEase(TMotionType(Motion), float(T));
  // Both rectangles lie on the same picture, turned as shown.
  const TFloatRect A = RubLayerStart->Location(), B = RubLayerEnd->Location();
  // Left, top, width and height each go from start to end by the eased share: with a left edge of
  // 0 and 200 and a share of 0.25, the part begins at 50.
  const QRectF R(A.Left + (B.Left - A.Left) * e, A.Top + (B.Top - A.Top) * e,
                 (A.Right - A.Left) + ((B.Right - B.Left) - (A.Right - A.Left)) * e,
                 (A.Bottom - A.Top) + ((B.Bottom - B.Top) - (A.Bottom - A.Top)) * e);
  const QImage Picture = Image32Start->Bitmap().ToImage();
  // toAlignedRect rounds outwards and can pass the picture's edge, so the part is cut back to it.
  // If nothing remains, the last image stays.
  const QRect Part = R.toAlignedRect().intersected(Picture.rect());
  if (Part.isEmpty()) return;
  ShowInPreview(Picture.copy(Part));
}

// The same button starts and pauses. When the motion cannot be applied, the button is released
// again and nothing plays.
void TFormPanZoomPhotoEditor::ButtonPlayClick() {
  if (!CanApply()) {
    ButtonPlay->SetDown(false);
    return;
  }
  if (FPlaying) {
    PausePreview();
    return;
  }
  ReturnFromSpanEdit();
  // At the end the motion plays again from the photo's start.
  if (ProgressBar->Position() > ProgressBar->Max() - PhotoFrameDuration) ProgressBar->SetPosition(0);
  FPlaying = true;
  ButtonPlay->SetDown(true);
  ButtonImagePlay->hide();
  ProgressTimer->start();
}

// Does nothing unless playing, so the other handlers can call it without asking first.
void TFormPanZoomPhotoEditor::PausePreview() {
  if (!FPlaying) return;
  FPlaying = false;
  ProgressTimer->stop();
  ButtonPlay->SetDown(false);
  ButtonImagePlay->show();
}

void TFormPanZoomPhotoEditor::SeekTimerTimer() {
  SeekTimer->stop();
  RefreshWorkingCopy();
  UpdateTimeLabels();
  // During a span edit the preview shows the edited end.
  DrawPhotoPreview(FCutFlag ? FSeekTime : -1);
}

void TFormPanZoomPhotoEditor::SeekPreviewNow(int64_t Time) {
  // A delayed seek still waiting would redraw after this one, so it is stopped first.
  SeekTimer->stop();
  FSeekTime = Time;
  ProgressBar->SetPosition(std::clamp<int64_t>(Time, 0, ProgressBar->Max()));
  RefreshWorkingCopy();
  UpdateTimeLabels();
  DrawPhotoPreview();
}

void TFormPanZoomPhotoEditor::ButtonBackStepClick() { PhotoFrameStep(false); }
void TFormPanZoomPhotoEditor::ButtonNextStepClick() { PhotoFrameStep(true); }

void TFormPanZoomPhotoEditor::PhotoFrameStep(bool Forward) {
  if (FStepping) return;
  // Pausing and leaving the span edit must not start a second step from within this one.
  FStepping = true;
  PausePreview();
  ReturnFromSpanEdit();
  // From the position snapped to the frame grid, one frame on or back, inside the photo's time.
  const double f = double(PhotoFrameDuration);
  // A position 2.3 frames in snaps to frame 2, so a step leads to frame 3 or frame 1. The ends of
  // the photo's time limit both.
  const int64_t Snapped = int64_t(std::nearbyint(std::nearbyint(double(ProgressBar->Position()) / f) * f));
  const int64_t Target = Forward ? std::min(Snapped + PhotoFrameDuration, ProgressBar->Max())
                                 : std::max<int64_t>(Snapped - PhotoFrameDuration, 0);
  FStepping = false;
  SeekPreviewNow(Target);
}

void TFormPanZoomPhotoEditor::ProgressTimerTimer() {
  if (!FPlaying) {
    ProgressTimer->stop();
    return;
  }
  // One tick of the timer moves the photo's time on by the timer's interval.
  const int64_t Next = ProgressBar->Position() + int64_t(ProgressTimer->interval()) * 1000;
  ProgressBar->SetPosition(std::min(Next, ProgressBar->Max()));
  UpdateTimeLabels();
  DrawPhotoPreview();
  if (Next >= ProgressBar->Max()) PausePreview();
}

// Only notes that the time is being edited; the timer or EditDurationSlideExit applies it.
void TFormPanZoomPhotoEditor::EditDurationSlideChange() {
  if (FDurationEditing) return;
  PausePreview();
  TimerChangeDuration->start();
  IsModified = true;
}

// Makes the typed time the new length of the bar and of the working copy. It is reached from the
// timer, the Enter key, loss of focus and the OK button, and an unchanged time leaves the span as
// it is.
void TFormPanZoomPhotoEditor::EditDurationSlideExit() {
  TimerChangeDuration->stop();
  const double V = EditDurationSlide->ClampValue(EditDurationSlide->Value());
  const int64_t N = int64_t(std::trunc(V * 1000000));
  if (N != ProgressBar->Max()) {
    // A time shorter than the span's end pulls that end back to it. With a span from 3000000 to
    // 5000000 and a new time of 2000000, the start also moves, to the shortest span before 2000000
    // or to 0. A longer time leaves the span alone.
    if (N < CutEnd()) {
      int64_t S = CutStart();
      if (N < S) S = std::max<int64_t>(0, N - ProgressBar->MinCutSize());
      ProgressBar->SetMax(N);
      SetSpan(S, N);
    } else {
      ProgressBar->SetMax(N);
    }
    if (FVideoItemTmp) FVideoItemTmp->Duration = N / 1000;
  }
  UpdateCutEdit();
  UpdateTimeLabels();
  RestartSeek();
}

void TFormPanZoomPhotoEditor::ButtonOkClick() {
  // A display time being typed counts.
  if (EditDurationSlide->hasFocus() || TimerChangeDuration->isActive()) EditDurationSlideExit();
  TFormPanZoomEditor::ButtonOkClick();
}

bool TFormPanZoomPhotoEditor::ApplyToVideoItem(TVideoItem& Item) {
  if (!TFormPanZoomEditor::ApplyToVideoItem(Item)) return false;
  // The working copy got its Duration in EditDurationSlideExit; only a real photo clip needs the
  // host.
  if (&Item == FVideoItemTmp.get() || Item.TypeItem != tiPhoto || !FHost) return true;
  const int64_t D = int64_t(std::nearbyint(EditDurationSlide->ClampValue(EditDurationSlide->Value()) * 1000));
  // The length is changed through the host and not in the clip directly, and only when it differs:
  // 2.5 seconds in the field are compared as 2500 ms.
  if (D != Item.CutDuration()) FHost->SetStillClipDuration(&Item, D);
  Item.PanZoomInfo.Apply = true;
  return true;
}

int32_t ShowPanZoomPhotoItem(TVideoItem& Item, const QString& PathPresets, int32_t Orient, QWidget* Owner,
                             IProjectHost* Host) {
  TFormPanZoomPhotoEditor Form(Owner, Host);
  return Form.Run(Item, PathPresets, Orient);
}
