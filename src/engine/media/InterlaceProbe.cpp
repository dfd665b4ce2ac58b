/*
 * Judges whether a video is interlaced by decoding its first frames with FFmpeg. Calls go through
 * the function table FFLibUtilsProcs: LoadFFLibUtils fills it, IsVideoInterlaced calls through it,
 * and UnloadFFLibUtils empties it again. While the table is empty, and on any failure, the answer
 * is -1 for unknown.
 */
#include "engine/media/InterlaceProbe.h"

#include <QString>

#include "foundation/AppLog.h"
#include "platform/media/FFmpegUtils.h"

TFFLibUtilsProcs FFLibUtilsProcs;

namespace {

int32_t FFLibNoLevel(const char*) { return -1; }

// Decodes up to FrameCount frames of the first video stream and counts the interlaced ones.
int32_t FFLibIsInterlaced(const char* FileName, int32_t FrameCount) {
  try {
    if (!FileName || FrameCount <= 0) return -1;
    TFFFormatContextPtr format;
    QString error;
    if (!FFOpenInputFile(QString::fromUtf8(FileName), QString(), format, error)) return -1;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0 || !FFStreamIs(format.get(), stream, AVMEDIA_TYPE_VIDEO)) return -1;
    TFFCodecContextPtr codec;
    if (!FFOpenStreamDecoder(format.get(), stream, 1, codec, error)) return -1;
    TFFPacketPtr packet = FFAllocPacket();
    TFFFramePtr frame = FFAllocFrame();
    int32_t decoded = 0;
    int32_t interlaced = 0;
    bool draining = false;
    while (decoded < FrameCount) {
      int rc = avcodec_receive_frame(codec.get(), frame.get());
      if (rc == 0) {
        ++decoded;
        if (frame->interlaced_frame) ++interlaced;
        av_frame_unref(frame.get());
        continue;
      }
      // EAGAIN means the decoder wants more input. Any other error, the end of the stream
      // included, ends the loop, and frames counted so far are still judged.
      if (rc != AVERROR(EAGAIN) || draining) break;
      rc = av_read_frame(format.get(), packet.get());
      if (rc < 0) {
        draining = true;
        // A null packet starts the flush, so frames the decoder still holds are delivered; short
        // files could otherwise count too few.
        avcodec_send_packet(codec.get(), nullptr);
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec.get(), packet.get());
      av_packet_unref(packet.get());
    }
    if (decoded == 0) return -1;
    // Needs a strict majority: 6 interlaced frames of 10 give 1, 5 of 10 give 0.
    return interlaced * 2 > decoded ? 1 : 0;
  } catch (...) {
    return -1;
  }
}

}  // namespace

void LoadFFLibUtils(const QString& Path) {
  // A filled table makes repeated calls do nothing until UnloadFFLibUtils clears it.
  if (FFLibUtilsProcs.IsInterlaced) return;
  if (AppLog) AppLog->LogI(QStringLiteral("LoadFFLibUtils: ") + Path + QStringLiteral(" (linked in)"));
  FFLibUtilsProcs.GetLevelVF = &FFLibNoLevel;
  FFLibUtilsProcs.GetReframes = &FFLibNoLevel;
  FFLibUtilsProcs.IsInterlaced = &FFLibIsInterlaced;
}

int32_t IsVideoInterlaced(const QByteArray& FileName, int32_t FrameCount) {
  if (!FFLibUtilsProcs.IsInterlaced) return -1;
  const QByteArray copy = FileName;  // zero-terminated
  return FFLibUtilsProcs.IsInterlaced(copy.constData(), FrameCount);
}

bool UnloadFFLibUtils() {
  FFLibUtilsProcs = TFFLibUtilsProcs();
  return true;
}
