// The photo display-time window: the time it opens with and hands back, the bounds, cancel, the
// picture as the clip shows it (a large cropped photo included), and the usage event on every
// press of "Применить".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include "Dialogs/DlgCutPhoto/DlgCutPhoto.h"
#include "controls/NumberEdits.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/DialogShots.h"
#include "support/HttpTestServer.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace {

// A W x H JPEG: the left half red, the right half blue.
QString TwoHalves(int W, int H) {
  const QString File = MakeTestDir(QStringLiteral("cutphoto")) + QStringLiteral("halves.jpg");
  QImage I(W, H, QImage::Format_RGB32);
  QPainter P(&I);
  P.fillRect(0, 0, W / 2, H, QColor(255, 0, 0));
  P.fillRect(W / 2, 0, W - W / 2, H, QColor(0, 0, 255));
  P.end();
  EXPECT_TRUE(I.save(File, "JPEG", 95));
  return File;
}

// Pixels of the bitmap counted by their strongest channel (mixed colours at the seam left out).
struct TColours {
  int Red = 0, Blue = 0, Other = 0;
};
TColours CountColours(const TBitmap32& B) {
  TColours C;
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const TColor32 P = B.Pixel(x, y);
      const int R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, Bl = P & 0xFF;
      if (R > 200 && Bl < 60 && G < 60)
        ++C.Red;
      else if (Bl > 200 && R < 60 && G < 60)
        ++C.Blue;
      else
        ++C.Other;
    }
  return C;
}

}  // namespace

// The time it opens with and what "Применить" and "Отмена" hand back.
TEST(DlgCutPhoto, DurationsHandedBack) {
  TWatchdog Dog(120);
  const QString Photo = TwoHalves(320, 240);
  struct {
    int64_t Stored;  // ms
    const char* Typed;  // nullptr: untouched
    bool Accept;
    double MinValue;
    int64_t Returned;
    bool ApplyAll;
  } const Rows[] = {
      {300, nullptr, true, 0.3, 300, true},         // a short photo lowers the minimum and keeps its time
      {5000, "20000", true, 0.5, 10800000, false},  // above the maximum: the maximum
      {5000, "0,2", true, 0.5, 500, false},         // below the minimum: raised on "Применить"
      {5000, "12", false, 0.5, 5000, true},         // cancelled: both unchanged
      {4000, "7,5", true, 0.5, 7500, true},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Typed ? R.Typed : "untouched");
    TFormCutPhoto F;
    int64_t D = R.Stored;
    bool All = !R.ApplyAll;
    const int32_t Result = WithModal<TFormCutPhoto, int32_t>(
        [&] { return F.ShowModalEx(QStringLiteral("Длительность фото"), Photo, TCropInfo(), 0, D, All); },
        [&](TFormCutPhoto* W) {
          EXPECT_EQ(W->windowTitle(), QStringLiteral("Длительность фото"));
          EXPECT_DOUBLE_EQ(W->EditDuration->MinValue(), R.MinValue);
          EXPECT_DOUBLE_EQ(W->EditDuration->Value(), R.Stored / 1000.0);
          if (R.Typed) W->EditDuration->SetText(QString::fromUtf8(R.Typed));
          W->CheckBoxApplyAll->setChecked(R.ApplyAll);
          (R.Accept ? W->ButtonSave : W->ButtonClose)->click();
        });
    EXPECT_EQ(Result, R.Accept ? 1 : 0);
    EXPECT_EQ(D, R.Returned);
    EXPECT_EQ(All, R.Accept ? R.ApplyAll : !R.ApplyAll);
  }
}

// The picture: whole without a crop, the crop's part of a large photo, turned, and empty for a
// missing file.
TEST(DlgCutPhoto, PictureAsTheClipShowsIt) {
  TWatchdog Dog(120);
  const QString Large = TwoHalves(3200, 2400);
  TCropInfo Right;
  Right.FApply = true;
  Right.SrcSize = TPoint(3200, 2400);
  Right.X = 1600;
  Right.W = 1600;
  Right.H = 2400;
  TCropInfo Unapplied = Right;
  Unapplied.FApply = false;
  // No picture size stored: the rectangle counts the loaded picture's pixels (a small photo loads
  // at its own size).
  const QString Small = TwoHalves(320, 240);
  TCropInfo NoSource = Right;
  NoSource.SrcSize = TPoint(0, 0);
  NoSource.X = 160;
  NoSource.W = 160;
  NoSource.H = 240;
  struct {
    const char* Name;
    QString File;
    TCropInfo Crop;
    int32_t Angle;
    bool Red, Blue;
    TPoint Size;
  } const Rows[] = {
      {"right half", Large, Right, 0, false, true, {400, 600}},
      {"not applied", Large, Unapplied, 0, true, true, {600, 450}},
      {"turned", Large, Unapplied, 90, true, true, {450, 600}},
      {"no picture size", Small, NoSource, 0, false, true, {400, 600}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    TBitmap32 B;
    TFormCutPhoto::LoadPhotoPicture(B, R.File, R.Crop, R.Angle, TPoint(600, 600), 0xFF000000);
    EXPECT_EQ(TPoint(B.Width(), B.Height()), R.Size);
    const TColours C = CountColours(B);
    EXPECT_EQ(C.Red > 0, R.Red) << C.Red;
    EXPECT_EQ(C.Blue > 0, R.Blue) << C.Blue;
  }
  TBitmap32 Missing;
  TFormCutPhoto::LoadPhotoPicture(Missing, Large + QStringLiteral(".none"), Right, 0, TPoint(600, 600), 0xFF000000);
  EXPECT_TRUE(Missing.Empty());
  // In the window: the blue half only, and a picture of it.
  TFormCutPhoto F;
  F.Prepare(QStringLiteral("Длительность фото"), Large, Right, 0, 5000);
  EXPECT_FALSE(F.Image32->Bitmap().Empty());
  EXPECT_EQ(CountColours(F.Image32->Bitmap()).Red, 0);
  WritePicture(F, QStringLiteral("FormCutPhoto.png"));
  F.reject();
}

// "EdCut" with "Dialog" on every press of "Применить".
class DlgCutPhotoUsage : public TTrackingServerTest {};

TEST_F(DlgCutPhotoUsage, EveryPressSendsTheEvent) {
  TWatchdog Dog(120);
  for (int i = 0; i < 2; ++i) {
    TFormCutPhoto F;
    F.ButtonSaveClick();
  }
  TFormCutPhoto Cancelled;
  Cancelled.ButtonClose->click();
  TTrackingAPI::FinalSDK();
  EXPECT_EQ(SentUsageEvents(Server, {QStringLiteral("EdCut")}),
            (QStringList{QStringLiteral("EdCut|Dialog|"), QStringLiteral("EdCut|Dialog|")}));
}
