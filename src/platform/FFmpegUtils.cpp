/*
 * Routes FFmpeg's log through one process-wide callback, which gives error lines to the innermost
 * capture on the logging thread, or everything to FFmpeg's default handler when that thread has
 * none. The current capture, the prefix flag and the unfinished line are thread-local, so they
 * need no lock. Captures form a stack through FOuter, so they must be destroyed in reverse order,
 * on the thread that made them.
 */
#include "platform/FFmpegUtils.h"

#include <QRegularExpression>
#include <cstdarg>
#include <mutex>
#include <new>

namespace {
thread_local TFFLogCapture* tCapture = nullptr;
// Updated by av_log_format_line2: a prefix is printed only at the start of a line, not when one
// continues.
thread_local int tPrintPrefix = 1;
thread_local QString tPartialLine;

QString CleanLogLine(QString line) {
  // "[Parsed_hue_0 @ 0x55d0c...]" -> "[Parsed_hue_0]": addresses change from run to run.
  static const QRegularExpression address(QStringLiteral(" @ 0x[0-9a-fA-F]+\\]"));
  line.replace(address, QStringLiteral("]"));
  return line.trimmed();
}
}  // namespace

void FFLogCallback(void* avcl, int level, const char* fmt, va_list vl) {
  TFFLogCapture* capture = tCapture;
  if (!capture) {
    av_log_default_callback(avcl, level, fmt, vl);
    return;
  }
  char buffer[1024];
  va_list copy;
  va_copy(copy, vl);
  av_log_format_line2(avcl, level, fmt, copy, buffer, sizeof buffer, &tPrintPrefix);
  va_end(copy);
  if (level > AV_LOG_ERROR) {
    // Warnings, information and debug lines are not kept, but a line they start still has to end.
    if (std::strchr(buffer, '\n')) tPartialLine.clear();
    return;
  }
  // One line may come in several calls: "a", then "b\n", is kept as the single line "ab".
  tPartialLine += QString::fromUtf8(buffer);
  if (!tPartialLine.endsWith(QLatin1Char('\n'))) return;
  const QString line = CleanLogLine(tPartialLine);
  tPartialLine.clear();
  if (!line.isEmpty()) capture->FLines.append(line);
}

void FFInitialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    // This level limits only FFmpeg's default handler; FFLogCallback has to filter by itself.
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(FFLogCallback);
  });
}

QString FFErrorText(int errorCode) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(errorCode, text, sizeof text);
  return QString::fromUtf8(text);
}

TFFFramePtr FFAllocFrame() {
  TFFFramePtr frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  return frame;
}

TFFPacketPtr FFAllocPacket() {
  TFFPacketPtr packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  return packet;
}

TFFLogCapture::TFFLogCapture() : FOuter(tCapture) {
  FFInitialize();
  tCapture = this;
  tPartialLine.clear();
}

TFFLogCapture::~TFFLogCapture() {
  tCapture = FOuter;
  tPartialLine.clear();
}

QString TFFLogCapture::Text(const QString& fallback) const {
  return FLines.isEmpty() ? fallback : FLines.join(QStringLiteral("; "));
}
