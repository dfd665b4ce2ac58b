// The ffmpeg tool's encoder options that match what our export used (the driver's JSON: its preset
// file, video bit rate and audio settings), for the benchmarks that compare the two.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

#include "foundation/Utils.h"

// libx264 with the preset file's settings (given to the video encoder alone), the bit rate and
// yuv420p; Threads > 0 limits its threads.
inline QStringList ToolVideoEncoderArgs(const QJsonObject& Used, int Threads) {
  QStringList Args{"-c:v", "libx264"};
  const QString Preset = Used["preset"].toString();
  if (!Preset.isEmpty()) {
    const QString File = QFileInfo(Preset).isAbsolute() ? Preset : AppPath + QStringLiteral("LibAV2/") + QFileInfo(Preset).fileName();
    QFile F(File);
    if (F.open(QIODevice::ReadOnly))
      for (const QString& Line : QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype Eq = Line.indexOf(QLatin1Char('='));
        if (Eq > 0) Args << QStringLiteral("-%1:v").arg(Line.left(Eq).trimmed()) << Line.mid(Eq + 1).trimmed();
      }
  }
  Args << "-b:v" << QString::number(Used["vbitrate"].toInt()) << "-pix_fmt" << "yuv420p";
  if (Threads > 0) Args << "-threads" << QString::number(Threads);
  return Args;
}

// AAC at the bit rate, sample rate and channels our export used.
inline QStringList ToolAudioEncoderArgs(const QJsonObject& Used) {
  return {"-c:a", "aac", "-b:a", QString::number(Used["abitrate"].toInt()), "-ar", QString::number(Used["arate"].toInt()),
          "-ac", QString::number(Used["achannels"].toInt())};
}
