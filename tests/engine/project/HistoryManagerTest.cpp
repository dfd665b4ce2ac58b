// The undo history: records, kinds, positions, locks and the hint, partial restores, and seeded
// walks of real edits, undos and redos that must land on the recorded states.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/HistorySupport.h"
#include "engine/project/StoryboardThumbnails.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ServiceSupport.h"

namespace {

// A project with the history the main window keeps for it, and the edits the commands make.
struct THistoryEditor {
  explicit THistoryEditor(const QString& Name) : T(Name) {
    H.SetSPContainer(&T.P);
    H.SetOwnerForm(&T.Host);
    H.OnAfterAddRecord = [this](THistorySPManager*) { ++Added; };
    Music = T.Folders.Dir + QStringLiteral("m.mp3");
    EXPECT_TRUE(WriteTestFile(Music, QByteArray("ID3")));
    NewProject();
  }

  // Opening or creating a project: an empty storyboard with lanes as a restore leaves them.
  void NewProject() {
    T.P.Clear();
    T.P.SetLayersData(QStringLiteral("<?xml version=\"1.0\"?><PLX/>"));
    T.Board.LayerMusic().FadersEnabled = false;
    T.Board.LayerRecords().FadersEnabled = false;
    H.Clear();
  }

  // One command: the record, the lock, the change, the unlock.
  template <class TChange>
  void Edit(THistorySPRecordType Kind, TChange&& Change) {
    H.AddRecord(Kind);
    H.Lock();
    Change();
    H.Unlock();
  }
  void AddMusic() {
    Edit(hssrtOnlyTracks, [&] {
      auto Track = std::make_unique<TMusicTrack>(&T.Board.LayerMusic());
      Track->FileName = Music;
      Track->Duration = 1000;
      Track->CutEnd = 1000;
      T.Board.LayerMusic().AddTrack(std::move(Track), true);
    });
  }
  void AddLayer(int64_t Length) {
    Edit(hssrtOnlyLayers, [&] {
      auto Track = std::make_unique<TLayerTrack>(&T.Board.LayerLayers());
      Track->CutEnd = Length;
      int32_t Overlay = -1;
      T.Board.LayerLayers().AddLayer(std::move(Track), true, Overlay);
    });
  }
  void AddPoint(int32_t Frame, int64_t Time) {
    Edit(hssrtOnlyFrameTrack, [&] { T.Frame(Frame)->VolumeMapControl->AddDefPoint(Time); });
  }
  void AddPhoto(int64_t Duration) {
    Edit(thssrtStandard, [&] { T.AddPhoto(Duration); });
  }

  THistoryProject T;
  THistorySPManager H;
  QString Music;
  int32_t Added = 0;
};

// A probed video with sound whose file name then points nowhere: its copies have sound, and
// nothing decodes them again.
const TVideoItemFile& HistorySoundVideo(const QString& Dir) {
  static std::unique_ptr<TVideoItemFile> V;
  if (!V) {
    V = std::make_unique<TVideoItemFile>();
    EXPECT_TRUE(V->LoadFromFileVideo(MediaFixture(QStringLiteral("gray.mp4"))));
    EXPECT_GT(V->AudioStreamCount(), 0);
    V->VideoFile = Dir + QStringLiteral("gone.mp4");
  }
  return *V;
}

}  // namespace

TEST(HistoryManager, UndoAndRedoOverAMissingSoundFileOpenNoWindowAndKeepTheTracks) {
  THistoryEditor E(QStringLiteral("histmissing"));
  // The first sound command stores a whole record, the second one of the lanes only: both restores.
  E.AddMusic();
  const QString One = HistorySnapshotText(E.T.P);
  E.AddMusic();
  const QString Two = HistorySnapshotText(E.T.P);
  ASSERT_EQ(E.T.Board.LayerMusic().Count(), 2);
  ASSERT_TRUE(QFile::remove(E.Music));
  TLogCapture Log;
  const int Opened = ModalWindowsDuring([&] {
    E.H.Undo();
    EXPECT_EQ(HistorySnapshotText(E.T.P), One);
    E.H.Undo();
    EXPECT_EQ(E.T.Board.LayerMusic().Count(), 0);
    E.H.Redo();
    EXPECT_EQ(HistorySnapshotText(E.T.P), One);
    E.H.Redo();
    EXPECT_EQ(HistorySnapshotText(E.T.P), Two);
  });
  EXPECT_EQ(Opened, 0);
  ASSERT_EQ(E.T.Board.LayerMusic().Count(), 2);
  EXPECT_EQ(E.T.Board.LayerMusic().GetTrack(1)->FileName, E.Music);
  // Each restore that met the file says so once in the log.
  const QStringList Reports = Log.Lines.filter(E.Music);
  EXPECT_FALSE(Reports.isEmpty());
  for (const QString& L : Reports) EXPECT_EQ(L.count(E.Music), 1) << L.toStdString();
}

TEST(HistoryManager, TheFiftyFirstRecordDropsTheOldest) {
  THistoryEditor E(QStringLiteral("histtrim"));
  for (int i = 0; i < 50; ++i) E.Edit(thssrtStandard, [] {});
  const THistorySPRecord* Second = E.H.GetItem(1);
  E.Edit(thssrtStandard, [] {});
  EXPECT_EQ(E.H.Count(), 50);
  EXPECT_EQ(E.H.HistoryIndex(), 50);
  EXPECT_EQ(E.H.GetItem(0), Second);
  EXPECT_EQ(E.Added, 51);
  EXPECT_EQ(E.H.GetItem(-1), nullptr);
  EXPECT_EQ(E.H.GetItem(50), nullptr);
  EXPECT_TRUE(E.H.UndoActive());
  EXPECT_FALSE(E.H.RedoActive());
}

TEST(HistoryManager, LocksIgnoreRecordsAndTheHintShowsOnceAtTheOutermostUnlock) {
  THistoryEditor E(QStringLiteral("histlock"));
  EXPECT_FALSE(E.H.UndoActive());
  EXPECT_FALSE(E.H.RedoActive());
  E.H.Unlock();  // without a lock
  EXPECT_EQ(E.H.LockCounter(), 0);
  E.H.Lock();
  E.H.Lock();
  E.H.AddRecord(thssrtStandard);
  EXPECT_EQ(E.H.Count(), 0);
  EXPECT_EQ(E.Added, 0);
  E.H.Unlock();
  EXPECT_TRUE(E.T.Host.Calls.filter(QStringLiteral("ShowHintHistory")).isEmpty());
  E.H.Unlock();
  E.H.Lock();
  E.H.Unlock();
  // At the undo button's point (13, 5) on screen, once in the run.
  EXPECT_EQ(E.T.Host.Calls.filter(QStringLiteral("ShowHintHistory")), QStringList{QStringLiteral("ShowHintHistory 113 205")});
  EXPECT_EQ(E.H.ShowHintState(), 2);

  // A command adding media takes the hint back.
  THistorySPManager Media;
  Media.SetOwnerForm(&E.T.Host);
  E.T.Host.Calls.clear();
  Media.Lock();
  Media.SetShowHintState(0);
  Media.Unlock();
  EXPECT_EQ(Media.ShowHintState(), 0);
  // From a worker thread the hint is posted to the main thread, never waited for.
  THistorySPManager Worker;
  Worker.SetOwnerForm(&E.T.Host);
  Worker.Lock();
  std::thread([&] { Worker.Unlock(); }).join();
  EXPECT_TRUE(E.T.Host.Calls.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(E.T.Host.Calls.filter(QStringLiteral("ShowHintHistory")).size(), 1);
}

TEST(HistoryManager, OneEditUndoneAndRedone) {
  THistoryEditor E(QStringLiteral("histone"));
  const QString Empty = HistorySnapshotText(E.T.P);
  E.AddPhoto(1000);
  const QString One = HistorySnapshotText(E.T.P);
  E.H.Undo();
  EXPECT_EQ(E.H.Count(), 2);
  EXPECT_FALSE(E.H.UndoActive());
  EXPECT_TRUE(E.H.RedoActive());
  EXPECT_EQ(HistorySnapshotText(E.T.P), Empty);
  E.H.Redo();
  EXPECT_FALSE(E.H.RedoActive());
  EXPECT_EQ(HistorySnapshotText(E.T.P), One);
  EXPECT_TRUE(E.T.ListMirrorsFrames());
}

TEST(HistoryManager, AnEditAfterTwoUndosDropsTheRecordAtTheIndexAndNewer) {
  THistoryEditor E(QStringLiteral("histtail"));
  for (int i = 1; i <= 3; ++i) E.AddPhoto(1000 * i);
  E.H.Undo();
  E.H.Undo();
  EXPECT_EQ(E.H.HistoryIndex(), 1);
  const THistorySPRecord* First = E.H.GetItem(0);
  E.AddPhoto(500);
  EXPECT_EQ(E.H.Count(), 2);
  EXPECT_EQ(E.H.GetItem(0), First);
  EXPECT_EQ(E.H.HistoryIndex(), 2);
  EXPECT_FALSE(E.H.RedoActive());
}

TEST(HistoryManager, ARecordHoldsThePartThePreviousCommandChanged) {
  THistoryEditor E(QStringLiteral("histkinds"));
  E.AddMusic();
  E.AddMusic();
  const QString BeforeLayer = HistorySnapshotText(E.T.P);
  E.AddLayer(1000);
  ASSERT_EQ(E.H.Count(), 3);
  EXPECT_EQ(E.H.GetItem(0)->RecordType, thssrtStandard);
  EXPECT_EQ(E.H.GetItem(1)->RecordType, hssrtOnlyTracks);
  EXPECT_EQ(E.H.GetItem(2)->RecordType, hssrtOnlyTracks);
  E.H.Undo();
  EXPECT_EQ(E.T.Board.LayerLayers().Count(), 0);
  EXPECT_EQ(E.T.Board.LayerMusic().Count(), 2);
  EXPECT_EQ(HistorySnapshotText(E.T.P), BeforeLayer);
}

TEST(HistoryManager, AfterClearTheFirstPartialCommandStoresAWholeRecord) {
  THistoryEditor E(QStringLiteral("histclear"));
  E.AddPhoto(1000);
  E.AddLayer(500);
  // A project opened: one clip, no history.
  E.NewProject();
  EXPECT_EQ(E.H.LastRecordType(), thssrtStandard);
  E.T.AddPhoto(2000);
  const QString Opened = HistorySnapshotText(E.T.P);
  E.AddMusic();
  EXPECT_EQ(E.H.GetItem(0)->RecordType, thssrtStandard);
  E.H.Undo();
  EXPECT_EQ(E.T.Board.LayerMusic().Count(), 0);
  EXPECT_EQ(HistorySnapshotText(E.T.P), Opened);
}

TEST(HistoryManager, UndoPutsBackEveryPartTheUndoneEditChanged) {
  THistoryEditor E(QStringLiteral("histparts"));
  E.Edit(thssrtStandard, [&] { E.T.AddVideo(HistorySoundVideo(E.T.Folders.Dir), 1500); });
  E.AddLayer(500);
  E.AddLayer(700);
  const QString BeforeEnvelope = HistorySnapshotText(E.T.P);
  E.AddPoint(0, 700);
  const int32_t Layouts = E.T.Board.ResizeCalls;
  E.H.Undo();
  EXPECT_EQ(E.T.Frame(0)->VolumeMapControl->Count(), 2);
  EXPECT_EQ(HistorySnapshotText(E.T.P), BeforeEnvelope);
  // The whole record and the partial ones read after it leave the layout to the end: one pass.
  EXPECT_EQ(E.T.Board.ResizeCalls - Layouts, 1);
}

TEST(HistoryManager, ACommandWithoutChangeDropsOnlyItsOwnRecord) {
  THistoryEditor E(QStringLiteral("histdel"));
  E.H.DelLastRecord();  // an empty history
  EXPECT_EQ(E.H.Count(), 0);
  E.AddMusic();
  // A command inside another's lock adds nothing, so its "no change" drops nothing.
  E.H.AddRecord(thssrtStandard);
  E.H.Lock();
  E.H.AddRecord(hssrtOnlyLayers);
  E.H.Lock();
  E.H.Unlock();
  E.H.DelLastRecord();
  EXPECT_EQ(E.H.Count(), 2);
  E.T.AddPhoto(1000);
  E.H.Unlock();
  // A command without change leaves the kind the next record takes as it was.
  E.AddMusic();
  E.H.AddRecord(hssrtOnlyLayers);
  E.H.Lock();
  E.H.Unlock();
  E.H.DelLastRecord();
  EXPECT_EQ(E.H.Count(), 3);
  EXPECT_EQ(E.H.LastRecordType(), hssrtOnlyTracks);
}

TEST(HistoryManager, AFrameTrackRestoreTouchesOnlyFramesWithTheSamePositionAndClip) {
  THistoryEditor E(QStringLiteral("histframes"));
  const TVideoItemFile& V = HistorySoundVideo(E.T.Folders.Dir);
  for (int i = 0; i < 3; ++i) E.T.AddVideo(V, 1000);
  for (int i = 0; i < 3; ++i) E.T.Frame(i)->VolumeMapControl->Clear();
  E.T.Frame(0)->VolumeMapControl->AddDefPoint(100);
  E.T.Frame(2)->VolumeMapControl->AddDefPoint(100);
  QByteArray Snapshot;
  SaveSnapshotFrameTrack(Snapshot, &E.T.P);
  for (int i = 0; i < 3; ++i) E.T.Frame(i)->VolumeMapControl->AddDefPoint(900);
  E.T.Board.FrameList().MoveFrame(2, 1);
  PasteFrameTrackRecord(Snapshot, &E.T.P);
  EXPECT_EQ(E.T.Frame(0)->VolumeMapControl->Count(), 1);  // same position and clip: restored
  EXPECT_EQ(E.T.Frame(1)->VolumeMapControl->Count(), 2);  // moved: left as it is
  EXPECT_EQ(E.T.Frame(2)->VolumeMapControl->Count(), 1);  // moved, and empty in the snapshot
}

TEST(HistoryManager, AStoredFrameIndexBeyondTheClipsSelectsTheLastAndScrollPositionsFollowTheirRange) {
  THistoryEditor E(QStringLiteral("histview"));
  E.T.AddPhoto(1000);
  E.T.AddPhoto(1000);
  E.T.Board.HScroll[0] = 50;
  E.T.Board.HScroll[1] = 100;
  E.T.Board.VScroll[0] = 30;
  E.T.Board.VScroll[1] = 0;
  const auto R = E.T.Whole();
  R->FrameIndex = 7;
  E.T.Board.HScroll[1] = 200;
  E.T.Board.VScroll[1] = 60;
  R->PasteToSplicer(&E.T.P, &E.T.Host, false, true);
  EXPECT_EQ(E.T.Board.FrameIndex(), 1);
  EXPECT_EQ(E.T.Board.HScroll[0], 100);
  EXPECT_EQ(E.T.Board.VScroll[0], 30);
}

// Seeded walks: real edits of each kind, commands without change and nested commands, undos and
// redos, each walk starting a new project in the manager the last walk used. After every undo and
// redo the project's snapshot equals the one recorded for that state.
TEST(HistoryWalks, UndoAndRedoLandOnTheRecordedStates) {
  THistoryEditor E(QStringLiteral("histwalk"));
  E.T.Host.RecordHistoryCalls = false;
  const TVideoItemFile& Video = HistorySoundVideo(E.T.Folders.Dir);
  const THistorySPRecordType Kinds[] = {thssrtStandard, hssrtOnlyTracks, hssrtOnlyLayers, hssrtOnlyFrameTrack};
  for (uint32_t Seed = 0; Seed < 1000; ++Seed) {
    std::mt19937 Rng(Seed);
    const auto Pick = [&](int N) { return int(Rng() % uint32_t(N)); };
    // A project opened: one clip and no history; its first command may be of any kind.
    E.NewProject();
    E.T.AddVideo(Video, 1000);
    std::vector<QString> States{HistorySnapshotText(E.T.P)};
    size_t Cur = 0;
    QString Trail;
    for (int Step = 0; Step < 8; ++Step) {
      const int Frames = E.T.Board.FrameList().Count();
      const int R = Pick(100);
      const auto Changed = [&] {
        States.resize(Cur + 1);
        States.push_back(HistorySnapshotText(E.T.P));
        ++Cur;
      };
      if (R < 16 || Frames == 0) {
        Trail += QStringLiteral(" clip");
        if (Pick(3) > 0)
          E.Edit(thssrtStandard, [&] { E.T.AddVideo(Video, 300 + 100 * Pick(15)); });
        else
          E.AddPhoto(500 + 100 * Pick(20));
        Changed();
      } else if (R < 26) {
        Trail += QStringLiteral(" trim");
        const int32_t I = Pick(Frames);
        E.Edit(thssrtStandard, [&] {
          TVideoItem* V = E.T.Clip(I);
          TFrame* F = E.T.Frame(I);
          const int64_t Length = 200 + 100 * Pick(10);
          if (V->TypeItem == tiVideo) static_cast<TVideoItemFile*>(V)->CutEnd = V->CutBegin + Length;
          else V->Duration = Length;
          F->SetCutRight(F->CutLeft() + Length);
          F->SetDuration(Length);
        });
        Changed();
      } else if (R < 36) {
        Trail += QStringLiteral(" music");
        E.AddMusic();
        Changed();
      } else if (R < 46) {
        Trail += QStringLiteral(" layer");
        E.AddLayer(100 * (1 + Pick(30)));
        Changed();
      } else if (R < 56) {
        const int32_t I = Pick(Frames);
        if (E.T.Frame(I)->WavePaintData->FileName.isEmpty()) continue;
        Trail += QStringLiteral(" point");
        E.AddPoint(I, 50 * Pick(20));
        Changed();
      } else if (R < 61) {
        Trail += QStringLiteral(" nochange");
        E.H.AddRecord(Kinds[Pick(4)]);
        E.H.Lock();
        E.H.Unlock();
        E.H.DelLastRecord();
        States.resize(Cur + 1);
      } else if (R < 66) {
        Trail += QStringLiteral(" nested");
        E.Edit(thssrtStandard, [&] {
          E.H.AddRecord(Kinds[Pick(4)]);
          E.H.Lock();
          E.H.Unlock();
          E.H.DelLastRecord();
          E.T.AddPhoto(700);
          auto Track = std::make_unique<TMusicTrack>(&E.T.Board.LayerMusic());
          Track->FileName = E.Music;
          E.T.Board.LayerMusic().AddTrack(std::move(Track), true);
        });
        Changed();
      } else if (R < 84) {
        ASSERT_EQ(E.H.UndoActive(), Cur > 0) << "seed " << Seed << Trail.toStdString();
        if (Cur == 0) continue;
        Trail += QStringLiteral(" undo");
        E.H.Undo();
        --Cur;
        ASSERT_EQ(HistorySnapshotText(E.T.P), States[Cur]) << "seed " << Seed << Trail.toStdString();
      } else {
        ASSERT_EQ(E.H.RedoActive(), Cur + 1 < States.size()) << "seed " << Seed << Trail.toStdString();
        if (Cur + 1 >= States.size()) continue;
        Trail += QStringLiteral(" redo");
        E.H.Redo();
        ++Cur;
        ASSERT_EQ(HistorySnapshotText(E.T.P), States[Cur]) << "seed " << Seed << Trail.toStdString();
      }
      ASSERT_TRUE(E.T.ListMirrorsFrames()) << "seed " << Seed << Trail.toStdString();
    }
  }
}

TEST(HistoryManager, FiftyWholeSnapshotsHoldEachUnchangedEmbeddedRecordOnce) {
  THistoryEditor E(QStringLiteral("histshare"));
  for (int i = 0; i < 4; ++i) {
    E.T.AddPhoto(1000 + i);
    E.T.Clip(i)->PreviewMini().SetSize(24, 24);
    E.T.Clip(i)->PreviewMini().Clear(0xFF000000u | uint32_t(i + 1));
  }
  E.H.Clear();
  std::vector<QString> States;
  int64_t FirstCount = 0;
  for (int i = 0; i < HistoryMaxRecords; ++i) {
    States.push_back(HistorySnapshotText(E.T.P));
    // One clip changes: its brightness and its mini preview, a picture no snapshot held before.
    E.Edit(thssrtStandard, [&] {
      TVideoItem* V = E.T.Clip(i % 4);
      V->UpdateVideo.Brightness = i;
      V->PreviewMini().Clear(0xFF000000u | uint32_t(0x100 * (i + 1)));
    });
    if (i == 0) FirstCount = E.H.RecordStore().Count();
  }
  States.push_back(HistorySnapshotText(E.T.P));
  // The first snapshot's records (a mini preview per clip at least), then exactly one new picture
  // per snapshot: everything unchanged is held once.
  EXPECT_GE(FirstCount, 4);
  EXPECT_EQ(E.H.RecordStore().Count(), FirstCount + HistoryMaxRecords - 1);

  // Every snapshot gives back its exact container: undo to the oldest state, then redo to the newest.
  size_t At = States.size() - 1;
  while (E.H.UndoActive()) {
    E.H.Undo();
    --At;
    ASSERT_EQ(HistorySnapshotText(E.T.P), States[At]) << "state " << At;
  }
  EXPECT_LT(At, States.size() - 1);
  while (E.H.RedoActive()) {
    E.H.Redo();
    ++At;
    ASSERT_EQ(HistorySnapshotText(E.T.P), States[At]) << "state " << At;
  }
  EXPECT_EQ(At, States.size() - 1);
  // Records dropped from the history release theirs.
  E.H.Clear();
  EXPECT_EQ(E.H.RecordStore().Count(), 0);
}

TEST(HistoryManager, ASnapshotThatIsNoSoundContainerComesBackByteForByte) {
  THistoryProject T(QStringLiteral("histpack"));
  T.AddPhoto(1000);
  T.Clip(0)->PreviewMini().SetSize(24, 24);
  QByteArray Good;
  SaveSnapshotProject(Good, &T.P);
  ASSERT_GT(Good.size(), 12);
  QByteArray WildTrailer = Good;
  for (int i = 1; i <= 8; ++i) WildTrailer[WildTrailer.size() - i] = char(0x7F);
  QByteArray WildCount = Good;
  WildCount.replace(WildCount.size() - 8, 8, QByteArray(8, char(0)));  // the document at offset 0
  THistoryRecordStore Store;
  std::vector<THistoryPackedSnapshot> Kept;
  for (const QByteArray& Bytes : {Good, Good.left(Good.size() - 1), Good.mid(1), WildTrailer, WildCount,
                                  QByteArray("short"), QByteArray()}) {
    Kept.emplace_back(Bytes, Store);
    EXPECT_EQ(Kept.back().Bytes(), Bytes);
  }
  // The sound container shared its picture records.
  EXPECT_GE(Kept.front().SharedCount(), 1u);
  EXPECT_GE(Store.Count(), 1);
}

TEST(HistoryManager, PicturesChangedInPlaceNeverComeFromAnEarlierSnapshot) {
  THistoryEditor E(QStringLiteral("histstale"));
  for (int i = 0; i < 3; ++i) {
    E.T.AddPhoto(1000 + i);
    E.T.Clip(i)->PreviewMini().SetSize(16, 12);
    E.T.Clip(i)->PreviewMini().Clear(0xFF203040u);
    E.T.Frame(i)->Bitmap32->SetSize(12, 9);
    E.T.Frame(i)->Bitmap32->Clear(0xFF405060u);
  }
  E.H.Clear();
  // Whole records: each is compared with the project written afresh.
  E.H.SetIncremental(false);
  TBitmap32 Other(16, 12);
  Other.Clear(0xFF0000FFu);
  TVideoItem* V = E.T.Clip(1);
  TBitmap32& Mini = V->PreviewMini();
  TBitmap32& Board = *E.T.Frame(1)->Bitmap32;
  // Each edit changes pixels of a picture a snapshot already holds, in place, through one of the
  // ways a bitmap is written; the clip's brightness changes with it, so a restore reloads the clip.
  const std::vector<std::function<void()>> Edits = {
      [&] { Mini.SetPixel(3, 3, 0xFFFFFFFFu); },
      [&] { Mini.ScanLine(0)[0] = 0xFF00FF00u; },
      [&] { Board.Bits()[5] = 0xFFFF0000u; },
      [&] {
        QImage View = Board.ImageView();
        QPainter(&View).fillRect(0, 0, 4, 4, QColor(1, 2, 3));
      },
      [&] { Mini.Assign(Other); },
      [&] { Board.FillRectS(0, 0, 6, 6, 0xFF00FFFFu); },
      [&] { Board.SetSize(10, 8); },
      [&] { Mini.Rotate180(); },
  };
  std::vector<QByteArray> Exact;
  std::vector<QString> States;
  for (size_t i = 0; i < Edits.size(); ++i) {
    QByteArray Bytes;
    SaveSnapshotProject(Bytes, &E.T.P);  // written afresh, nothing cached
    Exact.push_back(Bytes);
    States.push_back(HistorySnapshotText(E.T.P));
    E.Edit(thssrtStandard, [&] {
      V->UpdateVideo.Brightness = int32_t(i) + 1;
      Edits[i]();
    });
    ASSERT_EQ(E.H.GetItem(E.H.Count() - 1)->Snapshot(), Exact.back()) << "edit " << i;
  }
  States.push_back(HistorySnapshotText(E.T.P));
  size_t At = States.size() - 1;
  while (E.H.UndoActive()) {
    E.H.Undo();
    --At;
    ASSERT_EQ(HistorySnapshotText(E.T.P), States[At]) << "undo to " << At;
  }
  EXPECT_EQ(At, 0u);
  while (E.H.RedoActive()) {
    E.H.Redo();
    ++At;
    ASSERT_EQ(HistorySnapshotText(E.T.P), States[At]) << "redo to " << At;
  }
  EXPECT_EQ(At, States.size() - 1);
}

TEST(HistoryManager, ASplitSnapshotReadsBackAsItsContainer) {
  THistoryProject T(QStringLiteral("histsplit"));
  for (int i = 0; i < 3; ++i) {
    T.AddPhoto(1000 + i);
    T.Clip(i)->PreviewMini().SetSize(24, 24);
    T.Clip(i)->PreviewMini().Clear(0xFF000000u | uint32_t(i));
  }
  QByteArray Bytes;
  SaveSnapshotProject(Bytes, &T.P);
  THistoryRecordStore Store;
  THistoryPackedSnapshot Split;
  SaveSnapshotProject(Split, &T.P, Store);
  ASSERT_EQ(Split.Bytes(), Bytes);
  EXPECT_GE(Split.SharedCount(), 4u);
  // Read in pieces of every size from every position, as a container reader does.
  THistorySnapshotReader Reader(Split);
  ASSERT_EQ(Reader.size(), Bytes.size());
  for (const qint64 Piece : {1, 7, 54, 4096}) {
    for (qint64 At = 0; At < Bytes.size(); At += 997) {
      ASSERT_TRUE(Reader.seek(At));
      ASSERT_EQ(Reader.read(Piece), Bytes.mid(At, Piece)) << At << " " << Piece;
    }
  }
  // The same pictures again take the records already held.
  THistoryPackedSnapshot Again;
  const int64_t Held = Store.Count();
  SaveSnapshotProject(Again, &T.P, Store);
  EXPECT_EQ(Again.Bytes(), Bytes);
  EXPECT_EQ(Store.Count(), Held);
}

// Clips with layers: a snapshot embeds each clip's packed layer document from the pack the clip
// keeps, byte for byte what the plain writer reads from the pack's file, and a pack file that
// went missing or was spoiled is put back first, as the plain writer does.
TEST(HistoryManager, SnapshotsEmbedTheLayerPacksAsThePlainWriterDoes) {
  THistoryProject T(QStringLiteral("histpacks"));
  for (int i = 0; i < 3; ++i) T.AddPhoto(1000 + i);
  T.Clip(1)->LayersData.replace(QStringLiteral("720"), QStringLiteral("712"));
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(T.Clip(i)->LayersData.isEmpty());
  THistoryRecordStore Store;
  const std::vector<std::function<void()>> Changes = {
      [] {},  // packed afresh by the first snapshot
      [] {},  // the kept packs, their files unchanged
      [&] { ASSERT_TRUE(WriteTestFile(T.Clip(0)->ProjectPLX, "spoiled")); },
      [&] { ASSERT_TRUE(QFile::remove(T.Clip(2)->ProjectPLX)); },
      [&] { T.Clip(1)->DropLayerPackCache(); },
      [&] { T.Clip(1)->LayersData.replace(QStringLiteral("712"), QStringLiteral("640")); },
  };
  for (size_t Step = 0; Step < Changes.size(); ++Step) {
    Changes[Step]();
    THistoryPackedSnapshot Split;
    SaveSnapshotProject(Split, &T.P, Store);
    std::vector<QByteArray> Packs;
    for (int i = 0; i < 3; ++i) Packs.push_back(ReadTestFile(T.Clip(i)->ProjectPLX));
    QByteArray Plain;
    SaveSnapshotProject(Plain, &T.P);
    ASSERT_FALSE(Plain.isEmpty());
    ASSERT_EQ(Split.Bytes(), Plain) << "step " << Step;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(Packs[size_t(i)].isEmpty()) << "step " << Step << " clip " << i;
      EXPECT_EQ(ReadTestFile(T.Clip(i)->ProjectPLX), Packs[size_t(i)]) << "step " << Step << " clip " << i;
    }
    // Each clip's pack is in the container, once per clip.
    EXPECT_EQ(HistorySnapshotText(T.P).count(QStringLiteral("VideoItem = file")), 3) << "step " << Step;
  }
}

TEST(HistoryManager, AWrittenSnapshotWhosePositionsCutIntoAPictureIsKeptWhole) {
  TBitmap32 Picture(20, 10);
  Picture.Clear(0xFF123456u);
  // The same container written into memory and into a split snapshot, with a position that
  // points into the picture's record and a large record of its own after it.
  const auto Write = [&](TProjectStream& PS) {
    TElementDocXML* Root = PS.AddElementXML(QStringLiteral("Root"));
    PS.WritePicture(Root, QStringLiteral("Picture"), Picture, true);
    PS.WriteInteger(PS.AddElementXML(QStringLiteral("Inside"), Root), QStringLiteral("BeginPos"), 100);
    QByteArray Large(300, 'x');
    QBuffer B(&Large);
    B.open(QIODevice::ReadOnly);
    PS.WriteStream(Root, QStringLiteral("Large"), &B);
    PS.FlushXML();
  };
  TProjectStream Plain;
  Write(Plain);
  const QByteArray Bytes = Plain.Stream()->data();
  THistoryRecordStore Store;
  THistorySnapshotWriter Writer(Store);
  TProjectStream Split;
  Split.WriteTo(&Writer);
  Write(Split);
  const THistoryPackedSnapshot Snapshot = Writer.Take();
  EXPECT_EQ(Snapshot.Bytes(), Bytes);
  EXPECT_GE(Snapshot.SharedCount(), 1u);
}

// An undo or redo to a record kept by parts reads the layers and the lanes back only when they
// differ from what the project holds, and queues new thumbnails only for the clips it reads back:
// a clip that only moved keeps its picture, and a frame still waiting for one keeps its turn.
TEST(HistoryManager, RestoresByPartsLeaveWhatTheEditDidNotChange) {
  THistoryEditor E(QStringLiteral("histkeep"));
  for (int i = 0; i < 8; ++i) E.AddPhoto(1000 + 10 * i);
  E.AddMusic();
  E.AddLayer(2000);
  E.H.PrepareClipRecords(1e9);
  const auto Reads = [&] { return E.T.Host.Calls.filter(QStringLiteral("LoadPlxParamsLayersFromString")).size(); };
  const auto Queued = [] {
    std::vector<int32_t> R;
    for (int32_t i = 0; i < 8; ++i)
      if (ThumbnailQueueIndexOf(i) >= 0) R.push_back(i);
    return R;
  };
  const auto Command = [&](const std::function<void()>& Change) {
    E.H.AddRecord(thssrtStandard);
    E.H.TrustClipMarks();
    E.H.Lock();
    Change();
    E.H.Unlock();
  };
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    std::vector<int32_t> Read;  // the positions read back by the undo, then by the redo
  };
  const std::vector<TCase> Cases = {
      {"move",
       [&] {
         E.T.Board.FrameList().MoveFrame(1, 6);
         E.T.P.UpdateFromTimeLine();
       },
       {}},
      {"trim",
       [&] {
         E.T.Frame(3)->SetCutRight(E.T.Frame(3)->CutLeft() + 500);
         E.T.Frame(3)->SetDuration(500);
         E.T.Clip(3)->Duration = 500;
       },
       {3}},
  };
  for (const TCase& C : Cases) {
    const QString Before = HistorySnapshotText(E.T.P);
    Command(C.Change);
    const QString After = HistorySnapshotText(E.T.P);
    for (const bool Back : {true, false}) {
      ThumbnailQueueClear();
      E.T.Host.Calls.clear();
      Back ? E.H.Undo() : E.H.Redo();
      ASSERT_NE(E.H.GetItem(E.H.HistoryIndex())->Parts, nullptr) << C.Name;
      EXPECT_EQ(HistorySnapshotText(E.T.P), Back ? Before : After) << C.Name << " " << Back;
      EXPECT_EQ(Reads(), 0) << C.Name << " " << Back;
      EXPECT_EQ(Queued(), C.Read) << C.Name << " " << Back;
    }
  }
  // A frame waiting for its thumbnail keeps its turn where the undo of a move puts it.
  Command([&] {
    E.T.Board.FrameList().MoveFrame(0, 5);
    E.T.P.UpdateFromTimeLine();
  });
  ThumbnailQueueClear();
  ThumbnailQueuePush(5);
  E.H.Undo();
  EXPECT_EQ(Queued(), std::vector<int32_t>{0});
  // After a layer edit the head differs: the undo back past it reads the layers back.
  E.H.Redo();
  const QString Unlayered = HistorySnapshotText(E.T.P);
  E.AddLayer(3000);
  const QString Layered = HistorySnapshotText(E.T.P);
  Command([&] {
    E.T.Clip(2)->Duration = 700;
    E.T.Frame(2)->SetCutRight(700);
    E.T.Frame(2)->SetDuration(700);
  });
  E.T.Host.Calls.clear();
  E.H.Undo();
  EXPECT_EQ(HistorySnapshotText(E.T.P), Layered);
  EXPECT_EQ(Reads(), 0);
  E.H.Undo();
  EXPECT_EQ(HistorySnapshotText(E.T.P), Unlayered);
  EXPECT_GE(Reads(), 1);
  // Thumbnails delivered again with the same pixels leave the clips' records as they were: the undo
  // of a delete reads back the deleted clip alone.
  Command([&] { E.T.P.Delete(4); });
  for (int32_t i = 0; i < E.T.Board.FrameList().Count(); ++i) {
    TBitmap32 Same;
    Same.Assign(*E.T.Frame(i)->Bitmap32);
    E.T.Frame(i)->Bitmap32->Assign(Same);
  }
  ThumbnailQueueClear();
  E.H.Undo();
  EXPECT_EQ(Queued(), std::vector<int32_t>{4});
  ThumbnailQueueClear();
}

// One-clip commands whose linked lanes move with them (the overlay tracks after the clip, the
// music), undone and redone on records kept by parts: every undo gives the project before the
// command and every redo the one after it, whichever of the layers and the sound lanes the command
// moved; the layers are read back only when they changed.
TEST(HistoryManager, PartialRestoresGiveBackTheProjectForEachOneClipCommand) {
  THistoryEditor E(QStringLiteral("histtable"));
  for (int i = 0; i < 10; ++i) E.AddPhoto(1000 + 10 * i);
  E.AddMusic();
  E.AddMusic();
  E.AddLayer(2000);
  E.AddLayer(3000);
  E.H.PrepareClipRecords(1e9);
  const auto Reads = [&] { return E.T.Host.Calls.filter(QStringLiteral("LoadPlxParamsLayersFromString")).size(); };
  // The linked lanes follow a change of the storyboard's length by Shift ms.
  const auto ShiftLayers = [&](int64_t Shift) {
    for (int32_t k = 0; k < E.T.Board.LayerLayers().Count(); ++k) {
      TLayerTrack* L = E.T.Board.LayerLayers().GetLayer(k);
      L->CutBegin = std::max<int64_t>(0, L->CutBegin + Shift);
      L->CutEnd = std::max<int64_t>(L->CutBegin + 100, L->CutEnd + Shift);
    }
  };
  const auto ShiftMusic = [&](int64_t Shift) {
    TMusicTrack* M = E.T.Board.LayerMusic().GetTrack(1);
    M->SilenceDuration = std::max<int64_t>(0, M->SilenceDuration + Shift);
  };
  enum TLanes { lnNone, lnLayers, lnMusic, lnBoth, lnOneLayer, lnMusicFades, lnMusicDropped };
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    int64_t Shift;  // what the storyboard's length changes by
  };
  const std::vector<TCase> Cases = {
      {"trim",
       [&] {
         E.T.Frame(3)->SetCutRight(E.T.Frame(3)->CutLeft() + 400);
         E.T.Frame(3)->SetDuration(400);
         E.T.Clip(3)->Duration = 400;
       },
       -630},
      {"move",
       [&] {
         E.T.Board.FrameList().MoveFrame(2, 7);
         E.T.P.UpdateFromTimeLine();
       },
       0},
      {"split",
       [&] {
         E.T.Frame(5)->SetCutRight(E.T.Frame(5)->CutLeft() + 500);
         E.T.Frame(5)->SetDuration(500);
         E.T.Clip(5)->Duration = 500;
         const int32_t At = E.T.AddPhoto(550);
         E.T.Board.FrameList().MoveFrame(At, 6);
         E.T.P.UpdateFromTimeLine();
       },
       0},
      {"delete", [&] { E.T.P.Delete(1); }, -1010},
      {"transition change",
       [&] {
         E.T.Frame(4)->SetEffectDuration(300);
         E.T.Frame(4)->SetEffectIndex(2);
         E.T.Clip(4)->Transition.Index = 2;
       },
       -300},
  };
  for (const TCase& C : Cases)
    for (const TLanes Lanes : {lnNone, lnLayers, lnMusic, lnBoth, lnOneLayer, lnMusicFades, lnMusicDropped}) {
      const std::string Name = std::string(C.Name) + " lanes " + std::to_string(int(Lanes));
      const QString Before = HistorySnapshotText(E.T.P);
      E.H.AddRecord(thssrtStandard);
      E.H.TrustClipMarks();
      E.H.Lock();
      C.Change();
      if (Lanes == lnLayers || Lanes == lnBoth) ShiftLayers(C.Shift ? C.Shift : 250);
      if (Lanes == lnMusic || Lanes == lnBoth) ShiftMusic(C.Shift ? -C.Shift : 250);
      // One overlay track alone changes: the steps read that track again and keep the other.
      if (Lanes == lnOneLayer) E.T.Board.LayerLayers().GetLayer(0)->CutEnd += 120;
      // The music lane's own fades with a track (read whole), or its first track taken away, the
      // other moved and a new one put in its place (read track by track).
      if (Lanes == lnMusicFades) {
        E.T.Board.LayerMusic().FadersStart += 40;
        ShiftMusic(C.Shift ? -C.Shift : 250);
      }
      if (Lanes == lnMusicDropped) {
        ShiftMusic(C.Shift ? -C.Shift : 250);
        TTrackList& Music = E.T.Board.LayerMusic();
        Music.DelTrack(0, false);
        auto Track = std::make_unique<TMusicTrack>(&Music);
        Track->FileName = E.Music;
        Track->Duration = 1000;
        Track->CutEnd = 1000;
        Music.AddTrack(std::move(Track), true);
      }
      const TLayerTrack* Untouched = E.T.Board.LayerLayers().GetLayer(1);
      E.H.Unlock();
      const QString After = HistorySnapshotText(E.T.P);
      ASSERT_NE(Before, After) << Name;
      // Twice: the second undo and redo read the heads the first ones read.
      for (const bool Back : {true, false, true, false}) {
        E.T.Host.Calls.clear();
        const int32_t Layouts = E.T.Board.ResizeCalls;
        Back ? E.H.Undo() : E.H.Redo();
        // The storyboard is laid out for the restored clips and lanes, and only once.
        EXPECT_EQ(E.T.Board.ResizeCalls - Layouts, 1) << Name << (Back ? " undo" : " redo");
        ASSERT_NE(E.H.GetItem(E.H.HistoryIndex())->Parts, nullptr) << Name;
        ASSERT_EQ(HistorySnapshotText(E.T.P), Back ? Before : After) << Name << (Back ? " undo" : " redo");
        ASSERT_TRUE(E.T.ListMirrorsFrames()) << Name;
        const bool LayersMoved = Lanes == lnLayers || Lanes == lnBoth || Lanes == lnOneLayer;
        EXPECT_EQ(Reads() > 0, LayersMoved) << Name << (Back ? " undo" : " redo");
        if (Lanes == lnOneLayer) {
          EXPECT_EQ(E.T.Board.LayerLayers().GetLayer(1), Untouched) << Name;
        }
      }
      ThumbnailQueueClear();
    }
}

// A clip that an undo or redo makes again (a delete undone, a split redone) comes back with the small
// preview and the storyboard picture it was recorded with, whichever way the record is kept: the
// thumbnail renderer made them from the clip's effects, and composing the clip afresh would give
// other pixels; a small preview left to be made later (a loaded photo's) stays so.
TEST(HistoryManager, AClipMadeAgainKeepsTheSmallPreviewAndPictureItWasRecordedWith) {
  for (const bool Incremental : {true, false}) {
    SCOPED_TRACE(Incremental ? "kept by parts" : "whole snapshots");
    THistoryEditor E(Incremental ? QStringLiteral("histminiparts") : QStringLiteral("histminiwhole"));
    E.H.SetIncremental(Incremental);
    for (int i = 0; i < 4; ++i) E.AddPhoto(1000 + 10 * i);
    const auto Mini = [](int i) { return 0xFF000000u | uint32_t(0x0A0B0C * (i + 1)); };
    const auto Tile = [](int i) { return 0xFF000000u | uint32_t(0x0C0B0A * (i + 1)); };
    for (int i = 0; i < 4; ++i) {
      E.T.Clip(i)->PreviewMini().SetSize(24, 18);
      E.T.Clip(i)->PreviewMini().Clear(Mini(i));
      E.T.Frame(i)->Bitmap32->SetSize(12, 8);
      E.T.Frame(i)->Bitmap32->Clear(Tile(i));
    }
    E.T.Clip(1)->PreviewMini().Assign(TBitmap32());
    const QString Before = HistorySnapshotText(E.T.P);
    const int32_t Gone = E.T.Clip(2)->ID();
    E.H.AddRecord(thssrtStandard);
    E.H.TrustClipMarks();
    E.H.Lock();
    E.T.P.Delete(2);
    E.T.P.Delete(1);
    E.H.Unlock();
    const QString After = HistorySnapshotText(E.T.P);
    for (const bool Back : {true, false, true}) {
      Back ? E.H.Undo() : E.H.Redo();
      ASSERT_EQ(HistorySnapshotText(E.T.P), Back ? Before : After) << (Back ? "undo" : "redo");
      ASSERT_TRUE(E.T.ListMirrorsFrames());
    }
    ASSERT_EQ(E.T.Clip(2)->ID(), Gone);
    EXPECT_TRUE(E.T.Clip(1)->PreviewMini().Empty());
    const TBitmap32& Small = E.T.Clip(2)->PreviewMini();
    ASSERT_EQ(Small.Width(), 24);
    ASSERT_EQ(Small.Height(), 18);
    EXPECT_EQ(Small.ScanLine(9)[12], Mini(2));
    const TBitmap32& Picture = *E.T.Frame(2)->Bitmap32;
    ASSERT_EQ(Picture.Width(), 12);
    EXPECT_EQ(Picture.ScanLine(4)[6], Tile(2));
    ThumbnailQueueClear();
  }
}

// A record kept by parts reuses a head written before only while the project would write that very
// head again: after each change of what the head holds (a lane's field changed where it stands, the
// template, a long parameters text changed at one character, in place, or given back as it was
// before, the text style, the ratio) the newest record's head equals one written afresh.
TEST(HistoryManager, EachRecordsHeadIsTheHeadWrittenAfresh) {
  THistoryEditor E(QStringLiteral("histheads"));
  for (int i = 0; i < 4; ++i) E.AddPhoto(1000 + 10 * i);
  E.AddMusic();
  E.AddLayer(2000);
  E.AddLayer(3000);
  QString Params;
  for (int i = 0; i < 40; ++i) Params += QStringLiteral("<Layer_%1><Transparent>0</Transparent></Layer_%1>").arg(i);
  E.T.P.PlxParamsLayers = Params;
  E.H.PrepareClipRecords(1e9);
  TLayerTrack* Layer = E.T.Board.LayerLayers().GetLayer(0);
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  const std::vector<TCase> Cases = {
      {"nothing", [] {}},
      {"overlay track moved", [&] { Layer->CutBegin += 250; }},
      {"overlay track titled", [&] { Layer->Title = QStringLiteral("Title"); }},
      {"music silence", [&] { E.T.Board.LayerMusic().GetTrack(0)->SilenceDuration += 40; }},
      {"voice lane fades", [&] { E.T.Board.LayerRecords().FadersStart += 10; }},
      {"template", [&] { E.T.P.SetLayersData(QStringLiteral("<?xml version=\"1.0\"?><PLX><A/></PLX>")); }},
      {"parameters, one character", [&] {
         QString Next = Params;
         Next[Next.indexOf(QStringLiteral("<Transparent>0")) + 13] = QLatin1Char('1');
         E.T.P.PlxParamsLayers = Next;
       }},
      {"parameters changed in place", [&] { E.T.P.PlxParamsLayers[Params.size() - 20] = QLatin1Char('Y'); }},
      {"parameters as they were", [&] { E.T.P.PlxParamsLayers = Params; }},
      {"text style", [&] { ++E.T.P.TextStyleCurIndex; }},
      {"ratio", [&] { E.T.P.SetRatio(4, 3); }},
  };
  for (int Round = 0; Round < 2; ++Round)
    for (const TCase& C : Cases) {
      SCOPED_TRACE(C.Name);
      E.H.AddRecord(thssrtStandard);
      E.H.TrustClipMarks();
      E.H.Lock();
      C.Change();
      E.H.Unlock();
      E.H.AddRecord(thssrtStandard);
      E.H.TrustClipMarks();
      const THistorySPRecord* R = E.H.GetItem(E.H.Count() - 1);
      ASSERT_TRUE(R && R->Parts && R->Parts->Head);
      THistoryRecordStore Store;
      THistorySnapshotWriter Writer(Store);
      E.T.P.SaveSnapshotHead(Writer);
      EXPECT_TRUE(Writer.Take() == *R->Parts->Head);
    }
}

// A record taken before the history knows any clip (a command right after an open, before the idle
// window wrote them) still goes by parts: it writes the clips it does not know, and its undo and
// redo keep every clip object, so the records after it go by parts too. A whole record there would
// be restored whole, leaving no clip known, and so would the next one.
TEST(HistoryManager, ARecordTakenBeforeAnyClipIsKnownGoesByParts) {
  THistoryEditor E(QStringLiteral("histunknown"));
  for (int i = 0; i < 6; ++i) E.AddPhoto(1000 + 10 * i);
  E.H.Clear();
  std::vector<TVideoItem*> Clips;
  for (int32_t i = 0; i < E.T.Board.FrameList().Count(); ++i) Clips.push_back(E.T.Clip(i));
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    const QString Before = HistorySnapshotText(E.T.P);
    E.H.AddRecord(thssrtStandard);
    E.H.TrustClipMarks();
    E.H.Lock();
    E.T.Clip(2)->UpdateVideo.Brightness += 5;
    E.T.Clip(2)->MarkEdited();
    E.H.Unlock();
    ASSERT_NE(E.H.GetItem(E.H.Count() - 1)->Parts, nullptr);
    const QString After = HistorySnapshotText(E.T.P);
    E.H.Undo();
    EXPECT_EQ(HistorySnapshotText(E.T.P), Before);
    E.H.Redo();
    EXPECT_EQ(HistorySnapshotText(E.T.P), After);
    ASSERT_NE(E.H.GetItem(E.H.Count() - 1)->Parts, nullptr) << "the state redone to";
    // The clips the edit left alone are the same objects.
    for (int32_t i = 0; i < E.T.Board.FrameList().Count(); ++i) {
      if (i == 2) continue;
      EXPECT_EQ(E.T.Clip(i), Clips[size_t(i)]) << i;
    }
  }
}

// An undo whose layers the overlay view refuses to take (a lane entry naming a layer the document
// lacks, which the view raises on) still leaves the clips it kept known to the history, so that
// the next record and the redo need not write or read them again; the redo queues no thumbnail,
// keeps every clip object and gives the edited project.
TEST(HistoryManager, AnUndoWhoseLayersAreRefusedKeepsItsClipsKnown) {
  THistoryEditor E(QStringLiteral("histrefused"));
  for (int i = 0; i < 6; ++i) E.AddPhoto(1000 + 10 * i);
  E.AddLayer(2000);
  E.H.PrepareClipRecords(1e9);
  const auto Queued = [&] {
    std::vector<int32_t> R;
    for (int32_t i = 0; i < E.T.Board.FrameList().Count(); ++i)
      if (ThumbnailQueueIndexOf(i) >= 0) R.push_back(i);
    return R;
  };
  const QString Before = HistorySnapshotText(E.T.P);
  // A delete that takes a layer lane with it, so that the head differs and the undo reads it back.
  E.H.AddRecord(thssrtStandard);
  E.H.TrustClipMarks();
  E.H.Lock();
  E.T.P.Delete(3);
  E.T.Board.LayerLayers().Clear();
  E.H.Unlock();
  const QString After = HistorySnapshotText(E.T.P);
  std::vector<const TVideoItem*> Kept;
  for (int32_t i = 0; i < E.T.Board.FrameList().Count(); ++i) Kept.push_back(E.T.Clip(i));
  E.T.Host.RaiseOnLayersLoad = true;
  ThumbnailQueueClear();
  E.T.Host.Calls.clear();
  E.H.Undo();
  E.T.Host.RaiseOnLayersLoad = false;
  ASSERT_EQ(E.T.Host.Calls.filter(QStringLiteral("LoadPlxParamsLayersFromString")).size(), 1);
  ASSERT_EQ(E.T.Board.FrameList().Count(), 6);
  EXPECT_EQ(Queued(), std::vector<int32_t>{3});
  // Only the clip read back is left for the history to write again.
  EXPECT_EQ(E.H.PrepareClipRecords(0), 1);
  ThumbnailQueueClear();
  E.H.Redo();
  EXPECT_EQ(HistorySnapshotText(E.T.P), After);
  EXPECT_EQ(Queued(), std::vector<int32_t>{});
  ASSERT_EQ(E.T.Board.FrameList().Count(), int32_t(Kept.size()));
  for (int32_t i = 0; i < E.T.Board.FrameList().Count(); ++i) EXPECT_EQ(E.T.Clip(i), Kept[size_t(i)]) << i;
  // With the view taking the layers again, the undo gives the project before the delete.
  E.H.Undo();
  EXPECT_EQ(HistorySnapshotText(E.T.P), Before);
  ThumbnailQueueClear();
}

// A whole-project undo whose layer document the view refuses still gives back the music lane and
// the position: the refusal comes after everything else is restored.
TEST(HistoryManager, AnUndoWhoseLayersAreRefusedStillRestoresTheLanes) {
  THistoryEditor E(QStringLiteral("histrefusedlanes"));
  for (int i = 0; i < 3; ++i) E.AddPhoto(1000);
  E.AddLayer(1000);
  E.AddMusic();
  E.AddMusic();
  const QString Before = HistorySnapshotText(E.T.P);
  E.H.SetIncremental(false);
  // One command that deletes a clip and the music with it.
  E.H.AddRecord(thssrtStandard);
  E.H.Lock();
  E.T.P.Delete(1);
  E.T.Board.LayerMusic().Clear(false, false);
  E.H.Unlock();
  ASSERT_EQ(E.T.Board.LayerMusic().Count(), 0);
  E.T.Host.RaiseOnLayersLoad = true;
  E.T.Host.Calls.clear();
  E.H.Undo();
  E.T.Host.RaiseOnLayersLoad = false;
  ASSERT_EQ(E.T.Host.Calls.filter(QStringLiteral("LoadPlxParamsLayersFromString")).size(), 1);
  EXPECT_EQ(E.T.Board.FrameList().Count(), 3);
  EXPECT_EQ(E.T.Board.LayerMusic().Count(), 2) << "the music lane came back";
  EXPECT_FALSE(E.T.Host.Calls.filter(QStringLiteral("UpdateStatusBar")).isEmpty());
  EXPECT_FALSE(E.H.Locked());
  E.H.Redo();
  E.H.Undo();
  EXPECT_EQ(HistorySnapshotText(E.T.P), Before);
}

// The window writes the present head when idle after a command, for the record that comes next (the
// first undo's, of the state it leaves). A lane changed after that write with no record of its own
// is what that record holds, and what the redo gives back.
TEST(HistoryManager, AHeadWrittenWhileIdleServesOnlyTheHeadItWasWrittenFor) {
  THistoryEditor E(QStringLiteral("histpreparedhead"));
  for (int i = 0; i < 3; ++i) E.AddPhoto(1000);
  E.AddMusic();
  E.H.Clear();
  for (const bool ChangedAfter : {true, false}) {
    SCOPED_TRACE(ChangedAfter ? "changed after the idle write" : "unchanged");
    const QString Before = HistorySnapshotText(E.T.P);
    E.H.AddRecord(thssrtStandard);
    E.H.TrustClipMarks();
    E.H.Lock();
    E.T.P.Delete(0);
    E.T.Board.LayerMusic().Clear(false, false);
    E.H.Unlock();
    // Idle after the command: the first undo will record the state it leaves.
    ASSERT_EQ(E.H.PrepareClipRecords(1e9), 0);
    E.H.PrepareHead();
    if (ChangedAfter) {
      // A lane changed with no record of its own: the next record still sees it.
      auto Track = std::make_unique<TMusicTrack>(&E.T.Board.LayerMusic());
      Track->FileName = E.Music;
      Track->Duration = 1000;
      Track->CutEnd = 1000;
      E.T.Board.LayerMusic().AddTrack(std::move(Track), true);
    }
    const QString After = HistorySnapshotText(E.T.P);
    E.H.Undo();
    EXPECT_EQ(HistorySnapshotText(E.T.P), Before);
    E.H.Redo();
    EXPECT_EQ(HistorySnapshotText(E.T.P), After);
  }
}

namespace {

// One edit of the walk below made the same way on two projects: one command as the main window
// runs it (the record, the trust it declares, the lock, the change, the unlock).
struct TPairedEdit {
  THistorySPRecordType Kind = thssrtStandard;
  bool Trusted = false;
  std::function<void(THistoryEditor&)> Change;
};

}  // namespace

// The history keeps whole records by parts and restores only the clips that differ. A random walk
// of edits, undos and redos on a project of 60 clips, made alike on a history that keeps every
// whole record as one container (the reference), must give the same project after every step;
// an undo or redo keeps the objects of the clips it does not restore.
TEST(HistoryWalks, RecordsKeptByPartsRestoreAsWholeSnapshotsDo) {
  THistoryEditor A(QStringLiteral("histpartsa")), B(QStringLiteral("histpartsb"));
  A.T.Host.RecordHistoryCalls = false;
  B.T.Host.RecordHistoryCalls = false;
  B.H.SetIncremental(false);
  B.T.Photo = A.T.Photo;
  B.Music = A.Music;
  const TVideoItemFile& Video = HistorySoundVideo(A.T.Folders.Dir);
  for (THistoryEditor* E : {&A, &B})
    for (int i = 0; i < 60; ++i) {
      const int32_t At = i % 3 == 0 ? E->T.AddPhoto(800 + 10 * i) : E->T.AddVideo(Video, 600 + 10 * i);
      E->T.Frame(At)->Bitmap32->SetSize(8, 6);
      E->T.Frame(At)->Bitmap32->Clear(0xFF000000u | uint32_t(i));
    }
  A.H.Clear();
  B.H.Clear();
  const auto Same = [&](const QString& Where) {
    const QStringList X = HistorySnapshotText(A.T.P).split(QLatin1Char('\n'));
    const QStringList Y = HistorySnapshotText(B.T.P).split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < std::max(X.size(), Y.size()); ++k)
      if (X.value(k) != Y.value(k)) {
        ADD_FAILURE() << Where.toStdString() << "\nline " << k << ": " << X.value(k).toStdString() << "\n  reference: "
                      << Y.value(k).toStdString();
        return false;
      }
    return true;
  };
  ASSERT_TRUE(Same(QStringLiteral("made")));

  std::mt19937 Rng(87);
  const auto Pick = [&](int N) { return int(Rng() % uint32_t(std::max(N, 1))); };
  bool SawParts = false;
  QString Trail;
  for (int Step = 0; Step < 200; ++Step) {
    const int Frames = A.T.Board.FrameList().Count();
    const int R = Pick(100);
    const int32_t I = Pick(Frames), J = Pick(Frames);
    const int64_t Length = 300 + 50 * Pick(10);
    const int32_t Value = Pick(100);
    std::optional<TPairedEdit> Edit;
    // The table of edits: what each command changes, and whether it keeps to the marks.
    if (R < 14 && Frames > 0) {
      Trail += QStringLiteral(" trim");
      Edit = TPairedEdit{thssrtStandard, true, [&](THistoryEditor& E) {
                           TVideoItem* V = E.T.Clip(I);
                           TFrame* F = E.T.Frame(I);
                           F->SetCutRight(F->CutLeft() + Length);
                           F->SetDuration(Length);
                           if (V->TypeItem == tiVideo)
                             static_cast<TVideoItemFile*>(V)->CutEnd = V->CutBegin + Length;
                           else
                             V->Duration = Length;
                         }};
    } else if (R < 24 && Frames > 1) {
      Trail += QStringLiteral(" transition");
      Edit = TPairedEdit{thssrtStandard, true, [&](THistoryEditor& E) {
                           E.T.Frame(I)->SetEffectDuration(Length / 4);
                           E.T.Frame(I)->SetEffectIndex(Value % 5);
                           E.T.Clip(I)->Transition.Index = Value % 5;
                         }};
    } else if (R < 34 && Frames > 1 && I != J) {
      Trail += QStringLiteral(" move");
      Edit = TPairedEdit{thssrtStandard, true, [&](THistoryEditor& E) {
                           E.T.Board.FrameList().MoveFrame(I, J);
                           E.T.P.UpdateFromTimeLine();
                         }};
    } else if (R < 40 && Frames > 2) {
      Trail += QStringLiteral(" delete");
      Edit = TPairedEdit{thssrtStandard, true, [&](THistoryEditor& E) { E.T.P.Delete(I); }};
    } else if (R < 46) {
      Trail += QStringLiteral(" add");
      Edit = TPairedEdit{thssrtStandard, true, [&](THistoryEditor& E) {
                           if (Value % 2) E.T.AddPhoto(700 + Value);
                           else E.T.AddVideo(Video, 500 + Value);
                         }};
    } else if (R < 52 && Frames > 0) {
      Trail += QStringLiteral(" marked");
      Edit = TPairedEdit{thssrtStandard, true, [&](THistoryEditor& E) {
                           E.T.Clip(I)->UpdateVideo.Brightness = Value;
                           E.T.Clip(I)->MarkEdited();
                         }};
    } else if (R < 56 && Frames > 0) {
      Trail += QStringLiteral(" unmarked");
      Edit = TPairedEdit{thssrtStandard, false,
                         [&](THistoryEditor& E) { E.T.Clip(I)->UpdateVideo.Contrast = Value; }};
    } else if (R < 60 && Frames > 0) {
      // A thumbnail delivered between commands: no record, the frame's picture changes.
      Trail += QStringLiteral(" picture");
      for (THistoryEditor* E : {&A, &B}) E->T.Frame(I)->Bitmap32->Clear(0xFF000000u | uint32_t(Value << 8));
    } else if (R < 64 && Frames > 0 && !A.T.Frame(I)->WavePaintData->FileName.isEmpty()) {
      Trail += QStringLiteral(" point");
      Edit = TPairedEdit{hssrtOnlyFrameTrack, false,
                         [&](THistoryEditor& E) { E.T.Frame(I)->VolumeMapControl->AddDefPoint(10 * Value); }};
    } else if (R < 66) {
      Trail += QStringLiteral(" music");
      for (THistoryEditor* E : {&A, &B}) E->AddMusic();
    } else if (R < 68) {
      // The window idle: the history writes records of clips it does not know, a slice at a time,
      // and then the head, which a later change without a record (music added) makes stale.
      Trail += QStringLiteral(" idle");
      if (A.H.PrepareClipRecords(Value % 2 ? 1e9 : 0.2) == 0) A.H.PrepareHead();
    } else if (R < 84) {
      ASSERT_EQ(A.H.UndoActive(), B.H.UndoActive()) << Trail.toStdString();
      if (!A.H.UndoActive()) continue;
      Trail += QStringLiteral(" undo");
      std::map<int32_t, const TVideoItem*> Before;
      for (int32_t k = 0; k < Frames; ++k) Before[A.T.Clip(k)->ID()] = A.T.Clip(k);
      A.H.Undo();
      B.H.Undo();
      // A clip the undo did not read back keeps its object.
      for (int32_t k = 0; k < A.T.Board.FrameList().Count(); ++k) {
        const auto It = Before.find(A.T.Clip(k)->ID());
        if (It != Before.end()) {
          ASSERT_EQ(It->second, A.T.Clip(k)) << Trail.toStdString();
        }
      }
    } else {
      ASSERT_EQ(A.H.RedoActive(), B.H.RedoActive()) << Trail.toStdString();
      if (!A.H.RedoActive()) continue;
      Trail += QStringLiteral(" redo");
      A.H.Redo();
      B.H.Redo();
    }
    if (Edit)
      for (THistoryEditor* E : {&A, &B}) {
        E->H.AddRecord(Edit->Kind);
        if (Edit->Trusted) E->H.TrustClipMarks();
        E->H.Lock();
        Edit->Change(*E);
        E->H.Unlock();
      }
    for (int32_t k = 0; k < A.H.Count(); ++k) SawParts = SawParts || A.H.GetItem(k)->Parts != nullptr;
    ASSERT_TRUE(Same(Trail));
    ASSERT_TRUE(A.T.ListMirrorsFrames()) << Trail.toStdString();
  }
  // The walk went through records kept by parts, and none was kept so by the reference.
  EXPECT_TRUE(SawParts);
  for (int32_t k = 0; k < B.H.Count(); ++k) EXPECT_EQ(B.H.GetItem(k)->Parts, nullptr);
}
