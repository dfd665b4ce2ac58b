// Track sections of the music and voice lanes and the volume-envelope group.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "Units/foundation/MemoryDataFileClass.h"
#include "Units/project/SplicerClassTracks.h"
#include "Units/timeline/TimeLineClasses.h"

namespace {

// The file has to exist on disk, because a track whose audio file can't be found is left out of
// the loaded lane. One byte is enough, as the loaded tracks are never played here. The path comes
// back unchanged so the call can stand where a file name is needed.
QString TracksTestFile(const QString& Path) {
  QFile F(Path);
  EXPECT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("x");
  return Path;
}

// Gives a track a distinct value in many fields, so that one lost on the way through the text
// shows up. Cut is a length, not an end: 2000 gives a cut from 100 to 2100. The lane owns the
// track; the returned pointer is only for looking at it.
TMusicTrack* TracksTestAdd(TTrackList& Lane, int32_t Id, const QString& File, int64_t Silence, int64_t Cut) {
  auto T = std::make_unique<TMusicTrack>(&Lane);
  T->ID = Id;
  T->FileName = File;
  T->Title = QStringLiteral("Τίτλος 标题 🎵");
  T->Duration = 9000;
  T->CutBegin = 100;
  T->CutEnd = 100 + Cut;
  T->SilenceDuration = Silence;
  T->FaderIn = 300;
  T->FaderOut = 400;
  T->Mute = true;
  T->VolumeTrack = 80;
  T->VolumeMapControl->AddPoint({500, 60}, true);
  T->VolumeMapControl->AddPoint({1500, 120}, true);
  // Taken before the move, which leaves T empty.
  TMusicTrack* Raw = T.get();
  Lane.AddTrack(std::move(T), false);
  return Raw;
}

// Count is written as given and need not match Items, which lets a test declare an absurd number.
// The volume of 55 differs from the reset value of 100, so a test can tell a section that was read
// from a lane that was reset.
QString TracksTestSection(const QString& Items, int64_t Count) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<TracksDataInfo><TrackCount>%1</TrackCount>"
                        "<Volume>55</Volume><FadersEnabled>-1</FadersEnabled>%2</TracksDataInfo>")
      .arg(Count)
      .arg(Items);
}

// Only the ID and the file name are given; each other field, the envelope included, is absent.
// File is filled in last, so a percent sign with a digit in a path is not taken for a placeholder.
QString TracksTestItem(int32_t N, int64_t Id, const QString& File) {
  return QStringLiteral("<Item_%1><ID>%2</ID><FileName>%3</FileName></Item_%1>").arg(N).arg(Id).arg(File);
}

}  // namespace

TEST(SplicerClassTracks, SectionRoundTripsEveryField) {
  QTemporaryDir Dir;
  const QString A = TracksTestFile(Dir.filePath(QStringLiteral("a.mp3")));
  const QString B = TracksTestFile(Dir.filePath(QStringLiteral("b.mp3")));
  TTrackList Lane;
  Lane.Volume = 70;
  Lane.FadersEnabled = false;
  Lane.FadersStart = 1200;
  Lane.FadersEnd = 2400;
  TracksTestAdd(Lane, 4, A, 0, 2000);
  // The IDs run 4, then 2, so the comparison by index below also proves that the lane's order is
  // kept and not sorted by ID.
  TracksTestAdd(Lane, 2, B, 500, 1000);
  const QString Text = SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane);
  EXPECT_TRUE(Text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<TracksDataInfo><TrackCount>2<")));
  TTrackList Back;
  QString Missing;
  // No search folders are passed: both files lie where the text says, so nothing may be reported
  // missing.
  LoadTracksFromString(Text, Back, nullptr, true, &Missing);
  EXPECT_TRUE(Missing.isEmpty());
  ASSERT_EQ(Back.Count(), 2);
  EXPECT_EQ(Back.Volume, 70);
  EXPECT_FALSE(Back.FadersEnabled);
  EXPECT_EQ(Back.FadersStart, 1200);
  EXPECT_EQ(Back.FadersEnd, 2400);
  for (int32_t i = 0; i < 2; ++i) {
    const TMusicTrack* O = Lane.GetTrack(i);
    const TMusicTrack* N = Back.GetTrack(i);
    EXPECT_EQ(N->ID, O->ID);
    EXPECT_EQ(N->FileName, O->FileName);
    EXPECT_EQ(N->Title, O->Title);
    EXPECT_EQ(N->CutEnd, O->CutEnd);
    EXPECT_EQ(N->SilenceDuration, O->SilenceDuration);
    EXPECT_EQ(N->FaderOut, O->FaderOut);
    EXPECT_EQ(N->Mute, O->Mute);
    EXPECT_EQ(N->VolumeTrack, O->VolumeTrack);
    EXPECT_TRUE(N->LoadFull);
    EXPECT_TRUE(N->VolumeMapControl->IsEqual(*O->VolumeMapControl));
  }
}

TEST(SplicerClassTracks, EmptyTextsAndZeroCountsResetAsEachModeSays) {
  TTrackList Lane;
  Lane.Volume = 20;
  Lane.SetLastSelectIndex(-1);
  // An empty text leaves the lane alone when merging, but resets it to the defaults (volume 100,
  // fader start 3000) when clearing.
  LoadTracksFromString(QString(), Lane, nullptr, false);
  EXPECT_EQ(Lane.Volume, 20);
  LoadTracksFromString(QString(), Lane, nullptr, true);
  EXPECT_EQ(Lane.Volume, 100);
  EXPECT_EQ(Lane.FadersStart, 3000);
  Lane.Volume = 20;
  // A section that counts zero tracks resets the lane even when merging, and its own settings are
  // not taken: the volume becomes 100, not the 55 written in it.
  LoadTracksFromString(TracksTestSection(QString(), 0), Lane, nullptr, false);
  EXPECT_EQ(Lane.Volume, 100);
  EXPECT_EQ(Lane.Count(), 0);
}

TEST(SplicerClassTracks, MissingFilesAreLookedForAndReportedOnce) {
  QTemporaryDir Dir;
  QDir(Dir.path()).mkdir(QStringLiteral("two"));
  const QString Found = TracksTestFile(Dir.filePath(QStringLiteral("two/song.mp3")));
  // The folder "one/" is never made, so the search has to go on to the second entry. The first
  // item's Windows path must be cut at its backslashes to get "song.mp3".
  const QStringList Paths{Dir.filePath(QStringLiteral("one/")), Dir.filePath(QStringLiteral("two/"))};
  const QString Items = TracksTestItem(0, 1, QStringLiteral("C:\\Music\\song.mp3")) +
                        TracksTestItem(1, 2, QStringLiteral("/gone/Lost.mp3")) +
                        TracksTestItem(2, 3, QStringLiteral("/gone/lost.MP3"));
  TTrackList Lane;
  QString Missing;
  LoadTracksFromString(TracksTestSection(Items, 3), Lane, &Paths, true, &Missing);
  ASSERT_EQ(Lane.Count(), 1);
  EXPECT_EQ(Lane.GetTrack(0)->FileName, Found);
  // The two lost names differ only in case and count as one file, listed in its first spelling.
  // Both tracks are dropped, which leaves one of the three.
  EXPECT_EQ(Missing, QStringLiteral("При открытии проекта не найден аудиофайл:\r\n/gone/Lost.mp3"));
}

TEST(SplicerClassTracks, EnvelopeGroupSortsAndDropsNegativeTimes) {
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(QStringLiteral(
      "<R><VolumeMapControl><Count>4611686018427387904</Count><MaxDuration>7000</MaxDuration>"
      "<Point_0><Time>5000</Time><Volume>50</Volume></Point_0><Point_1><Time>1000</Time><Volume>80</Volume></Point_1>"
      "<Point_2><Time>-5</Time><Volume>10</Volume></Point_2><Point_7><Time>3000</Time></Point_7></VolumeMapControl></R>"));
  TVolumeMapControl Map;
  // The declared count is 2^62 and the numbering jumps from 2 to 7, so the points must be taken
  // from the elements present, not from a loop up to the count. Point_2 goes for its negative
  // time, and Point_7 has no volume and gets 100. Sorted by time, that leaves 1000, 3000 and 5000.
  ReadVolumeMapGroup(Doc, Doc.GetElementXML(QStringLiteral("VolumeMapControl"), Doc.GetRoot()), Map, 0, 100);
  ASSERT_EQ(Map.Count(), 3);
  EXPECT_EQ(Map.GetPoint(0), (TVolumePoint{1000, 80}));
  EXPECT_EQ(Map.GetPoint(1), (TVolumePoint{3000, 100}));
  EXPECT_EQ(Map.GetPoint(2), (TVolumePoint{5000, 50}));
  EXPECT_EQ(Map.MaxDuration(), 7000);
}

TEST(SplicerClassTracks, MergeKeepsObjectsFollowsTheSectionAndSkipsRepeatedIds) {
  QTemporaryDir Dir;
  const QString A = TracksTestFile(Dir.filePath(QStringLiteral("a.mp3")));
  // Both modes must end with the same lane. From 5 and 6, the section 7, 5, 7, -1 gives 7, 5: 6 is
  // not in the section, the second 7 is a repeat and -1 is dropped. All items share one file, so
  // only the ID decides what a repeat is.
  for (bool AClear : {false, true}) {
    TTrackList Lane;
    TMusicTrack* Kept = TracksTestAdd(Lane, 5, A, 0, 1000);
    TracksTestAdd(Lane, 6, A, 0, 1000);
    const QString Items = TracksTestItem(0, 7, A) + TracksTestItem(1, 5, A) + TracksTestItem(2, 7, A) +
                          TracksTestItem(3, -1, A);
    LoadTracksFromString(TracksTestSection(Items, 1LL << 62), Lane, nullptr, AClear);
    ASSERT_EQ(Lane.Count(), 2) << AClear;
    EXPECT_EQ(Lane.GetTrack(0)->ID, 7);
    EXPECT_EQ(Lane.GetTrack(1)->ID, 5);
    // Kept is looked at only when merging, where the same object must survive; a cleared lane need
    // not keep it alive.
    if (!AClear) {
      EXPECT_EQ(Lane.GetTrack(1), Kept);
      EXPECT_EQ(Kept->VolumeMapControl->Count(), 0);  // emptied: the item has no envelope
    }
    EXPECT_EQ(Lane.Volume, 55);
  }
}
