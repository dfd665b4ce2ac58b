/*
 * Passes each warning to the installed sink, or to standard error when there is none.
 */
#include "platform/base/LogSink.h"

#include <cstdio>
#include <mutex>

namespace {
// Guards gPlatformSink and serialises the texts written to standard error.
std::mutex gPlatformLogLock;
TPlatformLogSink gPlatformSink;
}  // namespace

void SetPlatformLogSink(TPlatformLogSink Sink) {
  std::lock_guard lock(gPlatformLogLock);
  gPlatformSink = std::move(Sink);
}

void PlatformLogW(const QString& Text) {
  std::lock_guard lock(gPlatformLogLock);
  if (gPlatformSink) {
    // Runs with the non-recursive lock held, so a sink must not call PlatformLogW or
    // SetPlatformLogSink itself.
    gPlatformSink(Text);
    return;
  }
  const QByteArray line = QStringLiteral("W: %1\n").arg(Text).toUtf8();
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  std::fflush(stderr);
}
