/*
 * Turns what the media engine or an image header tells of a file into lines of tab-aligned text in
 * a read-only window. For audio and video, FillEncodingSettings opens the file with its own
 * decoder and fills a TEncodingSettings, which the caller then passes to LoadInfo; a picture skips
 * that step, as LoadImageFileInfo reads the file itself. Both loaders write through AppendLine,
 * which adds at the end of the text and clears nothing, so a second load on the same form follows
 * the first. AspectRatioText serves both paths.
 */
#include "Dialogs/InfoDlg/InfoDlg.h"

#include "engine/media/DVDRipping.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtEndian>
#include <cmath>
#include <numeric>

extern "C" {
#include <libavformat/avformat.h>
}

#include "controls/SkinArt.h"
#include "foundation/Utils.h"
#include "foundation/UtilsPicture.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "engine/export/MediaTexts.h"

using namespace InfoDlg;

namespace {

QString InfoTwoDecimals(double Value) { return FloatToStrF(Value, ffFixed, 15, 2); }

// The picture's horizontal density as its header states it (JFIF or PNG), in dots per inch; 0 when
// the header states none. Only the first bytes are read.
int32_t InfoHeaderDpi(const QString& FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) return 0;
  // A density stated beyond these 64 KB counts as none. B points into Head's buffer, so Head has
  // to stay alive and unchanged while B is read; N bounds the reads below.
  const QByteArray Head = F.read(64 * 1024);
  const auto* B = reinterpret_cast<const uchar*>(Head.constData());
  const qsizetype N = Head.size();
  if (N > 20 && B[0] == 0xFF && B[1] == 0xD8) {
    // JPEG: the JFIF segment (APP0) names its unit: 1 dots per inch, 2 dots per centimetre.
    qsizetype p = 2;
    while (p + 4 <= N && B[p] == 0xFF) {
      const uchar Marker = B[p + 1];
      // The length counts its own two bytes but not the two marker bytes, so the next segment
      // starts at p + 2 + Length, and a value below 2 cannot be valid.
      const int Length = qFromBigEndian<quint16>(B + p + 2);
      if (Length < 2) break;
      // The length 5 is passed because the identifier includes its closing zero byte, at which a
      // plain literal would end. The unit follows at p + 11 and the horizontal density at p + 12,
      // high byte first.
      if (Marker == 0xE0 && p + 4 + 12 <= N && Head.mid(p + 4, 5) == QByteArray("JFIF\0", 5)) {
        const int Unit = B[p + 11];
        const int X = qFromBigEndian<quint16>(B + p + 12);
        if (Unit == 1) return X;
        // 118 dots per centimetre x 2.54 = 299.72, which gives 300.
        if (Unit == 2) return int32_t(std::lround(X * 2.54));
        return 0;
      }
      // Compressed picture data follows the start-of-scan marker, and it cannot be walked as
      // segments.
      if (Marker == 0xDA) break;
      p += 2 + Length;
    }
    return 0;
  }
  if (N > 16 && Head.startsWith("\x89PNG\r\n\x1a\n")) {
    // Chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, the data
    // and a 4-byte checksum; the length covers the data alone, hence the step of 12 + Length.
    qsizetype p = 8;
    while (p + 8 <= N) {
      const quint32 Length = qFromBigEndian<quint32>(B + p);
      if (Head.mid(p + 4, 4) == "pHYs" && p + 8 + 9 <= N) {
        const quint32 X = qFromBigEndian<quint32>(B + p + 8);
        // Unit 1 means dots per metre: 11811 x 0.0254 = 299.9994, which gives 300. Any other unit
        // states only the shape of a pixel, not a density.
        if (B[p + 16] == 1) return int32_t(std::lround(X * 0.0254));
        return 0;
      }
      // PNG puts pHYs before the first IDAT, so the search can end there. A length above N would
      // lead past the bytes read.
      if (Head.mid(p + 4, 4) == "IDAT" || Length > quint32(N)) break;
      p += 12 + qsizetype(Length);
    }
  }
  return 0;
}

// Rounds halves to the even neighbour.
int32_t InfoRoundEven(double V) { return int32_t(std::nearbyint(V)); }

}  // namespace

// A Ratio below 1, zero and negatives included, is replaced by Width / Height, so callers without
// a ratio can pass -1. An upright 1080 x 1920 gives 0.5625, which is near no known ratio and comes
// out with two decimals. Height 0 then gives an empty text.
QString AspectRatioText(float Ratio, int32_t Width, int32_t Height) {
  double d = Ratio;
  if (std::trunc(d) < 1) {
    if (Height == 0) return QString();
    d = double(Width) / double(Height);
  }
  struct TKnown {
    float Ratio, Tolerance;
    const char* Name;
  };
  // The square ratio has the others' narrow tolerance: a wide one would name every ratio up to 2 "1:1".
  static const TKnown Known[] = {{1.333f, 0.03f, "4:3"},   {1.25f, 0.05f, "5:4"},  {1.777f, 0.03f, "16:9"},
                                 {1.6f, 0.02f, "16:10"},   {1.666f, 0.03f, "15:9"}, {1.5f, 0.03f, "15:10"},
                                 {1.375f, 0.03f, "11:8"},  {1.0f, 0.03f, "1:1"}};
  // The first match wins, so the table's order matters where ranges overlap: 1.35 lies within both
  // 4:3 (1.303 to 1.363) and 11:8 (1.345 to 1.405) and is named "4:3".
  for (const TKnown& K : Known)
    if (d >= double(K.Ratio) - double(K.Tolerance) && d <= double(K.Ratio) + double(K.Tolerance))
      return QString::fromLatin1(K.Name);
  return InfoTwoDecimals(d);
}

// Settings is touched only after the file has opened, so a failure leaves its earlier content in
// place.
bool FillEncodingSettings(const QString& FileName, TEncodingSettings& Settings, TInfoFrameSize Size, QString* Error) {
  TFFDecoder Decoder;
  if (!Decoder.LoadFile(FileName)) {
    if (Error) *Error = Decoder.LastErrMsg();
    return false;
  }
  TInputInfo& Info = Settings.InputInfo;
  // The reset drops the streams of an earlier probe, as the loop below only appends, and leaves
  // the frame size 0 x 0 for a file without video or for Size None.
  Info = TInputInfo();
  Info.FileStreamInfo = Decoder.FileStreamInfo();
  // A DVD title shows its caption, never its pseudo name.
  const QString Caption = IsDVDFileName(FileName) ? DVDClipCaption(FileName) : QString();
  Info.FileName = Caption.isEmpty() ? Decoder.FileName() : Caption;
  Info.FormatName = Decoder.FormatName();
  // Every stream of its kind, wherever it stands among the others.
  if (const AVFormatContext* F = Decoder.FileHandle())
    for (unsigned i = 0; i < F->nb_streams; ++i) {
      // Cover art is stored as a video stream flagged as an attached picture. It is passed over,
      // or a music file would seem to hold video and the cover could set the file's frame size.
      const AVMediaType Type = F->streams[i]->codecpar->codec_type;
      if (Type == AVMEDIA_TYPE_VIDEO && !(F->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        Info.VideoStreams.push_back(Decoder.GetVideoStreamInfos(int32_t(i)));
      else if (Type == AVMEDIA_TYPE_AUDIO)
        Info.AudioStreams.push_back(Decoder.GetAudioStreamInfos(int32_t(i)));
    }
  if (!Info.VideoStreams.empty() && Size != TInfoFrameSize::None) {
    const TVideoStreamInfo& V = Info.VideoStreams.front();
    Info.FileWidth = V.Width;
    Info.FileHeigth = V.Height;
    // A stream 720 wide with a display ratio of 16:9 gets the height 720 x 9 / 16 = 405, whatever
    // its coded height. Without a usable ratio the coded height set above stays.
    if (Size == TInfoFrameSize::DisplayHeight && V.DAR.num != 0 && V.DAR.den != 0)
      Info.FileHeigth = int32_t(std::lround(double(V.Width) * V.DAR.den / V.DAR.num));
  }
  Decoder.CloseFile();
  return true;
}

TInfoForm::TInfoForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("InfoForm"));
  setWindowTitle(QStringLiteral("Информация"));
  setModal(true);
  resize(425, 417);
  auto* Box = new QVBoxLayout(this);
  Box->setContentsMargins(12, 12, 12, 12);
  Box->setSpacing(10);
  auto* Top = new QHBoxLayout;
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("info"), 32, 32, SkinAccent)));
  Image1->setFixedSize(32, 32);
  sLabel1 = new QLabel(QStringLiteral("Подробная информация о файле:"), this);
  sLabel1->setObjectName(QStringLiteral("sLabel1"));
  Top->addWidget(Image1);
  Top->addWidget(sLabel1, 1);
  Box->addLayout(Top);
  InfoMemo = new QTextEdit(this);
  InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
  InfoMemo->setReadOnly(true);
  InfoMemo->setAcceptRichText(false);
  // Unwrapped lines keep each value in its tab column, however long it is.
  InfoMemo->setLineWrapMode(QTextEdit::NoWrap);
  InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  InfoMemo->setFocusPolicy(Qt::ClickFocus);
  InfoMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The tab counts given to Line rely on this stop of eight "x" widths; another width or font can
  // put the values out of column.
  InfoMemo->setTabStopDistance(InfoMemo->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 8);
  Box->addWidget(InfoMemo, 1);
  auto* Bottom = new QHBoxLayout;
  Bottom->addStretch(1);
  CancelButton = new QPushButton(QStringLiteral("Закрыть"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setDefault(true);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  Bottom->addWidget(CancelButton);
  Box->addLayout(Bottom);
  HideCaret();
}

void TInfoForm::AppendLine(const QString& Text) {
  // As plain text: tags that look like markup or hold control characters show as they are.
  QTextCursor C(InfoMemo->document());
  C.movePosition(QTextCursor::End);
  // A new document already has one empty block, which takes the first line. FLines covers a first
  // line that was itself empty: the document still counts as empty then, yet the next line needs
  // its own block.
  if (!InfoMemo->document()->isEmpty() || FLines > 0) C.insertBlock();
  C.insertText(Text);
  ++FLines;
}

// Text selectable by keyboard shows a caret even when read-only; zero width hides it and keeps the
// selection working.
void TInfoForm::HideCaret() { InfoMemo->setCursorWidth(0); }

void TInfoForm::Line(const QString& Label, int32_t Tabs, const QString& Value) {
  AppendLine(Label + QLatin1Char(':') + QString(Tabs, QLatin1Char('\t')) + Value);
}

void TInfoForm::LoadInfo(const TEncodingSettings* EncodingSettings, bool IsVideo) {
  if (!EncodingSettings) return;
  const TInputInfo& I = EncodingSettings->InputInfo;
  const TFileStreamInfo& S = I.FileStreamInfo;
  const QString Kbit = QLatin1Char(' ') + TxtUnitKbit;
  Line(TxtMediaFileName, 2, I.FileName);
  Line(TxtMediaFormat, 3, I.FormatName);
  // A negative duration is shown as zero.
  if (IsVideo) Line(TxtMediaDuration, 2, FormatTimeWithSeparator(std::max<int64_t>(S.Duration, 0), false, QLatin1Char(':')));
  // FileName may be a DVD caption instead of a path; when it names no file, -1 stands in for the
  // size.
  Line(TxtMediaFileSize, 2, FormatFileSize(QFileInfo(I.FileName).isFile() ? GetFileSizeByName(I.FileName) : -1));
  if (IsVideo) Line(TxtMediaTotalBitrate, 2, QString::number(S.BitRate / 1000) + Kbit);
  // This depends on the video streams alone, not on IsVideo, and shows the size chosen by the Size
  // given to FillEncodingSettings.
  if (!I.VideoStreams.empty())
    Line(TxtMediaFrameSize, 2, QStringLiteral("%1 x %2").arg(I.FileWidth).arg(I.FileHeigth));
  if (IsVideo) {
    auto Tag = [&](const QString& Label, int32_t Tabs, const QString& Value) {
      if (!Value.trimmed().isEmpty()) Line(Label, Tabs, Value.trimmed());
    };
    Tag(TxtMediaAuthor, 2, S.Author);
    Tag(TxtMediaAlbum, 3, S.Album);
    Tag(TxtMediaTitle, 2, S.Title);
    // The year is text in the container's tags: only a number above 1 makes a line.
    bool Number = false;
    const int Year = S.Year.trimmed().toInt(&Number);
    if (Number && Year > 1) Line(TxtMediaYear, 2, QString::number(Year));
    Tag(TxtMediaCopyright, 2, S.Copyright);
    Tag(TxtMediaComment, 2, S.Comment);

    // Streams are numbered from 1, and only when there are two or more of the kind.
    auto Header = [&](const QString& Name, size_t Count, size_t Index) {
      AppendLine(Count >= 2 ? Name + QLatin1Char(' ') + QString::number(Index + 1) : Name);
    };
    auto Language = [&](const QString& L) {
      if (!L.trimmed().isEmpty()) Line(TxtMediaLanguage, 3, L);
    };
    AppendLine(QString());
    for (size_t v = 0; v < I.VideoStreams.size(); ++v) {
      const TVideoStreamInfo& V = I.VideoStreams[v];
      Header(TxtMediaVideoStream, I.VideoStreams.size(), v);
      Line(TxtMediaCodec, 3, V.CodecName);
      Line(TxtMediaBitrate, 3, QString::number(V.BitRate / 1000) + Kbit);
      const bool HasDar = V.DAR.num != 0 && V.DAR.den != 0;
      // Dividing as double keeps the fraction: 720 / 16 x 9 = 405. An exact half goes to the even
      // number, so 72 wide at 16:9 is 40.5 and shows 40.
      const int32_t H = HasDar ? InfoRoundEven(double(V.Width) / V.DAR.num * V.DAR.den) : V.Height;
      Line(TxtMediaFrameSize, 2, QStringLiteral("%1x%2").arg(V.Width).arg(H));
      // Small fractions such as 16:9 are shown as stated. One with a part above 99, such as
      // 160:67, goes through AspectRatioText for a known name or decimals.
      const bool SmallDar = V.DAR.num >= 1 && V.DAR.num <= 99 && V.DAR.den >= 1 && V.DAR.den <= 99;
      Line(TxtMediaAspectRatio, 1,
           SmallDar ? QStringLiteral("%1:%2").arg(V.DAR.num).arg(V.DAR.den)
                    : AspectRatioText(V.DisplayAspectRatio, V.Width, V.Height));
      // 30000 / 1001 shows as 29.97; a zero denominator shows as a rate of 0.
      const double Rate = V.FrameRate.den != 0 ? double(V.FrameRate.num) / V.FrameRate.den : 0.0;
      Line(TxtMediaFrameRate, 2, InfoTwoDecimals(Rate) + QLatin1Char(' ') + TxtMediaFramesPerSecond);
      Language(V.Language);
    }
    AppendLine(QString());
    for (size_t a = 0; a < I.AudioStreams.size(); ++a) {
      const TAudioStreamInfo& A = I.AudioStreams[a];
      Header(TxtMediaAudioStream, I.AudioStreams.size(), a);
      Line(TxtMediaCodec, 3, A.CodecName);
      Line(TxtMediaBitrate, 3, QString::number(A.BitRate / 1000) + Kbit);
      Line(TxtMediaChannelCount, 1, QString::number(A.Channels));
      Line(TxtMediaSampleRate, 1, QString::number(A.SampleRate));
      Language(A.Language);
    }
  }
  // Moves the widget's own cursor to the top, so the view starts at the first line with nothing
  // selected.
  InfoMemo->moveCursor(QTextCursor::Start);
  HideCaret();
}

bool TInfoForm::LoadImageFileInfo(const QString& FileName, QString* Error) {
  QImageReader Reader(FileName);
  // The stored size is wanted here, as the turn is worked out from the EXIF value below.
  Reader.setAutoTransform(false);
  const QSize Stored = Reader.size();
  const QString Type = QString::fromLatin1(Reader.format()).toUpper();
  HideCaret();
  if (!Stored.isValid() || Stored.width() <= 0 || Stored.height() <= 0 || Type.isEmpty()) {
    if (Error) *Error = Reader.errorString();
    return false;
  }
  // Orientations 5 to 8 exchange the sides: 6000 x 4000 stored with value 6 is shown as 4000 x
  // 6000.
  int32_t W = Stored.width(), H = Stored.height();
  // A quarter turn stated in the EXIF block of a ".jpg" file shows the picture upright.
  if (QFileInfo(FileName).suffix().toLower() == QStringLiteral("jpg"))
    if (const int32_t O = GetExifOrientation(FileName); O >= 5 && O <= 8) std::swap(W, H);
  Line(TxtMediaFileType, 2, Type);
  Line(TxtMediaFrameSize, 2, QStringLiteral("%1x%2").arg(W).arg(H));
  // Both sides were checked to be above 0, so g is at least 1 and the divisions below are defined.
  const int32_t g = std::gcd(W, H);
  const QString R = AspectRatioText(-1, W, H);
  const QString F = QStringLiteral("%1:%2").arg(W / g).arg(H / g);
  // The reduced fraction is added only where it tells more: 2000 x 800 gives 2.5 with (5:2) after
  // it. A named ratio stands alone, so 1000 x 600 reads "15:9" without 5:3, and with g = 1 the
  // fraction would only repeat the frame size.
  Line(TxtMediaAspectRatio, 1, (R == F || g == 1 || R.contains(QLatin1Char(':'))) ? R : R + QStringLiteral(" (") + F + QLatin1Char(')'));
  const int32_t Dpi = InfoHeaderDpi(FileName);
  // 96 is shown when the header gives no density, as for any format other than JPEG and PNG.
  AppendLine(QStringLiteral("DPI:\t\t\t") + QString::number(Dpi > 0 ? Dpi : 96));
  InfoMemo->moveCursor(QTextCursor::Start);
  HideCaret();
  return true;
}
