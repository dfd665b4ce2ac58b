// What the tests of the single-clip player share: clips made at test time, copies of files under
// other names, input records, and the player's state.
#pragma once

#include <QColor>
#include <QFile>
#include <QPalette>
#include <QWidget>
#include <QString>
#include <memory>

#include "engine/export/ExportPresets.h"
#include "engine/preview/ClipPlayer.h"
#include "platform/media/FFDecoder.h"
#include "platform/base/FormatSettings.h"
#include "platform/media/FFPlayer.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

// gray.mp4's pictures with a six-channel sound.
inline QString SixChannels() {
  return MakeMediaFile(QStringLiteral("six.mkv"),
                       QStringList{"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=1", "-f", "lavfi", "-i",
                                   "sine=f=440:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-ac", "6", "-c:a", "aac",
                                   "-shortest"});
}

// Pictures with two sound streams: stereo first, then mono.
inline QString TwoSounds() {
  return MakeMediaFile(QStringLiteral("twosounds.mkv"),
                       QStringList{"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=1", "-f", "lavfi", "-i",
                                   "sine=f=440:d=1", "-f", "lavfi", "-i", "sine=f=880:d=1", "-map", "0:v", "-map", "1:a",
                                   "-map", "2:a", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac:a:0",
                                   "2", "-ac:a:1", "1", "-shortest"});
}

// A file of the given name beside the test's other files, a copy of Source (or Bytes of it).
inline QString PlayerCopy(const QString& Source, const QString& Name, qint64 Bytes = -1) {
  const QString Path = MakeTestDir(QStringLiteral("single-clip")) + Name;
  QFile In(Source);
  if (!In.open(QIODevice::ReadOnly)) return QString();
  const QByteArray Data = Bytes < 0 ? In.readAll() : In.read(Bytes);
  QFile Out(Path);
  if (!Out.open(QIODevice::WriteOnly)) return QString();
  Out.write(Data);
  return Path;
}

// An input record read from File.
inline std::unique_ptr<TInputInfo> PlayerInfo(const QString& File) {
  TFFDecoder D;
  if (!D.LoadFile(File)) return nullptr;
  auto Info = std::make_unique<TInputInfo>();
  Info->ReadFromDecoder(D);
  return Info;
}

inline bool PlayerRunning(TMyFFPlayer& P) {
  const TPlayState S = P.FFMpegPlayer()->PlayState();
  return S == psPlay || S == psResume;
}

// The user's number format with a decimal comma, which must never reach a filter text.
inline TFormatSettings CommaDecimalSettings() {
  TFormatSettings Comma = FormatSettings();
  Comma.DecimalSeparator = QLatin1Char(',');
  return Comma;
}

// The crop of the filter text example: 1280 x 720 at (0, 40).
inline TCropInfo ExampleCrop() {
  TCropInfo Crop;
  Crop.FApply = true;
  Crop.W = 1280;
  Crop.H = 720;
  Crop.X = 0;
  Crop.Y = 40;
  return Crop;
}

// A background colour whose red and blue differ, given to Panel: where the player fills the room
// the picture leaves free with the panel's colour, a swap of red and blue shows.
inline QColor GivePanelItsOwnColour(QWidget& Panel) {
  const QColor Back(20, 60, 200);
  QPalette Palette = Panel.palette();
  Palette.setColor(Panel.backgroundRole(), Back);
  Panel.setPalette(Palette);
  return Back;
}
