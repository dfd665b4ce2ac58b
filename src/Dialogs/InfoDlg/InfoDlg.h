// The media file information window: what is known of one audio, video or picture file, as text the
// user can select and copy. The caller probes the file (FillEncodingSettings) or names a picture; the
// window only formats.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/media/FFDecoder.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace InfoDlg {

// What the window shows of a media file.
struct TInputInfo {
  QString FileName;
  QString FormatName;
  std::vector<TVideoStreamInfo> VideoStreams;
  std::vector<TAudioStreamInfo> AudioStreams;
  int32_t FileWidth = 0;
  int32_t FileHeigth = 0;
  TFileStreamInfo FileStreamInfo;
};

class TEncodingSettings {
public:
  TInputInfo InputInfo;
};

// How the file-level frame size is taken from the first video stream.
enum class TInfoFrameSize {
  DisplayHeight,  // the width, and the height the display aspect ratio gives it (clips, the browser)
  Coded,          // the stream's own width and height (overlay videos)
  None,           // 0 x 0 (music and voice tracks)
};

}  // namespace InfoDlg

// The aspect ratio as text: Ratio when its whole part is at least 1, else Width / Height, with two
// decimals in the user's number format, or the name of the known ratio it lies near ("16:9", "4:3").
QString AspectRatioText(float Ratio, int32_t Width, int32_t Height);

// Probes FileName through the media engine into Settings. False with Error when the file does not open.
bool FillEncodingSettings(const QString& FileName, InfoDlg::TEncodingSettings& Settings, InfoDlg::TInfoFrameSize Size,
                          QString* Error = nullptr);

class TInfoForm : public QDialog {
  Q_OBJECT
public:
  explicit TInfoForm(QWidget* Owner = nullptr);

  // Appends the description of a probed media file; nothing for a null Settings. Without IsVideo the
  // duration, the bit rate, the tags and the streams are left out.
  void LoadInfo(const InfoDlg::TEncodingSettings* EncodingSettings, bool IsVideo);
  // Reads the parameters of a picture (without decoding its pixels) and appends its description.
  // False with Error when the file is not a readable picture or reads 0 x 0; nothing is written then.
  bool LoadImageFileInfo(const QString& FileName, QString* Error = nullptr);

  QLabel* Image1 = nullptr;
  QLabel* sLabel1 = nullptr;
  QTextEdit* InfoMemo = nullptr;
  QPushButton* CancelButton = nullptr;

private:
  void Line(const QString& Label, int32_t Tabs, const QString& Value);
  void HideCaret();
  void AppendLine(const QString& Text);
  int32_t FLines = 0;
};
