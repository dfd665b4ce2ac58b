// TFFLogger: while active, the FFmpeg libraries' messages that no TFFLogCapture takes go to its
// OnLog event instead of standard error. The event runs on the thread that logs. The logger that
// became active last takes the messages; freeing it or making it inactive hands them back.
#pragma once

#include <QString>
#include <functional>

#include "platform/base/Object.h"

class TFFLogger : public TObject {
public:
  TFFLogger() = default;
  ~TFFLogger() override;
  QString ClassName() const override { return QStringLiteral("TFFLogger"); }

  bool Active() const { return FActive; }
  void SetActive(bool Value);

  // Level is FFmpeg's (AV_LOG_ERROR, AV_LOG_WARNING ...); Text one line, without object addresses.
  std::function<void(TObject* Sender, int32_t Level, const QString& Text)> OnLog;

private:
  bool FActive = false;
};
