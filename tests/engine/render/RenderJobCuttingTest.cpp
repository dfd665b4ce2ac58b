// The cutting tool's encode: the fragments' names, option texts and aspect, the codec choices it
// shares with the project's video, real fragments re-encoded and copied from a 6 s source (their
// streams, lengths, size and first pictures; the copies' packets against the ffmpeg tool's own copy),
// a cut-off source, and the faults of an output: a locked folder or a full disk, failing after the
// first fragment, already there, the source itself, a stop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <unistd.h>
#include <sys/stat.h>

#include "engine/render/RenderCodecs.h"
#include "engine/render/RenderCutting.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderModes.h"
#include "engine/render/RenderTestSupport.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "platform/base/Format.h"
#include "platform/media/FFDecoder.h"
#include "support/ChildProcess.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace render_job_cutting_test {

// The tool's mode for the length of a test.
struct TToolMode {
  explicit TToolMode(bool SourceFormat) {
    SetCuttingVideoOpen(true);
    SetCuttingSourceFormat(SourceFormat);
    SetCuttingSourceFormatFailed(false);
  }
  ~TToolMode() {
    SetCuttingSourceFormat(false);
    SetCuttingVideoOpen(false);
    SetCuttingSourceFormatFailed(false);
  }
};

// A cutting job run to its end: the dialog's record, the form's messages and questions.
struct TCutRun {
  TRecordingRenderDialog Dialog;
  TfrmMain Form;
  QStringList Messages;
  QStringList Questions;
  int32_t Answer = IDYES;
  bool HoldTasks = false;
  TCutRun() {
    Form.Dialog = &Dialog;
    Form.ShowMessage = [this](const QString& Text, uint32_t) { Messages << Text; };
    Form.AskMessage = [this](const QString& Text, uint32_t) {
      Questions << Text;
      // The job has begun (its start stops and so un-pauses whatever ran before) and its tasks are
      // not started yet: a pause now holds them.
      if (HoldTasks && Answer == IDYES) Form.FFEncoderCutting->Pause();
      return Answer;
    };
  }
  // Starts the job; it has ended (EndConvert) when this returns, unless HoldTasks kept its tasks at
  // their first frame (from the question about an output that is there).
  TRenderJobResult Run(const QString& Source, const std::vector<std::pair<int64_t, int64_t>>& Cuts,
                       const QString& EndFileName, const TOldOutputOptions& OO = TOldOutputOptions()) {
    TCuttingJobRequest R;
    R.VideoOO = OO;
    R.FrameRate = QStringLiteral("25");
    R.EndFileName = EndFileName;
    R.Source.FileName = Source;
    R.Source.Size = TPoint(160, 120);
    R.Cuts = Cuts;
    const TRenderJobResult Result = BuildCuttingRenderJob(Form, R);
    if (HoldTasks)
      EXPECT_TRUE(WaitFor([this] { return Form.FFEncoderCutting->HeldByPause() > 0; }));
    else
      EXPECT_TRUE(WaitFor([this] { return Dialog.Ends > 0; }));
    return Result;
  }
};

// A job that ended failed with the tool's one message for it: the source-format message for a copy
// (the tool's source-format button then stays off), else the creation-error message naming the chosen
// file, with the encoder's error.
void ExpectFailedWithItsMessage(const TCutRun& R, bool SourceFormat, const QString& Chosen) {
  EXPECT_EQ(R.Dialog.Ends, 1);
  EXPECT_EQ(R.Form.Verdict(), TRenderVerdict::rvFailed);
  ASSERT_EQ(R.Messages.size(), 1);
  if (SourceFormat) {
    EXPECT_EQ(R.Messages[0], TxtMessageCannotSaveInSourceFormat + QStringLiteral("\r\n") +
                                 TxtMessageConversionWillStopAfterSourceFormat);
  } else {
    EXPECT_TRUE(R.Messages[0].startsWith(Format(TxtConvertCreateError, {QLatin1Char('"') + Chosen + QLatin1Char('"')})))
        << R.Messages[0].toStdString();
    EXPECT_TRUE(R.Messages[0].contains(R.Form.MSG_Convert_Exception));
  }
  EXPECT_EQ(CuttingSourceFormatFailed(), SourceFormat);
}

// The re-encode the export pages give for a small H.264 + AAC MP4.
TOldOutputOptions Mp4At(const QString& Size) {
  TOldOutputOptions O;
  InitOldOutputOptions(O);
  O.FileExt = QStringLiteral(".mp4");
  O.VideoCodec = QStringLiteral("libx264");
  O.AudioCodec = QStringLiteral("aac");
  O.FrameSize = Size;
  O.FrameRate = QStringLiteral("25");
  O.VideoBitrate = 400000;
  O.AudioBitrate = 128000;
  O.AudioChannels = 2;
  O.AudioSampleRate = 44100;
  return O;
}

// The picture at the start of a file as the decoder gives it.
QImage FirstPicture(const QString& File) {
  TFFDecoder D;
  QImage I;
  if (D.LoadFile(File) && D.Decode()) D.CopyToBitmap(I);
  return I;
}

double StreamSeconds(const QJsonObject& Probe, const QString& Kind) {
  for (const auto& S : Probe.value(QStringLiteral("streams")).toArray())
    if (S.toObject().value(QStringLiteral("codec_type")).toString() == Kind)
      return S.toObject().value(QStringLiteral("duration")).toString().toDouble();
  return -1;
}

QJsonObject StreamOf(const QJsonObject& Probe, const QString& Kind) {
  for (const auto& S : Probe.value(QStringLiteral("streams")).toArray())
    if (S.toObject().value(QStringLiteral("codec_type")).toString() == Kind) return S.toObject();
  return {};
}

// Three fragments of the 6 s source: one, one overlapping it, one to the end; each begins on a key
// frame.
const std::vector<std::pair<int64_t, int64_t>> kThree{{1000, 2600}, {2000, 3400}, {4000, 6000}};

}  // namespace render_job_cutting_test

using namespace render_job_cutting_test;

TEST(RenderCutting, NamesOptionTextsAndAspect) {
  // The chosen name loses its extension and "#XX" (case-sensitive), trimmed, and takes the number.
  struct TName {
    const char* End;
    int32_t Index;
    const char* Want;
  };
  for (const TName& N : {TName{"/v/clip.mp4", 0, "/v/clip 01.mp4"}, TName{"/v/clip.mp4", 11, "/v/clip 12.mp4"},
                         TName{"/v/holiday-Обрезка #XX.mp4", 1, "/v/holiday-Обрезка 02.mp4"},
                         TName{"/v/a #XX b#XX.mkv", 0, "/v/a  b 01.mkv"}, TName{"/v/clip.mp4.mp4", 2, "/v/clip 03.mp4"},
                         TName{"/v/#xx clip.MP4", 0, "/v/#xx clip 01.MP4"},
                         TName{"/v/Отпуск \"море\" 's'.mp4", 99, "/v/Отпуск \"море\" 's' 100.mp4"}})
    EXPECT_EQ(CutFileNameOf(QString::fromUtf8(N.End), N.Index), QString::fromUtf8(N.Want)) << N.End;
  // Twelve fragments are numbered 01 to 12.
  QStringList Twelve;
  for (int32_t i = 0; i < 12; ++i) Twelve << QFileInfo(CutFileNameOf(QStringLiteral("/v/x.mp4"), i)).fileName();
  EXPECT_EQ(Twelve.first(), QStringLiteral("x 01.mp4"));
  EXPECT_EQ(Twelve[8], QStringLiteral("x 09.mp4"));
  EXPECT_EQ(Twelve.last(), QStringLiteral("x 12.mp4"));
  // In the source format the fragment keeps the source's container: film.mkv saved as clip.mp4.
  EXPECT_EQ(CutSourceFormatFileName(CutFileNameOf(QStringLiteral("/v/clip.mp4"), 0), QStringLiteral(".mkv")),
            QStringLiteral("/v/clip 01.mkv"));
  // The aspect: the user's, the file's, the size's own; Y first for a turned picture.
  struct TAspect {
    TPoint User, File, Size;
    int32_t Turn;
    const char* Want;
  };
  for (const TAspect& A : {TAspect{{0, 0}, {0, 0}, {1920, 1080}, 0, "16:9"}, TAspect{{0, 0}, {16, 9}, {720, 576}, 0, "16:9"},
                           TAspect{{4, 3}, {16, 9}, {1920, 1080}, 0, "4:3"}, TAspect{{0, 0}, {16, 9}, {1920, 1080}, 90, "9:16"},
                           TAspect{{4, 3}, {0, 0}, {0, 0}, 270, "3:4"}, TAspect{{0, 0}, {0, 0}, {1920, 1080}, 180, "16:9"},
                           TAspect{{0, 0}, {0, 0}, {1080, 1920}, 90, "16:9"}, TAspect{{0, 0}, {0, 0}, {0, 0}, 0, ""}})
    EXPECT_EQ(CutAspectText(A.User, A.File, A.Size, A.Turn), QString::fromLatin1(A.Want)) << A.Want;
  // The copy's option text: one sound clause a sound stream; ADPCM sound made AAC in MP4, MP3 elsewhere.
  TAudioStreamInfo Aac;
  Aac.CodecName = QStringLiteral("aac");
  TAudioStreamInfo Adpcm;
  Adpcm.CodecName = QStringLiteral("ADPCM_IMA_WAV");
  Adpcm.Channels = 2;
  Adpcm.SampleRate = 44100;
  Adpcm.BitRate = 354816;
  EXPECT_EQ(CutSourceFormatOptions(1500000, QStringLiteral(".mp4"), 2, Aac),
            QStringLiteral("-t 00:00:01.500 -c:v copy -c:a copy -c:a copy"));
  EXPECT_EQ(CutSourceFormatOptions(61000000, QStringLiteral(".mkv"), 0, Aac), QStringLiteral("-t 00:01:01.000 -c:v copy"));
  EXPECT_EQ(CutSourceFormatOptions(1000000, QStringLiteral(".MP4"), 1, Adpcm),
            QStringLiteral("-t 00:00:01.000 -c:v copy -ac 2 -ar 44100 -c:a aac -b:a 354816"));
  EXPECT_EQ(CutSourceFormatOptions(1000000, QStringLiteral(".avi"), 1, Adpcm),
            QStringLiteral("-t 00:00:01.000 -c:v copy -ac 2 -ar 44100 -c:a libmp3lame"));
  EXPECT_EQ(CutTasksAtOnce(true, 16), 1);
  EXPECT_EQ(CutTasksAtOnce(false, 16), 2);
  EXPECT_EQ(CutTasksAtOnce(false, 1), 1);
}

TEST(RenderCutting, CodecNamesPresetsAndHardware) {
  struct TCodec {
    const char* Given;
    TRenderCodecNames Names;
    const char* Codec;
    const char* Tag;
    bool DefaultPreset;
  };
  for (const TCodec& C : {TCodec{"divx", TRenderCodecNames::rcnTool, "mpeg4", "DIVX", false},
                          TCodec{"divx", TRenderCodecNames::rcnProject, "divx", "", false},
                          TCodec{"xvid", TRenderCodecNames::rcnTool, "libxvid", "", false},
                          TCodec{"x264", TRenderCodecNames::rcnTool, "h264", "", true},
                          TCodec{"x264", TRenderCodecNames::rcnProject, "libx264", "", true},
                          TCodec{"mpeg2video", TRenderCodecNames::rcnTool, "mpeg2video", "", false}}) {
    TOldOutputOptions O;
    O.VideoCodec = QString::fromLatin1(C.Given);
    O.ExtOptions = QStringLiteral("x=1");
    NormaliseRenderVideoCodec(O, C.Names);
    EXPECT_EQ(O.VideoCodec, QLatin1String(C.Codec)) << C.Given;
    EXPECT_EQ(O.VideoTag, QLatin1String(C.Tag)) << C.Given;
    EXPECT_EQ(O.VideoPreset == QLatin1String("libx264-default"), C.DefaultPreset) << C.Given;
    EXPECT_EQ(O.ExtOptions, QString(C.Tag[0] ? "vstrict=unofficial\r\nx=1" : "x=1")) << C.Given;
  }
  // The hardware encoders: the first option that is set decides.
  struct THardware {
    bool Nvidia, Amd, Intel;
    const char* Given;
    const char* Want;
  };
  for (const THardware& H : {THardware{true, true, false, "libx264", "h264_nvenc"}, THardware{false, true, true, "libx265", "hevc_amf"},
                             THardware{false, false, true, "mjpeg", "mjpeg_qsv"}, THardware{false, false, true, "mpeg2video", "mpeg2_qsv"},
                             THardware{true, false, false, "mpeg4", "mpeg4"}, THardware{false, false, false, "libx264", "libx264"},
                             THardware{false, true, false, "mjpeg", "mjpeg"}}) {
    TProgramOptions P;
    P.GPU_Nvidia = H.Nvidia;
    P.GPU_Amd = H.Amd;
    P.GPU_Intel = H.Intel;
    const QString Codec = HardwareRenderVideoCodec(QLatin1String(H.Given), P);
    EXPECT_EQ(Codec, QLatin1String(H.Want)) << H.Given;
    EXPECT_EQ(IsHardwareRenderVideoCodec(Codec), QString::fromLatin1(H.Given) != Codec) << H.Given;
  }
  // A hardware encoder takes the default x264 preset for the mobile one, or none when that is missing.
  const QString Dir = MakeTestDir(QStringLiteral("cutting-presets"));
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("libx264-default.ffpreset"), "crf=23\n"));
  EXPECT_EQ(HardwarePreset(QStringLiteral("h264_nvenc"), Dir + QStringLiteral("mobile.ffpreset")),
            Dir + QStringLiteral("libx264-default.ffpreset"));
  EXPECT_EQ(HardwarePreset(QStringLiteral("h264_qsv"), QStringLiteral("/none/mobile.ffpreset")), QString());
  EXPECT_EQ(HardwarePreset(QStringLiteral("libx264"), Dir + QStringLiteral("mobile.ffpreset")), Dir + QStringLiteral("mobile.ffpreset"));
  // A preset is looked up beside the program, else taken as named when that file exists.
  EXPECT_EQ(ResolveRenderPreset(Dir + QStringLiteral("libx264-default.ffpreset")).isEmpty(), false);
  EXPECT_EQ(ResolveRenderPreset(QStringLiteral("/none/nothing.ffpreset")), QString());
  EXPECT_EQ(ResolveRenderPreset(QString()), QString());
}

// Three fragments re-encoded: sound and picture, each as long as its marks, at the chosen size,
// beginning with the picture of its begin.
TEST(RenderCutting, ReEncodedFragments) {
  TWatchdog Dog(300);
  TToolMode Mode(false);
  const QString Source = MediaFixture(QStringLiteral("luma6s.mp4"));
  const QString Dir = MakeTestDir(QStringLiteral("cutting-encode"));
  TCutRun R;
  // A name with blanks, quotes, "#XX" twice and Cyrillic.
  R.Run(Source, kThree, Dir + QStringLiteral("Отпуск \"море\" #XX 'юг' #XX.mp4"), Mp4At(QStringLiteral("128x96")));
  ASSERT_EQ(R.Form.Verdict(), TRenderVerdict::rvSuccess) << R.Form.MSG_Convert_Exception.toStdString();
  EXPECT_TRUE(R.Messages.isEmpty());
  EXPECT_TRUE(R.Questions.isEmpty());
  EXPECT_EQ(R.Dialog.Video, 100);
  for (size_t i = 0; i < kThree.size(); ++i) {
    const QString File = Dir + QStringLiteral("Отпуск \"море\"  'юг' 0%1.mp4").arg(i + 1);
    SCOPED_TRACE(File.toStdString());
    ASSERT_TRUE(QFileInfo::exists(File));
    const QJsonObject P = ProbeMedia(File);
    const QJsonObject V = StreamOf(P, QStringLiteral("video")), A = StreamOf(P, QStringLiteral("audio"));
    EXPECT_EQ(V.value(QStringLiteral("width")).toInt(), 128);
    EXPECT_EQ(V.value(QStringLiteral("height")).toInt(), 96);
    EXPECT_EQ(V.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(A.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    const double Want = (kThree[i].second - kThree[i].first) / 1000.0;
    EXPECT_NEAR(StreamSeconds(P, QStringLiteral("video")), Want, 0.04);
    EXPECT_NEAR(StreamSeconds(P, QStringLiteral("audio")), Want, 0.05);
    EXPECT_NEAR(LumaFrameNumber(FirstPicture(File)), kThree[i].first / 40, 1);
  }
  // The work files went, the fragments stayed.
  EXPECT_FALSE(QFileInfo::exists(R.Form.EditPath));
}

// Copied in the source's format: the fragments keep the source's container whatever the chosen
// name's extension, and their packets are those of the ffmpeg tool's own copy of the same range.
// A fragment may begin between key frames: the copy then holds the pictures and sound from a key
// frame before it; an mp4's edit list starts the showing at the mark (within a frame), a Matroska
// file shows the key frame first.
TEST(RenderCutting, CopiedFragmentsAreTheToolsCopy) {
  TWatchdog Dog(300);
  TToolMode Mode(true);
  const std::vector<std::pair<int64_t, int64_t>> Cuts{{1000, 2600}, {2400, 3400}, {4000, 6000}};
  for (const QString& Fixture : {QStringLiteral("luma6s.mkv"), QStringLiteral("luma6s.mp4"), QStringLiteral("luma6s-b.mp4")}) {
    SCOPED_TRACE(Fixture.toStdString());
    const QString Source = MediaFixture(Fixture);
    const QString Ext = QLatin1Char('.') + QFileInfo(Source).suffix();
    const QString Dir = MakeTestDir(QStringLiteral("cutting-copy"));
    TCutRun R;
    R.Run(Source, Cuts, Dir + QStringLiteral("clip.mp4"));
    ASSERT_EQ(R.Form.Verdict(), TRenderVerdict::rvSuccess) << R.Form.MSG_Convert_Exception.toStdString();
    for (size_t i = 0; i < Cuts.size(); ++i) {
      const QString File = Dir + QStringLiteral("clip 0%1").arg(i + 1) + Ext;
      SCOPED_TRACE(File.toStdString());
      ASSERT_TRUE(QFileInfo::exists(File));
      const double B = Cuts[i].first / 1000.0, L = (Cuts[i].second - Cuts[i].first) / 1000.0;
      const QString Reference =
          MakeMediaFile(QStringLiteral("ref%1").arg(i) + Ext,
                        {"-ss", QString::number(B, 'f', 3), "-i", Source, "-t", QString::number(L, 'f', 3), "-c", "copy"});
      ASSERT_FALSE(Reference.isEmpty());
      EXPECT_EQ(ProbeMedia(File).value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")),
                ProbeMedia(Source).value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")));
      for (const QString& Stream : {QStringLiteral("v:0"), QStringLiteral("a:0")}) {
        const QStringList Ours = PacketHashes(File, Stream), Theirs = PacketHashes(Reference, Stream);
        EXPECT_FALSE(Ours.isEmpty()) << Stream.toStdString();
        EXPECT_EQ(Ours, Theirs) << Stream.toStdString();
      }
      const int32_t First = LumaFrameNumber(FirstPicture(File));
      EXPECT_EQ(First, LumaFrameNumber(FirstPicture(Reference)));
      const int32_t Mark = static_cast<int32_t>(Cuts[i].first / 40);
      EXPECT_LE(First, Mark);
      if (Ext == QLatin1String(".mp4"))
        EXPECT_GE(First, Mark - 1);
      else
        EXPECT_EQ(First % 25, 0);
    }
  }
}

// A source whose end is damaged (a Matroska file cut off after about half of it, so that it stops
// before 3 s). A fragment that runs past the damage in part: a copy keeps what could be read, a
// re-encode ends where the damage begins, and the job ends well. A fragment that begins past the
// damage has nothing to show: the job fails with the tool's message for it, leaves no file of its
// own (not even the fragments before it) and keeps a file of the user's it was to replace.
TEST(RenderCutting, ATruncatedSourceEndsTheFragmentAtTheDamage) {
  TWatchdog Dog(300);
  const QString Source = MediaFixture(QStringLiteral("luma6s-cut.mkv"));
  ASSERT_FALSE(Source.isEmpty());
  struct TCase {
    const char* What;
    bool SourceFormat;
    std::vector<std::pair<int64_t, int64_t>> Cuts;
    bool Saved;
    bool UsersSecondFile;  // "clip 02" is there and the user lets it be replaced
  };
  const TCase Cases[] = {
      {"copied, in part past the damage", true, {{1000, 5000}}, true, false},
      {"re-encoded, in part past the damage", false, {{1000, 5000}}, true, false},
      {"copied, wholly past the damage", true, {{4000, 5500}}, false, false},
      {"re-encoded, wholly past the damage", false, {{4000, 5500}}, false, false},
      {"copied, a good fragment, then one past the damage over the user's file", true, {{0, 1000}, {3500, 5000}}, false, true},
      {"re-encoded, a good fragment, then one past the damage over the user's file", false, {{0, 1000}, {3500, 5000}}, false,
       true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TToolMode Mode(C.SourceFormat);
    const QString Dir = MakeTestDir(QStringLiteral("cutting-truncated-out"));
    const QString Ext = C.SourceFormat ? QStringLiteral(".mkv") : QStringLiteral(".mp4");
    const QString UsersFile = Dir + QStringLiteral("clip 02") + Ext;
    if (C.UsersSecondFile) {
      ASSERT_TRUE(WriteTestFile(UsersFile, "the user's file"));
    }
    TCutRun R;
    R.Run(Source, C.Cuts, Dir + QStringLiteral("clip.mp4"), C.SourceFormat ? TOldOutputOptions() : Mp4At(QStringLiteral("128x96")));
    EXPECT_EQ(R.Questions.size(), C.UsersSecondFile ? 1 : 0);
    if (!C.Saved) {
      ExpectFailedWithItsMessage(R, C.SourceFormat, QStringLiteral("clip.mp4"));
      // Nothing of the job stays, not even a part file; the user's file is as it was.
      const QStringList Left = QDir(Dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
      EXPECT_EQ(Left, C.UsersSecondFile ? QStringList{QFileInfo(UsersFile).fileName()} : QStringList())
          << Left.join(' ').toStdString();
      if (C.UsersSecondFile) {
        EXPECT_EQ(ReadTestFile(UsersFile), QByteArray("the user's file"));
      }
      continue;
    }
    ASSERT_EQ(R.Form.Verdict(), TRenderVerdict::rvSuccess) << R.Form.MSG_Convert_Exception.toStdString();
    EXPECT_TRUE(R.Messages.isEmpty());
    const QString File = Dir + QStringLiteral("clip 01") + Ext;
    ASSERT_TRUE(QFileInfo::exists(File));
    const QJsonObject P = ProbeMedia(File);
    EXPECT_FALSE(StreamOf(P, QStringLiteral("video")).isEmpty());
    const double Length = P.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    EXPECT_GT(Length, 0.5);
    EXPECT_LT(Length, 3.0);
    // Read from the mark on: a copy from the key frame at or before it.
    const int32_t First = LumaFrameNumber(FirstPicture(File));
    if (C.SourceFormat) {
      EXPECT_LE(First, 25);
      EXPECT_EQ(First % 25, 0);
    } else {
      EXPECT_NEAR(First, 25, 1);
    }
  }
}

// An output that cannot be written ends the job with its message, re-encoded or copied: a folder the
// job may not write into (refused before any task starts: the dialog no longer waits for a run that
// never begins) or a disk that fills up while the fragments are written. No file stays, not even a
// part of one, whatever the name holds (blanks, quotes, "#XX" twice, Cyrillic).
TEST(RenderCutting, AnUnwritableFolderOrAFullDiskEndsTheJob) {
  TWatchdog Dog(300);
  const QString Source = MediaFixture(QStringLiteral("luma6s.mp4"));
  ASSERT_FALSE(Source.isEmpty());
  const QString Name = QStringLiteral("Отпуск \"море\" #XX 'юг' #XX.mp4");
  struct TCase {
    const char* What;
    bool SourceFormat;
    bool FullDisk;
  };
  for (const TCase& C : {TCase{"re-encoded into a locked folder", false, false}, TCase{"copied into a locked folder", true, false},
                         TCase{"re-encoded onto a full disk", false, true}, TCase{"copied onto a full disk", true, true}}) {
    SCOPED_TRACE(C.What);
    TToolMode Mode(C.SourceFormat);
    const QString Dir = MakeTestDir(QStringLiteral("cutting-unwritable"));
    // A folder the job may not write into: read-only, or (where permissions do not hold, for root) a
    // folder below a plain file.
    QString Folder = Dir;
    if (!C.FullDisk && ::geteuid() == 0) {
      ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("plain"), "x"));
      Folder = Dir + QStringLiteral("plain/");
    } else if (!C.FullDisk) {
      Folder = Dir + QStringLiteral("locked/");
      ASSERT_TRUE(QDir().mkpath(Folder));
      ASSERT_EQ(::chmod(QFile::encodeName(Folder).constData(), 0555), 0);
    }
    TCutRun R;
    const auto Save = [&] {
      R.Run(Source, kThree, Folder + Name, C.SourceFormat ? TOldOutputOptions() : Mp4At(QStringLiteral("128x96")));
      return 0;
    };
    if (C.FullDisk) {
      EXPECT_EQ(RunWithFileSizeLimit(4000, Save), 0);
    } else {
      Save();
    }
    ExpectFailedWithItsMessage(R, C.SourceFormat, Name);
    if (C.FullDisk || ::geteuid() != 0) {
      const QStringList Left = QDir(Folder).entryList(QDir::Files | QDir::Hidden);
      EXPECT_TRUE(Left.isEmpty()) << Left.join(' ').toStdString();
    }
    if (!C.FullDisk && ::geteuid() != 0) ::chmod(QFile::encodeName(Folder).constData(), 0755);
  }
}

// In the source format, a fragment that fails after the first fails the job as the first would: the
// message once, the flag that disables the tool's button, and the job's files removed.
TEST(RenderCutting, ACopyFailingAfterTheFirstFragmentFailsTheJob) {
  TWatchdog Dog(120);
  TToolMode Mode(true);
  const QString Dir = MakeTestDir(QStringLiteral("cutting-second"));
  ASSERT_TRUE(QDir().mkpath(Dir + QStringLiteral("clip 02.mp4")));
  TCutRun R;
  R.Run(MediaFixture(QStringLiteral("luma6s.mp4")), kThree, Dir + QStringLiteral("clip.mp4"));
  ExpectFailedWithItsMessage(R, true, QStringLiteral("clip.mp4"));
  EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("clip 01.mp4")));
  EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("clip 03.mp4")));
  EXPECT_TRUE(QFileInfo(Dir + QStringLiteral("clip 02.mp4")).isDir());
}

// An output that is there is asked about once before anything runs: No writes nothing and keeps the
// user's file, Yes replaces it. The source itself is never an output; a stop removes only what the
// job wrote.
TEST(RenderCutting, OutputsThatAreThere) {
  TWatchdog Dog(180);
  TToolMode Mode(true);
  const QString Dir = MakeTestDir(QStringLiteral("cutting-there"));
  const QString Source = Dir + QStringLiteral("clip 01.mp4");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("luma6s.mp4")), Source));
  const QByteArray SourceBytes = ReadTestFile(Source);
  const QString Theirs = Dir + QStringLiteral("cut 02.mp4");
  ASSERT_TRUE(WriteTestFile(Theirs, "the user's file"));
  {
    TCutRun R;
    R.Answer = IDNO;
    R.Run(Source, kThree, Dir + QStringLiteral("cut.mp4"));
    EXPECT_EQ(R.Questions, QStringList{Format(TxtConvertFileExistsReplace, {Theirs})});
    EXPECT_TRUE(R.Messages.isEmpty());
    EXPECT_EQ(R.Dialog.Ends, 1);
    EXPECT_EQ(R.Form.Verdict(), TRenderVerdict::rvAborted);
    EXPECT_EQ(ReadTestFile(Theirs), QByteArray("the user's file"));
    EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("cut 01.mp4")));
    EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("cut 03.mp4")));
  }
  {
    // A stop while the tasks are held keeps the user's file as it was.
    TCutRun R;
    R.HoldTasks = true;
    R.Run(Source, kThree, Dir + QStringLiteral("cut.mp4"));
    EXPECT_EQ(R.Questions.size(), 1);
    R.Form.ButtonStopClick();
    EXPECT_EQ(R.Form.Verdict(), TRenderVerdict::rvAborted);
    EXPECT_EQ(ReadTestFile(Theirs), QByteArray("the user's file"));
    EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("cut 01.mp4")));
  }
  {
    TCutRun R;
    R.Run(Source, kThree, Dir + QStringLiteral("cut.mp4"));
    EXPECT_EQ(R.Questions.size(), 1);
    EXPECT_EQ(R.Form.Verdict(), TRenderVerdict::rvSuccess);
    EXPECT_NE(ReadTestFile(Theirs), QByteArray("the user's file"));
    EXPECT_FALSE(ProbeMedia(Theirs).isEmpty());
  }
  {
    // The first fragment of "clip.mp4" would be the source itself.
    TCutRun R;
    R.Run(Source, kThree, Dir + QStringLiteral("clip.mp4"));
    EXPECT_TRUE(R.Questions.isEmpty());
    EXPECT_EQ(R.Form.Verdict(), TRenderVerdict::rvFailed);
    ASSERT_EQ(R.Messages.size(), 1);
    EXPECT_TRUE(R.Messages[0].contains(QStringLiteral("Файл совпадает с исходным видео"))) << R.Messages[0].toStdString();
    EXPECT_TRUE(R.Messages[0].startsWith(Format(TxtConvertCreateError, {QStringLiteral("\"clip.mp4\"")})));
    EXPECT_EQ(ReadTestFile(Source), SourceBytes);
    EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("clip 02.mp4")));
  }
}

// Progress counts every fragment's own position; the preview shows the source where a task is.
TEST(RenderCutting, ProgressAndPreview) {
  TToolMode Mode(false);
  TCutRun R;
  ASSERT_TRUE(R.Form.BeginJob());
  for (int32_t i = 0; i < 2; ++i) {
    auto V = std::make_unique<TVideo>(&R.Form);
    V->TimeStart = (i + 1) * 1000000;
    V->TimeLength = 1000000;
    R.Form.VideoList.push_back(std::move(V));
  }
  TProgressInfo Info;
  Info.TaskIndex = 1;
  Info.CurrentDuration = 500000;
  R.Form.FFEncoderCuttingProgress(nullptr, &Info);
  EXPECT_EQ(R.Form.PreviewPTS, 2500000);
  Info.TaskIndex = 0;
  Info.CurrentDuration = 250000;
  R.Form.FFEncoderCuttingProgress(nullptr, &Info);
  EXPECT_EQ(R.Form.ProgressVideo, 75);  // hundredths of a second over both
  // A floating-point fault of a re-encode's task leaves the job going, without a message.
  TTerminateInfo Fault;
  Fault.TaskIndex = 0;
  Fault.Exception = true;
  Fault.ExceptionMsg = QStringLiteral("Invalid floating point operation");
  R.Form.FFEncoderCuttingTerminate(nullptr, Fault);
  EXPECT_EQ(R.Form.Verdict(), TRenderVerdict::rvRunning);
  EXPECT_TRUE(R.Messages.isEmpty());
  R.Form.Shutdown();
}
