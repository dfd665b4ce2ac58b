/*
 * Shows one photo, cropped and turned as its record says, and lets the user set its display time.
 * ShowModalEx drives it: Prepare fills the time edit and the picture, exec() runs the dialog, and
 * the caller's values change only on acceptance. Times are milliseconds for the caller and seconds
 * in the edit.
 */
#include "Dialogs/DlgCutPhoto/DlgCutPhoto.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "services/tracking/TrackingSDK.h"
#include "controls/DialogButtons.h"
#include "controls/FormState.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "foundation/UtilsPicture.h"
#include "foundation/ImageUtils.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageWidgets.h"

TFormCutPhoto::TFormCutPhoto(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormCutPhoto"));
  setMinimumSize(800, 500);
  resize(800, 500);
  Image32 = new TImage32(this);
  Image32->setObjectName(QStringLiteral("Image32"));
  Image32->SetBitmapAlign(baCenter);
  Image32->SetScaleMode(smOptimal);
  Image32->SetColor(SkinTColor(SkinPanelDark));
  Image32->Bitmap().SetResampler(TResampler(TResamplerClass::TDraftResampler));
  const TDisplayTimeRow Time = DisplayTimeRow(this, 0.5, 6, QStringLiteral("Применить ко всем фото"));
  Time.AssignTo(*this);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Image32, 1);
  Layout->addLayout(Time.Row);
}

TFormCutPhoto::~TFormCutPhoto() {
  // An exception leaving a destructor would end the program, so a failure to save the window state
  // is dropped.
  try {
    SaveFormState(this, QStringLiteral("TessaroMEDIA"));
  } catch (...) {
  }
}

// The order is load, crop, turn, fit. The crop counts in the unturned picture, so it must come
// before the rotation. A size without area or a failed load leaves the bitmap empty.
void TFormCutPhoto::LoadPhotoPicture(TBitmap32& Bitmap, const QString& FileName, const TCropInfo& CropInfo,
                                     int32_t AngleRotate, TPoint Size, TColor32 Back) {
  Bitmap.SetSize(0, 0);
  if (Size.X <= 0 || Size.Y <= 0) return;
  if (!LoadPictureToBitmap32Ex(&Bitmap, FileName, Size.X, Size.Y, false).isEmpty() || Bitmap.Empty()) {
    Bitmap.SetSize(0, 0);
    return;
  }
  if (CropInfo.FApply && CropInfo.W > 0 && CropInfo.H > 0) {
    // The record counts the picture's own pixels; the picture came reduced to the control.
    const TPoint Src = CropInfo.SrcSize.X > 0 && CropInfo.SrcSize.Y > 0 ? CropInfo.SrcSize
                                                                        : TPoint(Bitmap.Width(), Bitmap.Height());
    // Scales the crop to the loaded size: with a source 4000 wide loaded at 800, Kx is 0.2, and X
    // 1000 with W 2000 become 200 and 400. Without a source size both factors are 1.
    const double Kx = double(Bitmap.Width()) / Src.X, Ky = double(Bitmap.Height()) / Src.Y;
    const int32_t X = int32_t(Round(CropInfo.X * Kx)), Y = int32_t(Round(CropInfo.Y * Ky));
    // A thin crop could round to 0 and leave nothing to draw, so each side keeps at least one
    // pixel.
    const int32_t W = std::max<int32_t>(1, int32_t(Round(CropInfo.W * Kx)));
    const int32_t H = std::max<int32_t>(1, int32_t(Round(CropInfo.H * Ky)));
    TBitmap32 Cut;
    Cut.SetSize(W, H);
    // Parts of the crop that the picture does not cover keep this colour.
    Cut.Clear(Back);
    Cut.Draw(0, 0, TRect(X, Y, X + W, Y + H), Bitmap);
    Bitmap.Assign(Cut);
  }
  switch (AngleRotate) {
    case 90: Bitmap.Rotate90(); break;
    case 180: Bitmap.Rotate180(); break;
    case 270: Bitmap.Rotate270(); break;
    default: break;
  }
  // Fitted after the turn, because 90 and 270 degrees swap the sides: a 400 x 300 cut is then 300
  // x 400.
  ResizeBitmap32Fit(&Bitmap, Size.X, Size.Y, true);
}

void TFormCutPhoto::Prepare(const QString& Title, const QString& FileName, const TCropInfo& CropInfo,
                            int32_t AngleRotate, int64_t Duration) {
  setWindowTitle(Title);
  FCropInfo = CropInfo;
  FAngleRotate = AngleRotate;
  // 2500 ms become 2.5. The edit's minimum is lowered before the value is set, and a duration of 0
  // leaves that minimum alone.
  const double d = double(Duration) / 1000.0;
  // A shorter stored time stays possible.
  if (d > 0 && d < EditDuration->MinValue()) EditDuration->SetMinValue(d);
  EditDuration->SetValue(d);
  // Lays the window out now, as Image32 may not have its final size before the first showing and
  // the picture is loaded to that size.
  layout()->activate();
  const QSize S = Image32->size();
  LoadPhotoPicture(Image32->Bitmap(), FileName, FCropInfo, FAngleRotate, TPoint(S.width(), S.height()),
                   TColor32(SkinPanelDark.rgba()));
  Image32->update();
}

int64_t TFormCutPhoto::ResultDuration() {
  // Caps at the maximum only; ButtonSaveClick has already raised a value that was too small.
  return Round(1000.0 * std::min(EditDuration->Value(), EditDuration->MaxValue()));
}

int32_t TFormCutPhoto::ShowModalEx(const QString& Title, const QString& FileName, const TCropInfo& CropInfo,
                                   int32_t AngleRotate, int64_t& Duration, bool& ApplyAll) {
  Prepare(Title, FileName, CropInfo, AngleRotate, Duration);
  const int32_t Result = exec();
  // On cancel both of the caller's variables stay as they were.
  if (Result == QDialog::Accepted) {
    Duration = ResultDuration();
    ApplyAll = CheckBoxApplyAll->isChecked();
  }
  return Result;
}

void TFormCutPhoto::ButtonSaveClick() {
  if (EditDuration->Value() < EditDuration->MinValue()) EditDuration->SetValue(EditDuration->MinValue());
  TTrackingAPI::SendEvent(QStringLiteral("EdCut"), QStringLiteral("Dialog"));
  accept();
}
