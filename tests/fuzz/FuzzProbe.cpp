// Media probing (TFFDecoder::LoadFile) of a file held in memory: the streams described, the file's
// information text, the first video frame decoded and converted, the first sound block decoded. The
// first byte chooses the container among those the program opens (a forced demuxer, so that the
// fuzzer stays in formats the program meets instead of every one FFmpeg knows).
#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/FuzzFloors.h"
#include "platform/media/FFDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {
const char* const ProbeFormats[] = {"mov", "matroska", "avi", "mpegts", "mpeg", "flv", "asf", "mp3",
                                    "wav", "ogg", "flac", "aac", "dv", "h264", "mjpeg"};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzInitialize(FuzzPlatformServices());
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  if (Size < 1) return 0;
  const int Fd = memfd_create("tm-fuzz-probe", MFD_CLOEXEC);
  if (Fd < 0 || write(Fd, Data + 1, Size - 1) != ssize_t(Size - 1)) FuzzFail("cannot fill the memory file");
  const char* Format = ProbeFormats[Data[0] % (sizeof(ProbeFormats) / sizeof(ProbeFormats[0]))];
  {
    TFFDecoder Decoder;
    Decoder.SetDecodeThreadCount(1);
    if (Decoder.LoadFile(QStringLiteral("/proc/self/fd/%1").arg(Fd), QString::fromLatin1(Format))) {
      for (int32_t i = 0; i < int32_t(Decoder.FileHandle()->nb_streams); ++i) {
        Decoder.GetVideoStreamInfos(i);
        Decoder.GetAudioStreamInfos(i);
        Decoder.GetSubtitleStreamInfos(i);
      }
      if (Decoder.Decode()) {
        QImage Picture;
        Decoder.CopyToBitmap(Picture);
      }
      Decoder.DecodeAudio();
    }
  }
  close(Fd);
  return 0;
}
