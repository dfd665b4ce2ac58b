/*
 * Builds render jobs from small in-memory projects and checks what reaches the render form before
 * any picture is encoded. A test fills a project with clips, passes the form and a request to
 * BuildProjectRenderJob, then compares the returned status, the form's VideoList and the recorded
 * stages with the clips. Clip times are set in milliseconds and come out in the sources as
 * microseconds. Other tests call the sources, the frame-size and rate conversions and the form's
 * buffer and duration routines directly. AppPath and TempManager are process-wide, so a test that
 * replaces one keeps the old value and puts it back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/RenderJob.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "foundation/Localization.h"
#include "support/MediaFixtures.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "RenderTestSupport.h"

namespace {

// A project on a headless storyboard.
struct TJobTestProject {
  // The project only points at the storyboard. Board is declared first, so it is built before the
  // project and destroyed after it, and the pointer holds for the project's whole life.
  TJobTestProject() { P.StoryBoard = &Board; }
  TStoryboardModel Board;
  TProjectSplicer P;
};

// The default width, 1366, is no multiple of 4, so a job built from this request shows composed
// and encoded sizes that differ (1368 x 770 against 1366 x 768). Tests that need a plain size must
// pass one.
TRenderJobRequest JobTestRequest(const QString& FrameSize = QStringLiteral("1366x768"),
                                 const QString& Codec = QStringLiteral("libx264")) {
  TRenderJobRequest R;
  // The defaults come first, since the lines below replace only three of the options.
  InitOldOutputOptions(R.VideoOO);
  R.VideoOO.FrameSize = FrameSize;
  R.VideoOO.VideoCodec = Codec;
  R.VideoOO.FrameRate = QStringLiteral("25");
  R.EndFileName = MakeTestDir(QStringLiteral("jobout")) + QStringLiteral("out.mp4");
  // One name and one empty entry: the job must hand over the list as it is, empty entry included,
  // which the comparison with the form's Images checks.
  R.LayerPictures = QStringList{QStringLiteral("a.png"), QString()};
  return R;
}

// A failed ASSERT leaves only this helper, not the calling test, which then goes on with a clip
// too few.
void JobTestAdd(TProjectSplicer& P, std::unique_ptr<TVideoItem> Clip) {
  ASSERT_GE(P.AddItem(std::move(Clip), false, true, -1, false, nullptr), 0);
}

// The file need not exist, which the missing-files test relies on. The zero transition matters
// too: a last clip with a transition would add a closing source to VideoList and change its size.
std::unique_ptr<TVideoItemPhoto> JobTestPhoto(const QString& File) {
  auto C = std::make_unique<TVideoItemPhoto>();
  C->PhotoFile = File;
  C->PhotoSize = TPoint(64, 48);
  C->Duration = 3000;
  C->Transition.Duration = 0;
  return C;
}

QString JobTestJpeg(const QString& Name) {
  QImage I(64, 48, QImage::Format_RGB32);
  I.fill(Qt::red);
  const QString Path = MakeTestDir(QStringLiteral("jobpics")) + Name;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void. The path is returned even when writing failed.
  EXPECT_TRUE(WriteTestFile(Path, EncodedPicture(I, "jpeg")));
  return Path;
}

}  // namespace

// ---- Records and the source item ----

TEST(RenderSource, ANewSourceAndItsTag) {
  TVideo V(nullptr);
  // The value -1 marks what has not been set yet. The transition is the mixed case: its index
  // starts at 0, and only its duration of -1 tells that there is none so far.
  EXPECT_EQ(V.Tag(), -1);
  EXPECT_EQ(V.TimeStart, -1);
  EXPECT_EQ(V.TimeLength, -1);
  EXPECT_EQ(V.Transition.Index, 0);
  EXPECT_EQ(V.Transition.Duration, -1);
  EXPECT_EQ(V.PositionInfo.Tp, -1);
  EXPECT_EQ(V.FSpeedVideo, 1.0f);
  EXPECT_EQ(V.ActiveAudioStreamIndex, -1);
  EXPECT_EQ(V.DefaultAudioStreamIndex, -1);
  EXPECT_EQ(V.Audio.Mode, TRenderAudioMode::tmMixing);
  EXPECT_TRUE(V.isVideo);
  EXPECT_FALSE(V.IsVirtual());
  // The tag is held in three places, the source and its two encoders, and SetTag has to keep them
  // equal.
  V.SetTag(5);
  EXPECT_EQ(V.Tag(), 5);
  EXPECT_EQ(V.EncoderNew->Tag, 5);
  EXPECT_EQ(V.EncoderOld->tag(), 5);

  // The project's censorship areas outlive the source that shared them.
  TCensors Censors;
  // One area is added so that the count after the inner block can tell a list left alone from one
  // emptied by the source's destructor. FCensors is a borrowed pointer, so the list must outlive
  // every source that uses it.
  Censors.AddCensorship();
  {
    TVideo Shared(nullptr);
    Shared.FCensors = &Censors;
  }
  EXPECT_EQ(Censors.Count(), 1);

  TRenderAudioList List;
  List.EndFile = QStringLiteral("all.flac");
  for (int i = 0; i < 3; ++i) List.AudioFiles.push_back(TRenderAudioFile{QStringLiteral("a"), QStringLiteral("e"), 0, 1});
  // Clears the end file of each entry but keeps the list's own EndFile, the joined result.
  List.ResetEndFileName();
  for (const TRenderAudioFile& F : List.AudioFiles) EXPECT_TRUE(F.EndFile.isEmpty());
  EXPECT_EQ(List.EndFile, QStringLiteral("all.flac"));
}

TEST(RenderSource, TransitionMasksOfTheProgramFolder) {
  const QString Saved = AppPath;
  // The masks are looked up under this folder, so the test supplies its own program folder with
  // just the first and the last picture, 0.jpg and 59.jpg.
  AppPath = MakeTestDir(QStringLiteral("maskprogram"));
  QImage Picture(320, 180, QImage::Format_RGB32);
  // The three channels differ widely so that the check below can tell which one became the mask. A
  // usual gray conversion of this colour gives about 44, far from the expected 200.
  Picture.fill(qRgb(10, 20, 200));
  for (int N : {0, 59}) {
    ASSERT_TRUE(WriteTestFile(AppPath + QStringLiteral("Transitions/Mask/%1.jpg").arg(N), EncodedPicture(Picture, "jpeg")));
  }
  struct TRow {
    int32_t Index;
    int32_t Width, Height;
    bool Loaded;
    int32_t MaskWidth;
  };
  // The picture's number is the transition index less 181: 181 reads 0.jpg and 240 reads 59.jpg,
  // while 241 would need number 60, past the last one. The mask takes the frame's size, not the
  // picture's 320 x 180, with its width raised to a multiple of 4.
  const TRow Rows[] = {
      {181, 1278, 720, true, 1280},  // "0.jpg"; a 1278-pixel frame gives a 1280-byte mask row
      {240, 1280, 720, true, 1280},  // "59.jpg"
      {241, 1280, 720, false, 0},    // no picture: drawn as the default transition
      {182, 1280, 720, false, 0},    // "1.jpg" is missing
      {100, 1280, 720, false, 0},    // no mask transition
      {181, 0, 720, false, 0},       // no frame
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Index);
    TVideo V(nullptr);
    V.Transition.Index = Row.Index;
    V.LoadTransitionMask(Row.Width, Row.Height);
    // When no mask is loaded the index must fall back to -1 as well, so that index and mask cannot
    // disagree when the transition is drawn.
    EXPECT_EQ(V.FTransitionData.TransitionIndex, Row.Loaded ? Row.Index : -1);
    EXPECT_EQ(V.FTransitionData.TransitionMask.isNull(), !Row.Loaded);
    if (!Row.Loaded) continue;
    const QImage& M = V.FTransitionData.TransitionMask;
    EXPECT_EQ(M.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(M.width(), Row.MaskWidth);
    EXPECT_EQ(M.height(), Row.Height);
    // The tolerance of 8 leaves room for the loss of JPEG coding and of scaling.
    EXPECT_NEAR(M.constScanLine(Row.Height / 2)[Row.MaskWidth / 2], 200, 8);  // the picture's blue
    V.FreeTransitionMask();
    EXPECT_TRUE(V.FTransitionData.TransitionMask.isNull());
  }
  AppPath = Saved;
}

// ---- Frame sizes ----

TEST(RenderJob, FrameSizes) {
  struct TRow {
    const char* Text;
    const char* Codec;
    TPoint Composed, Encoded;
  };
  // In these rows a width that is no multiple of 4 raises both composed sides by 2: 854 x 480
  // becomes 856 x 482, while 1920 x 1080 stays. The encoded size keeps the request, except that
  // mpeg2video lowers the width to a multiple of 4, 1366 to 1364. Defaults are filled in before
  // this: 1366x0 first becomes 1366 x 480, then 1368 x 482.
  const TRow Rows[] = {
      {"1366x768", "libx264", {1368, 770}, {1366, 768}},
      {"1366x768", "mpeg4", {1368, 770}, {1366, 768}},
      {"1366x768", "mpeg2video", {1368, 770}, {1364, 768}},
      {"1278x720", "libx264", {1280, 722}, {1278, 720}},
      {"854x480", "libx264", {856, 482}, {854, 480}},
      {"854x480", "mpeg2video", {856, 482}, {852, 480}},
      {"1920x1080", "h264", {1920, 1080}, {1920, 1080}},
      {"abc", "libx264", {640, 480}, {640, 480}},   // no numbers
      {"720", "libx264", {640, 720}, {640, 720}},   // no "x": the whole text is the height
      // Sides that cannot be used read as the defaults.
      {"1366x0", "libx264", {1368, 482}, {1366, 480}},
      {"0x768", "libx264", {640, 768}, {640, 768}},
      {"x", "libx264", {640, 480}, {640, 480}},
      {"-4x-4", "mpeg2video", {640, 480}, {640, 480}},
      {"99999999999x100000", "libx264", {640, 480}, {640, 480}},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Text);
    const TRenderFrameSizes S = RenderFrameSizes(QString::fromLatin1(Row.Text), QString::fromLatin1(Row.Codec));
    EXPECT_EQ(S.Composed, Row.Composed);
    EXPECT_EQ(S.Encoded, Row.Encoded);
  }
}

// A slide's intermediate video: its frame size and rate for the export's texts.
TEST(RenderJob, SlideVideosTakeTheirSizeAndRateFromTheExport) {
  struct TSize {
    const char* Text;
    TPoint Size;
  };
  // The same sizes as the composed ones above, so that a slide's video fits the frame it is drawn
  // into: 642 x 480 gives 644 x 482. A side of zero or less is replaced by its default, 640 or
  // 480.
  const TSize Sizes[] = {{"1920x1080", TPoint(1920, 1080)}, {"1366x768", TPoint(1368, 770)},
                         {"854x480", TPoint(856, 482)},     {"0x480", TPoint(640, 480)},
                         {"640x0", TPoint(640, 480)},       {"-8x-6", TPoint(640, 480)},
                         {"abc", TPoint(640, 480)},         {"", TPoint(640, 480)},
                         {"642x480", TPoint(644, 482)}};
  for (const TSize& Row : Sizes) {
    SCOPED_TRACE(Row.Text);
    EXPECT_EQ(PictureToVideoFrameSize(QString::fromLatin1(Row.Text)), Row.Size);
  }
  struct TRate {
    const char* Text;
    const char* Rate;
  };
  // Of these rates only 29.97 keeps an exact fraction; the others become whole numbers, 23.976
  // giving 24. Halves go to the even neighbour: 12.5 gives 12 but 13.5 gives 14. Zero, negative or
  // unreadable text gives an empty rate.
  const TRate Rates[] = {{"29.97", "30000:1001"}, {"25", "25:1"},     {"23.976", "24:1"}, {"59.94", "60:1"},
                         {"12.5", "12:1"},         {"13.5", "14:1"},   {"30", "30:1"},     {"0", ""},
                         {"-25", ""},              {"fast", ""},       {"", ""}};
  for (const TRate& Row : Rates) {
    SCOPED_TRACE(Row.Text);
    EXPECT_EQ(PictureToVideoFrameRate(QString::fromLatin1(Row.Text)), QString::fromLatin1(Row.Rate));
  }
}

// ---- The project's job ----

TEST(RenderJob, AGeneratedProjectBecomesItsSourcesAndStartsItsAudio) {
  TJobTestProject T;
  const QString Dir = MakeTestDir(QStringLiteral("jobgen"));
  const TGeneratedMedia Media = GenerateProjectMedia(Dir + QStringLiteral("media/"), TProjectShape::Small());
  ASSERT_TRUE(Media.Ok);
  GenerateProject(T.P, Media, TProjectShape::Small());
  ASSERT_EQ(T.P.Count(), 4);

  // A slide whose video was not made first is refused as a missing file; nothing starts.
  TVideoItem* SlideClip = nullptr;
  // The pointer belongs to the project and is valid only until the slide is deleted further down.
  for (int32_t i = 0; i < T.P.Count(); ++i)
    if (T.P.FrameItem(i)->TypeItem == tiSlide) SlideClip = T.P.FrameItem(i);
  ASSERT_NE(SlideClip, nullptr);
  {
    // The dialog is declared before the form that points at it, so it is destroyed after the form.
    // The other tests keep this order too.
    TRecordingRenderDialog D;
    TStageRenderForm F(&T.P);
    F.Dialog = &D;
    // The work folder is the process's one: a job of an earlier test leaves it until the next begins.
    QDir(F.EditPath).removeRecursively();
    // The request carries no SlideVideos, so the slide's own media file is looked for, and that
    // was never made.
    const TRenderJobResult R = BuildProjectRenderJob(F, JobTestRequest());
    EXPECT_EQ(R.Status, TRenderJobStart::rjsFilesMissing);
    EXPECT_EQ(R.MissingCount, 1);
    EXPECT_EQ(R.Message, TxtClipCannotSaveFilesMissing + QStringLiteral("\r\n") + SlideClip->MediaFile());
    // The refusal comes before the form is touched: no verdict, no sources, no stage and no work
    // folder.
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvNone);
    EXPECT_TRUE(F.VideoList.empty());
    EXPECT_TRUE(F.Stages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(F.EditPath));
  }
  // With its video the slide reads it, and its frames are final: no turn, flip, effect or picture
  // correction of the render's own (the video was made with them).
  {
    // Turn, saturation and brightness are all given values that would show. With a plain clip the
    // empty results checked below would prove nothing.
    TVideoEffectsManager Turn;
    Turn.SetAngleRotate(90);
    SlideClip->EffectsData = Turn.SaveToString();
    TVlmQtEffects Q;
    Q.Saturation = 60;
    SlideClip->EffectsQtData = Q.SaveToString();
    SlideClip->UpdateVideo.Brightness = 30;
    const QString Made = MakeTestDir(QStringLiteral("jobslide")) + QStringLiteral("slide.png.mkv");
    // These bytes are no video, yet the job starts: building it needs the file to be there, not to
    // be decodable.
    ASSERT_TRUE(WriteTestFile(Made, QByteArray("a slide's video")));
    TRecordingRenderDialog D;
    TStageRenderForm F(&T.P);
    F.Dialog = &D;
    TRenderJobRequest Request = JobTestRequest();
    Request.SlideVideos = QStringList{Made};
    const TRenderJobResult R = BuildProjectRenderJob(F, Request);
    ASSERT_EQ(R.Status, TRenderJobStart::rjsStarted) << R.Message.toStdString();
    const TVideo* Slide = nullptr;
    for (const auto& V : F.VideoList)
      if (V->TypeItem == tiSlide) Slide = V.get();
    ASSERT_NE(Slide, nullptr);
    EXPECT_EQ(Slide->FileName, Made);
    EXPECT_TRUE(F.ListBox1.contains(Made));
    EXPECT_EQ(Slide->AngleRotate, 0);
    EXPECT_FALSE(Slide->HFlip || Slide->VFlip);
    EXPECT_TRUE(Slide->EffectsData.isEmpty());
    EXPECT_TRUE(Slide->EffectsQtData.isEmpty());
    EXPECT_FALSE(Slide->ManagerEffect()->SysBCSHEffect()->Enabled);
    EXPECT_TRUE(Slide->ManagerEffect()->IsActive().Empty());
  }
  // Runs from the end, so that a deletion does not shift the clips still to be visited.
  for (int32_t i = T.P.Count() - 1; i >= 0; --i)
    if (T.P.FrameItem(i)->TypeItem == tiSlide) T.P.Delete(i);
  ASSERT_EQ(T.P.Count(), 3);
  TVideoItem* Last = T.P.FrameItem(2);
  // Gives the last clip a transition with nothing after it to blend into, which is what calls for
  // the closing source checked at the end of this test.
  Last->Transition.Duration = 500;

  TRecordingRenderDialog D;
  TStageRenderForm F(&T.P);
  F.Dialog = &D;
  TRenderJobRequest Request = JobTestRequest();
  // The quality frame's rate must win over the request's own 25, both in EditFPS and in the
  // options used for converting.
  Request.HasQualityFrame = true;
  Request.QualityFrameRate = QStringLiteral("29.97");
  Request.QualityDeinterlace = true;
  const TRenderJobResult R = BuildProjectRenderJob(F, Request);
  ASSERT_EQ(R.Status, TRenderJobStart::rjsStarted) << R.Message.toStdString();
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvRunning);
  // Only the audio stage has been entered; building the job goes no further by itself.
  EXPECT_EQ(F.Stages, QStringList{QStringLiteral("StartAudioCreateNew")});
  EXPECT_EQ(D.Prepare, 100);
  EXPECT_EQ(F.EditFPS, QStringLiteral("29.97"));
  EXPECT_EQ(F.ConvertOO.FrameRate, QStringLiteral("29.97"));
  EXPECT_TRUE(F.CheckBoxDeinterlace);
  EXPECT_EQ(F.EndFileName, Request.EndFileName);
  EXPECT_EQ(F.Images, Request.LayerPictures);
  EXPECT_TRUE(QFileInfo(F.EditPath).isDir());
  // The composed size, which every chain is prepared for.
  EXPECT_EQ(F.FFrameWidth, 1368);
  EXPECT_EQ(F.FFrameHeight, 770);
  ASSERT_EQ(F.VideoList.size(), 4u);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TVideo& V = *F.VideoList[size_t(i)];
    EXPECT_EQ(V.Tag(), i);
    EXPECT_EQ(V.TypeItem, T.P.FrameItem(i)->TypeItem);
    ASSERT_TRUE(V.Clip.has_value());
    EXPECT_FALSE(V.EffectsData.isEmpty());
    EXPECT_EQ(V.ManagerEffect()->EffectRect(), TRect(0, 0, 1368, 770));
    EXPECT_TRUE(V.ManagerEffect()->IgnoreRotate);
    // The source points at the clip's own areas instead of holding a copy, so the project has to
    // stay alive while the form uses them.
    EXPECT_EQ(V.FCensors, T.P.FrameItem(i)->Censors());
    // The render's own picture correction is switched on for sources that are still pictures and
    // stays off for videos.
    EXPECT_EQ(V.ManagerEffect()->SysBCSHEffect()->Enabled, !V.isVideo);
  }
  // The closing source: black, 0.1 s longer than the last transition, after the last clip.
  const TVideo& Closing = *F.VideoList[3];
  EXPECT_TRUE(Closing.IsVirtual());
  EXPECT_FALSE(Closing.isVideo);
  EXPECT_EQ(Closing.Tag(), 3);
  // The 500 ms transition in microseconds plus 100000 more, 600000 in all, so the black source
  // does not run out before the transition ends.
  EXPECT_EQ(Closing.TimeLength, 500000 + 100000);
  EXPECT_EQ(Closing.OrigFileDuration, 600000);
  EXPECT_EQ(Closing.PositionInfo.Tp, 1);
  EXPECT_EQ(Closing.Transition.Duration, 0);
  EXPECT_EQ(F.ListBox1.size(), 4);
  EXPECT_EQ(F.ListBox1.back(), QStringLiteral("Virtual frame"));
}

TEST(RenderJob, MissingFilesAreCountedAndTheFirstFiveNamed) {
  TJobTestProject T;
  // A photo that exists comes first, so the count of 7 shows that only missing files are counted,
  // not all eight clips.
  JobTestAdd(T.P, JobTestPhoto(JobTestJpeg(QStringLiteral("here.jpg"))));
  QStringList Missing;
  for (int i = 0; i < 7; ++i) {
    Missing << QStringLiteral("/nonexistent/m%1.jpg").arg(i);
    JobTestAdd(T.P, JobTestPhoto(Missing.back()));
  }
  TStageRenderForm F(&T.P);
  const TRenderJobResult R = BuildProjectRenderJob(F, JobTestRequest());
  EXPECT_EQ(R.Status, TRenderJobStart::rjsFilesMissing);
  EXPECT_EQ(R.MissingCount, 7);
  // The message names m0 to m4, in the order of the clips, while MissingCount still tells all
  // seven.
  EXPECT_EQ(R.Message, TxtClipCannotSaveFilesMissing + QStringLiteral("\r\n") + Missing.mid(0, 5).join(QStringLiteral("\r\n")));
  EXPECT_TRUE(F.VideoList.empty());
  EXPECT_TRUE(F.Stages.isEmpty());
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvNone);
}

TEST(RenderJob, WithoutAWorkFolderNothingStarts) {
  TJobTestProject T;
  JobTestAdd(T.P, JobTestPhoto(JobTestJpeg(QStringLiteral("nofolder.jpg"))));
  TRecordingRenderDialog D;
  TStageRenderForm F(&T.P);
  F.Dialog = &D;
  TTempManager* Saved = TempManager;
  // Without the manager there is no place for the work folder. The pointer is put back straight
  // after the call, ahead of the checks and of the second job, which needs it.
  TempManager = nullptr;
  const TRenderJobResult R = BuildProjectRenderJob(F, JobTestRequest());
  TempManager = Saved;
  EXPECT_EQ(R.Status, TRenderJobStart::rjsNoWorkFolder);
  EXPECT_EQ(R.Message, TxtConvertCannotCreateWorkFolder);
  EXPECT_TRUE(F.VideoList.empty());
  EXPECT_TRUE(F.Stages.isEmpty());
  EXPECT_EQ(D.Ends, 0);
  EXPECT_NE(F.Verdict(), TRenderVerdict::rvRunning);
  // The next job has its folder again.
  ASSERT_EQ(BuildProjectRenderJob(F, JobTestRequest()).Status, TRenderJobStart::rjsStarted);
  EXPECT_TRUE(QFileInfo(F.EditPath).isDir());
}

TEST(RenderJob, ClipsBecomeSourcesAsTheirKindsSay) {
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  TJobTestProject T;
  // A video: 10 s long, its cut from 1 s to 5 s, at double speed, turned right once, with pan and zoom
  // and two sound files.
  auto Video = std::make_unique<TVideoItemFile>();
  // A real file is needed here because its default sound stream is probed.
  Video->VideoFile = Gray;
  Video->Duration = 10000;
  Video->CutBegin = 1000;
  Video->CutEnd = 5000;
  Video->UpdateVideo.SpeedVideo = 2.0f;
  Video->Transition.Index = 0;
  Video->Transition.Duration = 0;
  Video->PARInfo = TPoint(1, 1);
  Video->DARInfo = TPoint(16, 9);
  Video->AudioStreamIndex = 1;
  Video->PanZoomInfo.Apply = true;
  Video->PanZoomInfo.RectBgn = TFloatRect(0.1f, 0.2f, 0.5f, 0.6f);
  Video->SetAngleRotate(90);
  Video->AudioList->AudioFiles = {TAudioFile{QStringLiteral("v1.mp3"), QStringLiteral("e1"), 100, 2000, {}},
                                  TAudioFile{QStringLiteral("v2.mp3"), QStringLiteral("e2"), 0, 500, {}}};
  JobTestAdd(T.P, std::move(Video));
  // A photo at no speed (played as 1) and a title with their placements.
  auto Photo = JobTestPhoto(JobTestJpeg(QStringLiteral("p.jpg")));
  // A speed of 0 cannot divide a duration. It counts as 1, so the photo's 3000 ms come out as
  // 3000000 microseconds, unchanged.
  Photo->UpdateVideo.SpeedVideo = 0.0f;
  Photo->PositionInfo.Tp = 2;
  Photo->Transition.Index = 1;
  Photo->Transition.Duration = 700;
  Photo->UpdateVideo.Brightness = 30;
  JobTestAdd(T.P, std::move(Photo));
  auto Title = std::make_unique<TVideoItemTitles>();
  Title->TitleFile = JobTestJpeg(QStringLiteral("t.jpg"));
  Title->Duration = 4000;
  Title->PositionInfo.Tp = 0;
  Title->Transition.Index = 2;
  Title->Transition.Duration = 0;
  JobTestAdd(T.P, std::move(Title));

  for (bool ProjectAudio : {false, true}) {
    SCOPED_TRACE(ProjectAudio);
    // The project is shared by both passes, so its sound list is emptied first; each pass then
    // builds fresh sources in a form of its own.
    T.P.AudioList->AudioFiles.clear();
    if (ProjectAudio)
      T.P.AudioList->AudioFiles.push_back(TAudioFile{QStringLiteral("music.mp3"), QStringLiteral("m"), 0, 1, {}});
    TStageRenderForm F(&T.P);
    ASSERT_EQ(BuildProjectRenderJob(F, JobTestRequest()).Status, TRenderJobStart::rjsStarted);
    ASSERT_EQ(F.VideoList.size(), 3u);  // the last clip has no transition: no closing source
    const TVideo& V = *F.VideoList[0];
    // The Orig values are the file's own times: a cut from 1000 to 5000 ms starts at 1000000 and
    // lasts 4000000 microseconds. The plain values are divided by the speed of 2: start 500000,
    // length 2000000 and, from the 10 s file, 5000000.
    EXPECT_EQ(V.OrigTimeStart, 1000000);
    EXPECT_EQ(V.OrigTimeLength, 4000000);
    EXPECT_EQ(V.OrigFileDuration, 10000000);
    EXPECT_EQ(V.TimeStart, 500000);
    EXPECT_EQ(V.TimeLength, 2000000);
    EXPECT_EQ(V.FileDuration, 5000000);
    EXPECT_EQ(V.FSpeedVideo, 2.0f);
    EXPECT_EQ(V.AngleRotate, 90);
    EXPECT_EQ(V.Transition.Index, 119);  // the render's code of the first transition
    EXPECT_EQ(V.DARInfo.X, 16.0f);
    EXPECT_EQ(V.ActiveAudioStreamIndex, 1);
    EXPECT_EQ(V.DefaultAudioStreamIndex, 1);  // probed: gray.mp4's sound is stream 1
    // Turned by -90: the rectangle of the picture as shown goes back onto the file's frame.
    EXPECT_EQ(V.PanZoomInfo.RectBgn, RotateFloatRect(TFloatRect(0.1f, 0.2f, 0.5f, 0.6f), -90));
    // Sound: replaced (end files kept) without project audio, replaced and mixed (end files
    // dropped) with it.
    ASSERT_EQ(V.Audio.AudioFiles.size(), 2u);
    EXPECT_EQ(V.Audio.AudioFiles[0].TimeStart, 100000);
    EXPECT_EQ(V.Audio.AudioFiles[0].TimeLength, 2000000);
    // Having sound files of its own makes the clip replace its original sound; project music adds
    // mixing on top. The prepared end files are then dropped, as the empty name below shows.
    EXPECT_EQ(V.Audio.Mode, ProjectAudio ? TRenderAudioMode::tmReplaceMixing : TRenderAudioMode::tmReplace);
    EXPECT_EQ(V.Audio.AudioFiles[1].EndFile, ProjectAudio ? QString() : QStringLiteral("e2"));

    const TVideo& P = *F.VideoList[1];
    EXPECT_EQ(P.PositionInfo.Tp, -1);  // a photo keeps no placement of its own
    // The clip's copy still holds the placement 2, so it is read from there and not from the
    // source.
    EXPECT_EQ(P.Clip->PositionInfo.Tp, 2);
    EXPECT_EQ(P.TimeLength, 3000000);
    EXPECT_EQ(P.FileDuration, 3000000);
    EXPECT_EQ(P.Transition.Duration, 700000);
    EXPECT_EQ(P.Transition.Index, 128);
    EXPECT_EQ(P.Audio.Mode, TRenderAudioMode::tmMixing);  // no files of its own
    EXPECT_EQ(P.ManagerEffect()->SysBCSHEffect()->Values().Brightness, 30);
    EXPECT_EQ(F.VideoList[2]->PositionInfo.Tp, 0);  // a title copies its placement
    // Clip transitions 0, 1 and 2 became 119, 128 and 84. The codes follow no fixed offset, so one
    // cannot be worked out from another.
    EXPECT_EQ(F.VideoList[2]->Transition.Index, 84);
  }
}

TEST(RenderJob, AUserPauseBeforeTheAudioPausesTheConverterAtOnce) {
  // Stands in for the audio converter and only remembers whether it was paused. It always reports
  // that it is working, so it never looks finished.
  class TJobTestConverter : public IRenderAudioConverter {
  public:
    void Pause() override { FPaused = true; }
    void Resume() override { FPaused = false; }
    void Stop() override {}
    bool Working() const override { return true; }
    bool Paused() const override { return FPaused; }
    double EncodeProgress() const override { return 0; }
    QString OutputFile() const override { return QString(); }
    bool FPaused = false;
  };
  for (int32_t Tag : {0, 1}) {
    SCOPED_TRACE(Tag);
    TJobTestProject T;
    JobTestAdd(T.P, JobTestPhoto(JobTestJpeg(QStringLiteral("pause.jpg"))));
    TRecordingRenderDialog D;
    // Set before the job is built, when no converter exists yet that could be paused.
    D.Pause = Tag;
    TStageRenderForm F(&T.P);
    F.Dialog = &D;
    // The body runs in place of the stage with this name and creates the converter there. The job
    // can pass on the waiting pause only after this stage, so a pause applied earlier would be
    // lost.
    F.Bodies[QStringLiteral("StartAudioCreateNew")] = [&F] { F.FAudioConverter = std::make_unique<TJobTestConverter>(); };
    ASSERT_EQ(BuildProjectRenderJob(F, JobTestRequest()).Status, TRenderJobStart::rjsStarted);
    EXPECT_EQ(F.FAudioConverter->Paused(), Tag == 1);
  }
}

TEST(RenderSource, TheFormsSmallRoutines) {
  TfrmMain F;
  // The wave buffer only grows.
  F.EnsureBuffer(100);
  const uint8_t* First = F.FBuffer.get();
  ASSERT_NE(First, nullptr);
  // A smaller request must keep the same block, since a new one would invalidate pointers already
  // taken.
  F.EnsureBuffer(50);
  EXPECT_EQ(F.FBuffer.get(), First);
  EXPECT_EQ(F.FBufSize, 100);
  // Works on the same buffer and size as EnsureBuffer, so either call can grow it for the other.
  F.EnsureWaveBuffer(200);
  EXPECT_EQ(F.FBufSize, 200);
  // A negative size is ignored like any other that is smaller than the buffer.
  F.EnsureBuffer(-5);
  EXPECT_EQ(F.FBufSize, 200);
  // Durations of a file's sound, in microseconds.
  EXPECT_NEAR(F.GetDurration(MediaFixture(QStringLiteral("gray.mp4")), -1), 2000000, 50000);
  // A source whose sound cannot be read gives a duration of 0, not a negative value.
  EXPECT_EQ(F.GetDurration(QStringLiteral("/nonexistent/a.mp4"), -1), 0);
  EXPECT_EQ(F.GetDurration(QStringLiteral("opendvd:/media/dvd|1"), -1), 0);
  // A DVD title's sound: what its chain holds (it starts a little after the picture).
  EXPECT_NEAR(F.GetDurration(DVDTitleNameIn(DVDFixture(QStringLiteral("pal")), 2, 1, 1, 0x80), -1), 2000000, 200000);
}
