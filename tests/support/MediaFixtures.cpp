/*
 * Makes small media files and DVD folders for tests on demand, and reads media back in forms a
 * test can compare. A request by fixture name becomes a recipe, and the recipe becomes a file in a
 * folder derived from it; a file that already exists is returned at once, so later calls and other
 * processes reuse it. New files are made under a name holding the process id and then renamed into
 * place. Makers return an empty string on failure, which callers must check because gtest's
 * ADD_FAILURE does not stop a test. Pictures carry their frame number in their brightness, so a
 * decoded image can be traced back to its frame.
 */
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/base/FileNames.h"
#include "platform/media/DVDTitleReader.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFmpegUtils.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {
// Fixtures are made once per test run when CTest names a shared folder for them (each test runs
// in a process of its own), else once per process.
QString FixtureDir() {
  // The lambda runs on the first call and its result is kept for the life of the process. Callers
  // append folder names directly, so the path has to end in a delimiter. If the shared folder
  // cannot be created, a test folder is used instead.
  static const QString dir = [] {
    const QString shared = qEnvironmentVariable("TM_TEST_FIXTURE_CACHE");
    if (!shared.isEmpty() && QDir().mkpath(shared)) return IncludeTrailingPathDelimiter(shared);
    return MakeTestDir(QStringLiteral("media"));
  }();
  return dir;
}

// Runs a program and turns a failed start, a timeout or a non-zero exit code into a test failure
// as well as a false result. On failure out is left untouched, so callers must look at the result
// before they read it.
bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  const TProgramRun run = RunProgram(program, args, out == nullptr);
  if (!run.Started || run.TimedOut) {
    ADD_FAILURE() << program.toStdString() << " did not run";
    return false;
  }
  if (run.ExitCode != 0) {
    ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << " failed (" << run.ExitCode
                  << "):\n"
                  << run.Output.toStdString();
    return false;
  }
  if (out) *out = run.Output;
  return true;
}

// What the ffmpeg tool does for the simplest recipe, done by the same libraries in this process
// (starting the tool costs half a second of loading): one lavfi audio source, optionally -t and
// -ac, written as 16-bit PCM WAV with the tool's encoder tag. False for any other recipe, or when
// something fails (the tool then makes the file).
bool MakeWavHere(const QStringList& args, const QString& path) {
  // The recipe must begin with exactly -f lavfi -i and a graph; what follows is read as pairs of
  // option and value.
  if (!path.endsWith(QLatin1String(".wav")) || args.size() < 4 || args[0] != QLatin1String("-f") ||
      args[1] != QLatin1String("lavfi") || args[2] != QLatin1String("-i"))
    return false;
  // The options become filters appended to the source text: "sine=f=440" with -t 2 turns into
  // "sine=f=440,atrim=duration=2".
  QString graphText = args[3];
  int channels = 0;
  for (int i = 4; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("-t"))
      graphText += QStringLiteral(",atrim=duration=%1").arg(args[i + 1]);
    else if (args[i] == QLatin1String("-ac"))
      channels = args[i + 1].toInt();
    else if (args[i] != QLatin1String("-c:a") || args[i + 1] != QLatin1String("pcm_s16le"))
      return false;
  }
  // The loop stops before an option that has no value, so an odd count means one argument went
  // unread and the recipe is refused.
  if (args.size() % 2 != 0) return false;
  graphText += QStringLiteral(",aformat=sample_fmts=s16");
  // The layout continues the aformat options just added, so it has to come before the sink is
  // appended. Two channels give "aformat=sample_fmts=s16:channel_layouts=stereo". With no -ac the
  // source's own layout is kept.
  if (channels > 0) {
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    char name[64] = {};
    av_channel_layout_describe(&layout, name, sizeof(name));
    graphText += QStringLiteral(":channel_layouts=%1").arg(QString::fromLatin1(name));
  }
  graphText += QStringLiteral(",abuffersink");

  TFFFilterGraphPtr graph(avfilter_graph_alloc());
  AVFilterInOut* in = nullptr;
  AVFilterInOut* out = nullptr;
  if (!graph || avfilter_graph_parse2(graph.get(), graphText.toUtf8().constData(), &in, &out) < 0) return false;
  // Both lists are owned from here on, so the early returns below free them.
  TFFFilterInOutPtr inOwner(in), outOwner(out);
  // A pad left open means the text is not a complete chain from source to sink, and such a graph
  // cannot run by itself.
  if (in || out || avfilter_graph_config(graph.get(), nullptr) < 0) return false;
  AVFilterContext* sink = nullptr;
  // The sink is found by its filter type, because the parser chose the instance name.
  for (unsigned i = 0; i < graph->nb_filters; ++i)
    if (std::strcmp(graph->filters[i]->filter->name, "abuffersink") == 0) sink = graph->filters[i];
  if (!sink) return false;

  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  TFFCodecContextPtr enc(avcodec_alloc_context3(codec));
  AVFormatContext* opened = nullptr;
  if (!enc || avformat_alloc_output_context2(&opened, nullptr, "wav", path.toUtf8().constData()) < 0) return false;
  // pb stays null until avio_open succeeds, so the deleter can also run on the early returns
  // before that. Since it closes the file when the function returns, the caller can rename the
  // file straight afterwards.
  const auto closeOutput = [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  };
  std::unique_ptr<AVFormatContext, decltype(closeOutput)> fmt(opened, closeOutput);
  enc->sample_fmt = AV_SAMPLE_FMT_S16;
  enc->sample_rate = av_buffersink_get_sample_rate(sink);
  // One tick is one sample, which lets the loop below use a plain sample count as the timestamp.
  enc->time_base = AVRational{1, enc->sample_rate};
  if (av_buffersink_get_ch_layout(sink, &enc->ch_layout) < 0 || avcodec_open2(enc.get(), codec, nullptr) < 0)
    return false;
  AVStream* st = avformat_new_stream(fmt.get(), nullptr);
  if (!st || avcodec_parameters_from_context(st->codecpar, enc.get()) < 0) return false;
  // This is only a request: avformat_write_header may pick another time base, which is why drain
  // rescales each packet.
  st->time_base = enc->time_base;
  av_dict_set(&fmt->metadata, "encoder", LIBAVFORMAT_IDENT, 0);
  if (avio_open(&fmt->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) < 0 ||
      avformat_write_header(fmt.get(), nullptr) < 0)
    return false;
  TFFFramePtr frame = FFAllocFrame();
  TFFPacketPtr packet = FFAllocPacket();
  // Samples sent so far, used as the next frame's pts: frames of 1024 samples get 0, 1024, 2048
  // and so on.
  int64_t next = 0;
  // Writes out the packets the encoder has ready. The loop ends both when the encoder wants more
  // input and when it is fully flushed; false means that a write failed.
  const auto drain = [&] {
    while (avcodec_receive_packet(enc.get(), packet.get()) == 0) {
      av_packet_rescale_ts(packet.get(), enc->time_base, st->time_base);
      packet->stream_index = st->index;
      if (av_interleaved_write_frame(fmt.get(), packet.get()) < 0) return false;
    }
    return true;
  };
  for (;;) {
    const int r = av_buffersink_get_frame(sink, frame.get());
    if (r == AVERROR_EOF) break;
    if (r < 0) return false;
    frame->pts = next;
    next += frame->nb_samples;
    // The result is kept in a variable so that the frame is released on failure too, before it is
    // used for the next read.
    const bool sent = avcodec_send_frame(enc.get(), frame.get()) == 0;
    av_frame_unref(frame.get());
    if (!sent || !drain()) return false;
  }
  // The null frame tells the encoder that no more input comes, and drain then collects what it
  // still held. The trailer has to be last, because the WAV muxer fills in the header's sizes
  // there.
  return avcodec_send_frame(enc.get(), nullptr) == 0 && drain() && av_write_trailer(fmt.get()) == 0;
}

// A SubRip file of one cue, Text from 0.2 s to 1.8 s, in the fixtures' folder (written once).
QString SubRipFile(const QString& Name, const QString& Text) {
  // The name alone identifies the file here, not its text: a different Text under an existing Name
  // returns the old file. Failure gives an empty string.
  const QString dir = FixtureDir() + QStringLiteral("subrip/");
  const QString path = dir + Name;
  if (QFileInfo::exists(path)) return path;
  QDir().mkpath(dir);
  const QString partial = dir + QStringLiteral("part%1-").arg(QCoreApplication::applicationPid()) + Name;
  QFile f(partial);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write((QStringLiteral("1\n00:00:00,200 --> 00:00:01,800\n") + Text + QStringLiteral("\n\n")).toUtf8());
  f.close();
  // QFile::rename does not overwrite. If another process made the file first, the rename fails,
  // this copy is deleted and the other one is returned.
  if (!QFile::rename(partial, path)) QFile::remove(partial);
  return QFileInfo::exists(path) ? path : QString();
}

// Source's streams copied, with one DVD subtitle stream (pictures) added after them: a file whose
// subtitles cannot be read as text. Written by the libraries here (the tool cannot make pictures of
// subtitles); false when something fails.
bool AddDvdSubtitleStream(const QString& Source, const QString& Path) {
  // Source is only read. The output is always Matroska, whatever the extension of Path. On failure
  // a partly written file may remain at Path, and the caller removes it.
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, Source.toUtf8().constData(), nullptr, nullptr) < 0) return false;
  const TFFFormatContextPtr in(opened);
  if (avformat_find_stream_info(in.get(), nullptr) < 0) return false;
  AVFormatContext* made = nullptr;
  if (avformat_alloc_output_context2(&made, nullptr, "matroska", Path.toUtf8().constData()) < 0) return false;
  const auto closeOutput = [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  };
  std::unique_ptr<AVFormatContext, decltype(closeOutput)> out(made, closeOutput);
  // Output streams are created in the input's order, so a packet's stream_index is valid in both
  // files and needs no mapping. The subtitle stream must be added after this loop to keep that
  // true.
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* st = avformat_new_stream(out.get(), nullptr);
    if (!st || avcodec_parameters_copy(st->codecpar, in->streams[i]->codecpar) < 0) return false;
    // The tag belongs to the source container; zero lets the Matroska muxer choose its own.
    st->codecpar->codec_tag = 0;
    st->time_base = in->streams[i]->time_base;
  }
  AVStream* sub = avformat_new_stream(out.get(), nullptr);
  if (!sub) return false;
  sub->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
  sub->codecpar->codec_id = AV_CODEC_ID_DVD_SUBTITLE;
  // Milliseconds, the unit in which the Matroska muxer keeps time as well, so the cue's numbers
  // below can be written without rescaling.
  sub->time_base = AVRational{1, 1000};
  if (avio_open(&out->pb, Path.toUtf8().constData(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out.get(), nullptr) < 0)
    return false;
  TFFPacketPtr packet = FFAllocPacket();
  bool subWritten = false;
  while (av_read_frame(in.get(), packet.get()) >= 0) {
    const AVRational from = in->streams[packet->stream_index]->time_base;
    // The time has to be taken before the next statement, which overwrites pts with the output's
    // units. A packet without a pts counts as time 0 and so cannot trigger the cue.
    const int64_t us = packet->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(packet->pts, from, AVRational{1, 1000000});
    av_packet_rescale_ts(packet.get(), from, out->streams[packet->stream_index]->time_base);
    // The byte position described the source file and means nothing in the new one.
    packet->pos = -1;
    // This call takes over the packet's data and leaves the packet blank, so the same object
    // serves for the next read.
    if (av_interleaved_write_frame(out.get(), packet.get()) < 0) return false;
    // The cue goes in once, after the first packet at or past 0.2 s, which keeps it near its place
    // in time. A source that ends sooner gets the stream but no cue.
    if (!subWritten && us >= 200000) {
      // A picture cue: a small control sequence that no decoder is asked to read here.
      static const uint8_t cue[] = {0x00, 0x0c, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x01, 0xff};
      TFFPacketPtr s = FFAllocPacket();
      if (av_new_packet(s.get(), sizeof(cue)) < 0) return false;
      std::memcpy(s->data, cue, sizeof(cue));
      // From 200 ms for 1600 ms, so the cue ends at 1.8 s like the text cues.
      s->pts = s->dts = 200;
      s->duration = 1600;
      s->stream_index = sub->index;
      if (av_interleaved_write_frame(out.get(), s.get()) < 0) return false;
      subWritten = true;
    }
  }
  return av_write_trailer(out.get()) == 0;
}

// Frame N has luma 16 + 4N. Two seconds at 25 frames make 50 frames, the last with 16 + 4 * 49 =
// 212, still inside the limited range that ends at 235. GrayFrameNumber reverses this formula, so
// the two must change together.
const QString kGray = QStringLiteral("color=c=black:s=320x240:r=25:d=2,format=yuv420p,geq=lum='16+4*N':cb=128:cr=128");
const QString kSine = QStringLiteral("sine=f=440:d=2");
}  // namespace

// args hold the inputs and options but not the output, which is appended here. They are joined
// with a null character for the hash, so "ab", "c" and "a", "bc" get different folders. A recipe
// that reads another fixture made here has that file's hashed path among its arguments, so a
// change in the source's recipe gives the derived file a new folder too.
QString MakeMediaFile(const QString& fileName, const QStringList& args) {
  // The folder is named after the arguments, so a changed recipe never reuses an old file.
  const QString key = QString::fromLatin1(
      QCryptographicHash::hash(args.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
  const QString dir = FixtureDir() + key + QLatin1Char('/');
  const QString path = dir + fileName;
  if (QFileInfo::exists(path)) return path;
  QDir().mkpath(dir);
  // Written under a name of this process, then renamed: processes making the same file at once
  // never see a half-written one.
  const QString partial = dir + QStringLiteral("part%1-").arg(QCoreApplication::applicationPid()) + fileName;
  // -nostdin keeps the tool from reading the console. -y matters because an attempt by MakeWavHere
  // that failed midway can leave a file under the same partial name.
  QStringList all{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
  // The partial name ends in fileName, so its extension still tells the tool, and MakeWavHere,
  // which format to write.
  all << args << partial;
  // The tool starts only if the recipe could not be done in this process. Its exit code is not
  // enough: the output must exist as well.
  if (!MakeWavHere(args, partial) && (!RunTool(QStringLiteral("ffmpeg"), all) || !QFile::exists(partial))) {
    QFile::remove(partial);
    return QString();
  }
  // A rename replaces the file in one step: a process reading the copy another one kept never
  // finds the name missing (removing it first would open that gap).
  if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0 &&
      !QFileInfo::exists(path)) {
    QFile::remove(partial);
    ADD_FAILURE() << "cannot keep " << path.toStdString();
    return QString();
  }
  // After a successful rename there is nothing left to remove. This matters when the rename failed
  // but another process's file is already in place.
  QFile::remove(partial);
  return path;
}

// Maps a name to its recipe. Fixtures derived from others call this method again for their source
// and give up quietly if it is empty, since the failure was reported where it happened.
QString MediaFixture(const QString& name) {
  // The interval is fixed at 25 frames and scene cuts add no key frames, so at 25 frames a second
  // they fall on frames 0, 25, 50 and so on.
  const QStringList x264{"-c:v", "libx264",     "-pix_fmt", "yuv420p",       "-g",
                         "25",   "-keyint_min", "25",       "-sc_threshold", "0"};
  // With -qp 0 x264 codes without loss, so the luma steps that number the frames survive exactly.
  if (name == QLatin1String("gray.mp4"))
    return MakeMediaFile(name, QStringList{"-f", "lavfi", "-i", kGray, "-f", "lavfi", "-i", kSine} + x264 +
                                   QStringList{"-qp", "0", "-c:a", "aac", "-shortest"});
  // Both are stream copies, so they hold the same encoded pictures as gray.mp4 in another
  // container.
  if (name == QLatin1String("gray.mkv") || name == QLatin1String("offset.ts")) {
    const QString source = MediaFixture(QStringLiteral("gray.mp4"));
    if (source.isEmpty()) return QString();
    QStringList args{"-i", source, "-c", "copy"};
    // Moves the timestamps ten seconds on, giving a file that does not start near zero.
    if (name.endsWith(QLatin1String(".ts")))
      args << "-output_ts_offset"
           << "10";
    return MakeMediaFile(name, args);
  }
  // The order of the -map options sets the order of the streams: audio becomes stream 0 and video
  // stream 1.
  if (name == QLatin1String("audiofirst.mp4"))
    return MakeMediaFile(
        name, QStringList{"-f", "lavfi", "-i", kGray, "-f", "lavfi", "-i", kSine, "-map", "1:a", "-map", "0:v"} + x264 +
                  QStringList{"-c:a", "aac", "-shortest"});
  // A pixel ratio of 64/45 widens 720 to 720 * 64 / 45 = 1024 on display, and 1024 x 576 is 16:9.
  if (name == QLatin1String("sar64x45.mp4"))
    return MakeMediaFile(
        name, QStringList{"-f", "lavfi", "-i", "testsrc2=s=720x576:r=25:d=0.4", "-vf", "setsar=64/45"} + x264);
  if (name == QLatin1String("sar0.mp4"))
    return MakeMediaFile(name,
                         QStringList{"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=0.4", "-vf", "setsar=0"} + x264);
  if (name == QLatin1String("rotated.mp4")) {
    const QString source = MediaFixture(QStringLiteral("gray.mp4"));
    if (source.isEmpty()) return QString();
    return MakeMediaFile(name, QStringList{"-i", source, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
  }
  // Six seconds to cut: frame N has luma 16 + N (0 .. 149), a key frame each second, a tone.
  if (name == QLatin1String("luma6s.mp4"))
    return MakeMediaFile(
        name, QStringList{"-f", "lavfi", "-i", "color=c=black:s=160x120:r=25:d=6,format=yuv420p,geq=lum='16+N':cb=128:cr=128",
                          "-f", "lavfi", "-i", "sine=f=440:d=6"} +
                  x264 + QStringList{"-qp", "0", "-c:a", "aac", "-shortest"});
  // The same with B-frames (two between the others), its pictures shown later than decoded.
  if (name == QLatin1String("luma6s-b.mp4"))
    return MakeMediaFile(
        name, QStringList{"-f", "lavfi", "-i", "color=c=black:s=160x120:r=25:d=6,format=yuv420p,geq=lum='16+N':cb=128:cr=128",
                          "-f", "lavfi", "-i", "sine=f=440:d=6"} +
                  x264 + QStringList{"-qp", "4", "-bf", "2", "-x264-params", "b-adapt=0", "-c:a", "aac", "-shortest"});
  if (name == QLatin1String("luma6s.mkv")) {
    const QString source = MediaFixture(QStringLiteral("luma6s.mp4"));
    if (source.isEmpty()) return QString();
    return MakeMediaFile(name, QStringList{"-i", source, "-c", "copy"});
  }
  // luma6s.mkv cut off after half of its bytes, beside it: a download or a copy that stopped.
  if (name == QLatin1String("luma6s-cut.mkv")) {
    const QString source = MediaFixture(QStringLiteral("luma6s.mkv"));
    if (source.isEmpty()) return QString();
    // The source's folder is named after its recipe, so this file is made anew whenever that
    // recipe changes.
    const QString path = QFileInfo(source).absolutePath() + QLatin1Char('/') + name;
    if (QFileInfo::exists(path)) return path;
    const QString partial = path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    // QFile::copy refuses to overwrite, so a leftover with this name would make it fail.
    QFile::remove(partial);
    // The copy is shortened before it is renamed, so the full-length file is never visible under
    // the cut one's name.
    if (!QFile::copy(source, partial) || !QFile::resize(partial, QFileInfo(source).size() / 2) ||
        (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0 &&
         !QFileInfo::exists(path))) {
      QFile::remove(partial);
      ADD_FAILURE() << "cannot make " << path.toStdString();
      return QString();
    }
    return path;
  }
  if (name == QLatin1String("audio.m4a"))
    return MakeMediaFile(name, QStringList{"-f", "lavfi", "-i", kSine, "-c:a", "aac"});
  // -f h264 writes the bare video stream, with no container to carry timestamps or an index.
  if (name == QLatin1String("raw.h264"))
    return MakeMediaFile(name, QStringList{"-f", "lavfi", "-i", kGray} + x264 + QStringList{"-qp", "0", "-f", "h264"});
  // A 320 x 240 JPEG, its left half red and its right half blue.
  if (name == QLatin1String("halves.jpg"))
    return MakeMediaFile(name, QStringList{"-f", "lavfi", "-i", "color=c=red:s=160x240", "-f", "lavfi", "-i",
                                           "color=c=blue:s=160x240", "-filter_complex", "[0][1]hstack", "-frames:v",
                                           "1", "-q:v", "2"});
  if (name == QLatin1String("red.mp4"))
    return MakeMediaFile(name, QStringList{"-f", "lavfi", "-i", "color=c=red:s=320x240:r=25:d=0.4"} + x264);
  // Transport streams with B-frames, 4 s of moving pictures: the kind camcorders and broadcasts make.
  const QStringList motion{"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4"};
  // The key frame interval is left to each fixture below. At 25 frames a second, 12 frames are
  // 0.48 s and 50 frames are 2 s.
  const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "2", "-sc_threshold", "0"};
  if (name == QLatin1String("mpeg2-gop12.ts"))
    return MakeMediaFile(name, motion + QStringList{"-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-q:v", "4"});
  if (name == QLatin1String("h264-gop12.ts"))
    return MakeMediaFile(name, motion + h264 + QStringList{"-g", "12", "-keyint_min", "12"});
  if (name == QLatin1String("h264-gop50.ts"))
    return MakeMediaFile(name, motion + QStringList{"-f", "lavfi", "-i", "sine=f=440:d=4"} + h264 +
                                   QStringList{"-g", "50", "-keyint_min", "50", "-c:a", "mp2"});
  if (name == QLatin1String("h264-start10.ts"))
    return MakeMediaFile(name, motion + h264 + QStringList{"-g", "50", "-keyint_min", "50", "-output_ts_offset", "10"});
  // Subtitles over gray.mp4's streams: two SubRip streams in Matroska, mov_text in MP4 (each cue
  // from 0.2 s to 1.8 s), and a DVD subtitle stream of pictures.
  if (name == QLatin1String("subs2.mkv") || name == QLatin1String("movtext.mp4")) {
    const QString source = MediaFixture(QStringLiteral("gray.mp4"));
    const QString first = SubRipFile(QStringLiteral("first.srt"), QStringLiteral("FIRST STREAM"));
    const QString second = SubRipFile(QStringLiteral("second.srt"), QStringLiteral("SECOND ONE"));
    if (source.isEmpty() || first.isEmpty() || second.isEmpty()) return QString();
    // -c copy applies to all streams, and the later -c:s replaces it for the subtitles, which have
    // to be converted from SubRip to the form MP4 uses.
    if (name == QLatin1String("movtext.mp4"))
      return MakeMediaFile(name, QStringList{"-i", source, "-i", first, "-map", "0", "-map", "1", "-c", "copy", "-c:s",
                                             "mov_text"});
    return MakeMediaFile(name, QStringList{"-i", source, "-i", first, "-i", second, "-map", "0", "-map", "1", "-map",
                                           "2", "-c", "copy", "-c:s", "srt"});
  }
  if (name == QLatin1String("dvdsub.mkv")) {
    const QString source = MediaFixture(QStringLiteral("gray.mkv"));
    if (source.isEmpty()) return QString();
    // This folder has a fixed name, unlike those of MakeMediaFile, so a file already there is
    // reused even after AddDvdSubtitleStream changes.
    const QString dir = FixtureDir() + QStringLiteral("dvdsub/");
    const QString path = dir + name;
    if (QFileInfo::exists(path)) return path;
    QDir().mkpath(dir);
    const QString partial = dir + QStringLiteral("part%1-").arg(QCoreApplication::applicationPid()) + name;
    const bool made = AddDvdSubtitleStream(source, partial);
    // A failed rename counts as an error only if the file is not there; otherwise another process
    // was first and its copy is used.
    if (made && !QFile::rename(partial, path) && !QFileInfo::exists(path)) ADD_FAILURE() << "cannot keep " << path.toStdString();
    QFile::remove(partial);
    if (!made) ADD_FAILURE() << "cannot make " << path.toStdString();
    return QFileInfo::exists(path) ? path : QString();
  }
  ADD_FAILURE() << "no fixture named " << name.toStdString();
  return QString();
}

namespace {
// One program stream of a DVD title: Seconds of frames of luma 16 + 3N with the given sounds.
QString DVDTitleStream(bool Pal, int Seconds, const QList<std::pair<int, const char*>>& Sounds) {
  // Size and rate must agree with the -target chosen below, which expects one of these two
  // television standards.
  const QString Size = Pal ? QStringLiteral("720x576") : QStringLiteral("720x480");
  const QString Rate = Pal ? QStringLiteral("25") : QStringLiteral("30000/1001");
  QStringList args{"-f", "lavfi", "-i",
                   QStringLiteral("color=c=black:s=%1:r=%2:d=%3,format=yuv420p,geq=lum='16+3*N':cb=128:cr=128")
                       .arg(Size, Rate)
                       .arg(Seconds)};
  // Input 0 is the picture, so sound i is input i + 1. For 440 Hz ac3 and 880 Hz mp2 this leads to
  // -map 0:v -map 1:a -map 2:a, then -c:a:0 ac3 -c:a:1 mp2. The rate of 48000 is the one DVD sound
  // uses.
  for (const auto& [Hz, Codec] : Sounds)
    args << "-f" << "lavfi" << "-i" << QStringLiteral("sine=f=%1:d=%2:sample_rate=48000").arg(Hz).arg(Seconds);
  args << "-map" << "0:v";
  for (int i = 0; i < Sounds.size(); ++i) args << "-map" << QStringLiteral("%1:a").arg(i + 1);
  // -target presets the codecs, rates and the DVD's stream layout, and the options after it adjust
  // that. Without B-frames the pictures are stored in the order they are shown.
  args << "-target" << (Pal ? "pal-dvd" : "ntsc-dvd") << "-aspect" << (Pal ? "16:9" : "4:3") << "-g:v" << "5"
       << "-bf" << "0" << "-b:a" << "128k" << "-ac" << "2";
  // Set for each sound by its output index, replacing the single audio codec that -target selects.
  for (int i = 0; i < Sounds.size(); ++i) args << QStringLiteral("-c:a:%1").arg(i) << Sounds[i].second;
  return MakeMediaFile(QStringLiteral("title.mpg"), args);
}
}  // namespace

// Returns the DVD's folder with a trailing slash, or an empty string after a failure.
QString DVDFixture(const QString& name) {
  const bool Pal = name == QLatin1String("pal");
  if (!Pal && name != QLatin1String("ntsc") && name != QLatin1String("cyrillic")) {
    ADD_FAILURE() << "no DVD fixture named " << name.toStdString();
    return QString();
  }
  // This folder name contains Cyrillic letters, commas and text shaped like settings. It is used
  // only in the final path; the DVD is authored in a folder with the plain fixture name.
  const QString Leaf = name == QLatin1String("cyrillic") ? QStringLiteral("Кино,AudioID=7,SubtitleID=0") : name;
  // The name does not depend on the recipe, so a finished DVD is reused even if the titles or the
  // XML below change.
  const QString Dir = FixtureDir() + QStringLiteral("dvd-2/");
  const QString Path = Dir + Leaf + QLatin1Char('/');
  // The folder arrives by one rename, so finding this file means that the whole DVD is there.
  if (QFileInfo::exists(Path + QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"))) return Path;
  QStringList Titles;
  QString Xml;
  if (Pal) {
    Titles << DVDTitleStream(true, 3, {{440, "ac3"}, {880, "mp2"}}) << DVDTitleStream(true, 2, {{440, "ac3"}});
    // A title that could not be made is an empty string, and it must not reach the XML as a file
    // name.
    if (Titles.contains(QString())) return QString();
    // Two pgc entries make two titles in one title set. The first lasts 3 s, with chapters at 0, 1
    // and 2 s and two sounds; the second lasts 2 s with one sound and no chapter list.
    Xml = QStringLiteral(
              "<dvdauthor><vmgm><menus><video format=\"pal\"/></menus></vmgm><titleset><titles>"
              "<video format=\"pal\" aspect=\"16:9\"/><audio lang=\"en\"/><audio lang=\"ru\"/>"
              "<pgc><vob file=\"%1\" chapters=\"0,1,2\"/></pgc><pgc><vob file=\"%2\"/></pgc>"
              "</titles></titleset></dvdauthor>")
              .arg(Titles[0], Titles[1]);
  } else {
    Titles << DVDTitleStream(false, 1, {{440, "ac3"}});
    if (Titles.contains(QString())) return QString();
    Xml = QStringLiteral(
              "<dvdauthor><vmgm><menus><video format=\"ntsc\"/></menus></vmgm><titleset><titles>"
              "<video format=\"ntsc\" aspect=\"4:3\"/><audio lang=\"en\"/>"
              "<pgc><vob file=\"%1\"/></pgc></titles></titleset></dvdauthor>")
              .arg(Titles[0]);
  }
  // Authored in a folder of this process, then renamed: a process never sees a half-made DVD.
  const QString Partial = Dir + QStringLiteral("part%1-").arg(QCoreApplication::applicationPid()) + name;
  // Clears what an earlier process with the same id may have left, so the DVD is authored into an
  // empty folder.
  QDir(Partial).removeRecursively();
  QDir().mkpath(Partial);
  // The XML lies beside the folder rather than in it, so it does not end up in the finished DVD.
  const QString XmlPath = Partial + QStringLiteral(".xml");
  if (!WriteTestFile(XmlPath, Xml.toUtf8()) ||
      !RunTool(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), Partial, QStringLiteral("-x"), XmlPath})) {
    QFile::remove(XmlPath);
    QDir(Partial).removeRecursively();
    return QString();
  }
  QFile::remove(XmlPath);
  // Without chopping the slash, QFileInfo would give the DVD folder itself as the parent.
  QDir().mkpath(QFileInfo(Path.chopped(1)).absolutePath());
  // The rename fails if another process has already put its DVD there. This copy is then dropped
  // and the other one returned; it is an error only if no finished DVD is found.
  if (::rename(QFile::encodeName(Partial).constData(), QFile::encodeName(Path.chopped(1)).constData()) != 0) {
    QDir(Partial).removeRecursively();
    if (!QFileInfo::exists(Path + QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"))) {
      ADD_FAILURE() << "cannot keep " << Path.toStdString();
      return QString();
    }
  }
  return Path;
}

QString DVDTitleNameIn(const QString& Folder, uint32_t Title, uint32_t From, uint32_t To, uint32_t AudioID,
                       bool Deinterlace) {
  // Members not assigned below keep the values the empty braces give them.
  TDVDParam P{};
  P.Title = Title;
  P.FromChapter = From;
  P.ToChapter = To;
  P.AudioID = AudioID;
  P.AudioChannels = 2;
  // True is stored as -1, not 1.
  P.deinterlace = Deinterlace ? -1 : 0;
  return MakeDVDTitleName(Folder, P);
}

// Decodes the first video stream and returns one MD5 per picture, without times, so files with
// equal pictures but different timestamps give equal lists. A failed run gives an empty list.
QStringList FrameHashes(const QString& file) {
  QByteArray out;
  if (!RunTool(QStringLiteral("ffmpeg"),
               {"-nostdin", "-v", "error", "-i", file, "-map", "0:v:0", "-f", "framemd5", "-"}, &out))
    return {};
  QStringList hashes;
  for (const QByteArray& line : out.split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    // The hash is the last field: "0, 3, 3, 1, 115200, abc" gives "abc".
    hashes << QString::fromLatin1(line.mid(line.lastIndexOf(',') + 1).trimmed());
  }
  return hashes;
}

// stream is a specifier within the file, such as "v:0". With -c copy the hashes cover the encoded
// packets rather than decoded pictures, so a file that was re-encoded can be told from one that
// was copied.
QStringList PacketHashes(const QString& file, const QString& stream) {
  QByteArray out;
  if (!RunTool(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", file, "-map", "0:" + stream, "-c", "copy", "-f",
                                          "framemd5", "-"},
               &out))
    return {};
  QStringList packets;
  for (const QByteArray& line : out.split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split(',');
    // Protects the indexing below from a line with too few fields.
    if (fields.size() < 6) continue;
    // The fields are stream, dts, pts, duration, size and hash. Stream and duration are left out,
    // so "0, 3, 5, 1, 900, abc" becomes "3 5 900 abc".
    packets << QString::fromLatin1(fields[1].trimmed() + ' ' + fields[2].trimmed() + ' ' + fields[4].trimmed() + ' ' +
                                   fields[5].trimmed());
  }
  return packets;
}

// Returns ffprobe's JSON with "streams" and "format" at the top, or an empty object if the tool
// failed or its output does not parse.
QJsonObject ProbeMedia(const QString& file) {
  QByteArray out;
  if (!RunTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_streams", "-show_format", "-of", "json", file}, &out))
    return QJsonObject();
  return QJsonDocument::fromJson(out).object();
}

int64_t DecodedAudioFrames(const QString& file) {
  QByteArray out;
  if (!RunTool(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", file, "-map", "0:a:0", "-ac", "1", "-f",
                                          "s16le", "-c:a", "pcm_s16le", "-"},
               &out))
    return -1;
  // The output is mono with 16-bit samples, so two bytes are one frame: 88200 bytes give 44100.
  // Failure returns -1, which differs from 0 for a stream without samples.
  return out.size() / 2;
}

// Builds part of what ProbeMedia returns, under the same keys, without starting a process. As in
// ffprobe's JSON, nb_frames, sample_rate and duration are strings, while width, height and
// channels are numbers.
QJsonObject ProbeMediaHere(const QString& file) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, file.toUtf8().constData(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << file.toStdString();
    return QJsonObject();
  }
  // Ownership starts after the open succeeded; avformat_open_input frees the context itself when
  // it fails.
  const TFFFormatContextPtr fmt(opened);
  if (avformat_find_stream_info(fmt.get(), nullptr) < 0) {
    ADD_FAILURE() << "cannot read the streams of " << file.toStdString();
    return QJsonObject();
  }
  const auto rate = [](AVRational r) { return QStringLiteral("%1/%2").arg(r.num).arg(r.den); };
  QJsonArray streams;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    const AVCodecParameters* par = st->codecpar;
    const AVCodecDescriptor* desc = avcodec_descriptor_get(par->codec_id);
    const char* type = av_get_media_type_string(par->codec_type);
    QJsonObject s{{QStringLiteral("index"), st->index},
                  {QStringLiteral("codec_name"), QString::fromLatin1(desc ? desc->name : "unknown")},
                  {QStringLiteral("codec_type"), QString::fromLatin1(type ? type : "unknown")},
                  {QStringLiteral("r_frame_rate"), rate(st->r_frame_rate)},
                  {QStringLiteral("avg_frame_rate"), rate(st->avg_frame_rate)}};
    // Zero means that the container does not state a count, so the key is left out rather than
    // reported as 0.
    if (st->nb_frames > 0) s.insert(QStringLiteral("nb_frames"), QString::number(st->nb_frames));
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      s.insert(QStringLiteral("width"), par->width);
      s.insert(QStringLiteral("height"), par->height);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      s.insert(QStringLiteral("sample_rate"), QString::number(par->sample_rate));
      s.insert(QStringLiteral("channels"), par->ch_layout.nb_channels);
    }
    streams.append(s);
  }
  QJsonObject format{{QStringLiteral("format_name"), QString::fromLatin1(fmt->iformat->name)}};
  // The duration is in microseconds, so 2000000 becomes "2.000000". If it is unknown, the key is
  // missing.
  if (fmt->duration != AV_NOPTS_VALUE)
    format.insert(QStringLiteral("duration"), QString::number(fmt->duration / double(AV_TIME_BASE), 'f', 6));
  return QJsonObject{{QStringLiteral("streams"), streams}, {QStringLiteral("format"), format}};
}

// Reads the frame number from the middle pixel of a picture made with luma 16 + 4N, or -1 for a
// null image. Frame 10 has luma 56, shown as grey 40 * 255 / 219, about 47; back again, 47 * 219 /
// 255 / 4 is 10.09, which rounds to 10.
int GrayFrameNumber(const QImage& image) {
  if (image.isNull()) return -1;
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  // Luma 16 + 4N in the limited range comes out as grey 4N * 255 / 219.
  return static_cast<int>(std::lround(c.green() * 219.0 / 255.0 / 4.0));
}

// The same for luma 16 + N. Frame 100 shows as grey 116, and 116 * 219 / 255 is 99.6, rounded to
// 100. Neighbouring frames are little more than one grey level apart, so coding loss leaves far
// less room here than with steps of 4. For luma 16 + 3N the result is 3N.
int LumaFrameNumber(const QImage& image) {
  if (image.isNull()) return -1;
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  return static_cast<int>(std::lround(c.green() * 219.0 / 255.0));
}

// Decodes until Decode returns false and collects three parallel lists, where index i of each
// describes the same picture. A failed load is recorded but does not stop the function.
TForwardPass DecodeForward(const QString& file) {
  TForwardPass pass;
  TFFDecoder d;
  EXPECT_TRUE(d.LoadFile(file)) << d.LastErrMsg().toStdString();
  while (d.Decode(-1)) {
    QImage image;
    EXPECT_TRUE(d.CopyToBitmap(image));
    // Added even when the copy failed, so the three lists keep equal lengths. FrameInfo is read
    // before the next Decode moves on.
    pass.Pictures.push_back(image);
    pass.Times.push_back(d.FrameInfo().PTS);
    pass.Keys.push_back(d.FrameInfo().KeyFrame);
  }
  return pass;
}
