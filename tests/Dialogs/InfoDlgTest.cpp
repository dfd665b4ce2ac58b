/*
 * Checks the text that the info window writes into its memo and the probing that fills the
 * settings behind it. Settings are either built by hand or read from a file by
 * FillEncodingSettings, and LoadInfo turns them into lines; still pictures go through
 * LoadImageFileInfo instead. Lines() splits the memo so that a test can compare a line by its
 * index or look for it anywhere. Tests that expect a decimal comma hold a TDecimalComma, because
 * the separator is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTextEdit>

#include "Dialogs/InfoDlg/InfoDlg.h"
#include "engine/media/DVDPlugIn.h"
#include "platform/base/FormatSettings.h"
#include "support/CraftedJpeg.h"
#include "support/DialogShots.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

using namespace InfoDlg;

namespace {

// The process's decimal separator for one test.
class TDecimalComma {
public:
  // FOld is initialised before the body runs, so it holds the separator from before the change.
  explicit TDecimalComma(QChar Separator) : FOld(DecimalSeparator()) { SetDecimalSeparator(Separator); }
  // Restoring in the destructor also covers a test that an ASSERT macro leaves early; otherwise
  // the comma would stay set for the tests that follow.
  ~TDecimalComma() { SetDecimalSeparator(FOld); }

private:
  QChar FOld;
};

// The split keeps empty lines, so an index here is the line's real position in the memo.
QStringList Lines(const TInfoForm& Form) { return Form.InfoMemo->toPlainText().split(QLatin1Char('\n')); }

// An EXPECT is used because the ASSERT macros return without a value and do not compile in a
// function that returns one. After a failed write the path is still returned.
QString WriteFile(const QString& Name, const QByteArray& Bytes) {
  const QString Path = MakeTestDir(QStringLiteral("info-dialog")) + Name;
  EXPECT_TRUE(WriteTestFile(Path, Bytes));
  return Path;
}

// Dar and Ratio are separate because the lines draw on them separately: the expected frame height
// follows from Dar and the ratio text from Ratio. A row can therefore leave Dar unset as 0/1 and
// still expect a ratio text.
TVideoStreamInfo Video(int32_t W, int32_t H, AVRational Dar, float Ratio) {
  TVideoStreamInfo V;
  V.CodecName = QStringLiteral("h264");
  V.BitRate = 2500000;
  V.Width = W;
  V.Height = H;
  V.DAR = Dar;
  V.DisplayAspectRatio = Ratio;
  // 30000/1001 is 29.97 after rounding to two decimals, which the frame rate line shows with the
  // current separator.
  V.FrameRate = AVRational{30000, 1001};
  return V;
}

}  // namespace

// Known ratios win in their order; the square one is as narrow as the others, so wide films and
// portrait pictures keep their number.
TEST(InfoDlg, AspectRatioTextNamesOnlyNearbyRatios) {
  TDecimalComma Comma(QLatin1Char(','));
  // With -1 the ratio comes from the sizes: 1080/1920 = 0.5625 gives 0,56 and 1000/300 gives 3,33.
  // The sizes also decide in the row with 0.5 and 1000x1000, which expects 1:1. A ratio need not
  // be exact to get a name, as 1.35 is shown as 4:3, but 1.95 is too far from 1.85 and keeps its
  // own number.
  struct {
    float Ratio;
    int32_t W, H;
    const char* Text;
  } Rows[] = {
      {1.85f, 0, 0, "1,85"},    {1.0f, 0, 0, "1:1"},      {1.35f, 0, 0, "4:3"},     {1.777f, 0, 0, "16:9"},
      {2.35f, 0, 0, "2,35"},    {1.6f, 0, 0, "16:10"},    {-1, 1080, 1920, "0,56"}, {0.5f, 1000, 1000, "1:1"},
      {-1, 1000, 300, "3,33"},  {1.5f, 0, 0, "15:10"},    {1.95f, 0, 0, "1,95"},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Text);
    EXPECT_EQ(AspectRatioText(R.Ratio, R.W, R.H), QString::fromUtf8(R.Text));
  }
  // No height and no ratio: no text, no division.
  EXPECT_EQ(AspectRatioText(0, 100, 0), QString());
}

TEST(InfoDlg, LoadInfoWritesLabelledLinesPerStream) {
  TDecimalComma Comma(QLatin1Char(','));
  TEncodingSettings S;
  S.InputInfo.FileName = QStringLiteral("/nowhere/clip.mp4");
  S.InputInfo.FormatName = QStringLiteral("mov,mp4");
  S.InputInfo.FileWidth = 1440;
  // This is the height as displayed, 1440 * 9 / 16 = 810, while the stream below is coded with
  // 1080 lines.
  S.InputInfo.FileHeigth = 810;
  // The duration is in microseconds: 3723 seconds are 1 hour, 2 minutes and 3 seconds, hence
  // 01:02:03 below.
  S.InputInfo.FileStreamInfo.Duration = 3723000000;
  S.InputInfo.FileStreamInfo.BitRate = 3000000;
  // Trimming takes the blanks at both ends but must leave the control character, which is not
  // white space.
  S.InputInfo.FileStreamInfo.Title = QStringLiteral("  Море\x01  ");
  S.InputInfo.FileStreamInfo.Author = QStringLiteral("   ");
  // The tags have to come out as typed, which fails if the memo takes its text as HTML.
  S.InputInfo.FileStreamInfo.Comment = QStringLiteral("<b>bold</b>");
  S.InputInfo.VideoStreams.push_back(Video(1440, 1080, AVRational{16, 9}, 1.777f));
  TAudioStreamInfo A;
  A.CodecName = QStringLiteral("aac");
  A.BitRate = 128000;
  A.Channels = 2;
  A.SampleRate = 44100;
  A.Language = QStringLiteral("rus");
  S.InputInfo.AudioStreams.push_back(A);

  // Only a plausible year makes a line. The values 0 and 1, an empty text and a text that is no
  // number leave the line out altogether.
  struct {
    const char* Year;
    bool YearLine;
  } Years[] = {{"0", false}, {"1", false}, {"", false}, {"2019", true}, {"abc", false}};
  for (const auto& Y : Years) {
    SCOPED_TRACE(Y.Year);
    S.InputInfo.FileStreamInfo.Year = QString::fromLatin1(Y.Year);
    TInfoForm Form;
    Form.LoadInfo(&S, true);
    // value() gives an empty string for an index past the end, so a memo that is too short fails
    // the comparisons below instead of reading out of range.
    const QStringList L = Lines(Form);
    EXPECT_EQ(L.value(0), QStringLiteral("Имя файла:\t\t/nowhere/clip.mp4"));
    EXPECT_EQ(L.value(1), QStringLiteral("Формат:\t\t\tmov,mp4"));
    EXPECT_EQ(L.value(2), QStringLiteral("Длительность:\t\t01:02:03"));
    // Only the label is compared, as the settings name a path without giving a file size.
    EXPECT_TRUE(L.value(3).startsWith(QStringLiteral("Размер файла:\t\t")));
    EXPECT_EQ(L.value(4), QStringLiteral("Общий битрейт:\t\t3000 Кбит"));
    EXPECT_EQ(L.value(5), QStringLiteral("Размер кадра:\t\t1440 x 810"));
    // Blank tags make no line; the title is trimmed and shown as plain text.
    EXPECT_FALSE(L.join(QLatin1Char('\n')).contains(QStringLiteral("Автор")));
    EXPECT_TRUE(L.contains(QStringLiteral("Заголовок:\t\tМоре\x01")));
    EXPECT_TRUE(L.contains(QStringLiteral("Комментарий:\t\t<b>bold</b>")));
    EXPECT_EQ(L.contains(QStringLiteral("Год издания:\t\t2019")), Y.YearLine);
    // The line above looks for one exact text; this count also catches a year line with another
    // value, such as one showing 0.
    EXPECT_EQ(L.filter(QStringLiteral("Год издания")).size(), Y.YearLine ? 1 : 0);
    // One stream of a kind: no number in its header; heights from the display ratio.
    EXPECT_TRUE(L.contains(QStringLiteral("Видеопоток")));
    EXPECT_TRUE(L.contains(QStringLiteral("Размер кадра:\t\t1440x810")));
    EXPECT_TRUE(L.contains(QStringLiteral("Соотношение сторон:\t16:9")));
    EXPECT_TRUE(L.contains(QStringLiteral("Частота кадров:\t\t29,97 кадров\\сек.")));
    EXPECT_TRUE(L.contains(QStringLiteral("Аудиопоток")));
    EXPECT_TRUE(L.contains(QStringLiteral("Количество каналов:\t2")));
    EXPECT_TRUE(L.contains(QStringLiteral("Частота дискретизации:\t44100")));
    EXPECT_TRUE(L.contains(QStringLiteral("Язык:\t\t\trus")));
    EXPECT_EQ(Form.InfoMemo->cursorWidth(), 0);
  }

  // Two video streams are numbered; a ratio without a small fraction is written as a number; the
  // height rounds halves to even.
  S.InputInfo.VideoStreams = {Video(720, 576, AVRational{0, 1}, 2.35f), Video(5, 3, AVRational{1, 1}, 1.0f),
                              Video(7, 3, AVRational{2, 1}, 2.0f)};
  TInfoForm Form;
  Form.LoadInfo(&S, true);
  const QStringList L = Lines(Form);
  EXPECT_TRUE(L.contains(QStringLiteral("Видеопоток 1")));
  EXPECT_TRUE(L.contains(QStringLiteral("Видеопоток 3")));
  // contains() on a list compares whole lines, so the numbered headers do not count as a match
  // here.
  EXPECT_FALSE(L.contains(QStringLiteral("Видеопоток")));
  EXPECT_TRUE(L.contains(QStringLiteral("Соотношение сторон:\t2,35")));
  // The display ratio of this stream is 0/1, which gives no height, so the coded 576 stays.
  EXPECT_TRUE(L.contains(QStringLiteral("Размер кадра:\t\t720x576")));
  EXPECT_TRUE(L.contains(QStringLiteral("Размер кадра:\t\t7x4"))) << L.join(QLatin1Char('|')).toStdString();  // 3.5 -> 4

  // Without IsVideo: only the name, format, size and frame size; nothing at all without settings.
  TInfoForm Short;
  Short.LoadInfo(&S, false);
  EXPECT_EQ(Lines(Short).size(), 4);
  TInfoForm None;
  None.LoadInfo(nullptr, true);
  EXPECT_TRUE(None.InfoMemo->toPlainText().isEmpty());
}

TEST(InfoDlg, PictureInfoReadsTheHeaderTurnsJpgOnlyAndRefusesUnreadable) {
  TDecimalComma Comma(QLatin1Char(','));
  // Exif orientation 6 means a quarter turn. The same bytes are written under two names: as .jpg
  // the sides swap to 3000x4000, as .jpeg they stay 4000x3000.
  const QByteArray Turned = JpegWithOrientation(SolidGrayJpeg(4000, 3000), 6);
  // A ratio with a name stands alone. Others get the number and, in brackets, the sides divided by
  // their common divisor: 1000x300 shares 100, which gives 3,33 (10:3). For 101x7 nothing can be
  // divided out, and only 14,43 is shown.
  struct {
    const char* Name;
    QByteArray Bytes;
    const char* Size;
    const char* Ratio;  // nullptr: refused
  } Rows[] = {
      {"turned.jpg", Turned, "3000x4000", "0,75 (3:4)"},
      {"turned.jpeg", Turned, "4000x3000", "4:3"},
      {"wide.jpg", SolidGrayJpeg(1920, 1080), "1920x1080", "16:9"},
      {"band.jpg", SolidGrayJpeg(1000, 300), "1000x300", "3,33 (10:3)"},
      {"portrait.jpg", SolidGrayJpeg(1080, 1920), "1080x1920", "0,56 (9:16)"},
      {"prime.jpg", SolidGrayJpeg(101, 7), "101x7", "14,43"},
      {"empty.jpg", SolidGrayJpeg(0, 0), nullptr, nullptr},
      {"text.png", QByteArray("not a picture"), nullptr, nullptr},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    const QString Path = WriteFile(QString::fromLatin1(R.Name), R.Bytes);
    TInfoForm Form;
    QString Error;
    const bool Read = Form.LoadImageFileInfo(Path, &Error);
    EXPECT_EQ(Read, R.Ratio != nullptr);
    const QStringList L = Lines(Form);
    // A refused picture must leave the memo empty, with no half of the lines written.
    if (!R.Ratio) {
      EXPECT_TRUE(Form.InfoMemo->toPlainText().isEmpty());
      continue;
    }
    EXPECT_EQ(L.value(0), QStringLiteral("Тип файла:\t\tJPEG"));
    EXPECT_EQ(L.value(1), QStringLiteral("Размер кадра:\t\t") + QString::fromLatin1(R.Size));
    EXPECT_EQ(L.value(2), QStringLiteral("Соотношение сторон:\t") + QString::fromUtf8(R.Ratio));
    EXPECT_EQ(L.value(3), QStringLiteral("DPI:\t\t\t96"));
  }
}

// The density line reads the header's horizontal density: PNG's pHYs and JPEG's JFIF segment.
TEST(InfoDlg, PictureDensityFromTheHeader) {
  struct {
    const char* Name;
    const char* Format;
    int Dpi;
  } Rows[] = {{"dense.png", "PNG", 300}, {"dense.jpg", "JPEG", 150}};
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    QImage I(40, 30, QImage::Format_RGB32);
    I.fill(Qt::gray);
    // Qt stores density per metre as a whole number: 300 / 0.0254 rounds to 11811, which is
    // 299.9994 dpi on the way back. The expected 300 therefore needs rounding when the header is
    // read; cutting off the fraction would show 299.
    I.setDotsPerMeterX(qRound(R.Dpi / 0.0254));
    I.setDotsPerMeterY(qRound(R.Dpi / 0.0254));
    const QString Path = MakeTestDir(QStringLiteral("info-dialog")) + QString::fromLatin1(R.Name);
    ASSERT_TRUE(I.save(Path, R.Format));
    TInfoForm Form;
    ASSERT_TRUE(Form.LoadImageFileInfo(Path));
    EXPECT_EQ(Lines(Form).value(3), QStringLiteral("DPI:\t\t\t%1").arg(R.Dpi));
  }
}

// The probe finds every stream of a file with two sounds, and the window shows them numbered.
TEST(InfoDlg, FillEncodingSettingsProbesEveryStream) {
  // The two sounds differ in channels, 2 and 1, so the checks below also prove their order. The
  // picture is coded as 160x120 but marked 16:9, which keeps the display height apart from the
  // coded one.
  const QString File = MakeMediaFile(
      QStringLiteral("info-twosounds.mkv"),
      QStringList{"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=1", "-f", "lavfi", "-i", "sine=f=440:d=1", "-f",
                  "lavfi", "-i", "sine=f=880:d=1", "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "mpeg4",
                  "-aspect", "16:9", "-c:a", "mp2", "-ac:a:0", "2", "-ac:a:1", "1", "-metadata", "title=Two",
                  "-shortest"});
  ASSERT_FALSE(File.isEmpty());
  // DisplayHeight gives 160 * 9 / 16 = 90 and Coded keeps 120. None leaves both sides at 0, though
  // the streams are still listed.
  struct {
    TInfoFrameSize Size;
    int32_t W, H;
  } Rows[] = {{TInfoFrameSize::DisplayHeight, 160, 90}, {TInfoFrameSize::Coded, 160, 120}, {TInfoFrameSize::None, 0, 0}};
  for (const auto& R : Rows) {
    TEncodingSettings S;
    ASSERT_TRUE(FillEncodingSettings(File, S, R.Size));
    EXPECT_EQ(S.InputInfo.FileName, File);
    EXPECT_EQ(S.InputInfo.VideoStreams.size(), 1u);
    // This has to be an ASSERT, since the next lines index both streams.
    ASSERT_EQ(S.InputInfo.AudioStreams.size(), 2u);
    EXPECT_EQ(S.InputInfo.AudioStreams[0].Channels, 2);
    EXPECT_EQ(S.InputInfo.AudioStreams[1].Channels, 1);
    EXPECT_EQ(S.InputInfo.FileWidth, R.W);
    EXPECT_EQ(S.InputInfo.FileHeigth, R.H);
  }
  TEncodingSettings S;
  ASSERT_TRUE(FillEncodingSettings(File, S, TInfoFrameSize::DisplayHeight));
  TInfoForm Form;
  Form.LoadInfo(&S, true);
  const QStringList L = Lines(Form);
  EXPECT_TRUE(L.contains(QStringLiteral("Аудиопоток 1")));
  EXPECT_TRUE(L.contains(QStringLiteral("Аудиопоток 2")));
  EXPECT_TRUE(L.contains(QStringLiteral("Заголовок:\t\tTwo")));
  EXPECT_TRUE(L.contains(QStringLiteral("Соотношение сторон:\t16:9")));
  // The text selects and copies but shows no caret; the window closes by its button.
  EXPECT_TRUE(Form.InfoMemo->isReadOnly());
  EXPECT_EQ(Form.InfoMemo->cursorWidth(), 0);
  WritePicture(Form, QStringLiteral("InfoForm.png"));
  Form.CancelButton->click();
  EXPECT_EQ(Form.result(), int(QDialog::Rejected));

  TEncodingSettings Bad;
  QString Error;
  // Bytes that are no media file must give both signs of failure, the false result and a text for
  // the user.
  EXPECT_FALSE(FillEncodingSettings(WriteFile(QStringLiteral("noise.mp4"), QByteArray(300, 'x')), Bad,
                                    TInfoFrameSize::DisplayHeight, &Error));
  EXPECT_FALSE(Error.isEmpty());
}

TEST(InfoDlg, ADVDTitleShowsItsCaptionAndItsPictureAsDisplayed) {
  LoadDVDPlugIn(QString());
  TEncodingSettings S;
  ASSERT_TRUE(FillEncodingSettings(DVDTitleNameIn(DVDFixture(QStringLiteral("pal")), 2, 1, 1, 0x80), S,
                                   TInfoFrameSize::DisplayHeight));
  // For a DVD title the name field holds the caption to show, not the name that was passed in.
  EXPECT_EQ(S.InputInfo.FileName, QStringLiteral("Бонус-видео 2"));
  EXPECT_EQ(S.InputInfo.FileWidth, 720);
  // The height is the displayed one at 16:9, 720 * 9 / 16 = 405, not the 576 lines of a PAL frame.
  EXPECT_EQ(S.InputInfo.FileHeigth, 405);
  ASSERT_EQ(S.InputInfo.AudioStreams.size(), 1u);
  EXPECT_EQ(S.InputInfo.AudioStreams[0].Channels, 2);
}
