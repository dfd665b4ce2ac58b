// The quality page of the export dialog. It works on a copy of the entry chosen on the presets page
// (EditDevice) and keeps that copy's default preset in step with its controls: the video codec (up
// to six buttons, or in preset mode one button per preset of the entry), the frame size (a bar over
// the sizes the codec allows and an edit field), the video bit rate (a quality bar and an edit field,
// with the file-size estimate that can be typed too) and, in the extra panel, frame rate and audio.
//
// The quality bar's value is v = (position + 1111) / 10000; kbit/s = v * W * H * fps / f / g / 1000
// with f the codec's size factor and g the frame size's quality index; the file size in MB
// (1048576 bytes) = (video + audio kbit/s) * 1000 * seconds / 8388608. A zero frame size, frame
// rate or duration leaves the values that cannot be computed as they are.
//
// The hosts create the page once, set HintsForButtons, CaptionsForButtons, MaxW and MaxH, and call
// LoadPresets; the dialog then takes EditDevice's default preset and GetActiveCodec. UI thread only.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/ConversionTypes.h"
#include "platform/base/Object.h"
#include "platform/base/Types.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TDatabasePresets;
class TDevicePresets;
class TFormatManager;
class TMediaFormat;
class TPosbar;
class TPreset;
class TsVxSpinEdit;

struct TCodecInfo {
  int32_t FromFormat = -1;
  QString CodecName;
  QString CodecTag;
  QString CodecPreset;
  TOptionNormType_ NormType = ntAuto;
  TOptionTargetType_ TargetType = ttIgnore;
  QString FileExt;
};
using PCodecInfo = TCodecInfo*;

class TFrameQuality : public QFrame, public TObject {
  Q_OBJECT
public:
  explicit TFrameQuality(QWidget* AOwner = nullptr);
  ~TFrameQuality() override;
  QString ClassName() const override { return QStringLiteral("TFrameQuality"); }

  // ---- Controls ----
  QWidget* PanelHint = nullptr;
  QLabel* LabelHint = nullptr;
  QWidget* PanelDevice = nullptr;
  QLabel* ImageDevice = nullptr;
  QWidget* PanelCodecs = nullptr;
  std::array<QToolButton*, 6> ButtonCodecs{};
  QButtonGroup* CodecGroup = nullptr;
  QLabel* ImageArrow = nullptr;
  QWidget* PanelBaloon = nullptr;
  QWidget* PanelQuality = nullptr;
  QLabel* LabelFrameSize = nullptr;
  TPosbar* PosBarFrameSize = nullptr;
  QWidget* PanelFrameSize = nullptr;
  QLineEdit* EditFrameSize = nullptr;
  // Beside the field: the size the video will be written at, while it is not the size typed there
  // (a typed size held within the entry's limits, or evened for the codec).
  QLabel* LabelFrameSizeWritten = nullptr;
  QLabel* LabelQuality = nullptr;
  TPosbar* PosBarBitrate = nullptr;
  QLineEdit* EditBitrate = nullptr;
  QLabel* LabelFileSize = nullptr;
  TsVxSpinEdit* EditFileSize = nullptr;
  QLabel* LabelMB = nullptr;
  QToolButton* ButtonSettings = nullptr;
  int32_t ButtonSettingsTag = 0;
  QWidget* PanelOther = nullptr;
  QComboBox* ComboBoxFPS = nullptr;
  QComboBox* ComboBoxAudio = nullptr;
  QComboBox* ComboBoxModes = nullptr;
  QComboBox* ComboBoxSamples = nullptr;
  QComboBox* ComboBoxBitrates = nullptr;
  QCheckBox* CheckBoxDeinterlace = nullptr;
  QWidget* sPanel4 = nullptr;
  QWidget* sPanel5 = nullptr;
  QWidget* ImagePanel5 = nullptr;
  QCheckBox* CheckBoxPostWeb = nullptr;
  QLineEdit* EditLoginWeb = nullptr;
  QLineEdit* EditPassWeb = nullptr;

  // ---- State ----
  std::unique_ptr<TFormatManager> Formats;
  int64_t FDuration = 0;
  int32_t FVideoBitrate = 0;
  int32_t FAudioBitrate = 0;
  float FFrameRate = 0;
  float FCodecQualityIndex = 1;
  float FFrameSizeQualityIndex = 1;
  QString FCodecVideo;
  TPoint FOriginalSize;
  TPoint FFrameSize;
  std::vector<TPoint> FFrameSizes;
  std::vector<TCodecInfo> FCodecs;
  bool PresetsMode = false;
  std::unique_ptr<TDevicePresets> EditDevice;
  std::unique_ptr<TDevicePresets> OriginalDevice;
  TDatabasePresets* DatabasePresets = nullptr;
  QStringList HintsForButtons;
  QStringList CaptionsForButtons;
  int32_t MaxW = 1920;
  int32_t MaxH = 1080;

  void LoadPresets(TDevicePresets* Device, TPoint OriginalSize, int64_t Duration, TDatabasePresets* Database,
                   bool PresetMode);
  // From PosBarFrameSize (the bar as Sender) or from EditFrameSize (any other Sender).
  void SetFrameSize(QObject* Sender);
  // From PosBarBitrate, EditBitrate or EditFileSize.
  void SetBitrateValue(QObject* Sender);
  void UpdateOtherParams();
  void SaveFromOtherParams();
  PCodecInfo GetActiveCodec();
  void FrameOnCreate() {}

  // Handlers, public for the dialog and the tests.
  void ButtonCodec1Click(int32_t Tag);
  void EditFrameSizeKeyDown(QObject* Sender, int32_t Key);
  void EditFrameSizeExit();
  void EditBitrateChange();
  void EditBitrateExit();
  void EditFileSizeExit();
  void ComboBoxAudioChange(QObject* Sender);
  void ComboBoxBitratesExit();
  void CheckBoxPostWebClick();
  void ButtonSettingsClick();
  // The key a typed character becomes in the frame-size field, or 0 when it is dropped.
  static QChar FrameSizeKey(QChar Key);

  // The entry's default preset, nullptr without one.
  TPreset* DefaultPreset() const;
  // The frame size the video will be written at: the preset's size as the render encodes it for the
  // preset's codec ((0, 0) without a preset).
  TPoint WrittenFrameSize() const;
  // The section of the working entry's group, -1 without a group.
  int32_t EntrySection() const;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  TMediaFormat* CurrentFormat() const;
  void UpdateFrameSizeQualityIndex();
  void FillFrameSizes();
  void LoadVideoParams();
  void FillCodecButtons();
  QString CodecButtonCaption(const TCodecInfo& Codec) const;
  void CheckH263FrameSize();
  void UpdateFileSize();
  void SelectActiveCodecButton();
  void StoreFrameSizeAndBitrate();
  // The largest size a typed size may have: MaxW x MaxH (4096 where a limit is 0), at least 32 x 32.
  TPoint TypedSizeLimit() const;
  // A typed size held within 32 x 32 .. TypedSizeLimit.
  TPoint ClampTypedSize(TPoint Size) const;
  void SetEditFrameSizeText(const QString& Text);
  // Shows LabelFrameSizeWritten while the written size is not the typed one, else hides it.
  void ShowWrittenFrameSize();
  void SetEditBitrateText(int32_t Kbit);
  void SetBarPosition(TPosbar* Bar, int64_t Value);

  bool FUpdating = false;
};
