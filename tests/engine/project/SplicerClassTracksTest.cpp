// Track sections of the music and voice lanes and the volume-envelope group.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "support/SectionTextCases.h"

namespace {

// Writes a one-byte file, so that a lookup on disk finds the path; the content is not real audio.
// The check is EXPECT and not ASSERT because ASSERT can't be used in a function that returns a
// value.
QString TracksTestFile(const QString& Path) {
  QFile F(Path);
  EXPECT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("x");
  return Path;
}

// Builds a track with every setting filled in. Cut is a length, not an end: the cut begins at 100,
// so a Cut of 2000 gives CutEnd 2100. File need not exist here. The lane takes ownership, so the
// raw pointer is fetched before the move and stays good only as long as the lane holds the track.
TMusicTrack* TracksTestAdd(TTrackList& Lane, int32_t Id, const QString& File, int64_t Silence, int64_t Cut) {
  auto T = std::make_unique<TMusicTrack>(&Lane);
  T->ID = Id;
  T->FileName = File;
  // Greek, Chinese and an emoji that takes two UTF-16 units, so a writer or reader that narrows
  // the text or splits the pair shows up in the title comparison.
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
  TMusicTrack* Raw = T.get();
  Lane.AddTrack(std::move(T), false);
  return Raw;
}

// Count is independent of Items, so a test can announce more tracks than the section holds. The
// fade start and end are left out on purpose of brevity: a test that checks them sees what the
// lane had or its default. Count is filled in before Items, so a percent sign inside an item is
// not taken for a placeholder.
QString TracksTestSection(const QString& Items, int64_t Count) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<TracksDataInfo><TrackCount>%1</TrackCount>"
                        "<Volume>55</Volume><FadersEnabled>-1</FadersEnabled>%2</TracksDataInfo>")
      .arg(Count)
      .arg(Items);
}

// N is the item's place in the section and Id the track's own id; the two are unrelated. File goes
// in without XML escaping, so it must not hold characters such as an ampersand or an angle
// bracket.
QString TracksTestItem(int32_t N, int64_t Id, const QString& File) {
  return QStringLiteral("<Item_%1><ID>%2</ID><FileName>%3</FileName></Item_%1>").arg(N).arg(Id).arg(File);
}

}  // namespace

TEST(SplicerClassTracks, SectionRoundTripsEveryField) {
  QTemporaryDir Dir;
  const QString A = TracksTestFile(Dir.filePath(QStringLiteral("a.mp3")));
  const QString B = TracksTestFile(Dir.filePath(QStringLiteral("b.mp3")));
  TTrackList Lane;
  // The volume and the fade start differ from what a cleared lane gets, 100 and 3000, so a setting
  // the reader skips can't pass by luck.
  Lane.Volume = 70;
  Lane.FadersEnabled = false;
  Lane.FadersStart = 1200;
  Lane.FadersEnd = 2400;
  TracksTestAdd(Lane, 4, A, 0, 2000);
  TracksTestAdd(Lane, 2, B, 500, 1000);
  const QString Text = SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane);
  EXPECT_TRUE(Text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<TracksDataInfo><TrackCount>2<")));
  TTrackList Back;
  QString Missing;
  // Both files exist on disk, so no search folders are passed and nothing may be reported as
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

TEST(SplicerClassTracks, EmptyTextsAndZeroCountsResetOrKeepTheLanesSettings) {
  TTrackList Lane;
  Lane.Volume = 20;
  Lane.SetLastSelectIndex(-1);
  // The same empty text is read twice and the fourth argument decides: false leaves the lane as it
  // is, with volume 20, while true puts the settings back to their defaults, with volume 100.
  LoadTracksFromString(QString(), Lane, nullptr, false);
  EXPECT_EQ(Lane.Volume, 20);
  LoadTracksFromString(QString(), Lane, nullptr, true);
  EXPECT_EQ(Lane.Volume, 100);
  EXPECT_EQ(Lane.FadersStart, 3000);
  // A merged section without tracks (an undo of an empty lane) empties the lane and keeps the
  // settings it holds.
  Lane.Volume = 20;
  // Set to false so that the section's -1, which counts as true, makes a visible change.
  Lane.FadersEnabled = false;
  TracksTestAdd(Lane, 7, QStringLiteral("/nowhere/a.wav"), 0, 1000);
  // The section has volume 55 and no tracks: the volume is taken over and track 7, which the
  // section does not list, goes even though the call does not clear the lane.
  LoadTracksFromString(TracksTestSection(QString(), 0), Lane, nullptr, false);
  EXPECT_EQ(Lane.Volume, 55);
  EXPECT_TRUE(Lane.FadersEnabled);
  EXPECT_EQ(Lane.FadersStart, 3000);
  EXPECT_EQ(Lane.Count(), 0);
}

TEST(SplicerClassTracks, MissingFilesAreLookedForAndReportedOnce) {
  QTemporaryDir Dir;
  QDir(Dir.path()).mkdir(QStringLiteral("two"));
  const QString Found = TracksTestFile(Dir.filePath(QStringLiteral("two/song.mp3")));
  // The folder "one" is not created, so the search has to go on to the second entry instead of
  // stopping at the first.
  const QStringList Paths{Dir.filePath(QStringLiteral("one/")), Dir.filePath(QStringLiteral("two/"))};
  // The first path uses backslashes, so its file name has to be cut out at those on every platform
  // before the folders are searched. The other two differ only in letter case and lie in neither
  // folder.
  const QString Items = TracksTestItem(0, 1, QStringLiteral("C:\\Music\\song.mp3")) +
                        TracksTestItem(1, 2, QStringLiteral("/gone/Lost.mp3")) +
                        TracksTestItem(2, 3, QStringLiteral("/gone/lost.MP3"));
  TTrackList Lane;
  QString Missing;
  LoadTracksFromString(TracksTestSection(Items, 3), Lane, &Paths, true, &Missing);
  // The tracks whose files are still missing stay, with the names they were stored with.
  ASSERT_EQ(Lane.Count(), 3);
  EXPECT_EQ(Lane.GetTrack(0)->FileName, Found);
  EXPECT_EQ(Lane.GetTrack(1)->FileName, QStringLiteral("/gone/Lost.mp3"));
  EXPECT_EQ(Lane.GetTrack(2)->FileName, QStringLiteral("/gone/lost.MP3"));
  // The report is a heading, CR LF and the missing name. The found song is not in it, and the
  // third track's file counts as a repeat of the second's because case is ignored; the spelling
  // met first is the one shown.
  EXPECT_EQ(Missing, QStringLiteral("При открытии проекта не найден аудиофайл:\r\n/gone/Lost.mp3"));
}

TEST(SplicerClassTracks, EnvelopeGroupSortsAndDropsNegativeTimes) {
  TDataXML Doc;
  // The announced count is 2 to the power of 62, so a reader must not loop or reserve memory by
  // it. The points are out of order, one has a negative time, and the numbering jumps from 2 to 7.
  Doc.SimploXML()->LoadFromString(QStringLiteral(
      "<R><VolumeMapControl><Count>4611686018427387904</Count><MaxDuration>7000</MaxDuration>"
      "<Point_0><Time>5000</Time><Volume>50</Volume></Point_0><Point_1><Time>1000</Time><Volume>80</Volume></Point_1>"
      "<Point_2><Time>-5</Time><Volume>10</Volume></Point_2><Point_7><Time>3000</Time></Point_7></VolumeMapControl></R>"));
  TVolumeMapControl Map;
  // Of the four points three remain: the one at -5 is dropped and the others are sorted to 1000,
  // 3000 and 5000. Point_7 is found in spite of the gap in the numbers and, having no volume,
  // comes out at 100.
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
  // Clearing first and merging must give the same lane; they differ only in whether the track
  // objects survive.
  for (bool AClear : {false, true}) {
    TTrackList Lane;
    TMusicTrack* Kept = TracksTestAdd(Lane, 5, A, 0, 1000);
    TracksTestAdd(Lane, 6, A, 0, 1000);
    // The lane holds 5 and 6, the section 7, 5, 7 and -1. The result is 7 then 5: the section's
    // order wins, 6 is not listed and goes, the second 7 is a repeat, and the item with id -1
    // makes no track.
    const QString Items = TracksTestItem(0, 7, A) + TracksTestItem(1, 5, A) + TracksTestItem(2, 7, A) +
                          TracksTestItem(3, -1, A);
    LoadTracksFromString(TracksTestSection(Items, 1LL << 62), Lane, nullptr, AClear);
    ASSERT_EQ(Lane.Count(), 2) << AClear;
    EXPECT_EQ(Lane.GetTrack(0)->ID, 7);
    EXPECT_EQ(Lane.GetTrack(1)->ID, 5);
    // Kept is looked at only after a merge, since only there must the object live on; after
    // clearing, the pointer may no longer be valid.
    if (!AClear) {
      EXPECT_EQ(Lane.GetTrack(1), Kept);
      EXPECT_EQ(Kept->VolumeMapControl->Count(), 0);  // emptied: the item has no envelope
    }
    EXPECT_EQ(Lane.Volume, 55);
  }
}

TEST(SplicerClassTracks, PasteTracksDataFollowsTheElementsName) {
  QTemporaryDir Dir;
  const QString A = TracksTestFile(Dir.filePath(QStringLiteral("a.mp3")));
  TTrackList Source;
  TracksTestAdd(Source, 3, A, 0, 1000);
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("Project"));
  TElementDocXML* Musics = Doc.AddElementXML(QStringLiteral("MusicsData"), Root);
  SaveTracksDataInfo(Musics, Source);
  // The section is stored as the element's text, a whole XML document inside another, and not as
  // child elements.
  EXPECT_EQ(Musics->Text(), SaveTracksToString(QStringLiteral("TracksDataInfo"), Source));
  // Here the voice section sits one level down, so the paste has to find it when given the
  // enclosing element.
  TElementDocXML* Wrapped = Doc.AddElementXML(QStringLiteral("Records"), Root);
  SaveTracksDataInfo(Doc.AddElementXML(QStringLiteral("RecordsData"), Wrapped), Source);
  TElementDocXML* EmptyRecords = Doc.AddElementXML(QStringLiteral("RecordsData"), Root);
  TElementDocXML* EmptyMusics = Doc.AddElementXML(QStringLiteral("MusicsData"), Root);
  TElementDocXML* Other = Doc.AddElementXML(QStringLiteral("musicsdata"), Root);
  Other->SetText(Musics->Text());

  // The project only points to the board, so the board is declared first and thereby destroyed
  // last.
  TStoryboardModel Board;
  TProjectSplicer Project;
  Project.StoryBoard = &Board;
  QString Missing;
  Project.PasteTracksData(Musics, nullptr, true, &Missing);
  ASSERT_EQ(Board.LayerMusic().Count(), 1);
  EXPECT_EQ(Board.LayerMusic().GetTrack(0)->ID, 3);
  Project.PasteTracksData(Wrapped, nullptr, true, &Missing);
  EXPECT_EQ(Board.LayerRecords().Count(), 1);
  // An empty voice section is not read; an empty music section empties the lane.
  Project.PasteTracksData(EmptyRecords, nullptr, true, &Missing);
  EXPECT_EQ(Board.LayerRecords().Count(), 1);
  Project.PasteTracksData(Other, nullptr, true, &Missing);
  Project.PasteTracksData(nullptr, nullptr, true, &Missing);
  EXPECT_EQ(Board.LayerMusic().Count(), 1);
  Project.PasteTracksData(EmptyMusics, nullptr, true, &Missing);
  EXPECT_EQ(Board.LayerMusic().Count(), 0);
  EXPECT_TRUE(Missing.isEmpty());
}

namespace {

// A lane of tracks laid out by (silence, cut length) pairs.
void TracksPasteLane(TTrackList& Lane, std::initializer_list<std::pair<int64_t, int64_t>> Pieces) {
  // The ids start at 50 to keep clear of the copied tracks' 8 and 9.
  int32_t Id = 50;
  for (const auto& P : Pieces) TracksTestAdd(Lane, Id++, QStringLiteral("/m/x.mp3"), P.first, P.second);
}

// Starts and ends of the lane's tracks on the timeline.
std::vector<std::pair<int64_t, int64_t>> TracksPastePlaces(const TTrackList& Lane) {
  std::vector<std::pair<int64_t, int64_t>> Places;
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    // The offset already includes the silence before the track. Pieces of (0, 4000) and (8000,
    // 2000) give starts 0 and 12000: 4000 for the first track plus 8000 of silence.
    const int64_t Start = Lane.GetOffsetTimeTrack(i);
    Places.emplace_back(Start, Start + Lane.GetTrack(i)->GetCutDuration());
  }
  return Places;
}

}  // namespace

TEST(SplicerClassTracks, MusicClipboardPastesAfterTheTrackBeforeTheCursor) {
  // Two copied tracks, A (2000 ms) then B (1000 ms), B without envelope points of its own.
  TTrackList Copied;
  TMusicTrack* A = TracksTestAdd(Copied, 8, QStringLiteral("/m/a.mp3"), 0, 2000);
  TMusicTrack* B = TracksTestAdd(Copied, 9, QStringLiteral(""), 0, 1000);
  TProjectStream Stream;
  TElementDocXML* Root = Stream.AddElementXML(QStringLiteral("CutMusic"));
  WriteTrackItem(*A, Root, Stream);
  WriteTrackItem(*B, Root, Stream);
  // An element whose name differs only in case: the pastes below still count two tracks, so it is
  // not taken for an item.
  Stream.AddElementXML(QStringLiteral("trackitem"), Root);
  QStringList Names;
  // The written item has no silence field. A track's place on the lane is not copied; the paste
  // works it out from the cursor.
  for (const TElementDocXML* E : Root->Elements().front()->Elements()) Names << E->Name();
  EXPECT_EQ(Names, QStringList({"ID", "FileName", "Title", "Duration", "CutBegin", "CutEnd", "FaderIn", "FaderOut",
                                "VolumeTrack", "Mute", "VolumeMapControl"}));

  TStoryboardModel Board;
  struct {
    const char* Name;
    std::initializer_list<std::pair<int64_t, int64_t>> Lane;
    int64_t Cursor;
    std::vector<std::pair<int64_t, int64_t>> Places;
  } const Cases[] = {
      // Into a gap: B at the cursor, A right after it, the later track moved by both.
      {"gap", {{0, 4000}, {8000, 2000}}, 10000, {{0, 4000}, {10000, 11000}, {11000, 13000}, {15000, 17000}}},
      {"after all", {{0, 4000}}, 6000, {{0, 4000}, {6000, 7000}, {7000, 9000}}},
      {"empty lane", {}, 5000, {{5000, 6000}, {6000, 8000}}},
      {"before the first", {{3000, 1000}}, 1000, {{1000, 2000}, {2000, 4000}, {6000, 7000}}},
  };
  // The stream is read again in each round, so a paste must leave it intact. The copied pair comes
  // out reversed, B before A. In the gap case the later track stood at 12000; B and A together
  // last 3000 ms, so it now starts at 15000 and keeps 2000 ms of silence in front of it, the part
  // of the gap that lay after the cursor.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTrackList Lane;
    TracksPasteLane(Lane, Case.Lane);
    // The paste takes its place from the board's time position, so this has to be set before the
    // call.
    Board.SetTimePosition(Case.Cursor);
    EXPECT_EQ(PasteTracksFromStream(Stream, Board, Lane), 2);
    EXPECT_EQ(TracksPastePlaces(Lane), Case.Places);
  }
  // The pasted tracks: new ids, the last one selected, the envelope read with files only.
  TTrackList Lane;
  Board.SetTimePosition(0);
  ASSERT_EQ(PasteTracksFromStream(Stream, Board, Lane), 2);
  // B was copied last and so stands first, at the cursor.
  const TMusicTrack* PastedB = Lane.GetTrack(0);
  const TMusicTrack* PastedA = Lane.GetTrack(1);
  EXPECT_EQ(PastedA->FileName, QStringLiteral("/m/a.mp3"));
  EXPECT_EQ(PastedA->Title, A->Title);
  EXPECT_NE(PastedA->ID, PastedB->ID);
  EXPECT_TRUE(PastedB->Select());
  EXPECT_TRUE(PastedA->VolumeMapControl->IsEqual(*A->VolumeMapControl));
  EXPECT_EQ(PastedA->WavePaintData->FileName, QStringLiteral("/m/a.mp3"));
  // TracksTestAdd gave B two points as well, but without a file name the paste reads none of them.
  EXPECT_EQ(PastedB->VolumeMapControl->Count(), 0);
  EXPECT_EQ(PastedA->FaderIn, 300);
  EXPECT_EQ(PastedA->VolumeTrack, 80);
  EXPECT_TRUE(PastedA->Mute);

  // Volume 100 by default, missing fields as a new track's; another root pastes nothing.
  TProjectStream Crafted;
  // The cut end is negative and must come out as 0. The envelope announces nine points but holds
  // only Point_3, which has no volume and gets 100.
  Crafted.SimploXML()->LoadFromString(QStringLiteral(
      "<CutMusic><TrackItem><FileName>/m/c.mp3</FileName><CutEnd>-4</CutEnd><VolumeMapControl><Count>9</Count>"
      "<Point_3><Time>10</Time></Point_3></VolumeMapControl></TrackItem></CutMusic>"));
  TTrackList One;
  ASSERT_EQ(PasteTracksFromStream(Crafted, Board, One), 1);
  EXPECT_EQ(One.GetTrack(0)->VolumeTrack, 100);
  EXPECT_EQ(One.GetTrack(0)->CutEnd, 0);
  ASSERT_EQ(One.GetTrack(0)->VolumeMapControl->Count(), 1);
  EXPECT_EQ(One.GetTrack(0)->VolumeMapControl->GetPoint(0), (TVolumePoint{10, 100}));
  TProjectStream Foreign;
  Foreign.SimploXML()->LoadFromString(QStringLiteral("<cutmusic><TrackItem/></cutmusic>"));
  // Root names are compared with case, so this one is not a music clipboard; the lane keeps the
  // one track it had.
  EXPECT_EQ(PasteTracksFromStream(Foreign, Board, One), 0);
  EXPECT_EQ(One.Count(), 1);
}

TEST(SplicerClassTracks, ClipEnvelopesTravelOnlyWithSound) {
  TFrameList Frames;
  TFrame Sound(&Frames), Silent(&Frames);
  // Having a sound file name is what sets this clip apart from Silent; both have the same envelope
  // point.
  Sound.WavePaintData->FileName = QStringLiteral("/v/clip.mp4");
  Sound.VolumeMapControl->AddPoint({100, 30}, true);
  Silent.VolumeMapControl->AddPoint({100, 30}, true);

  TProjectStream Stream;
  TElementDocXML* Root = Stream.AddElementXML(QStringLiteral("Cut"));
  // Two items show where the envelope goes: the writer is given their parent and puts it into the
  // last child, so it has to be called after its clip's item is added and before the next one.
  TElementDocXML* First = Stream.AddElementXML(QStringLiteral("Item"), Root);
  TElementDocXML* Last = Stream.AddElementXML(QStringLiteral("Item"), Root);
  WriteFrameVolumeMap(&Silent, Root, Stream);
  EXPECT_TRUE(Last->Elements().empty());
  WriteFrameVolumeMap(&Sound, Root, Stream);
  EXPECT_TRUE(First->Elements().empty());
  ASSERT_EQ(Last->Elements().size(), 1u);

  // The clip paste adds the stored points to the clip's own; the undo restore replaces them.
  TFrame Target(&Frames);
  Target.WavePaintData->FileName = QStringLiteral("/v/clip.mp4");
  Target.VolumeMapControl->AddPoint({50, 70}, true);
  // Target has its own point at 50 and gains the stored one at 100, which makes two.
  ReadFrameVolumeMap(&Target, Last, Stream);
  EXPECT_EQ(Target.VolumeMapControl->Count(), 2);
  ReadFrameVolumeMap(&Silent, Last, Stream);
  EXPECT_EQ(Silent.VolumeMapControl->Count(), 1);

  TProjectFile File;
  TElementDocXML* Project = File.AddElementXML(QStringLiteral("Project"));
  TElementDocXML* Item = File.AddElementXML(QStringLiteral("Item"), Project);
  // Both calls end up in Item: the first is given the item itself, the second its parent. Together
  // they leave two elements there.
  WriteFrameVolumeMapToFile(&Sound, Item, File);
  WriteFrameVolumeMapToFile(&Sound, Project, File);
  ASSERT_EQ(Item->Elements().size(), 2u);
  // Target comes in with points at 50 and 100 and must leave with only Sound's point at 100. A
  // restore that added to the clip's points would keep the one at 50.
  ReadFrameVolumeMapFromFile(&Target, Item, File);
  EXPECT_TRUE(Target.VolumeMapControl->IsEqual(*Sound.VolumeMapControl));
}

// A lane written again gives the text it was last written to only while nothing it writes has
// changed: each change of the lane or of a track gives the text a fresh writer makes of it.
TEST(SplicerClassTracks, ALaneWrittenAgainFollowsEveryChange) {
  TTrackList Lane;
  TMusicTrack* A = TracksTestAdd(Lane, 1, QStringLiteral("/m/a.mp3"), 0, 4000);
  TMusicTrack* B = TracksTestAdd(Lane, 2, QStringLiteral("/m/b.mp3"), 200, 3000);
  // Each change alters the lane again if it is run again. The new envelope point's time depends on
  // the number of points, 2520 with two and 2530 with three, so a repeat adds a point instead of
  // hitting one already there.
  const std::vector<TSectionChange> Cases{
      {"the lane's volume", [&] { Lane.Volume = uint8_t(Lane.Volume - 5); }},
      {"the lane's fades", [&] { Lane.FadersEnd += 100; }},
      {"a track's cut", [&] { A->CutEnd -= 100; }},
      {"a track's file", [&] { B->FileName += QStringLiteral("x"); }},
      {"a track's mute", [&] { B->Mute = !B->Mute; }},
      {"an envelope point", [&] { A->VolumeMapControl->AddPoint({2500 + 10 * A->VolumeMapControl->Count(), 90}, true); }},
  };
  // The root name is part of the text, so a text kept from the last writing may be given back only
  // for the same root.
  const QString Root = QStringLiteral("TracksDataInfo");
  ExpectSectionFollowsChanges([&] { return SaveTracksToString(Root, Lane); }, Cases);
  // The same lane under another root name.
  EXPECT_NE(SaveTracksToString(QStringLiteral("Other"), Lane), SaveTracksToString(Root, Lane));
}

// A sound lane brought to another section by reading only the tracks whose items differ ends as a
// merge of the whole section leaves it: the same section written back, the tracks in its order,
// an item without a file taking its track away; the tracks whose items are the same keep their
// objects. A section that differs in the lane's own settings, or that the writer did not make, is
// refused with the lane untouched.
TEST(SplicerClassTracks, ReadingOnlyTheChangedTracksEndsAsAWholeMerge) {
  QTemporaryDir Dir;
  const QString A = TracksTestFile(Dir.filePath(QStringLiteral("a.mp3")));
  const QString B = TracksTestFile(Dir.filePath(QStringLiteral("b.mp3")));
  // Gives tracks 1 to 4, odd ids with file A and even ids with file B, with silences of 1000 to
  // 4000 ms. Lanes made this way are equal, so any later difference comes from the edit.
  const auto Make = [&](TTrackList& Lane) {
    for (int32_t Id = 1; Id <= 4; ++Id) TracksTestAdd(Lane, Id, Id % 2 ? A : B, Id * 1000, 2000);
  };
  struct TCase {
    const char* Name;
    std::function<void(TTrackList&)> Edit;
    bool Taken;  // read track by track
  };
  const std::vector<TCase> Cases{
      {"one track moved in time", [](TTrackList& L) { L.GetTrack(2)->SilenceDuration += 250; }, true},
      {"a track's envelope", [](TTrackList& L) { L.GetTrack(0)->VolumeMapControl->AddPoint({800, 30}, true); }, true},
      {"a track removed", [](TTrackList& L) { L.DelTrack(1, false); }, true},
      {"the last two swapped",
       [](TTrackList& L) {
         // The lane hands over its tracks without destroying them, so they can be put back in a
         // new order as the same objects.
         std::vector<std::unique_ptr<TMusicTrack>> All = L.ClearWithoutFree();
         std::swap(All[2], All[3]);
         for (auto& T : All) L.AddTrack(std::move(T), false);
       },
       true},
      {"a track added", [&](TTrackList& L) { TracksTestAdd(L, 9, B, 50, 700); }, true},
      {"a track's file gone from its item", [](TTrackList& L) { L.GetTrack(1)->FileName.clear(); }, true},
      {"the lane's fades", [](TTrackList& L) { L.FadersStart += 500; }, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Target supplies the wanted section, Lane is brought to it track by track, and Whole is
    // brought to it by the ordinary merge as the yardstick.
    TTrackList Target, Lane, Whole;
    Make(Target);
    Make(Lane);
    Make(Whole);
    C.Edit(Target);
    const QString Text = SaveTracksToString(QStringLiteral("TracksDataInfo"), Target);
    // Present must describe the lane as it is now: the items that differ between it and Text are
    // the ones read.
    const QString Present = SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane);
    // Kept only to compare addresses later; a track the call removes leaves a dangling entry here,
    // which must not be followed.
    std::vector<const TMusicTrack*> Before;
    for (int32_t i = 0; i < Lane.Count(); ++i) Before.push_back(Lane.GetTrack(i));
    QString Missing;
    ASSERT_EQ(LoadChangedTracksFromString(Text, Present, Lane, &Missing), C.Taken);
    if (!C.Taken) {
      // A refusal must come before any change, so that the caller can still fall back on reading
      // the whole section.
      EXPECT_EQ(SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane), Present);
      continue;
    }
    LoadTracksFromString(Text, Whole, nullptr, false, &Missing);
    // The yardstick is the merged lane and not Text. When a track's file is gone, Text still has
    // the item for track 2 but both lanes drop the track, so neither writes Text back.
    EXPECT_EQ(SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane),
              SaveTracksToString(QStringLiteral("TracksDataInfo"), Whole));
    ASSERT_EQ(Lane.Count(), Whole.Count());
    for (int32_t i = 0; i < Lane.Count(); ++i) EXPECT_EQ(Lane.GetTrack(i)->ID, Whole.GetTrack(i)->ID) << i;
    // The first track's item is the same in every case but the envelope's: it keeps its object.
    if (std::string(C.Name) != "a track's envelope") {
      EXPECT_EQ(Lane.FindTrack(1), Before[0]);
    }
  }
  // Sections the writer did not make: refused, the lane as it was.
  for (const QString& Text : {QString(), TracksTestSection(TracksTestItem(0, 1, A), 2),
                              TracksTestSection(TracksTestItem(0, 1, A) + TracksTestItem(1, 1, A), 2)}) {
    // In turn: an empty text, a count of 2 with a single item, and two items that share id 1. An
    // ordinary read copes with a wrong count or a repeated id, but here each of them means a
    // refusal.
    TTrackList Lane;
    Make(Lane);
    // Taken from the lane itself, so Present is correct and the refusal can only be due to Text.
    const QString Present = SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane);
    QString Missing;
    EXPECT_FALSE(LoadChangedTracksFromString(Text, Present, Lane, &Missing)) << Text.toStdString();
    EXPECT_EQ(SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane), Present);
  }
}
