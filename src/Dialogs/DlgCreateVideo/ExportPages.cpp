/*
 * Does the size arithmetic of the export dialog and fills its presets and quality pages for
 * whichever tool opened it. The size functions work on their arguments alone and round halves to
 * the even neighbour. The page functions change the dialog passed in: FillExportPresetsPage puts
 * its own action on the Next button, and FinishQualityPage takes it away again once the quality
 * page is set up. In mode 4 the latter also brings in the kept login.
 */
#include "Dialogs/DlgCreateVideo/ExportPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QStringList>
#include <cmath>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "Dialogs/DlgCreateVideo/UploadCredentials.h"
#include "engine/export/ExportPresets.h"
#include "foundation/Utils.h"
#include "controls/PosBar.h"

namespace {

int32_t RoundEven(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

}  // namespace

const QString ExportHintFrameSize = QStringLiteral("Выберите размер кадра и качество видео");
const QString ExportHintDevices = QStringLiteral("Настройки видео для мобильного устройства");
const QString ExportHintSites = QStringLiteral("Настройки видео для размещения на сайте");
const QString ExportHintMpeg4 = QStringLiteral("Mpeg 4. Один из самых популярных кодеков.") + QStringLiteral("\r\n") +
                                QStringLiteral("Поддерживается большинством DVD плееров.");
const QString ExportHintH264 = QStringLiteral("H.264. Наилучший выбор по большинству параметров.") + QStringLiteral("\r\n") +
                               QStringLiteral("Для проигрывания может потребоваться установить кодек.");
const QString ExportHintXvid = QStringLiteral("XviD. Популярный современный видеокодек.") + QStringLiteral("\r\n") +
                               QStringLiteral("Особенность - высокая чёткость на динамических сценах.");
const QString ExportHintDivx = QStringLiteral("DivX. Один из самых популярных кодеков.") + QStringLiteral("\r\n") +
                               QStringLiteral("Поддерживается большинством DVD плееров.");

// Index must be 0 or 1, since only two parts are checked for. "1280x720" gives 1280 and 720;
// "x720" gives Default for the width and 720 for the height.
int32_t ExportSizePart(const QString& Size, int32_t Index, int32_t Default) {
  const QStringList Parts = Size.split(QLatin1Char('x'));
  if (Parts.size() < 2) return Default;
  bool Ok = false;
  const int32_t V = Parts[Index].trimmed().toInt(&Ok);
  return Ok ? V : Default;
}

// Example: 4 x 3 would be 1440 high at 1920 wide, so the height is cut to 1080 and the width
// becomes 1440.
TPoint ExportHDFit(TPoint Ratio, int32_t Width, int32_t Height) {
  int32_t X = Ratio.X, Y = Ratio.Y;
  if (X == 0 || Y == 0) {
    X = Width;
    Y = Height;
  }
  // A size with a zero side has no shape to keep: the fit is the full HD frame.
  if (X == 0 || Y == 0) return TPoint(1920, 1080);
  int32_t W = 1920;
  int32_t H = RoundEven(1920.0 / X * Y);
  if (H > 1080) {
    H = 1080;
    W = RoundEven(double(X) * 1080 / Y);
  }
  return TPoint(W, H);
}

// Example for "1280x720", not exact: a source of 1920 x 1080 becomes 1280 x 720; one of 640 x 480
// becomes 853 x 480 (480 / 720 x 1280), with MaxW 853 and MaxH 720.
TPoint ExportSizeLimit(const QString& Size, bool Exact, TPoint Source, TPoint Current, int32_t& MaxW, int32_t& MaxH) {
  const int32_t B = ExportSizePart(Size, 0, Current.X);
  const int32_t D = ExportSizePart(Size, 1, Current.Y);
  TPoint V = Source;
  if (Exact) {
    MaxW = B;
  } else if (D > 0) {
    if (V.Y > D) {
      V = TPoint(B, D);
    } else {
      V.X = RoundEven(double(V.Y) / D * B);
    }
    MaxW = V.X;
  } else {
    // A limit without a height limits nothing: the values stay.
    MaxW = V.X;
  }
  MaxH = D;
  if (B > 0 && D > 0 && (V.Y > D || V.X > B)) V = TPoint(B, D);
  return V;
}

int32_t ExportSiteWidth(int32_t Height, TPoint Ratio, TPoint Current) {
  if (Ratio.X != 0 && Ratio.Y != 0) return RoundEven(double(Height) / Ratio.Y * Ratio.X);
  // Without a ratio and without a frame height the width follows 16:9.
  if (Current.Y == 0 || Current.X == 0) return RoundEven(double(Height) * 16 / 9);
  return RoundEven(double(Height) / Current.Y * Current.X);
}

// Example: 100 / 8 = 12.5 goes to 12, giving 96; 108 / 8 = 13.5 goes to 14, giving 112.
int32_t ExportMultipleOf8(int32_t Value) { return RoundEven(Value / 8.0) * 8; }

void FillExportPresetsPage(TFormCreateVideo& D, int32_t CategoryIndex, bool& DatabaseLoaded) {
  D.ShowPresets = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    TFramePagePresets* P = D.FramePagePresets;
    if (!DatabaseLoaded) {
      P->LoadDataBase(QStringLiteral("ExampleApp"));
      // Set only after the load, so a load that throws is tried again next time.
      DatabaseLoaded = true;
    }
    if (P->DatabasePresets && P->DatabasePresets->LastDevice) {
      if (!P->LastPreset) P->LastPreset = std::make_unique<TDevicePresets>(nullptr);
      P->LastPreset->CopyFrom(P->DatabasePresets->LastDevice.get());
    }
    P->FrameOnCreate();
    TFormCreateVideo* Dialog = &D;
    D.SpeedButtonNextAction = [Dialog] { Dialog->FramePagePresetsDevicesListDblClick(); };
    P->SelectCategory(CategoryIndex);
    P->SelectLastPresets();
    D.CategoryIndex = CategoryIndex;
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

// setChecked sends no click, so the click handler is called by hand. A Click outside the buttons
// leads to the hiding alone.
void ShowQualityCodecs(TFrameQuality& Q, int32_t FirstHidden, int32_t Click) {
  for (int32_t i = FirstHidden; i < int32_t(Q.ButtonCodecs.size()); ++i) Q.ButtonCodecs[size_t(i)]->hide();
  if (Click < 0 || Click >= int32_t(Q.ButtonCodecs.size())) return;
  Q.ButtonCodecs[size_t(Click)]->setChecked(true);
  Q.ButtonCodec1Click(Click);
}

void FinishQualityPage(TFormCreateVideo& D, QWidget* Window, TFrameQuality& Q, int32_t Mode) {
  // ButtonSettingsClick toggles the button, so unchecking it first makes the call end with the
  // extra settings shown.
  Q.ButtonSettings->setChecked(false);
  Q.ButtonSettingsClick();
  Q.SetBitrateValue(Q.PosBarBitrate);
  LockWindowUpdateNested(Window);
  Q.sPanel4->setVisible(Mode == 4);
  Q.ButtonSettings->setVisible(Mode != 4);
  if (Mode != 4) Q.CheckBoxPostWeb->setChecked(false);
  LockWindowUpdateNested(nullptr);
  if (Mode == 4) FillUploadLogin(Q);
  D.ModeIndex = Mode;
  D.CategoryIndex = 1;
  D.SpeedButtonNextAction = nullptr;
}

void FillUploadLogin(TFrameQuality& Q) {
  if (UploaderProgram().isEmpty()) return;
  QString Login, Password;
  if (!UploadCredentials().Load(Login, Password)) return;
  // Text put into these fields fires their textChanged handler in TFrameQuality, which ticks the
  // upload box when the upload program is there.
  Q.EditLoginWeb->setText(Login);
  Q.EditPassWeb->setText(Password);
}
