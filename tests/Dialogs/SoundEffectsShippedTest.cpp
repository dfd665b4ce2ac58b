// The shipped sound effects: the writer gives the same bytes every run, and the catalogue the build
// wrote loads whole, every entry a sound that decodes, with one new sound and one new category.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>

#include "Dialogs/FrameAddSounds/SoundCatalogue.h"
#include "Dialogs/FrameAddSounds/SoundEffectsWriter.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/media/FFDecoder.h"
#include "support/TestSupport.h"

namespace {

// Keys are paths relative to Folder, so maps of two different folders can be compared. QMap sorts
// them, which makes the order in which the disk lists its files irrelevant.
QMap<QString, QByteArray> Contents(const QString& Folder) {
  QMap<QString, QByteArray> Files;
  QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString F = It.next();
    QFile In(F);
    if (In.open(QIODevice::ReadOnly)) Files.insert(F.mid(Folder.size()), In.readAll());
  }
  return Files;
}

}  // namespace

TEST(SoundEffectsShipped, TheWriterGivesTheSameBytesEveryRun) {
  const QString A = MakeTestDir(QStringLiteral("sfx-a")), B = MakeTestDir(QStringLiteral("sfx-b"));
  QString Error;
  ASSERT_TRUE(WriteSoundEffects(A, &Error)) << Error.toStdString();
  ASSERT_TRUE(WriteSoundEffects(B, &Error)) << Error.toStdString();
  const auto First = Contents(A), Second = Contents(B);
  // Two empty results would also be equal, so a minimum count comes first.
  ASSERT_GE(First.size(), 20);
  // With equal key lists, walking First alone covers the files of both runs.
  EXPECT_EQ(First.keys(), Second.keys());
  qint64 Total = 0;
  for (auto It = First.cbegin(); It != First.cend(); ++It) {
    EXPECT_EQ(It.value(), Second.value(It.key())) << It.key().toStdString();
    Total += It.value().size();
  }
  EXPECT_LT(Total, 1024 * 1024);
}

TEST(SoundEffectsShipped, EveryEntryDecodesAndOneOfEachIsNew) {
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("sfx-reg")) + QStringLiteral("reg.conf"));
  TSoundCatalogue C;
  // No user folder is given, so the counts of new entries below rest on the shipped marks alone.
  C.Load(AppPath + QStringLiteral("Data/Sounds/"), QString(), QStringLiteral("21.1"));
  ASSERT_GE(C.Categories.size(), 3);
  EXPECT_EQ(C.Categories.front(), QStringLiteral("all"));
  EXPECT_TRUE(C.Categories.contains(QStringLiteral("ADDITIONS\\birds")));
  int NewCategories = 0;
  for (const QString& K : C.Categories) NewCategories += C.IsNewCtg(K) ? 1 : 0;
  EXPECT_EQ(NewCategories, 1);
  for (int32_t R = 0; R < C.Categories.size(); ++R) {
    SCOPED_TRACE(C.Categories[R].toStdString());
    EXPECT_FALSE(C.Icons[R].isEmpty());
    // Fill drops entries whose file is missing, so a count equal to the presets proves that each
    // line leads to a file. Row 0 is gathered from the other rows and is not held to a preset list
    // of its own.
    EXPECT_EQ(C.Fill(R).size(), size_t(R == 0 ? C.Fill(0).size() : C.Presets[size_t(R)].size()));
  }
  const auto All = C.Fill(0);
  ASSERT_GE(All.size(), 12u);
  int NewSounds = 0;
  for (const TSoundItem& I : All) {
    SCOPED_TRACE(I.TopText.toStdString());
    // "all" lists a sound once even when several categories hold it, so one marked sound adds
    // exactly one.
    NewSounds += C.IsNewSound(I.TopText) ? 1 : 0;
    EXPECT_NE(I.Name, I.BottomText);  // every sound has its display name
    // A new decoder for each sound, so nothing carries over from the file before.
    TFFDecoder D;
    ASSERT_TRUE(D.LoadFile(C.FileOf(I.TopText))) << D.LastErrMsg().toStdString();
    EXPECT_EQ(D.AudioStreamCount(), 1);
    EXPECT_GT(D.FileStreamInfo().Duration, 400000);
  }
  EXPECT_EQ(NewSounds, 1);
  EXPECT_EQ(All.front().TopText, QStringLiteral("Base\\chime.mp3"));  // the new one first
}
