// Test helpers around the process-wide services.
#pragma once

#include <QStringList>

#include "foundation/AppLog.h"
#include "platform/base/FormatSettings.h"

// Collects the lines of the application log while it lives.
class TLogCapture {
public:
  TLogCapture() {
    TAppLog::SetLineSink([this](const QString& line) { Lines << line; });
  }
  ~TLogCapture() { TAppLog::SetLineSink({}); }
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;
  QStringList Lines;
};

// Replaces the process-wide format settings while it lives.
class TScopedFormatSettings {
public:
  explicit TScopedFormatSettings(const TFormatSettings& settings) : FSaved(FormatSettings()) {
    SetFormatSettings(settings);
  }
  ~TScopedFormatSettings() { SetFormatSettings(FSaved); }
  TScopedFormatSettings(const TScopedFormatSettings&) = delete;
  TScopedFormatSettings& operator=(const TScopedFormatSettings&) = delete;

private:
  TFormatSettings FSaved;
};
