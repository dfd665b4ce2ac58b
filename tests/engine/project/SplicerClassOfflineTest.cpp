// Missing media: a project whose files are gone keeps every clip and track, writes them back as it
// read them, refuses the export naming what is missing, and gets its files back through
// "Найти файл" (the chosen file's folder serving every other missing file).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "engine/project/ProjectFolders.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/RenderJob.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/TempManager.h"
#include "foundation/Localization.h"
#include "platform/raster/Bitmap32.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

struct TOfflineProject {
  TOfflineProject() { P.StoryBoard = &Board; }
  TStoryboardModel Board;
  TProjectSplicer P;
};

// A generated project in Dir + "p/" over its media in "p/media/" (its voice tracks on a file of their
// own; no video-layer tracks, whose sources the overlay canvas holds), and its model opened with all
// its media there.
struct TOfflineFixture {
  explicit TOfflineFixture(const QString& Root) : Dir(Root), Media(Root + QStringLiteral("p/media/")) {
    TProjectShape Shape = TProjectShape::Small();
    Shape.VideoLayerTracks = 0;
    const TGeneratedMedia M = GenerateProjectMedia(Media, Shape);
    Ok = M.Ok && QFile::copy(M.Tone, Media + QStringLiteral("voice.m4a"));
    if (!Ok) return;
    TOfflineProject A;
    GenerateProject(A.P, M, Shape);
    TTrackList& Voice = A.Board.LayerRecords();
    for (int32_t i = 0; i < Voice.Count(); ++i) Voice.GetTrack(i)->FileName = Media + QStringLiteral("voice.m4a");
    File = Root + QStringLiteral("p/x.prjnsp");
    A.P.SaveProject(File, false, true);
    TOfflineProject B;
    B.P.LoadProject(File, nullptr);
    Expected = ProjectModel(B.P);
    Clips = B.P.Count();
  }
  // Moves the media files Names (all of them when empty) from From to To.
  static void Move(const QString& From, const QString& To, QStringList Names) {
    QDir().mkpath(To);
    if (Names.isEmpty()) Names = QDir(From).entryList(QDir::Files);
    for (const QString& N : Names) ASSERT_TRUE(QFile::rename(From + N, To + N)) << N.toStdString();
  }
  QString Dir, Media, File;
  bool Ok = false;
  QStringList Expected;
  int32_t Clips = 0;
};

// Opens File answering every missing-file question with Answer (a chosen file: Found); the questions.
QStringList OfflineOpen(TOfflineProject& T, const QString& File, TModalResult Answer = mrIgnore,
                        const QString& Found = QString()) {
  QStringList Asked;
  ShowFileNotFoundHook = [&](QString& Name) {
    Asked << Name;
    if (Answer == mrOk && Asked.size() == 1) {
      Name = Found;
      return mrOk;
    }
    return mrIgnore;
  };
  T.P.LoadProject(File, nullptr);
  ShowFileNotFoundHook = nullptr;
  return Asked;
}

int32_t OfflineClips(const TProjectSplicer& P) {
  int32_t N = 0;
  for (const auto& V : P.List) N += V->Offline();
  return N;
}

}  // namespace

TEST(OfflineClips, MissingMediaStaysAndIsWrittenBackAsItWasRead) {
  TProjectFolders Folders(QStringLiteral("offlinetable"));
  TOfflineFixture F(Folders.Dir);
  ASSERT_TRUE(F.Ok);
  const QString Away = Folders.Dir + QStringLiteral("away/");
  struct TRow {
    const char* Case;
    QStringList Moved;       // media files taken away before the open
    bool NoTemporaryFolder;  // the open cannot unpack the titles' and slides' pictures
    int32_t Offline;         // clips offline after the open
    const char* Named;       // a text the export's refusal holds
  };
  const TRow Rows[] = {
      {"video", {QStringLiteral("v0.mp4")}, false, 1, "v0.mp4"},
      {"photo", {QStringLiteral("p0.jpg")}, false, 1, "p0.jpg"},
      {"music track", {QStringLiteral("tone.m4a")}, false, 0, "tone.m4a"},
      {"voice track", {QStringLiteral("voice.m4a")}, false, 0, "voice.m4a"},
      {"title and slide whose pictures cannot be unpacked", {}, true, 2, "Титры 3"},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Case);
    if (!R.Moved.isEmpty()) TOfflineFixture::Move(F.Media, Away, R.Moved);
    {
      TOfflineProject L;
      TTempManager* Temp = TempManager;
      if (R.NoTemporaryFolder) TempManager = nullptr;
      OfflineOpen(L, F.File);
      TempManager = Temp;
      // Every clip and track is there; the ones without their media are offline.
      EXPECT_EQ(L.P.Count(), F.Clips);
      EXPECT_EQ(OfflineClips(L.P), R.Offline);
      EXPECT_EQ(L.Board.LayerMusic().Count() + L.Board.LayerRecords().Count(), 3);
      for (const QString& N : R.Moved) EXPECT_TRUE(L.P.MissingMediaFiles().contains(F.Media + N)) << N.toStdString();
      // Offline clips draw the missing-file picture, at the size asked for.
      for (const auto& V : L.P.List)
        if (V->Offline()) {
          const std::unique_ptr<TBitmap32> B = V->GetPreview(TPoint(64, 36), PreviewFirstFrame, false);
          ASSERT_TRUE(B);
          EXPECT_EQ(TPoint(B->Width(), B->Height()), TPoint(64, 36));
        }
      const TRenderJobResult Refusal = ProjectRenderJobRefusal(&L.P);
      EXPECT_EQ(Refusal.Status, TRenderJobStart::rjsFilesMissing);
      EXPECT_TRUE(Refusal.Message.startsWith(TxtClipCannotSaveFilesMissing));
      EXPECT_TRUE(Refusal.Message.contains(QString::fromUtf8(R.Named))) << Refusal.Message.toStdString();
      L.P.SaveProject(F.File, false, true);
    }
    if (!R.Moved.isEmpty()) TOfflineFixture::Move(Away, F.Media, R.Moved);
    TOfflineProject Back;
    EXPECT_TRUE(OfflineOpen(Back, F.File).isEmpty());
    EXPECT_TRUE(SameProject(Back.P, F.Expected));
    EXPECT_EQ(OfflineClips(Back.P), 0);
  }
}

TEST(OfflineClips, FindingOneFileRelinksTheOthersInItsFolder) {
  TProjectFolders Folders(QStringLiteral("offlinerelink"));
  TOfflineFixture F(Folders.Dir);
  ASSERT_TRUE(F.Ok);
  const QString Away = Folders.Dir + QStringLiteral("away/");
  const QString Other = Folders.Dir + QStringLiteral("other/");
  const QString MediaPath = QDir::cleanPath(F.Media);
  const QString AwayPath = QDir::cleanPath(Away);

  // All the media in another folder: the question's answer serves every later clip and entry, and
  // the tracks read before it are relinked from the same folder after the open.
  TOfflineFixture::Move(F.Media, Away, {});
  {
    TOfflineProject L;
    const QStringList Asked = OfflineOpen(L, F.File, mrOk, Away + QStringLiteral("v0.mp4"));
    EXPECT_EQ(Asked, QStringList{F.Media + QStringLiteral("v0.mp4")});
    EXPECT_EQ(OfflineClips(L.P), 0);
    EXPECT_EQ(L.P.LoadRelinkFolders(), QStringList{Away});
    EXPECT_EQ(L.P.MissingMediaFiles().size(), 2);  // the music and the voice file
    for (const QString& Folder : L.P.LoadRelinkFolders()) L.P.RelinkMissingMediaIn(Folder);
    EXPECT_TRUE(L.P.MissingMediaFiles().isEmpty());
    L.P.SaveProject(F.File, false, true);
  }
  TOfflineProject Moved;
  EXPECT_TRUE(OfflineOpen(Moved, F.File).isEmpty());
  QStringList Expected = F.Expected;
  Expected.replaceInStrings(MediaPath, AwayPath);
  EXPECT_TRUE(SameProject(Moved.P, Expected));

  // A folder with only some of them: those are relinked with the one chosen, the rest stay offline;
  // a file of another kind is refused and changes nothing.
  TOfflineFixture::Move(Away, F.Media, {});
  {
    TOfflineProject T;
    T.P.LoadProject(F.File, nullptr);
    T.P.SaveProject(F.File, false, true);  // back on the original paths
  }
  TOfflineFixture::Move(F.Media, Away, {});
  TOfflineFixture::Move(Away, Other, {QStringLiteral("p0.jpg")});
  TOfflineProject L;
  OfflineOpen(L, F.File);
  EXPECT_EQ(OfflineClips(L.P), 2);
  const TRelinkResult Wrong = L.P.RelinkMissingMedia(F.Media + QStringLiteral("p0.jpg"), Away + QStringLiteral("v0.mp4"));
  EXPECT_EQ(Wrong.Refused, Away + QStringLiteral("v0.mp4"));
  EXPECT_TRUE(Wrong.Relinked.isEmpty());
  EXPECT_EQ(OfflineClips(L.P), 2);
  L.P.Modified = false;
  const TRelinkResult R = L.P.RelinkMissingMedia(F.Media + QStringLiteral("v0.mp4"), Away + QStringLiteral("v0.mp4"));
  EXPECT_TRUE(R.Refused.isEmpty());
  EXPECT_EQ(R.Clips, std::vector<int32_t>{0});
  EXPECT_TRUE(L.P.Modified);
  EXPECT_EQ(L.P.MissingMediaFiles(), QStringList{F.Media + QStringLiteral("p0.jpg")});
  EXPECT_EQ(OfflineClips(L.P), 1);
  EXPECT_EQ(static_cast<TVideoItemFile&>(*L.P.List[0]).VideoFile, Away + QStringLiteral("v0.mp4"));
  EXPECT_EQ(L.Board.LayerMusic().GetTrack(0)->FileName, Away + QStringLiteral("tone.m4a"));
}
