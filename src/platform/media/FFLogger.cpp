#include "platform/media/FFLogger.h"

#include <mutex>

#include "platform/media/FFmpegUtils.h"

namespace {
std::recursive_mutex gLoggerLock;  // guards gActiveLogger (a handler may log again)
TFFLogger* gActiveLogger = nullptr;
}  // namespace

TFFLogger::~TFFLogger() { SetActive(false); }

void TFFLogger::SetActive(bool Value) {
  FFInitialize();
  std::lock_guard lock(gLoggerLock);
  FActive = Value;
  if (Value) {
    gActiveLogger = this;
    // The sink runs under the lock, so a logger is never freed while its event runs.
    SetFFLogSink([](int Level, const QString& Text) {
      std::lock_guard inner(gLoggerLock);
      if (gActiveLogger && gActiveLogger->OnLog) gActiveLogger->OnLog(gActiveLogger, Level, Text);
    });
  } else if (gActiveLogger == this) {
    gActiveLogger = nullptr;
    SetFFLogSink(nullptr);
  }
}
