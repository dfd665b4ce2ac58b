// The whole-project restore: clips kept, reloaded, created, deleted and reordered; thumbnails,
// envelopes, lanes and the seek; bad snapshots end the restore quietly.
#include <gtest/gtest.h>

#include <QBuffer>

#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/HistorySupport.h"
#include "engine/project/StoryboardThumbnails.h"
#include "foundation/ContainerStream.h"
#include "support/ServiceSupport.h"

namespace {

// Marks a clip's mini preview: a reload from the snapshot puts the stored picture back.
void RestoreMark(TVideoItem* V) {
  // Only the 3 pixel width serves as the mark, because that is what RestoreMarked compares; it
  // works as long as the picture a reload puts back has another width.
  V->PreviewMini().SetSize(3, 3);
  V->PreviewMini().Clear(0xFF00FF00u);
}
bool RestoreMarked(TVideoItem* V) { return V->PreviewMini().Width() == 3; }

// The thumbnail queue outlives a restore, so it is emptied first; counts and indices checked
// afterwards then belong to this run alone.
void RestoreRun(THistoryProject& T, const THistorySPRecord& R, bool ATracks, bool ASeek) {
  ThumbnailQueueClear();
  PasteRecordToSPContainer(R.XMLData, &T.P, &T.Host, &R, ATracks, ASeek);
}

// The snapshot with Edit applied to its document (the embedded records stay where they are).
QByteArray RestoreEdited(const QByteArray& Bytes, const std::function<void(TProjectStream&, TElementDocXML*)>& Edit) {
  TProjectStream PS;
  EXPECT_TRUE(PS.LoadFromBytes(Bytes));
  Edit(PS, PS.GetRoot());
  // The document is written again behind everything already in the stream. Flushing it at an
  // earlier position would overwrite embedded records, whose positions the elements store.
  PS.Stream()->seek(PS.Stream()->size());
  PS.FlushXML();
  return PS.Stream()->data();
}

}  // namespace

TEST(WholeProjectRestore, DeletedClipsComeBackAddedOnesGoAndUnchangedOnesAreKept) {
  THistoryProject T(QStringLiteral("restorekeep"));
  T.AddPhoto(1000);
  T.AddPhoto(2000);
  T.AddPhoto(3000);
  T.Clip(2)->EffectsData = QStringLiteral("effects-a");
  const std::vector<int32_t> Ids = T.Ids();
  const auto R = T.Whole();
  TVideoItem* A = T.Clip(0);
  TFrame* FrameA = T.Frame(0);
  TVideoItem* C = T.Clip(2);
  RestoreMark(A);
  RestoreMark(C);
  C->EffectsData = QStringLiteral("effects-b");
  // Deleting the 2000 ms clip shifts C from position 2 to 1, and the new 4000 ms clip takes 2. The
  // restore thus has to create, reload, delete and reorder in one run.
  T.P.Delete(1);
  T.AddPhoto(4000);

  RestoreRun(T, *R, true, false);
  EXPECT_EQ(T.Ids(), Ids);
  EXPECT_TRUE(T.ListMirrorsFrames());
  // A: the same object and frame, not reloaded (its element differs only in embedded positions).
  EXPECT_EQ(T.Frame(0), FrameA);
  EXPECT_EQ(T.Clip(0), A);
  EXPECT_TRUE(RestoreMarked(A));
  // C: the same object, reloaded.
  EXPECT_EQ(T.Clip(2), C);
  EXPECT_EQ(C->EffectsData, QStringLiteral("effects-a"));
  EXPECT_FALSE(RestoreMarked(C));
  EXPECT_EQ(T.Clip(1)->Duration, 2000);
  EXPECT_EQ(T.Frame(1)->Duration(), 2000);
  // Created 1, reloaded 2, the added clip deleted at 2, then the positions whose clip moved: 1, 2.
  EXPECT_EQ(ThumbnailQueueCount(), 5);
  // Positions may be queued more than once: 1, 2, 2, 1, 2 makes the five entries. The index is
  // that of the first one, so 1 is found at 0 and 2 at 1.
  EXPECT_EQ(ThumbnailQueueIndexOf(1), 0);
  EXPECT_EQ(ThumbnailQueueIndexOf(2), 1);
}

TEST(WholeProjectRestore, MovedClipsAreReorderedWithoutReloadAndQueued) {
  THistoryProject T(QStringLiteral("restoremove"));
  T.AddPhoto(1000);
  T.AddPhoto(2000);
  T.AddPhoto(3000);
  const QString Before = HistorySnapshotText(T.P);
  const auto R = T.Whole();
  const std::vector<int32_t> Ids = T.Ids();
  // Turns 1000, 2000, 3000 into 2000, 3000, 1000. Only the frames change here; UpdateFromTimeLine
  // then brings the project's clips into the same order.
  T.Board.FrameList().MoveFrame(0, 2);
  T.P.UpdateFromTimeLine();
  RestoreRun(T, *R, true, false);
  EXPECT_EQ(T.Ids(), Ids);
  EXPECT_TRUE(T.ListMirrorsFrames());
  EXPECT_EQ(HistorySnapshotText(T.P), Before);
  // Every position now holds another clip than before the restore.
  EXPECT_EQ(ThumbnailQueueCount(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ThumbnailQueueIndexOf(i), i);
  // The marks go on after the first restore, so one missing at the end can only mean that the
  // second run reloaded an unchanged clip.
  for (int32_t i = 0; i < 3; ++i) {
    RestoreMark(T.Clip(i));
  }
  // A second restore finds nothing to reload or move.
  RestoreRun(T, *R, true, false);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(RestoreMarked(T.Clip(i)));
  EXPECT_EQ(ThumbnailQueueCount(), 0);
}

TEST(WholeProjectRestore, ATitleWhoseLayerDocumentChangedIsReloaded) {
  THistoryProject T(QStringLiteral("restoretitle"));
  auto V = std::make_unique<TVideoItemTitles>();
  V->LayersData = QStringLiteral("<?xml version=\"1.0\"?><Doc>one</Doc>");
  V->Duration = 2000;
  T.P.AddItem(std::move(V), false, true, -1, true, &T.Preview);
  const auto R = T.Whole();
  TVideoItem* Title = T.Clip(0);
  RestoreMark(Title);
  // Both documents have the same length, so a comparison by size would miss the change; the
  // content itself has to be compared.
  Title->LayersData = QStringLiteral("<?xml version=\"1.0\"?><Doc>two</Doc>");
  RestoreRun(T, *R, true, false);
  EXPECT_EQ(T.Clip(0), Title);
  EXPECT_EQ(Title->LayersData, QStringLiteral("<?xml version=\"1.0\"?><Doc>one</Doc>"));
  EXPECT_FALSE(RestoreMarked(Title));
  EXPECT_EQ(ThumbnailQueueIndexOf(0), 0);
}

TEST(WholeProjectRestore, ElementTreesCompareByNameTextAndChildrenWhateverTheEmbeddedPositions) {
  // Each tree: "name=text(child child)"; a child "BeginPos" marks an embedded record.
  const std::function<std::unique_ptr<TElementDocXML>(const QString&)> Tree = [&](const QString& Spec) {
    auto E = std::make_unique<TElementDocXML>();
    // "Item=(ID=1 Duration=5)" has its bracket at 5: the head "Item=" gives the name Item and an
    // empty text, and the 15 characters from 6 on are split at the space into two children.
    // Brackets do not nest, and a value cannot contain a space.
    const int Open = Spec.indexOf(QLatin1Char('('));
    const QString Head = Open < 0 ? Spec : Spec.left(Open);
    E->SetName(Head.section(QLatin1Char('='), 0, 0));
    E->SetText(Head.section(QLatin1Char('='), 1));
    if (Open >= 0)
      for (const QString& C : Spec.mid(Open + 1, Spec.size() - Open - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        TElementDocXML* Child = E->AddElement(C.section(QLatin1Char('='), 0, 0));
        Child->SetText(C.section(QLatin1Char('='), 1));
      }
    return E;
  };
  // A BeginPos child makes the text beside it irrelevant, so 40 at position 12 equals 41 at 90.
  // For Preview one side with such a child is enough; VideoItemStream needs it on both sides,
  // otherwise 40 and 41 count as a real difference.
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } Cases[] = {
      {"Item=(ID=1 Duration=5)", "Item=(ID=1 Duration=5)", true},
      {"Item=(ID=1 Duration=5)", "Item=(ID=1 Duration=6)", false},
      {"Item=(ID=1)", "Item=(ID=1 Duration=5)", false},
      {"Item=(ID=1)", "Clip=(ID=1)", false},
      {"Item=x", "Item=y", false},
      {"Preview=40(BeginPos=12)", "Preview=41(BeginPos=90)", true},
      {"Preview=40", "Preview=41(BeginPos=90)", true},
      {"VideoItemStream=40", "VideoItemStream=41(BeginPos=90)", false},
      {"VideoItemStream=40(BeginPos=1)", "VideoItemStream=41(BeginPos=90)", true},
  };
  for (const auto& C : Cases) {
    const auto A = Tree(QString::fromLatin1(C.A));
    const auto B = Tree(QString::fromLatin1(C.B));
    EXPECT_EQ(SameElementTree(A.get(), B.get()), C.Same) << C.A << " / " << C.B;
  }
  const auto One = Tree(QStringLiteral("Item=1"));
  EXPECT_TRUE(SameElementTree(nullptr, nullptr));
  EXPECT_FALSE(SameElementTree(One.get(), nullptr));
  EXPECT_FALSE(SameElementTree(nullptr, One.get()));
}

TEST(WholeProjectRestore, RemovingTheCurrentClipSeeksThePlayersToTheStart) {
  THistoryProject T(QStringLiteral("restorelost"));
  T.AddPhoto(1000);
  const auto R = T.Whole();
  T.AddPhoto(2000);
  // The added clip, which the snapshot does not contain, becomes the current one. The restore runs
  // without the seek flag, so the seek to 0 expected below can only come from losing this clip.
  T.Board.SelectFrame(1, false, false);
  T.Host.MainSlot = pssImage;
  T.Host.Calls.clear();
  RestoreRun(T, *R, true, false);
  EXPECT_EQ(T.Board.FrameList().Count(), 1);
  EXPECT_TRUE(T.Host.Calls.contains(QStringLiteral("MainSlotInvalidate")));
  EXPECT_EQ(T.Host.Calls.filter(QStringLiteral("PlayersSeek")), QStringList{QStringLiteral("PlayersSeek 0 0 1")});
}

TEST(WholeProjectRestore, EnvelopesOfClipsWithSoundComeBackAndLanesAndSeekFollowTheFlags) {
  THistoryProject T(QStringLiteral("restoreenv"));
  const QString Music = T.Folders.Dir + QStringLiteral("m.mp3");
  ASSERT_TRUE(WriteTestFile(Music, QByteArray("ID3")));
  T.AddPhoto(3000);
  T.AddPhoto(3000);
  for (int32_t i = 0; i < 2; ++i) {
    T.Frame(i)->WavePaintData->FileName = T.Photo;  // the frames have sound
    T.Frame(i)->VolumeMapControl->Clear();
  }
  T.Frame(1)->VolumeMapControl->AddDefPoint(500);
  T.Board.SetTimePosition(1500);
  // The snapshot holds no point for frame 0, one at 500 for frame 1, the time 1500 and no music.
  // All of this is changed afterwards, so each part can be seen to come back or to stay.
  const auto R = T.Whole();
  T.Frame(0)->VolumeMapControl->AddDefPoint(100);
  T.Frame(1)->VolumeMapControl->AddDefPoint(900);
  auto Track = std::make_unique<TMusicTrack>(&T.Board.LayerMusic());
  Track->FileName = Music;
  T.Board.LayerMusic().AddTrack(std::move(Track), true);
  T.Board.SetTimePosition(0);

  RestoreRun(T, *R, false, false);
  // A whole snapshot stores the envelope of every clip with sound, an empty one too.
  EXPECT_EQ(T.Frame(0)->VolumeMapControl->Count(), 0);
  EXPECT_EQ(T.Frame(1)->VolumeMapControl->Count(), 1);
  EXPECT_EQ(T.Frame(1)->VolumeMapControl->GetPoint(0).Time, 500);
  // With both flags off the lane keeps the track added after the snapshot and the time stays at 0,
  // while the envelopes come back all the same.
  EXPECT_EQ(T.Board.LayerMusic().Count(), 1);
  EXPECT_TRUE(T.Host.Calls.filter(QStringLiteral("PlayersSeek")).isEmpty());
  EXPECT_EQ(T.Board.TimePosition(), 0);

  T.Host.Calls.clear();
  RestoreRun(T, *R, true, true);
  EXPECT_EQ(T.Board.LayerMusic().Count(), 0);
  // The stored time of 1500 ms reaches the players in microseconds, as 1500000, while the board
  // keeps milliseconds.
  EXPECT_EQ(T.Host.Calls.filter(QStringLiteral("PlayersSeek")), QStringList{QStringLiteral("PlayersSeek 1500000 1 1")});
  EXPECT_EQ(T.Board.TimePosition(), 1500);
}

TEST(WholeProjectRestore, AVideoInTheMainSlotGetsLiveFilterValuesWithAPoint) {
  THistoryProject T(QStringLiteral("restorefilter"));
  // With a decimal comma in force, a number formatted by these settings would read "1,5", which a
  // filter command must not contain.
  TScopedFormatSettings Comma(TFormatSettings{QLatin1Char(','), QLatin1Char(' ')});
  auto V = std::make_unique<TVideoItemFile>();
  V->CutEnd = 1000;
  V->UpdateVideo.Brightness = 15;
  V->UpdateVideo.Contrast = 50;
  T.P.AddItem(std::move(V), false, true, -1, true, &T.Preview);
  const auto R = T.Whole();
  T.Clip(0)->UpdateVideo.Brightness = 30;
  // The host now reports the clip as the video in the main slot, so the reload has to reach the
  // slot too. The calls are compared in order: effects first, the frame reset last, brightness 15
  // sent as 1.5 and contrast 50 also as 1.5.
  T.Host.SlotClip = T.Clip(0);
  T.Host.SlotSource = pssVideo;
  RestoreRun(T, *R, true, false);
  EXPECT_EQ(T.Clip(0)->UpdateVideo.Brightness, 15);
  EXPECT_EQ(T.Host.Calls.filter(QStringLiteral("ClipSlot")),
            QStringList({QStringLiteral("ClipSlotLoadEffects ") + T.Clip(0)->EffectsData,
                         QStringLiteral("ClipSlotSetColours 0 0 0 0"), QStringLiteral("ClipSlotSetAutoLevels 0"),
                         QStringLiteral("ClipSlotFilterCommand hue b 1.5"), QStringLiteral("ClipSlotFilterCommand hue s 1"),
                         QStringLiteral("ClipSlotFilterCommand hue H 0"),
                         QStringLiteral("ClipSlotFilterCommand eq contrast 1.5"),
                         QStringLiteral("ClipSlotResetProcessedFrames")}));
}

TEST(WholeProjectRestore, AnUnknownClipKindEndsTheRestoreQuietlyWithALoggedError) {
  THistoryProject T(QStringLiteral("restorebad"));
  T.AddPhoto(1000);
  T.AddPhoto(2000);
  const auto R = T.Whole();
  // The changed ID no longer matches the clip the element was saved from, so the restore has to
  // create a clip, and kind 9 cannot be created.
  R->XMLData = RestoreEdited(R->XMLData, [](TProjectStream& PS, TElementDocXML* Root) {
    TElementDocXML* First = PS.GetElementXML(QStringLiteral("Item"), Root);
    for (TElementDocXML* C : First->Elements())
      if (C->Name() == QStringLiteral("TypeItem")) C->SetText(QStringLiteral("9"));
      else if (C->Name() == QStringLiteral("ID")) C->SetText(QStringLiteral("77"));
  });
  // The deleted clip comes after the bad element in the snapshot. The single clip left at the end
  // shows that this one was not brought back and that the first, whose ID the snapshot no longer
  // names, was not removed.
  T.P.Delete(1);
  TLogCapture Log;
  RestoreRun(T, *R, true, false);
  // Nothing after the bad element was restored, and the project is consistent.
  EXPECT_EQ(T.Board.FrameList().Count(), 1);
  EXPECT_TRUE(T.ListMirrorsFrames());
  EXPECT_EQ(Log.Lines.filter(QStringLiteral("E: ")).size(), 1);
  // value(0) gives an empty string when no error was logged, so the check fails instead of reading
  // past the list. The message is matched literally, number included.
  EXPECT_TRUE(Log.Lines.filter(QStringLiteral("E: ")).value(0).contains(
      QStringLiteral("Несуществующее значенние VideoItem.TypeItem (Units\\ActionsHistorySplicer, line 507)")));
  EXPECT_EQ(Log.Lines.last(), QStringLiteral("I: PasteRecordToSPContainer end"));
}

TEST(WholeProjectRestore, AnEmptyOrDamagedSnapshotRestoresNothing) {
  THistoryProject T(QStringLiteral("restoreempty"));
  T.AddPhoto(1000);
  const auto R = T.Whole();
  for (const QByteArray& Bytes : {QByteArray(), QByteArray("not a container at all")}) {
    // An unreadable snapshot must not pass for that of an empty project, which would delete the
    // photo. The seek is still aborted and the closing line still logged.
    R->XMLData = Bytes;
    T.Host.Calls.clear();
    TLogCapture Log;
    RestoreRun(T, *R, true, true);
    EXPECT_EQ(T.Board.FrameList().Count(), 1);
    EXPECT_TRUE(T.Host.Calls.filter(QStringLiteral("ShowLayerEditor")).isEmpty());
    EXPECT_TRUE(T.Host.Calls.contains(QStringLiteral("PlayersAbortSeek")));
    EXPECT_EQ(Log.Lines.last(), QStringLiteral("I: PasteRecordToSPContainer end"));
  }
}
