/*
 * Checks the codec classes and the format manager against tables of expected values. VideoClasses
 * and AudioClasses pair a factory with the state a new codec should have, and the first two tests
 * walk them row by row. TOldOutputOptions carries the data between the parts: SaveParams fills
 * one, IsThisCodec judges one, LoadParams reads one. The later tests cover how setters correct
 * their input, which choice lists are offered, and how TFormatManager picks a format and its
 * codecs. Formats and codecs are addressed by position, so a change of order breaks the numbers
 * used here.
 */
#include "engine/export/Codecs.h"

#include <gtest/gtest.h>

#include <functional>

namespace codecs_test {

// One row of expectations for a codec that no setter has touched yet. Class is only a label for
// the failure trace, which is why the DVD rows can carry a suffix that is no class name.
struct TVideoClass {
  const char* Class;
  // Each call builds a new codec, so settings changed in one test do not reach another.
  // std::function lets the rows hold lambdas of different types.
  std::function<std::unique_ptr<TVideoCodec>()> Make;
  const char* Name;
  const char* UserName;
  const char* StartSize;
  const char* StartRate;
  // What SupportSmooth() answers, not the starting state: IsSmoothFrameRate() is expected to be
  // false for every row, also where this is true.
  bool Smooth;
  bool Support4K;
};

// Name does not identify a row: "libx264" and "mpeg1video" appear twice and "mpeg2video" four
// times. UserName differs in every row. The two MPEG2 classes are listed once for each value of
// their constructor argument, since it changes the user name.
std::vector<TVideoClass> VideoClasses() {
  return {
      {"TMPEG4Codec", [] { return NewVideoCodec<TMPEG4Codec>(); }, "mpeg4", "MPEG4", "1920x1080", "30", true, true},
      {"TH264MobileCodec", [] { return NewVideoCodec<TH264MobileCodec>(); }, "libx264", "H.264", "320x240", "30", true,
       false},
      {"TH264HighCodec", [] { return NewVideoCodec<TH264HighCodec>(); }, "libx264", "H.264 HQ", "320x240", "30", true,
       false},
      {"TH265HighCodec", [] { return NewVideoCodec<TH265HighCodec>(); }, "libx265", "HEVC (H.265)", "320x240", "30",
       true, true},
      {"TXVIDCodec", [] { return NewVideoCodec<TXVIDCodec>(); }, "libxvid", "XviD", "320x240", "30", true, true},
      {"TXVIDH263Codec", [] { return NewVideoCodec<TXVIDH263Codec>(); }, "xvid", "XviD (H.263)", "320x240", "30", true,
       false},
      {"TDIVXCodec", [] { return NewVideoCodec<TDIVXCodec>(); }, "divx", "DivX", "320x240", "30", true, false},
      {"TWMV7Codec", [] { return NewVideoCodec<TWMV7Codec>(); }, "wmv1", "WMV7", "320x240", "30", true, true},
      {"TWMV8Codec", [] { return NewVideoCodec<TWMV8Codec>(); }, "wmv2", "WMV8", "320x240", "30", true, true},
      {"TMSMPEG4Codec", [] { return NewVideoCodec<TMSMPEG4Codec>(); }, "msmpeg4", "MS MPEG4", "320x240", "30", true,
       true},
      {"TMJPEGCodec", [] { return NewVideoCodec<TMJPEGCodec>(); }, "mjpeg", "MJPEG", "320x240", "30", true, true},
      {"TFLVCodec", [] { return NewVideoCodec<TFLVCodec>(); }, "flv", "FLV", "320x240", "30", true, true},
      {"THVP8Codec", [] { return NewVideoCodec<THVP8Codec>(); }, "libvpx", "Google VP8", "320x240", "30", true, true},
      {"THVP9Codec", [] { return NewVideoCodec<THVP9Codec>(); }, "libvpx-vp9", "Google VP9", "320x240", "30", true,
       true},
      {"TH263NormalCodec", [] { return NewVideoCodec<TH263NormalCodec>(); }, "h263", "H.263", "176x144", "15", false,
       false},
      {"TH263PlusCodec", [] { return NewVideoCodec<TH263PlusCodec>(); }, "h263p", "H.263+", "352x288", "23.97", false,
       false},
      {"TMPEG1PALCodec", [] { return NewVideoCodec<TMPEG1PALCodec>(); }, "mpeg1video", "MPEG1 PAL", "320x240", "30",
       false, false},
      {"TMPEG1NTSCCodec", [] { return NewVideoCodec<TMPEG1NTSCCodec>(); }, "mpeg1video", "MPEG1 NTSC", "320x240",
       "30", false, false},
      {"TMPEG2PALCodec", [] { return NewVideoCodec<TMPEG2PALCodec>(false); }, "mpeg2video", "MPEG2 PAL", "320x240",
       "30", false, false},
      {"TMPEG2PALCodec DVD", [] { return NewVideoCodec<TMPEG2PALCodec>(true); }, "mpeg2video", "MPEG2 DVD PAL",
       "320x240", "30", false, false},
      {"TMPEG2NTSCCodec", [] { return NewVideoCodec<TMPEG2NTSCCodec>(false); }, "mpeg2video", "MPEG2 NTSC", "320x240",
       "30", false, false},
      {"TMPEG2NTSCCodec DVD", [] { return NewVideoCodec<TMPEG2NTSCCodec>(true); }, "mpeg2video", "MPEG2 DVD NTSC",
       "320x240", "30", false, false},
  };
}

struct TAudioClass {
  const char* Class;
  std::function<std::unique_ptr<TAudioCodec>()> Make;
  const char* Name;
  const char* UserName;
  // Min and Max are in thousands of bits per second, while Bitrate() and SetBitrate() use bits:
  // AAC has 320 here and holds 320000. A value of -1 goes with a codec that offers no bitrate
  // list.
  int32_t Min;
  int32_t Max;
  // Number of entries expected from GetChannelsValues; 0 means that it returns false and the list
  // is empty.
  int32_t ChannelChoices;
  // Does not follow from Max alone: DTS, FLAC, PCM and AMR have -1 there and still stop at 320000,
  // whereas AC3 with 640 keeps the full 400000.
  int32_t BitrateOf400k;  // what SetBitrate(400000) keeps
};

std::vector<TAudioClass> AudioClasses() {
  return {
      {"TAACCodec", [] { return NewAudioCodec<TAACCodec>(); }, "libfaac", "AAC", 32, 320, 2, 320000},
      {"TMP3Codec", [] { return NewAudioCodec<TMP3Codec>(); }, "libmp3lame", "MP3", 32, 320, 2, 320000},
      {"TMP2Codec", [] { return NewAudioCodec<TMP2Codec>(); }, "mp2", "MP2", 32, 320, 2, 320000},
      {"TAC3Codec", [] { return NewAudioCodec<TAC3Codec>(); }, "ac3", "AC3", 32, 640, 3, 400000},
      {"TDTSCodec", [] { return NewAudioCodec<TDTSCodec>(); }, "dts", "DTS", -1, -1, 3, 320000},
      {"TOGGCodec", [] { return NewAudioCodec<TOGGCodec>(); }, "libvorbis", "OGG", 32, 500, 3, 400000},
      {"TWMA7Codec", [] { return NewAudioCodec<TWMA7Codec>(); }, "wmav1", "WMAV1", 32, 512, 2, 400000},
      {"TWMA8Codec", [] { return NewAudioCodec<TWMA8Codec>(); }, "wmav2", "WMAV2", 32, 512, 2, 400000},
      {"TFLACCodec", [] { return NewAudioCodec<TFLACCodec>(); }, "flac", "FLAC", -1, -1, 2, 320000},
      {"TPCMCodec", [] { return NewAudioCodec<TPCMCodec>(); }, "pcm_s16le", "PCM", -1, -1, 2, 320000},
      {"TAMRCodec", [] { return NewAudioCodec<TAMRCodec>(); }, "libopencore_amrnb", "AMR", -1, -1, 0, 320000},
  };
}

// In Qt the result of Q("") compares equal to a null QString, which FormatTable uses for formats
// without video.
QString Q(const char* Text) { return QString::fromUtf8(Text); }

}  // namespace codecs_test

using namespace codecs_test;

TEST(VxCodecs, EveryVideoClassStartsAsDescribedAndRecognisesWhatItSaves) {
  for (const TVideoClass& c : VideoClasses()) {
    // All rows share the same assertion lines, so without the trace a failure would not tell which
    // class it belongs to.
    SCOPED_TRACE(c.Class);
    auto codec = c.Make();
    EXPECT_EQ(codec->Name, Q(c.Name));
    EXPECT_EQ(codec->GetUserName(), Q(c.UserName));
    EXPECT_EQ(codec->FrameSize(), Q(c.StartSize));
    EXPECT_EQ(codec->FrameRate(), Q(c.StartRate));
    EXPECT_EQ(codec->Bitrate(), 768000);
    EXPECT_FALSE(codec->IsSmoothFrameRate());
    EXPECT_EQ(codec->SupportSmooth(), c.Smooth);
    EXPECT_EQ(codec->Support4K(), c.Support4K);
    EXPECT_GE(IndexOfCodecName(VideoCodecNames, codec->Name), 0);
    // Both modes are saved because the flag can change what SaveParams writes, for example the
    // frame rate, and the record has to be recognised either way.
    for (bool smooth : {false, true}) {
      TOldOutputOptions oo;
      InitOldOutputOptions(oo);
      // Stale values put in on purpose: the isEmpty checks below show that SaveParams clears both
      // fields and does not just leave them alone.
      oo.VideoTag = QStringLiteral("XVID");
      oo.ExtOptions = QStringLiteral("a=b");
      codec->SetIsSmoothFrameRate(smooth);
      codec->SaveParams(oo);
      // The codec has to recognise its own record. For classes that share a name, SaveParams must
      // therefore also write the other fields IsThisCodec looks at, such as preset or target.
      EXPECT_TRUE(codec->IsThisCodec(oo));
      EXPECT_EQ(oo.VideoCodec, codec->Name);
      EXPECT_TRUE(oo.VideoTag.isEmpty());
      EXPECT_TRUE(oo.ExtOptions.isEmpty());
      EXPECT_EQ(oo.VideoBitrate, 768000);
    }
  }
}

TEST(VxCodecs, EveryAudioClassStartsAsDescribedAndRecognisesWhatItSaves) {
  for (const TAudioClass& c : AudioClasses()) {
    SCOPED_TRACE(c.Class);
    auto codec = c.Make();
    EXPECT_EQ(codec->Name, Q(c.Name));
    EXPECT_EQ(codec->GetUserName(), Q(c.UserName));
    // Index 1 is the second channel choice, stereo in the AC3 list. AMR starts at 1 too, although
    // it offers no choices.
    EXPECT_EQ(codec->ChannelsIndex(), 1);
    EXPECT_EQ(codec->SampleRate(), 44100);
    EXPECT_EQ(codec->Bitrate(), 128000);
    EXPECT_EQ(codec->GetMinBitrate(), c.Min);
    EXPECT_EQ(codec->GetMaxBitrate(), c.Max);
    QStringList list;
    EXPECT_EQ(codec->GetChannelsValues(list), c.ChannelChoices > 0);
    EXPECT_EQ(list.size(), c.ChannelChoices);
    EXPECT_EQ(codec->GetBitrateValues(list), c.Max > 0);
    // last() must not be called on an empty list, and the rows with -1 expect no bitrate values.
    if (c.Max > 0) {
      EXPECT_EQ(list.last().toInt(), c.Max);
    }
    TOldOutputOptions oo;
    InitOldOutputOptions(oo);
    // Saving comes before the SetBitrate call below, so the record holds the starting values.
    codec->SaveParams(oo);
    EXPECT_TRUE(codec->IsThisCodec(oo));
    EXPECT_EQ(GetAudioCodecFileExt(codec->Name).isEmpty(), false);
    // 400000 lies above the 320 of AAC, MP3 and MP2, so these fall back to 320000, while OGG with
    // 500 and the WMA rows with 512 keep it.
    codec->SetBitrate(400000);
    EXPECT_EQ(codec->Bitrate(), c.BitrateOf400k);
  }
}

TEST(VxCodecs, SettersNormalise) {
  // Width and height are limited separately, without keeping the aspect ratio: "4000x3000" only
  // loses width and becomes "3600x3000". A height that is not given counts as too small, so "720"
  // becomes "720x32".
  struct TSizeCase {
    const char* In;
    const char* Out;
  } sizes[] = {{"", "32x32"}, {"4000x3000", "3600x3000"}, {"1920X1080", "1920x1080"}, {"720", "720x32"},
               {"10x10", "32x32"}};
  // One codec serves all cases, which also shows that each call replaces the whole size: "720"
  // comes after "1920x1080" and does not keep the 1080.
  auto mpeg4 = NewVideoCodec<TMPEG4Codec>();
  for (const TSizeCase& c : sizes) {
    mpeg4->SetFrameSize(Q(c.In));
    EXPECT_EQ(mpeg4->FrameSize(), Q(c.Out)) << c.In;
  }
  // A decimal comma is accepted and stored as a point, text that is no number gives "25", and "0"
  // is kept as it is.
  struct TRateCase {
    const char* In;
    const char* Out;
  } rates[] = {{"29,97", "29.97"}, {"abc", "25"}, {"0", "0"}, {"12.5", "12.5"}};
  for (const TRateCase& c : rates) {
    mpeg4->SetFrameRate(Q(c.In));
    EXPECT_EQ(mpeg4->FrameRate(), Q(c.Out)) << c.In;
  }
  // The video bitrate is held between 200000 and 50000000; 0 is raised to the lower end and has no
  // special meaning here.
  mpeg4->SetBitrate(0);
  EXPECT_EQ(mpeg4->Bitrate(), 200000);
  mpeg4->SetBitrate(60000000);
  EXPECT_EQ(mpeg4->Bitrate(), 50000000);

  // H.263 has only fixed sizes, and the width alone picks one: "150x2000" gives "128x96" despite
  // its height. The nearest value does not always win. With Plus, width 200 gives 176 but 221
  // already gives 352, although the midpoint is 264; likewise rate 20.5 still gives 15, although
  // 23.97 is nearer.
  struct TH263Case {
    bool Plus;
    const char* Size;
    const char* SizeOut;
    const char* Rate;
    const char* RateOut;
  } h263[] = {
      {false, "640x480", "176x144", "13.5", "15"}, {false, "150x2000", "128x96", "12.5", "12"},
      {true, "200x150", "176x144", "20.5", "15"},  {true, "221x100", "352x288", "21", "23.97"},
      {true, "128x96", "128x96", "x", "15"},
  };
  for (const TH263Case& c : h263) {
    SCOPED_TRACE(c.Size);
    // The base pointer lets one set of checks serve both classes, and each case gets a fresh
    // codec.
    std::unique_ptr<TVideoCodec> codec;
    if (c.Plus)
      codec = NewVideoCodec<TH263PlusCodec>();
    else
      codec = NewVideoCodec<TH263NormalCodec>();
    codec->SetFrameSize(Q(c.Size));
    codec->SetFrameRate(Q(c.Rate));
    EXPECT_EQ(codec->FrameSize(), Q(c.SizeOut));
    EXPECT_EQ(codec->FrameRate(), Q(c.RateOut));
  }
  // The smooth "60" of the common save snaps too.
  auto plus = NewVideoCodec<TH263PlusCodec>();
  plus->SetIsSmoothFrameRate(true);
  TOldOutputOptions oo;
  plus->SaveParams(oo);
  EXPECT_EQ(oo.FrameRate, QStringLiteral("23.97"));

  auto aac = NewAudioCodec<TAACCodec>();
  aac->SetBitrate(400000);
  EXPECT_EQ(aac->Bitrate(), 320000);
  // AC3 has a ceiling of its own, so 700000 becomes 640000 where AAC stops at 320000.
  auto ac3 = NewAudioCodec<TAC3Codec>();
  ac3->SetBitrate(700000);
  EXPECT_EQ(ac3->Bitrate(), 640000);
  ac3->SetSampleRate(96000);
  EXPECT_EQ(ac3->SampleRate(), 96000);
  // A rate that is too low is raised to 8000, not replaced by the 44100 a new codec starts with.
  ac3->SetSampleRate(1);
  EXPECT_EQ(ac3->SampleRate(), 8000);
  // An index past the end goes to the last entry, which is 2 because AC3 has three channel
  // choices.
  ac3->SetChannelsIndex(7);
  EXPECT_EQ(ac3->ChannelsIndex(), 2);
  TOldOutputOptions four;
  // Four channels match none of the AC3 choices of mono, stereo and 5.1; loading takes index 2,
  // not stereo.
  four.AudioChannels = 4;
  four.AudioSampleRate = 22050;
  four.AudioBitrate = 96000;
  ac3->LoadParams(four);
  EXPECT_EQ(ac3->ChannelsIndex(), 2);
  EXPECT_EQ(ac3->SampleRate(), 22050);
}

TEST(VxCodecs, AudioSavesOfTheirOwn) {
  auto pcm = NewAudioCodec<TPCMCodec>();
  TOldOutputOptions oo;
  pcm->SaveParams(oo);
  // 44100 samples times 2 channels times 16 bits is 1411200. Uncompressed sound has its bitrate
  // fixed by its format, so the 128000 from Bitrate() is not what gets saved.
  EXPECT_EQ(oo.AudioBitrate, 1411200);
  auto amr = NewAudioCodec<TAMRCodec>();
  // Stereo and 48000 are set to show that AMR ignores them on saving and writes one channel, 8000
  // and 12200.
  amr->SetChannelsIndex(2);
  amr->SetSampleRate(48000);
  amr->SaveParams(oo);
  EXPECT_EQ(oo.AudioChannels, 1);
  EXPECT_EQ(oo.AudioSampleRate, 8000);
  EXPECT_EQ(oo.AudioBitrate, 12200);
  auto flac = NewAudioCodec<TFLACCodec>();
  flac->SaveParams(oo);
  // The record still held 12200 from the AMR save, so this also shows that FLAC writes the field
  // itself.
  EXPECT_EQ(oo.AudioBitrate, 1000000);
}

TEST(VxCodecs, Recognition) {
  auto mobile = NewVideoCodec<TH264MobileCodec>();
  auto high = NewVideoCodec<TH264HighCodec>();
  auto hevc = NewVideoCodec<TH265HighCodec>();
  TOldOutputOptions oo;
  // With a bare "libx264" and no preset only the HQ class of these two claims the record; the
  // mobile class needs more than the codec name.
  oo.VideoCodec = QStringLiteral("libx264");
  EXPECT_TRUE(high->IsThisCodec(oo));
  EXPECT_FALSE(mobile->IsThisCodec(oo));
  // TH265HighCodec goes by the preset here, since VideoCodec still says "libx264". One record can
  // thus be claimed by two classes.
  oo.VideoPreset = QStringLiteral("libx265-default");
  EXPECT_TRUE(high->IsThisCodec(oo));
  EXPECT_TRUE(hevc->IsThisCodec(oo));
  EXPECT_TRUE(high->IsThisCodecName(QStringLiteral("libx264")));
  // This comparison is case-sensitive, unlike IndexOfCodecName below, which does find "LIBX264".
  EXPECT_FALSE(high->IsThisCodecName(QStringLiteral("LIBX264")));

  // The H.264 HQ save keeps a named preset, replaces the mobile one.
  oo.VideoPreset = QStringLiteral("slow");
  high->SaveParams(oo);
  EXPECT_EQ(oo.VideoPreset, QStringLiteral("slow"));
  oo.VideoPreset = QStringLiteral("mobile.ffpreset");
  high->SaveParams(oo);
  EXPECT_EQ(oo.VideoPreset, QStringLiteral("libx264-default"));

  TOldOutputOptions xvid;
  xvid.VideoCodec = QStringLiteral("mpeg4");
  xvid.VideoTag = QStringLiteral("XVID");
  // Three classes claim the same record, so IsThisCodec does not single out one class, and the
  // order in which codecs are asked matters.
  EXPECT_TRUE(NewVideoCodec<TMPEG4Codec>()->IsThisCodec(xvid));
  EXPECT_TRUE(NewVideoCodec<TXVIDCodec>()->IsThisCodec(xvid));
  EXPECT_TRUE(NewVideoCodec<TXVIDH263Codec>()->IsThisCodec(xvid));
  EXPECT_FALSE(NewVideoCodec<TDIVXCodec>()->IsThisCodec(xvid));

  TOldOutputOptions pal;
  pal.VideoCodec = QStringLiteral("mpeg2video");
  // The DVD flag counts in both directions: the DVD variant refuses a record without ttDVD, and
  // the plain one refuses a record with it. Otherwise the two could not be told apart.
  pal.NormType = ntPAL;
  pal.TargetType = ttIgnore;
  EXPECT_FALSE(NewVideoCodec<TMPEG2PALCodec>(true)->IsThisCodec(pal));
  EXPECT_TRUE(NewVideoCodec<TMPEG2PALCodec>(false)->IsThisCodec(pal));
  pal.TargetType = ttDVD;
  EXPECT_FALSE(NewVideoCodec<TMPEG2PALCodec>(false)->IsThisCodec(pal));

  EXPECT_EQ(IndexOfCodecName(VideoCodecNames, QStringLiteral("LIBX264")), 4);
  EXPECT_EQ(VideoCodecUserNames[0], QStringLiteral("HEVC"));
  EXPECT_EQ(VideoCodecFactors[0], 1.85f);
}

TEST(VxCodecs, ChoiceLists) {
  QStringList list;
  auto mpeg4 = NewVideoCodec<TMPEG4Codec>();
  // ASSERT ends the test on failure, because first() and last() below are not allowed on an empty
  // list.
  ASSERT_TRUE(mpeg4->GetFrameSizeValues(list));
  EXPECT_EQ(list.size(), 14);
  EXPECT_EQ(list.first(), QStringLiteral("Из оригинала"));
  ASSERT_TRUE(mpeg4->GetBitrateValues(list));
  EXPECT_EQ(list.first(), QStringLiteral("Авто"));
  EXPECT_EQ(list.last(), QStringLiteral("8000"));
  ASSERT_TRUE(mpeg4->GetFrameRateValues(list));
  EXPECT_EQ(list.join(QLatin1Char(' ')), QStringLiteral("10 15 20 23.97 24 25 29.97 30 50 60"));
  // Every listed size and rate stays as it is through the setters.
  for (const TVideoClass& c : VideoClasses()) {
    auto codec = c.Make();
    codec->GetFrameSizeValues(list);
    // A list may begin with the "from original" text, which has no Latin "x" and is no size, so it
    // is skipped. A list that begins with a size is used whole.
    for (const QString& size : list.mid(list.first().contains(QLatin1Char('x')) ? 0 : 1)) {
      codec->SetFrameSize(size);
      EXPECT_EQ(codec->FrameSize(), size) << c.Class;
    }
    codec->GetFrameRateValues(list);
    for (const QString& rate : list) {
      codec->SetFrameRate(rate);
      EXPECT_EQ(codec->FrameRate(), rate) << c.Class;
    }
  }
  auto flac = NewAudioCodec<TFLACCodec>();
  // Whatever the list held before, a getter with nothing to offer must empty it, or a caller would
  // show choices left from another codec.
  list << QStringLiteral("stale");
  EXPECT_FALSE(flac->GetBitrateValues(list));
  EXPECT_TRUE(list.isEmpty());
  flac->GetSampleValues(list);
  EXPECT_EQ(list.last(), QStringLiteral("192000"));
  auto ac3 = NewAudioCodec<TAC3Codec>();
  ac3->GetChannelsValues(list);
  EXPECT_EQ(list, (QStringList{QStringLiteral("Моно"), QStringLiteral("Стерео"), QStringLiteral("Звук 5.1")}));
}

TEST(VxCodecs, FormatTable) {
  TFormatManager manager;
  // A wrong count has to end the test, since the loop below goes through rows and formats together
  // by position, up to 24.
  ASSERT_EQ(manager.Count(), 24);
  EXPECT_EQ(manager.IndexFormat(), 0);
  struct TRow {
    const char* Ext;
    int32_t Videos;
    int32_t Video;  // default position
    int32_t Audios;
    int32_t Audio;
    const char* VideoName;  // user name of the default video, "" for none
    const char* AudioName;
  } rows[] = {
      {"mp4", 5, 1, 3, 0, "H.264", "AAC"},      {"m4v", 3, 1, 2, 0, "H.264", "AAC"},
      {"avi", 12, 0, 5, 0, "XviD", "MP3"},      {"mkv", 5, 3, 4, 0, "H.264 HQ", "AAC"},
      {"webm", 2, 0, 1, 0, "Google VP8", "OGG"}, {"flv", 2, 0, 1, 0, "FLV", "MP3"},
      {"f4v", 1, 0, 1, 0, "H.264", "MP3"},      {"swf", 1, 0, 1, 0, "FLV", "MP3"},
      {"mpg", 6, 0, 3, 0, "MPEG2 PAL", "MP2"},  {"vob", 2, 0, 3, 0, "MPEG2 DVD PAL", "MP2"},
      {"asf", 3, 0, 2, 1, "MS MPEG4", "WMAV2"}, {"wmv", 2, 1, 2, 1, "WMV8", "WMAV2"},
      {"3gp", 3, 0, 2, 0, "H.263", "AMR"},      {"3g2", 2, 0, 2, 0, "H.264", "AMR"},
      {"mov", 5, 1, 2, 0, "H.264", "AAC"},      {"ts", 4, 2, 1, 0, "H.264", "AC3"},
      {"aac", 0, -1, 1, 0, "", "AAC"},          {"m4a", 0, -1, 1, 0, "", "AAC"},
      {"ac3", 0, -1, 1, 0, "", "AC3"},          {"flac", 0, -1, 1, 0, "", "FLAC"},
      {"mp3", 0, -1, 1, 0, "", "MP3"},          {"ogg", 0, -1, 1, 0, "", "OGG"},
      {"wav", 0, -1, 1, 0, "", "PCM"},          {"wma", 0, -1, 2, 1, "", "WMAV2"},
  };
  for (int32_t i = 0; i < 24; ++i) {
    const TRow& r = rows[i];
    SCOPED_TRACE(r.Ext);
    TMediaFormat* f = manager.GetFormat(i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Ext, Q(r.Ext));
    EXPECT_EQ(f->CountVideoCodecs(), r.Videos);
    EXPECT_EQ(f->IndexVideoCodec(), r.Video);
    EXPECT_EQ(f->CountAudioCodecs(), r.Audios);
    EXPECT_EQ(f->IndexAudioCodec(), r.Audio);
    EXPECT_EQ(f->IsVideoFormat(), r.Videos > 0);
    // Every format in the table can carry sound, video formats included, so only IsVideoFormat
    // separates the two kinds.
    EXPECT_TRUE(f->IsAudioFormat());
    // For audio-only formats the index is -1, GetVideoCodec returns null, and the null QString
    // equals the "" of the row. The audio side needs no such guard because each row has at least
    // one audio codec.
    TVideoCodec* v = f->GetVideoCodec(f->IndexVideoCodec());
    EXPECT_EQ(v ? v->GetUserName() : QString(), Q(r.VideoName));
    EXPECT_EQ(f->GetAudioCodec(f->IndexAudioCodec())->GetUserName(), Q(r.AudioName));
  }
  EXPECT_EQ(manager.GetFormat(24), nullptr);
  EXPECT_EQ(manager.GetFormat(-1), nullptr);
  // The two formats hold separate codec objects, so a setting changed in "mp4" does not show up in
  // "mkv" by itself.
  EXPECT_NE(manager.GetFormat(0)->GetVideoCodec(0), manager.GetFormat(3)->GetVideoCodec(0));
}

TEST(VxCodecs, ManagerLoadsSwitchesAndNames) {
  {  // A dotted extension selects nothing; codec values change.
    TFormatManager m;
    TOldOutputOptions oo;
    oo.FileExt = QStringLiteral(".avi");
    oo.FrameSize = QStringLiteral("1280x720");
    oo.FrameRate = QStringLiteral("25");
    oo.VideoBitrate = 2000000;
    m.LoadParams(oo);
    EXPECT_EQ(m.IndexFormat(), 0);
    EXPECT_EQ(m.GetFormat(0)->IndexVideoCodec(), 1);
    // LoadParams hands the size to the codecs through their setters, also in formats that are not
    // selected. 1280x720 therefore arrives as 176x144 at position 10, as 352x288 at 11 and
    // unchanged at 0.
    EXPECT_EQ(m.GetFormat(2)->GetVideoCodec(10)->FrameSize(), QStringLiteral("176x144"));
    EXPECT_EQ(m.GetFormat(2)->GetVideoCodec(11)->FrameSize(), QStringLiteral("352x288"));
    EXPECT_EQ(m.GetFormat(2)->GetVideoCodec(0)->FrameSize(), QStringLiteral("1280x720"));
    EXPECT_EQ(m.GetFormat(12)->GetVideoCodec(0)->FrameSize(), QStringLiteral("176x144"));
  }
  {
    TFormatManager m;
    TOldOutputOptions oo;
    oo.FileExt = QStringLiteral("avi");
    oo.VideoCodec = QStringLiteral("libx264");
    oo.VideoPreset = QStringLiteral("mobile.ffpreset");
    oo.AudioCodec = QStringLiteral("libmp3lame");
    m.LoadParams(oo);
    EXPECT_EQ(m.IndexFormat(), 2);
    EXPECT_EQ(m.GetFormat(2)->IndexVideoCodec(), 2);
    EXPECT_EQ(m.GetFormat(2)->IndexAudioCodec(), 0);
  }
  {
    TFormatManager m;
    TOldOutputOptions oo;
    oo.FileExt = QStringLiteral("webm");
    oo.VideoCodec = QStringLiteral("libx264");
    oo.AudioCodec = QStringLiteral("libvorbis");
    m.LoadParams(oo);
    EXPECT_EQ(m.IndexFormat(), 4);
    // "webm" offers no H.264, so no video codec is selected and the default 0 is not kept. The
    // audio codec is matched on its own and still found.
    EXPECT_EQ(m.GetFormat(4)->IndexVideoCodec(), -1);
    EXPECT_EQ(m.GetFormat(4)->IndexAudioCodec(), 0);
    TOldOutputOptions out;
    m.GetFormat(4)->SaveParams(out);
    EXPECT_EQ(out.FileExt, QStringLiteral(".webm"));
    EXPECT_TRUE(out.VideoCodec.isEmpty());
    EXPECT_EQ(out.AudioCodec, QStringLiteral("libvorbis"));
  }
  {  // Switching carries settings through the receiver's setters.
    TFormatManager m;
    // Index 1 is the selected video codec in "mp4" and also in format 11, so the switch passes the
    // size from H.264 to WMV8.
    m.GetFormat(0)->GetVideoCodec(1)->SetFrameSize(QStringLiteral("1280x720"));
    m.SetIndexFormat(11);
    EXPECT_EQ(m.GetFormat(11)->GetVideoCodec(1)->FrameSize(), QStringLiteral("1280x720"));
    // Positions outside the table are ignored and the earlier choice stays; the codec index -1
    // below is treated the same way.
    m.SetIndexFormat(24);
    EXPECT_EQ(m.IndexFormat(), 11);
    TMediaFormat* avi = m.GetFormat(2);
    avi->GetVideoCodec(0)->SetFrameSize(QStringLiteral("1280x720"));
    avi->SetIndexVideoCodec(-1);
    EXPECT_EQ(avi->IndexVideoCodec(), 0);
    avi->SetIndexVideoCodec(11);
    EXPECT_EQ(avi->GetVideoCodec(11)->FrameSize(), QStringLiteral("352x288"));
  }
  ASSERT_NE(FormatManager, nullptr);
  TOldOutputOptions oo;
  oo.VideoCodec = QStringLiteral("mpeg4");
  oo.VideoTag = QStringLiteral("XVID");
  // This lookup gives general names: "MPEG4" for an XVID record and, further down, "MPEG2" for a
  // PAL DVD, not the user name "MPEG2 DVD PAL" of the class.
  EXPECT_EQ(FormatManager->GetVideoCodecName(oo), QStringLiteral("MPEG4"));
  oo.VideoCodec = QStringLiteral("libx264");
  EXPECT_EQ(FormatManager->GetVideoCodecName(oo), QStringLiteral("H.264"));
  oo.VideoCodec = QStringLiteral("nosuch");
  EXPECT_EQ(FormatManager->GetVideoCodecName(oo), QStringLiteral("unkown"));
  oo.VideoCodec = QStringLiteral("mpeg2video");
  oo.NormType = ntPAL;
  oo.TargetType = ttDVD;
  EXPECT_EQ(FormatManager->GetVideoCodecName(oo), QStringLiteral("MPEG2"));
  oo.AudioCodec = QStringLiteral("flac");
  EXPECT_EQ(FormatManager->GetAudioCodecName(oo), QStringLiteral("FLAC"));
  oo.AudioCodec = QStringLiteral("aac");
  EXPECT_EQ(FormatManager->GetAudioCodecName(oo), QStringLiteral("unkown"));

  // Codec names are found in any letter case, as "PCM_S16LE" shows, and the extension comes with
  // its dot. Empty and unknown names both give an empty string.
  struct {
    const char* Codec;
    const char* Ext;
  } exts[] = {{"libfaac", ".mp4"}, {"PCM_S16LE", ".wav"}, {"wmav1", ".wma"}, {"", ""}, {"nosuch", ""}};
  for (const auto& e : exts) EXPECT_EQ(GetAudioCodecFileExt(Q(e.Codec)), Q(e.Ext)) << e.Codec;
}
