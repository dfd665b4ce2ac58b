// A DVD folder of crafted files: its titles listed and described, and its first title opened and
// read. The input holds the three files of a one-title-set DVD: the lengths of VIDEO_TS.IFO and of
// VTS_01_0.IFO (four bytes each, little-endian), their bytes, then the rest as VTS_01_1.VOB, written
// into a fresh VIDEO_TS folder of the input's own.
#include <QFile>
#include <algorithm>
#include <cstring>

#include "fuzz/FuzzFloors.h"
#include "platform/media/DVDTitleReader.h"
#include "platform/media/FFDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzInitialize(FuzzPlatformServices());
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

namespace {
uint32_t FuzzLength(const uint8_t* P) { return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::Files);
  if (Size < 8) return 0;
  const QByteArray All = In.Bytes();
  const qsizetype Vmg = std::min<qsizetype>(FuzzLength(Data), All.size() - 8);
  const qsizetype Vts = std::min<qsizetype>(FuzzLength(Data + 4), All.size() - 8 - Vmg);
  // The input's DVD folder: made by the harness, so the walk after the input counts it as allowed.
  const QString Folder = In.OutFolder(QStringLiteral("VIDEO_TS"));
  In.WriteFile(QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"), All.mid(8, Vmg));
  In.WriteFile(QStringLiteral("VIDEO_TS/VTS_01_0.IFO"), All.mid(8 + Vmg, Vts));
  In.WriteFile(QStringLiteral("VIDEO_TS/VTS_01_1.VOB"), All.mid(8 + Vmg + Vts));
  const int32_t Titles = DVDEnumTitle(QFile::encodeName(Folder).constData());
  for (int32_t i = 0; i < Titles; ++i) {
    TDVDTitle T;
    if (DVDGetTitle(uint32_t(i), &T) && (T.AudioCount > DVDMaxAudios || T.SubtitleCount > DVDMaxSubtitles ||
                                         T.ChapterCount > DVDMaxChapters))
      FuzzFail("a title holds more entries than its record");
  }
  TDVDParam P{};
  P.Title = 1;
  P.AudioChannels = 2;
  TFFDecoder Decoder;
  Decoder.SetDecodeThreadCount(1);
  if (Decoder.LoadFile(MakeDVDTitleName(Folder, P))) {
    QImage Picture;
    for (int i = 0; i < 3 && Decoder.Decode(); ++i) Decoder.CopyToBitmap(Picture);
    Decoder.DecodeAudio();
  }
  return 0;
}
