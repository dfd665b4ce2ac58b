/*
 * Drives the quality page through its own fields, bar and boxes and checks that the stored frame
 * size, the bit rate and the default preset agree with what the page shows. A test takes an entry
 * of the shipped database, loads it into the page, changes a control and then calls the handler or
 * sends the key that makes the page react. Expected rates are worked out from the page's current
 * size, frame rate and quality factors, so they follow the loaded entry. MaxW and MaxH are both
 * input and result of a load: a test that depends on the host's limits sets them before loading
 * and again before the next load.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>
#include <cmath>

#include "Dialogs/DlgCreateVideo/ExportTestSupport.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "engine/export/Codecs.h"
#include "engine/export/ExportPresets.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "platform/base/Format.h"
#include "platform/base/MathUtils.h"
#include "support/ModalSupport.h"

namespace frame_quality_test {

// Section 0 holds the file formats, 1 the devices and 2 the sites. Section and Group are positions
// in the shipped database, so moving its groups breaks these lookups, while an entry may move
// within its group because it is found by name.
TDevicePresets* Entry(TFramePagePresets& Page, int32_t Section, int32_t Group, const QString& Name) {
  const TGroupDevices* g = Page.DatabasePresets->GetSection(Section)->GetGroup(Group);
  return g->GetDevice(g->FindDevice(Name));
}

// Asks whether a button would show if the page were shown. Several tests never show the page, and
// plain isVisible() would then count 0.
int32_t VisibleButtons(const TFrameQuality& Q) {
  int32_t n = 0;
  for (const QToolButton* b : Q.ButtonCodecs) n += b->isVisibleTo(&Q) ? 1 : 0;
  return n;
}

// Reads the number before the first blank, as in "2000 Кбит"; a text that starts with no number
// counts as 0.
int32_t BitrateKbit(const TFrameQuality& Q) { return Q.EditBitrate->text().section(QLatin1Char(' '), 0, 0).toInt(); }

// The bar's kbit/s at a position, as the page computes it.
int64_t KbitAt(const TFrameQuality& Q, int64_t Position) {
  // The position stands for bits per pixel and frame, shifted by 1111 and scaled by 10000. With
  // 1280x720, 25 frames a second and both quality factors at 1, position 2111 gives 0.3222 *
  // 921600 * 25 = 7423488 bit/s.
  const double v = (Position + 1111) / 10000.0;
  // The rounding is done in bit/s and the integer division then cuts the rest, so 7423488 becomes
  // 7423. Rounding in kbit/s instead could differ by one from the page's value.
  return Round(v * Q.FFrameSize.X * Q.FFrameSize.Y * Q.FFrameRate / Q.FCodecQualityIndex / Q.FFrameSizeQualityIndex) / 1000;
}

// Presets is declared first and so destroyed last: the page goes before the database whose raw
// pointer Load hands it.
struct TQualityPage {
  TShippedPresetsPage Presets;
  TFrameQuality Quality;
  // Duration is in milliseconds. The last argument turns preset mode off; the device test passes
  // true itself to get one button per preset.
  void Load(TDevicePresets* Entry, int64_t Duration = 60000, TPoint Size = TPoint(1280, 720)) {
    Quality.LoadPresets(Entry, Size, Duration, Presets.Page.DatabasePresets.get(), false);
  }
};

// Covers a load with no typing: the format and its codecs are found, the list of sizes ends at the
// limit, and the preset holds the same rate and size as the fields.
TEST(FrameQuality, FormatEntryGivesTheFormatsCodecsAndSizesUpToTheLimit) {
  TQualityPage s;
  TDevicePresets* mp4 = Entry(s.Presets.Page, 0, 0, QStringLiteral("MP4 (H.264)"));
  ASSERT_NE(mp4, nullptr);
  s.Load(mp4);
  TFrameQuality& q = s.Quality;
  const TMediaFormat* format = q.Formats->GetFormat(q.Formats->IndexFormat());
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Ext, QStringLiteral("mp4"));
  // The page has room for six codec buttons, so a format with more codecs still shows six.
  EXPECT_EQ(VisibleButtons(q), std::min(6, format->CountVideoCodecs()));
  ASSERT_NE(q.GetActiveCodec(), nullptr);
  // FromFormat is the codec's index in the format's own list; the codec found there must match the
  // default preset.
  EXPECT_TRUE(format->GetVideoCodec(q.GetActiveCodec()->FromFormat)->IsThisCodec(q.DefaultPreset()->OO));
  ASSERT_FALSE(q.FFrameSizes.empty());
  EXPECT_EQ(q.FFrameSizes.back(), TPoint(q.MaxW, q.MaxH));
  EXPECT_EQ(q.MaxW, mp4->GetMaxFrameSize(QString()).X);
  // Neighbours in the list must differ by at least 8 in one side, so that near duplicates such as
  // 1280x720 and 1280x718 do not both appear.
  for (size_t i = 1; i < q.FFrameSizes.size(); ++i)
    EXPECT_FALSE(std::abs(q.FFrameSizes[i].X - q.FFrameSizes[i - 1].X) < 8 &&
                 std::abs(q.FFrameSizes[i].Y - q.FFrameSizes[i - 1].Y) < 8);
  // The bit rate that stays is the bar's.
  EXPECT_EQ(BitrateKbit(q), KbitAt(q, q.PosBarBitrate->Position()));
  // The page counts in kbit/s and the preset in bit/s, hence the factor 1000.
  EXPECT_EQ(q.DefaultPreset()->OO.VideoBitrate, q.FVideoBitrate * 1000);
  EXPECT_EQ(q.DefaultPreset()->OO.FrameSize, SizeToText(q.FFrameSize));
  // Extra panel shown once after the first load, not toggled again.
  EXPECT_TRUE(q.PanelOther->isVisibleTo(&q));
  s.Load(mp4);
  EXPECT_TRUE(q.PanelOther->isVisibleTo(&q));
}

// The three sides of the estimate: bar -> kbit, typed kbit -> bar, typed file size -> kbit.
TEST(FrameQuality, BarBitrateAndFileSizeFollowOneAnother) {
  TQualityPage s;
  s.Load(Entry(s.Presets.Page, 0, 0, QStringLiteral("MP4 (H.264)")), 120000);
  TFrameQuality& q = s.Quality;
  // 40 and 3200 are the two ends of the bar.
  for (const int64_t position : {40, 1000, 2111, 3200}) {
    SCOPED_TRACE(position);
    q.PosBarBitrate->SetPosition(position);
    // The argument tells the page which control changed; the other two are then worked out from
    // it. Passing the wrong sender would compute in the wrong direction.
    q.SetBitrateValue(q.PosBarBitrate);
    // The rate is held between 32 and 50000 kbit/s, so an end of the bar can give a clamped value
    // and not the formula's.
    const int64_t kbit = std::clamp<int64_t>(KbitAt(q, position), 32, 50000);
    EXPECT_EQ(q.FVideoBitrate, kbit);
    EXPECT_EQ(q.EditBitrate->text(), QString::number(kbit) + QStringLiteral(" Кбит"));
    // 8388608 is the number of bits in a megabyte of 1024 * 1024 bytes. At 2000 kbit/s of video
    // and 128 of audio, two minutes take 2128 * 1000 * 120 / 8388608 = 30.4, shown as 30.
    EXPECT_EQ(q.EditFileSize->Text(), QString::number(Round((kbit + q.FAudioBitrate) * 1000.0 * 120 / 8388608.0)));
  }
  // The second and third rows lie outside the range and must be moved to its nearest end: 10
  // becomes 32 and 90000 becomes 50000.
  struct Typed {
    QString Text;
    int32_t Kbit;
  };
  for (const Typed& t : {Typed{QStringLiteral("2000 Кбит"), 2000}, Typed{QStringLiteral("10 Кбит"), 32},
                         Typed{QStringLiteral("90000 Кбит"), 50000}}) {
    SCOPED_TRACE(t.Text.toStdString());
    q.EditBitrate->setText(t.Text);
    q.SetBitrateValue(q.EditBitrate);
    EXPECT_EQ(q.FVideoBitrate, t.Kbit);
  }
  q.EditBitrate->setText(QStringLiteral("2000 Кбит"));
  q.SetBitrateValue(q.EditBitrate);
  // The inverse of KbitAt. With 1280x720, 25 frames a second and factors of 1, 2000 kbit/s gives
  // 0.0868, and 868 - 1111 is below zero, so the bar rests at 40 while the typed rate stays 2000.
  // Bar and rate may therefore disagree at the ends.
  const double v = 2000 * 1000.0 / (double(q.FFrameSize.X) * q.FFrameSize.Y) / q.FFrameRate * q.FCodecQualityIndex *
                   q.FFrameSizeQualityIndex;
  EXPECT_EQ(q.PosBarBitrate->Position(), std::clamp<int64_t>(Round(v * 10000 - 1111), 40, 3200));
  q.EditBitrate->setText(QStringLiteral("2000"));  // no unit: nothing happens
  q.SetBitrateValue(q.EditBitrate);
  EXPECT_EQ(q.FVideoBitrate, 2000);

  // 30 MB in two minutes: 30 * 8388608 / 120 / 1000 kbit/s minus the audio.
  q.EditFileSize->SetText(QStringLiteral("30"));
  // Setting the text is enough here, no handler is called by hand. 251658240 bits over 120 seconds
  // are 2097 kbit/s after rounding; with 128 of audio, 1969 would be left for the video.
  EXPECT_EQ(q.FVideoBitrate, Round(30 * 8388608.0 / 120 / 1000) - q.FAudioBitrate);
  // A size that needs more than the cap stops at 50000 kbit/s and the bar's end; Enter rewrites it.
  q.EditFileSize->SetText(QStringLiteral("9999"));
  EXPECT_EQ(q.FVideoBitrate, 50000);
  EXPECT_EQ(q.PosBarBitrate->Position(), 3200);
  // While typing, the field keeps the 9999 although the rate has stopped at the cap. Enter puts in
  // the size that the capped rate really gives: with 128 kbit/s of audio that is 50128 * 1000 *
  // 120 / 8388608, shown as 717.
  q.EditFrameSizeKeyDown(q.EditFileSize, Qt::Key_Return);
  EXPECT_EQ(q.EditFileSize->Text(), QString::number(Round((50000 + q.FAudioBitrate) * 1000.0 * 120 / 8388608.0)));
}

// What cannot be computed stays as it was: no division by a zero size, rate or duration.
TEST(FrameQuality, ZeroSizeRateOrDurationDividesNothing) {
  TQualityPage s;
  TDevicePresets* mp4 = Entry(s.Presets.Page, 0, 0, QStringLiteral("MP4 (H.264)"));
  // With a duration of 0 no file size can be worked out, so the field is empty and read-only, and
  // a text set from code must leave the rate alone.
  s.Load(mp4, 0);
  TFrameQuality& q = s.Quality;
  EXPECT_TRUE(q.EditFileSize->Text().isEmpty());
  EXPECT_TRUE(q.EditFileSize->ReadOnly());
  const int32_t kbit = q.FVideoBitrate;
  q.EditFileSize->SetText(QStringLiteral("50"));
  EXPECT_EQ(q.FVideoBitrate, kbit);

  s.Load(mp4, 60000);
  struct Row {
    const char* What;
    TPoint Size;
    float Rate;
  };
  // The page's fields are set directly, because a loaded entry brings a usable size and rate of
  // its own.
  for (const Row& r : {Row{"zero size", TPoint(0, 0), 25.0f}, Row{"zero rate", TPoint(640, 360), 0.0f}}) {
    SCOPED_TRACE(r.What);
    q.FFrameSize = r.Size;
    q.FFrameRate = r.Rate;
    const int32_t before = q.FVideoBitrate;
    const int64_t bar = q.PosBarBitrate->Position();
    // All three directions are tried. From the bar a zero size or rate would give 0 kbit/s, which
    // the clamp would turn into 32; from the typed values the way back to a position would divide
    // by zero. Neither the rate nor the bar may move.
    for (QObject* sender : {static_cast<QObject*>(q.PosBarBitrate), static_cast<QObject*>(q.EditBitrate),
                            static_cast<QObject*>(q.EditFileSize)})
      q.SetBitrateValue(sender);
    EXPECT_EQ(q.FVideoBitrate, before);
    EXPECT_EQ(q.PosBarBitrate->Position(), bar);
  }
  // A site limit of height 0 is not a ratio.
  q.MaxW = 1920;
  q.MaxH = 0;
  s.Load(Entry(s.Presets.Page, 2, 0, QStringLiteral("Видеохостинг")));
  EXPECT_EQ(q.MaxH, 0);
}

// A size outside the entry's limits is refused in words: Enter says which sizes the format takes and
// which size is kept, the field shows that size, and leaving the field says nothing more.
TEST(FrameQuality, TypedSizesAreHeldWithinTheLimitsOnEnter) {
  TQualityPage s;
  s.Load(Entry(s.Presets.Page, 0, 0, QStringLiteral("MP4 (H.264)")));
  TFrameQuality& q = s.Quality;
  // The keys are typed into a focused field, which needs the page on screen.
  q.show();
  struct Row {
    QString Typed;
    TPoint Stored;
    bool Refused;
  };
  // Each side is held on its own and the typed shape is not kept: 640x9999 keeps its width of 640
  // and takes the largest height. The smallest side is 32.
  const Row rows[] = {{QStringLiteral("9999x9999"), TPoint(q.MaxW, q.MaxH), true},
                      {QStringLiteral("20x20"), TPoint(32, 32), true},
                      {QStringLiteral("640x9999"), TPoint(640, q.MaxH), true},
                      {QStringLiteral("640x360"), TPoint(640, 360), false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Typed.toStdString());
    q.EditFrameSize->setFocus();
    // Selecting the old text makes the first key replace it; otherwise the new size would be added
    // to the old one.
    q.EditFrameSize->selectAll();
    QTest::keyClicks(q.EditFrameSize, r.Typed);
    EXPECT_EQ(q.EditFrameSize->text(), r.Typed) << "the field is not rewritten while typing";
    if (r.Refused) {
      // Enter opens a modal box and would block here, so ShownMessage presses the key, reads the
      // text and answers the box.
      const QString Said = ShownMessage([&] { QTest::keyClick(q.EditFrameSize, Qt::Key_Return); });
      EXPECT_EQ(Said, Format(TxtMessageFrameSizeOutOfRange, {r.Typed, SizeToText(TPoint(q.MaxW, q.MaxH)),
                                                             SizeToText(r.Stored)}));
    } else {
      QTest::keyClick(q.EditFrameSize, Qt::Key_Return);
    }
    EXPECT_EQ(q.FFrameSize, r.Stored);
    EXPECT_EQ(q.EditFrameSize->text(), SizeToText(r.Stored));
    EXPECT_EQ(q.DefaultPreset()->OO.FrameSize, SizeToText(r.Stored));
    // Leaving the field refuses nothing again (a second message would block here).
    q.EditFrameSizeExit();
    EXPECT_EQ(q.EditFrameSize->text(), SizeToText(r.Stored));
  }
  q.EditFrameSize->selectAll();
  for (const QChar c : QStringLiteral("1280х720")) {  // Cyrillic х
    // Key code 0 with a text imitates a layout whose letter has no key code of its own, so the
    // page has to go by the text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(q.EditFrameSize, &press);
  }
  EXPECT_EQ(q.EditFrameSize->text(), QStringLiteral("1280x720"));
  // The size is stored while typing, without Enter or leaving the field.
  EXPECT_EQ(q.FFrameSize, TPoint(1280, 720));
  // A width alone is completed with the listed size of the nearest width.
  q.EditFrameSize->setText(QStringLiteral("1270"));
  q.EditFrameSizeKeyDown(q.EditFrameSize, Qt::Key_Return);
  // The comparison is strict, so of two sizes equally near the first in the list wins.
  TPoint nearest = q.FFrameSizes[0];
  for (const TPoint e : q.FFrameSizes)
    if (std::abs(e.X - 1270) < std::abs(nearest.X - 1270)) nearest = e;
  EXPECT_EQ(q.EditFrameSize->text(), SizeToText(nearest));
  // A null character means that the key is swallowed. U+0427 is the letter Ч, which sits on the X
  // key of the Russian layout, so typing with the wrong layout still gives an x.
  EXPECT_EQ(TFrameQuality::FrameSizeKey(QLatin1Char('a')), QChar(0));
  EXPECT_EQ(TFrameQuality::FrameSizeKey(QChar(0x0427)), QLatin1Char('x'));
}

// A size typed beyond an entry's limits is held within them: the page says beside the field which
// size the video will be written at (also when the codec evens it), Enter refuses it in a message,
// and the page says nothing for a size written as typed. The HD kind's page reaches full HD.
TEST(FrameQuality, ThePageSaysWhichSizeIsWrittenWhenTheTypedOneIsNot) {
  struct TKind {
    const char* Name;
    int32_t Section, Group;
    TPoint Limit;
  };
  // Two entries reach full HD and one stops at 720p, so the same typed 1920x1080 is within the
  // limits for the first two and beyond them for the third.
  const TKind Kinds[] = {{"MP4 (стандартный)", 0, 2, TPoint(1920, 1080)},  // the HD kind's page
                         {"MP4 HD (H.264)", 0, 0, TPoint(1920, 1080)},
                         {"Смартфон HD (720p)", 1, 0, TPoint(1280, 720)}};
  for (const TKind& K : Kinds) {
    SCOPED_TRACE(K.Name);
    TQualityPage s;
    TDevicePresets* E = Entry(s.Presets.Page, K.Section, K.Group, QString::fromUtf8(K.Name));
    ASSERT_NE(E, nullptr);
    s.Load(E);
    TFrameQuality& q = s.Quality;
    q.show();
    ASSERT_EQ(TPoint(q.MaxW, q.MaxH), K.Limit);
    struct TRow {
      QString Typed;
      TPoint Written;  // (0, 0): written as typed, the page says nothing
    };
    // The second row goes beyond each limit, for example 1344x756 against 1280x720. 641x361 lies
    // within the limits but has odd sides, so it is written as 640x360.
    const TRow Rows[] = {{QStringLiteral("1920x1080"), K.Limit.X < 1920 ? K.Limit : TPoint()},
                         {SizeToText(TPoint(K.Limit.X + 64, K.Limit.Y + 36)), K.Limit},
                         {QStringLiteral("640x360"), TPoint()},
                         {QStringLiteral("641x361"), TPoint(640, 360)},
                         {QStringLiteral("20x20"), TPoint(32, 32)},
                         {SizeToText(K.Limit), TPoint()}};
    for (const TRow& R : Rows) {
      SCOPED_TRACE(R.Typed.toStdString());
      q.EditFrameSize->setFocus();
      q.EditFrameSize->selectAll();
      QTest::keyClicks(q.EditFrameSize, R.Typed);
      // The zero point marks a size written as typed; what the user typed is then itself the
      // expected size.
      const TPoint Expected = R.Written == TPoint() ? ParseSizeText(R.Typed) : R.Written;
      EXPECT_EQ(q.WrittenFrameSize(), Expected);
      EXPECT_EQ(q.LabelFrameSizeWritten->isVisible(), R.Written != TPoint());
      if (R.Written != TPoint()) {
        EXPECT_TRUE(q.LabelFrameSizeWritten->text().contains(SizeToText(R.Written)))
            << q.LabelFrameSizeWritten->text().toStdString();
      }
      // Enter shows the stored size in the field, with a message when the limits held it; the size
      // written stays.
      const TPoint Typed = ParseSizeText(R.Typed);
      // Refusing and writing another size are different cases: 641x361 makes the label appear, yet
      // Enter opens no message because both sides are within the limits.
      const bool Refused = Typed.X < 32 || Typed.Y < 32 || Typed.X > K.Limit.X || Typed.Y > K.Limit.Y;
      const QString Said = Refused ? ShownMessage([&] { QTest::keyClick(q.EditFrameSize, Qt::Key_Return); })
                                   : QString();
      if (!Refused) QTest::keyClick(q.EditFrameSize, Qt::Key_Return);
      EXPECT_EQ(Said.isEmpty(), !Refused) << Said.toStdString();
      EXPECT_EQ(q.WrittenFrameSize(), Expected);
    }
  }
}

// This codec takes a fixed set of sizes, so being within the limits is not enough.
TEST(FrameQuality, H263AcceptsOnlyItsSizes) {
  TQualityPage s;
  s.Load(Entry(s.Presets.Page, 0, 5, QStringLiteral("3GP (H.263)")));
  TFrameQuality& q = s.Quality;
  ASSERT_EQ(q.DefaultPreset()->OO.VideoCodec, QStringLiteral("h263"));
  q.EditFrameSize->setText(QStringLiteral("128x144"));
  q.EditFrameSizeKeyDown(q.EditFrameSize, Qt::Key_Return);
  EXPECT_EQ(q.FFrameSize, TPoint(128, 144));
  EXPECT_EQ(ShownMessage([&] {
              q.EditFrameSize->setText(QStringLiteral("640x480"));
              q.EditFrameSizeKeyDown(q.EditFrameSize, Qt::Key_Return);
            }),
            TxtMessageResolutionNotSupported);
  // A refused size goes to 176x144, not back to the 128x144 accepted just before.
  EXPECT_EQ(q.EditFrameSize->text(), QStringLiteral("176x144"));
  EXPECT_EQ(q.FFrameSize, TPoint(176, 144));
}

TEST(FrameQuality, DeviceEntryGivesOneButtonPerDistinctCodecAndPresetModeOnePerPreset) {
  TQualityPage s;
  TDevicePresets* phone = Entry(s.Presets.Page, 1, 0, QStringLiteral("Смартфон (Full HD)"));
  ASSERT_NE(phone, nullptr);
  s.Load(phone);
  TFrameQuality& q = s.Quality;
  // A set drops repeated combinations, so its size is the number of codecs that really differ;
  // presets that differ in frame size or bit rate alone share one button.
  QSet<QString> tuples;
  for (int32_t i = 0; i < phone->CountPresets(); ++i) {
    const TOldOutputOptions& oo = phone->GetPreset(i)->OO;
    tuples << oo.VideoCodec + '|' + oo.VideoTag + '|' + oo.VideoPreset + '|' + QString::number(oo.NormType) + '|' +
                  QString::number(oo.TargetType) + '|' + oo.FileExt;
  }
  EXPECT_EQ(static_cast<int32_t>(q.FCodecs.size()), tuples.size());
  // -1 says that the codec came from the entry's presets and has no index in a format's list.
  for (const TCodecInfo& c : q.FCodecs) EXPECT_EQ(c.FromFormat, -1);

  // The captions have to be in place before the load that builds the buttons.
  q.CaptionsForButtons = {QStringLiteral("Первый"), QStringLiteral("Второй")};
  q.LoadPresets(phone, TPoint(1280, 720), 60000, s.Presets.Page.DatabasePresets.get(), true);
  EXPECT_EQ(VisibleButtons(q), std::min(6, phone->CountPresets()));
  EXPECT_EQ(q.ButtonCodecs[0]->width(), 105);
  EXPECT_EQ(q.ButtonCodecs[0]->text(), QStringLiteral("Первый"));
  // In preset mode the chosen preset fixes the frame size, so there is no field to type it.
  EXPECT_FALSE(q.EditFrameSize->isVisibleTo(&q));
  EXPECT_EQ(q.ButtonCodecs[phone->GetDefaultPreset()]->isChecked(), true);
}

// The host's limits keep their ratio and drop to a site's height when the site's presets reach less.
TEST(FrameQuality, SiteLimitsKeepTheHostsAspect) {
  TQualityPage s;
  TFrameQuality& q = s.Quality;
  // The entry is built on the stack with a database group as its parent, but is not put into that
  // group, so the shipped lists stay as they are.
  TDevicePresets site(s.Presets.Page.DatabasePresets->GetSection(2)->GetGroup(0));
  site.FullName = QStringLiteral("site");
  for (const char* size : {"640x360", "1280x720"}) {
    auto* p = new TPreset(&site);
    InitOldOutputOptions(p->OO);
    p->OO.FileExt = QStringLiteral("mp4");
    p->OO.VideoCodec = QStringLiteral("libx264");
    p->OO.AudioCodec = QStringLiteral("libfaac");
    p->OO.FrameRate = QStringLiteral("25");
    p->OO.FrameSize = QLatin1String(size);
    p->OO.VideoBitrate = 2000000;
    p->OO.AudioBitrate = 128000;
    site.AddPreset(p);
  }
  // The default is the smaller preset, 640x360. The limit expected below is still 1280x720, so it
  // comes from the largest preset and not from the default one.
  site.SetDefaultPreset(0);
  q.MaxW = 1920;
  q.MaxH = 1080;
  s.Load(&site);
  EXPECT_EQ(TPoint(q.MaxW, q.MaxH), TPoint(1280, 720));
  // The load above lowered both limits to 1280x720; without setting them again the second load
  // would start from those.
  q.MaxW = 1920;
  q.MaxH = 1080;
  s.Load(Entry(s.Presets.Page, 2, 0, QStringLiteral("Видеохостинг")));
  EXPECT_EQ(TPoint(q.MaxW, q.MaxH), TPoint(1920, 1080));
}

TEST(FrameQuality, OriginalModesTakeTheLimitsAndTheDefaultRate) {
  TQualityPage s;
  TFrameQuality& q = s.Quality;
  TDevicePresets entry(s.Presets.Page.DatabasePresets->GetSection(0)->GetGroup(0));
  entry.FullName = QStringLiteral("original");
  auto* p = new TPreset(&entry);
  InitOldOutputOptions(p->OO);
  p->OO.FileExt = QStringLiteral("mp4");
  p->OO.VideoCodec = QStringLiteral("libx264");
  p->OO.AudioCodec = QStringLiteral("libfaac");
  p->OO.AudioBitrate = 128000;
  // The preset names neither a size nor a rate and leaves all three to the page. The load must
  // replace them with real values, since the bit rate formula needs a size and a frame rate.
  p->FrameSizeMode = fsmOriginalSize;
  p->FrameRateMode = frmOriginalRate;
  p->VideoBitrateMode = vbmAuto;
  entry.AddPreset(p);
  entry.SetDefaultPreset(0);
  // These limits stand for the original size: the stored size must be exactly 1280x720 and its
  // mode becomes fsmSize. The missing frame rate becomes 29.97.
  q.MaxW = 1280;
  q.MaxH = 720;
  s.Load(&entry);
  const TPreset* d = q.DefaultPreset();
  EXPECT_EQ(d->FrameSizeMode, fsmSize);
  EXPECT_EQ(d->OO.FrameSize, QStringLiteral("1280x720"));
  EXPECT_EQ(d->OO.FrameRate, QStringLiteral("29.97"));
  EXPECT_EQ(q.FVideoBitrate, KbitAt(q, q.PosBarBitrate->Position()));
}

TEST(FrameQuality, ExtraPanelDefaultsAndTheFlvRates) {
  TQualityPage s;
  TFrameQuality& q = s.Quality;
  s.Load(Entry(s.Presets.Page, 0, 5, QStringLiteral("FLV (Flash Video)")));
  struct Row {
    QString Rate;
    int32_t Stored;
  };
  // The flv entry stores 11025, 22050 or 44100 Hz, so each other rate is moved to one of them:
  // 8000 goes up, 32000 and 48000 go down.
  for (const Row& r : {Row{QStringLiteral("8000"), 11025}, Row{QStringLiteral("32000"), 22050},
                       Row{QStringLiteral("48000"), 44100}}) {
    q.ComboBoxSamples->setCurrentIndex(q.ComboBoxSamples->findText(r.Rate));
    // findText gives -1 for a rate the box does not list, which clears the selection; the rate is
    // then added and selected so that the row can still be tried.
    if (q.ComboBoxSamples->currentIndex() < 0) {
      q.ComboBoxSamples->addItem(r.Rate);
      q.ComboBoxSamples->setCurrentIndex(q.ComboBoxSamples->count() - 1);
    }
    q.SaveFromOtherParams();
    EXPECT_EQ(q.DefaultPreset()->OO.AudioSampleRate, r.Stored) << r.Rate.toStdString();
  }
  // Texts that are no numbers fall back to 32000 Hz (then 22050 for flv) and 128 kbit/s.
  q.ComboBoxSamples->addItem(QStringLiteral("abc"));
  q.ComboBoxSamples->setCurrentIndex(q.ComboBoxSamples->count() - 1);
  q.ComboBoxBitrates->setEditText(QStringLiteral("x"));
  q.SaveFromOtherParams();
  EXPECT_EQ(q.DefaultPreset()->OO.AudioSampleRate, 22050);
  EXPECT_EQ(q.DefaultPreset()->OO.AudioBitrate, 128000);
}

TEST(FrameQuality, UploadBoxIsRefusedWithoutTheTool) {
  TFrameQuality q;
  // The click sets the mark before the page can refuse, so after the message the page has to take
  // it off again.
  EXPECT_EQ(ShownMessage([&] { q.CheckBoxPostWeb->click(); }), TxtInfoYouTubeModuleNotFound);
  EXPECT_FALSE(q.CheckBoxPostWeb->isChecked());
}

}  // namespace frame_quality_test
