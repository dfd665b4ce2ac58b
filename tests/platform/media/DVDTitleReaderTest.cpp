// The DVD library over libdvdread: the titles of a DVD folder, and a title name opened as one stream
// that our decoder reads like a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstring>

#include "platform/media/DVDTitleReader.h"
#include "platform/media/FFDecoder.h"
#include "support/MediaFixtures.h"
#include "support/RenderAudioTestSupport.h"
#include "support/TestSupport.h"

namespace {

int32_t EnumFolder(const QString& Folder) { return DVDEnumTitle(QFile::encodeName(Folder).constData()); }

TDVDTitle TitleOf(uint32_t Index) {
  TDVDTitle T;
  std::memset(&T, 0xAB, sizeof(T));
  EXPECT_NE(DVDGetTitle(Index, &T), 0) << Index;
  return T;
}

// The luma at the centre of a decoded picture.
int CentreLuma(const QImage& Image) {
  const QRgb P = Image.pixel(Image.width() / 2, Image.height() / 2);
  return qRound(0.299 * qRed(P) + 0.587 * qGreen(P) + 0.114 * qBlue(P));
}

// The luma of frame N in the fixtures, as RGB brings it back (limited range: 16 + 3N is 3N above black).
int FixtureLuma(int N) { return qRound((3.0 * N) * 255.0 / 219.0); }

}  // namespace

TEST(DVDTitleReader, ListsTheTitlesWithTheirPictureSoundAndChapters) {
  const QString Pal = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Pal.isEmpty());
  ASSERT_EQ(EnumFolder(Pal), 2);
  const TDVDTitle First = TitleOf(0);
  EXPECT_NEAR(First.Length, 3.0, 0.1);
  EXPECT_EQ(First.IsValid, 1);
  EXPECT_EQ(First.Video.Type_, dfMPEG2);
  EXPECT_EQ(First.Video.ID, 0xE0u);
  EXPECT_EQ(First.Video.Width, 720);
  EXPECT_EQ(First.Video.Height, 576);
  EXPECT_EQ(First.Video.Norm, dnPAL);
  EXPECT_EQ(First.Video.Aspect, daHDTV);
  EXPECT_EQ(First.ChapterCount, 3);
  EXPECT_EQ(First.Chapters[0], 0.0);
  EXPECT_GT(First.Chapters[1], 0.5);
  EXPECT_LT(First.Chapters[1], First.Chapters[2]);
  ASSERT_EQ(First.AudioCount, 2);
  EXPECT_EQ(First.Audios[0].Format, dfAC3);
  EXPECT_EQ(First.Audios[0].ID, 0x80u);
  EXPECT_EQ(std::memcmp(First.Audios[0].Language, "en\0\0", 4), 0);
  EXPECT_EQ(First.Audios[1].Format, dfMPA);
  EXPECT_EQ(First.Audios[1].ID, 0xC0u);  // the first MPEG audio stream
  EXPECT_EQ(std::memcmp(First.Audios[1].Language, "ru\0\0", 4), 0);
  EXPECT_EQ(First.SubtitleCount, 0);
  const TDVDTitle Second = TitleOf(1);
  EXPECT_NEAR(Second.Length, 2.0, 0.1);
  EXPECT_EQ(Second.ChapterCount, 1);

  ASSERT_EQ(EnumFolder(DVDFixture(QStringLiteral("ntsc"))), 1);
  const TDVDTitle Ntsc = TitleOf(0);
  EXPECT_EQ(Ntsc.Video.Height, 480);
  EXPECT_EQ(Ntsc.Video.Norm, dnNTSC);
  EXPECT_EQ(Ntsc.Video.Aspect, daTV);
  EXPECT_NEAR(Ntsc.Length, 1.0, 0.1);
  TDVDTitle None;
  EXPECT_EQ(DVDGetTitle(1, &None), 0);
}

TEST(DVDTitleReader, AFolderWithoutADVDHasNoTitle) {
  const QString Dir = MakeTestDir(QStringLiteral("nodvd"));
  EXPECT_EQ(EnumFolder(Dir), 0);
  EXPECT_EQ(EnumFolder(Dir + QStringLiteral("missing")), 0);
  TDVDTitle T;
  EXPECT_EQ(DVDGetTitle(0, &T), 0);
  TFFDecoder D;
  EXPECT_FALSE(D.LoadFile(DVDTitleNameIn(Dir, 1, 1, 1, 0x80, false)));
  EXPECT_FALSE(D.LastErrMsg().isEmpty());
  // A title the disc does not have.
  EXPECT_FALSE(D.LoadFile(DVDTitleNameIn(DVDFixture(QStringLiteral("pal")), 3, 1, 1, 0x80, false)));
}

TEST(DVDTitleReader, NamesKeepTheirSelectionAfterTheLastTitleKey) {
  TDVDTitleName N;
  ASSERT_TRUE(ParseDVDTitleName(QStringLiteral("OpenDVD:/m/Кино,AudioID=7,SubtitleID=0|Title=2,FromChapter=3,"
                                               "ToChapter=4,AudioID=129,SubtitleID=33,AudioChannels=6,Deinterlace=-1"),
                                N));
  EXPECT_EQ(N.Folder, QStringLiteral("/m/Кино,AudioID=7,SubtitleID=0"));
  EXPECT_EQ(N.Param.Title, 2u);
  EXPECT_EQ(N.Param.FromChapter, 3u);
  EXPECT_EQ(N.Param.ToChapter, 4u);
  EXPECT_EQ(N.Param.AudioID, 129u);
  EXPECT_EQ(N.Param.SubtitleID, 33u);
  EXPECT_EQ(N.Param.AudioChannels, 6u);
  EXPECT_EQ(N.Param.deinterlace, -1);
  // A folder whose name holds "|Title=" still has its own selection after it.
  ASSERT_TRUE(ParseDVDTitleName(QStringLiteral("opendvd:/a|Title=9/b|Title=1,AudioID=128"), N));
  EXPECT_EQ(N.Folder, QStringLiteral("/a|Title=9/b"));
  EXPECT_EQ(N.Param.Title, 1u);
  for (const char* Bad : {"opendvd:/a", "opendvd:/a|Title=0", "opendvd:/a|Title=x", "/a|Title=1", "opendvd"})
    EXPECT_FALSE(ParseDVDTitleName(QString::fromUtf8(Bad), N)) << Bad;
  EXPECT_EQ(DVDTitleVideoFilters(DVDTitleNameIn(QStringLiteral("/a"), 1, 1, 1, 0, true), QStringLiteral("scale=8:8")),
            QStringLiteral("yadif=deint=interlaced,scale=8:8"));
  EXPECT_EQ(DVDTitleVideoFilters(DVDTitleNameIn(QStringLiteral("/a"), 1, 1, 1, 0, false), QString()), QString());
}

TEST(DVDTitleReader, ATitleNameDecodesAsItsChosenChaptersAndSound) {
  const QString Pal = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Pal.isEmpty());
  ASSERT_EQ(EnumFolder(Pal), 2);
  const TDVDTitle T = TitleOf(0);
  const double Ch2 = T.Chapters[1], Ch3 = T.Chapters[2];
  struct Row {
    const char* What;
    QString Name;
    double Start, End;  // title seconds
    int Tone;
  };
  const Row Rows[] = {
      {"whole title", DVDTitleNameIn(Pal, 1, 1, 3, 0x80, true), 0, T.Length, 440},
      {"chapter 2", DVDTitleNameIn(Pal, 1, 2, 2, 0x80, true), Ch2, Ch3, 440},
      {"chapters 2-3", DVDTitleNameIn(Pal, 1, 2, 3, 0x80, true), Ch2, T.Length, 440},
      {"MPEG audio", DVDTitleNameIn(Pal, 1, 1, 3, 0xC0, true), 0, T.Length, 880},
      {"no deinterlacing", DVDTitleNameIn(Pal, 1, 1, 3, 0x80, false), 0, T.Length, 440},
      {"second title", DVDTitleNameIn(Pal, 2, 1, 1, 0x80, true), 0, 2.0, 440},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.What);
    TFFDecoder D;
    D.SetBitmapBitsPixel(32);
    ASSERT_TRUE(D.LoadFile(R.Name)) << D.LastErrMsg().toStdString();
    EXPECT_NEAR(D.FileStreamInfo().Duration / 1e6, R.End - R.Start, 0.04);
    EXPECT_EQ(D.VideoStreamCount(), 1);
    EXPECT_EQ(D.AudioStreamCount(), 1);  // only the chosen sound stays
    ASSERT_TRUE(D.Decode());
    EXPECT_LT(D.FrameInfo().PTS, 40000);
    QImage Picture;
    ASSERT_TRUE(D.CopyToBitmap(Picture));
    EXPECT_NEAR(CentreLuma(Picture), FixtureLuma(qRound(R.Start * 25)), 8);
    // The sound is the chosen stream's tone, not the other's. A chain that starts at a chapter
    // has the sound its own sectors hold: it begins a little after the picture.
    const std::vector<int16_t> Sound = RenderDecodeAll(R.Name);
    const int Other = R.Tone == 440 ? 880 : 440;
    EXPECT_GT(RenderToneLevel(Sound, 2, 0, 0.1, 0.3, R.Tone), 0.05);
    EXPECT_LT(RenderToneLevel(Sound, 2, 0, 0.1, 0.3, Other), 0.02);
    EXPECT_EQ(D.FirstAudioStreamInfo().Channels, 2);
  }
}

TEST(DVDTitleReader, ASeekIsByTitleTime) {
  const QString Pal = DVDFixture(QStringLiteral("pal"));
  TFFDecoder D;
  D.SetBitmapBitsPixel(32);
  ASSERT_TRUE(D.LoadFile(DVDTitleNameIn(Pal, 1, 1, 3, 0x80, false)));
  ASSERT_TRUE(D.Seek(2000000, {sfBackward}));
  ASSERT_TRUE(D.Decode());
  while (D.FrameInfo().PTS < 2000000 && D.Decode()) {
  }
  EXPECT_NEAR(D.FrameInfo().PTS, 2000000, 40000);
  QImage Picture;
  ASSERT_TRUE(D.CopyToBitmap(Picture));
  EXPECT_NEAR(CentreLuma(Picture), FixtureLuma(50), 8);
}

TEST(DVDTitleReader, DamagedFilesEndOrRefuseTheTitle) {
  const QString Pal = DVDFixture(QStringLiteral("pal"));
  const QString Copy = MakeTestDir(QStringLiteral("dvd-damaged"));
  QDir().mkpath(Copy + QStringLiteral("VIDEO_TS"));
  for (const QString& F : QDir(Pal + QStringLiteral("VIDEO_TS")).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(Pal + QStringLiteral("VIDEO_TS/") + F, Copy + QStringLiteral("VIDEO_TS/") + F));
  const QString Vob = Copy + QStringLiteral("VIDEO_TS/VTS_01_1.VOB");
  // A VOB cut in the middle of the first title: the title ends at the damage.
  QFile F(Vob);
  const qint64 Full = F.size();
  ASSERT_TRUE(F.resize(Full / 4 / 2048 * 2048));
  {
    TFFDecoder D;
    ASSERT_TRUE(D.LoadFile(DVDTitleNameIn(Copy, 1, 1, 3, 0x80, false))) << D.LastErrMsg().toStdString();
    int Frames = 0;
    while (D.Decode()) ++Frames;
    EXPECT_GT(Frames, 0);
    EXPECT_LT(Frames, 75);
    // The second title lies past the files' end.
    TFFDecoder Second;
    EXPECT_FALSE(Second.LoadFile(DVDTitleNameIn(Copy, 2, 1, 1, 0x80, false)));
  }
  // Without the title set's video files no title opens.
  ASSERT_TRUE(QFile::remove(Vob));
  TFFDecoder D;
  EXPECT_FALSE(D.LoadFile(DVDTitleNameIn(Copy, 1, 1, 3, 0x80, false)));
}

// A folder whose name looks like a selection, in Cyrillic with ",": the title is read from it with
// the selection after its last "|Title=".
TEST(DVDTitleReader, AFolderNamedLikeASelectionIsReadAsAFolder) {
  const QString Folder = DVDFixture(QStringLiteral("cyrillic"));
  ASSERT_FALSE(Folder.isEmpty());
  ASSERT_EQ(EnumFolder(Folder), 1);
  const QString Name = DVDTitleNameIn(Folder, 1, 1, 1, 0x80);
  TDVDTitleName N;
  ASSERT_TRUE(ParseDVDTitleName(Name, N));
  EXPECT_EQ(N.Folder, Folder);
  EXPECT_EQ(N.Param.AudioID, 0x80u);
  TFFDecoder D;
  ASSERT_TRUE(D.LoadFile(Name)) << D.LastErrMsg().toStdString();
  EXPECT_EQ(D.AudioStreamCount(), 1);
  EXPECT_TRUE(D.Decode());
}

// Title tables that do not hold together: a title set's table cut short leaves that title
// undescribed and unopened; a disc table cut short lists no title.
TEST(DVDTitleReader, CutTablesGiveFewerTitlesNeverMore) {
  const QString Pal = DVDFixture(QStringLiteral("pal"));
  struct Row {
    const char* File;
    qint64 Keep;
    int32_t Titles;  // listed
    bool Opens;
  };
  const Row Rows[] = {{"VTS_01_0.IFO", 300, 2, false}, {"VIDEO_TS.IFO", 300, 0, false}, {"VTS_01_0.IFO", 0, 2, false}};
  int Case = 0;
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.File);
    const QString Copy = MakeTestDir(QStringLiteral("dvd-cut%1").arg(Case++));
    QDir().mkpath(Copy + QStringLiteral("VIDEO_TS"));
    for (const QString& F : QDir(Pal + QStringLiteral("VIDEO_TS")).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(Pal + QStringLiteral("VIDEO_TS/") + F, Copy + QStringLiteral("VIDEO_TS/") + F));
    // The backup copies would stand in for the cut tables.
    for (const char* Bup : {"VIDEO_TS.BUP", "VTS_01_0.BUP"}) QFile::remove(Copy + QStringLiteral("VIDEO_TS/") + QLatin1String(Bup));
    QFile Table(Copy + QStringLiteral("VIDEO_TS/") + QLatin1String(R.File));
    ASSERT_TRUE(Table.resize(R.Keep));
    const int32_t Listed = EnumFolder(Copy);
    EXPECT_LE(Listed, R.Titles);
    for (int32_t i = 0; i < Listed; ++i) {
      TDVDTitle T;
      if (DVDGetTitle(uint32_t(i), &T)) {
        EXPECT_LE(T.AudioCount, DVDMaxAudios);
        EXPECT_LE(T.ChapterCount, DVDMaxChapters);
      }
    }
    TFFDecoder D;
    EXPECT_EQ(D.LoadFile(DVDTitleNameIn(Copy, 1, 1, 3, 0x80)), R.Opens);
  }
}
