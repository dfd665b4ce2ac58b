// The photo display-time window: how long one photo is shown, with the photo as the user will see
// it (cropped and turned) and a box that gives every photo the same time. It changes nothing
// itself and hands the time back to its caller.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "engine/project/StoryboardThumbnails.h"
#include "platform/base/Types.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TBitmap32;
class TImage32;
class TsVxDecimalSpinEdit;

class TFormCutPhoto : public QDialog {
  Q_OBJECT
public:
  explicit TFormCutPhoto(QWidget* Owner = nullptr);
  // Writes the window's state and bounds to the settings.
  ~TFormCutPhoto() override;

  // Shows the window modally over the photo and answers the modal result (1 accepted); accepted,
  // Duration (ms) and ApplyAll take what the window shows.
  int32_t ShowModalEx(const QString& Title, const QString& FileName, const TCropInfo& CropInfo, int32_t AngleRotate,
                      int64_t& Duration, bool& ApplyAll);
  // What ShowModalEx does before the window shows.
  void Prepare(const QString& Title, const QString& FileName, const TCropInfo& CropInfo, int32_t AngleRotate,
               int64_t Duration);
  // The time shown in ms: round(1000 x min(value, MaxValue)).
  int64_t ResultDuration();
  void ButtonSaveClick();

  // The picture of FileName as the clip shows it, fitted into Size: loaded reduced to Size, the
  // crop's rectangle (in the picture's own pixels, SrcSize) scaled to the loaded size and cut out on
  // Back, turned by 90, 180 or 270 degrees, then fitted with its proportions kept. A picture that
  // does not load leaves the bitmap empty.
  static void LoadPhotoPicture(TBitmap32& Bitmap, const QString& FileName, const TCropInfo& CropInfo,
                               int32_t AngleRotate, TPoint Size, TColor32 Back);

  QLabel* LabelDuration = nullptr;
  TsVxDecimalSpinEdit* EditDuration = nullptr;
  QLabel* LabelTime = nullptr;
  QCheckBox* CheckBoxApplyAll = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonClose = nullptr;
  TImage32* Image32 = nullptr;

  TCropInfo FCropInfo;
  int32_t FAngleRotate = 0;
};
