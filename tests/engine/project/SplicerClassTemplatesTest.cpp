// Project templates written by the project's own writers (with the placeholder numbers a template
// adds): their counts and spans, the whole template loaded with its placeholders and its media looked
// for in the template's folders, and its music alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <functional>
#include <initializer_list>
#include <utility>
#include <memory>
#include <vector>

#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "engine/overlay/OverlayDocument.h"
#include "engine/project/ContainerTexts.h"
#include "engine/project/ProjectFolders.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/SimploXML.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "foundation/TempManager.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// A template written element by element with the project's writers.
class TTemplateWriter {
public:
  // The version written is the program's own, so the loader does not refuse the file as newer.
  // Elements are added under Root afterwards, and Finish must run before anything reads the file.
  explicit TTemplateWriter(const QString& File) {
    PF.SetFileName(File);
    PF.OpenFile(false, 0, false);
    Root = PF.AddElementXML(QStringLiteral("Project"));
    TElementDocXML* Ver = PF.AddElementXML(QStringLiteral("VersionInfo"), Root);
    int32_t Major = 0, Minor = 0;
    GetProjectVersion(Major, Minor);
    PF.WriteInteger(Ver, QStringLiteral("MajNumber"), Major);
    PF.WriteInteger(Ver, QStringLiteral("MinNumber"), Minor);
  }
  // A video clip of File cut Begin .. End (ms), placeholder N (0: a fixed clip).
  TElementDocXML* Video(const QString& File, int64_t Begin, int64_t End, int32_t N) {
    TVideoItemFile V;
    V.VideoFile = File;
    // The clip needs a file length, because a clip without one counts a span of 0 whatever its cut
    // says.
    V.SetFileDuration(9000000);
    V.CutBegin = Begin;
    V.CutEnd = End;
    V.SaveToFile(Root, PF);
    // The element exists only after SaveToFile has created it, so the number is added last. With N
    // of 0 no number is written and the loader treats the clip as fixed.
    if (N > 0) PF.WriteInteger(V.NewElement, QStringLiteral("NumberToReplace"), N);
    return V.NewElement;
  }
  TElementDocXML* Photo(const QString& File, int32_t N) {
    TVideoItemPhoto P;
    P.PhotoFile = File;
    P.PhotoSize = TPoint(64, 48);
    P.SaveToFile(Root, PF);
    if (N > 0) PF.WriteInteger(P.NewElement, QStringLiteral("NumberToReplace"), N);
    return P.NewElement;
  }
  // Placeholder 1 of a count of 1 as a bare clip element with only Values besides its kind.
  void RawVideo(std::initializer_list<std::pair<const char*, int64_t>> Values) {
    // Leaving values out is the purpose here. CutEnd 5000 without FileDuration counts 0.
    // FileDuration 5000000 with CutBegin 1000 and no CutEnd counts 5000000 / 1000 - 1000 = 4000
    // ms.
    PF.WriteInteger(Root, QStringLiteral("ReplaceVideoCount"), 1);
    TElementDocXML* E = PF.AddElementXML(QStringLiteral("Item"), Root);
    PF.WriteInteger(E, QStringLiteral("TypeItem"), 1);
    PF.WriteInteger(E, QStringLiteral("NumberToReplace"), 1);
    for (const auto& [Name, Value] : Values) PF.WriteInteger(E, QString::fromLatin1(Name), Value);
  }
  // The XML is flushed into the container before the container is closed; a test calls this once,
  // after its last element.
  void Finish() {
    PF.FlushXML();
    PF.CloseFile();
  }
  TProjectFile PF;
  TElementDocXML* Root = nullptr;
};

QString TemplatePicture(const QString& Path) {
  QDir().mkpath(QFileInfo(Path).path());
  QImage I(64, 48, QImage::Format_RGB32);
  I.fill(Qt::darkCyan);
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed save
  // is reported and the path is returned all the same.
  EXPECT_TRUE(I.save(Path));
  return Path;
}

// The warnings the log receives while it lives.
struct TLogLines {
  QStringList Lines;
  TLogLines() {
    // The sink keeps a pointer to this object, so the object must not be copied or moved, and the
    // destructor has to take the sink away before Lines is gone.
    TAppLog::SetLineSink([this](const QString& Line) { Lines << Line; });
  }
  ~TLogLines() { TAppLog::SetLineSink({}); }
  // This counts the lines that contain Part, not how often Part occurs.
  int32_t Count(const QString& Part) const { return int32_t(Lines.filter(Part).size()); }
};

}  // namespace

// The counts and spans of placeholders, the mended values included.
TEST(SplicerClassTemplates, PlaceholderCountsAndSpans) {
  TProjectFolders Folders(QStringLiteral("templatespans"));
  struct TCase {
    const char* Name;
    std::function<void(TTemplateWriter&)> Fill;
    // Counts is the expected return value of LoadFileCountForReplace. Videos is checked twice, as
    // the number of videos it reports and as the return value of LoadVideoDurationForReplace.
    bool Counts;
    int32_t Videos;
    std::vector<int64_t> Durations;
  };
  const QString Media = QStringLiteral("/media/v.mp4");
  const std::vector<TCase> Cases{
      {"a clip and a video layer",
       [&](TTemplateWriter& W) {
         W.PF.WriteInteger(W.Root, QStringLiteral("ReplaceVideoCount"), 2);
         W.PF.WriteInteger(W.Root, QStringLiteral("ReplaceImageCount"), 3);
         W.Video(Media, 0, 4000, 1);
         TStoryboardModel Board;
         auto T = std::make_unique<TVideoLayerTrack>(&Board.LayerVideoLayers());
         T->ID = 1;
         T->CutBegin = 1000;
         T->CutEnd = 3000;
         T->NumberToReplace = 2;
         Board.LayerVideoLayers().AppendLayer(std::move(T));
         TElementDocXML* Layers = W.PF.AddElementXML(QStringLiteral("Layers"), W.Root);
         QString Section = SaveLayersToString(Board.LayerVideoLayers(), true);
         // The placeholder number is put into the saved text right after the layer's ID. If the
         // writer spelled the ID element differently, nothing would be replaced and the span 3000
         // - 1000 = 2000 expected for placeholder 2 would be missing.
         Section.replace(QStringLiteral("<ID>1</ID>"), QStringLiteral("<ID>1</ID><NumberToReplace>2</NumberToReplace>"));
         WriteTextStream(W.PF, Layers, QStringLiteral("StreamVideoLayersDataInfo"), Section);
       },
       true, 2, {4000, 2000}},
      {"two clips of one placeholder",
       [&](TTemplateWriter& W) {
         // The two clips last 1500 and 3000 ms and share placeholder 1. The result is one entry of
         // 3000, neither their sum nor one entry for each clip.
         W.PF.WriteInteger(W.Root, QStringLiteral("ReplaceVideoCount"), 1);
         W.Video(Media, 0, 1500, 1);
         W.Video(Media, 500, 3500, 1);
       },
       true, 1, {3000}},
      {"a clip without the file's length counts nothing",
       [&](TTemplateWriter& W) { W.RawVideo({{"CutEnd", 5000}}); }, true, 1, {0}},
      {"a clip without its cut end runs to the file's end in milliseconds",
       [&](TTemplateWriter& W) { W.RawVideo({{"FileDuration", 5000000}, {"CutBegin", 1000}}); }, true, 1, {4000}},
      {"a count of 2^62", [&](TTemplateWriter& W) {
         // The count does not fit 32 bits and is read as 0, so the clip numbered 1 yields no
         // duration either.
         W.PF.WriteString(W.Root, QStringLiteral("ReplaceVideoCount"), QStringLiteral("4611686018427387904"));
         W.Video(Media, 0, 1000, 1);
       }, true, 0, {}},
      {"a count of 2^31", [&](TTemplateWriter& W) {
         // 2^31 is one more than the largest 32-bit signed value; cut down to 32 bits it would
         // turn negative. It must be read as 0 instead.
         W.PF.WriteString(W.Root, QStringLiteral("ReplaceVideoCount"), QStringLiteral("2147483648"));
       }, true, 0, {}},
      {"a root without children", [](TTemplateWriter& W) { W.Root->Clear(); }, false, 0, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = Folders.Dir + QStringLiteral("spans.vpt");
    TTemplateWriter W(File);
    C.Fill(W);
    W.Finish();
    // The start values differ from every expected count, so the test notices if the loader leaves
    // V unset, also when it returns false for a root without children.
    int32_t V = -1, I = -1, A = -1;
    EXPECT_EQ(TProjectSplicer::LoadFileCountForReplace(File, V, I, A), C.Counts);
    EXPECT_EQ(V, C.Videos);
    // The 77 must disappear: the loader replaces what the vector held, even when the result is
    // empty.
    std::vector<int64_t> Durations{77};
    EXPECT_EQ(TProjectSplicer::LoadVideoDurationForReplace(File, Durations), C.Videos);
    EXPECT_EQ(Durations, C.Durations);
  }
}

// A whole template: fixed media found in the template's folders or reported and left out,
// placeholders kept without their files, the project unmodified and a postcard afterwards.
TEST(SplicerClassTemplates, LoadKeepsPlaceholdersAndFindsMediaInTheTemplateFolders) {
  TProjectFolders Folders(QStringLiteral("templateload"));
  // The template lies in Own, together with the real fixed.mp4. Cards is handed to LoadTemplate as
  // the postcards folder, and its Backgrounds folder holds back.png.
  const QString Own = Folders.Dir + QStringLiteral("card/");
  const QString Cards = Folders.Dir + QStringLiteral("cards/");
  const QString Video = Own + QStringLiteral("fixed.mp4");
  QDir().mkpath(Own);
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("red.mp4")), Video));
  TemplatePicture(Cards + QStringLiteral("Backgrounds/back.png"));
  const QString Replacement = TemplatePicture(Folders.Dir + QStringLiteral("chosen/other.png"));
  struct TCase {
    const char* Name;
    std::function<void(TTemplateWriter&)> Fill;
    TModalResult Answer;  // to the missing-file question
    bool Result;
    // Clips is the clip count after loading, Messages the number of log lines saying that a file
    // was not found, and Asked the number of calls to the question hook.
    int32_t Clips, Messages, Asked;
  };
  const std::vector<TCase> Cases{
      {"a fixed picture found in the postcards' backgrounds",
       [&](TTemplateWriter& W) { W.Photo(QStringLiteral("/elsewhere/back.png"), 0); }, mrIgnore, true, 1, 0, 0},
      {"placeholders without their files",
       [&](TTemplateWriter& W) {
         // Both files are missing, yet there is no message and no question, and both clips stay: a
         // placeholder is going to be given other media anyway.
         W.Video(QStringLiteral("/gone/user.mp4"), 0, 3000, 1);
         W.Photo(QStringLiteral("/gone/user.png"), 1);
       },
       mrIgnore, true, 2, 0, 0},
      {"a fixed video nowhere is reported and left out",
       [&](TTemplateWriter& W) {
         // intro.mp4 exists nowhere, so it costs one message and is dropped without a question.
         // fixed.mp4 has an equally wrong path but is found by its name beside the template, which
         // leaves one clip.
         W.Video(QStringLiteral("/gone/intro.mp4"), 0, 1000, 0);
         W.Video(QStringLiteral("/gone/fixed.mp4"), 0, 300, 0);
       },
       mrIgnore, true, 1, 1, 0},
      {"a fixed picture nowhere: the message, then the question answered", [&](TTemplateWriter& W) {
         // A missing picture, unlike a missing video, also leads to the question. The hook answers
         // with Replacement, so the clip is kept.
         W.Photo(QStringLiteral("/gone/missing.png"), 0);
       }, mrOk, true, 1, 1, 1},
      {"a fixed picture nowhere: the question cancelled", [&](TTemplateWriter& W) {
         // Cancelling the question fails the whole load and leaves no clips.
         W.Photo(QStringLiteral("/gone/missing.png"), 0);
       }, mrAbort, false, 0, 1, 1},
      {"a template of a newer program", [&](TTemplateWriter& W) {
         // The video is a real file, so only the version can be the reason for refusing this
         // template.
         W.Video(Video, 0, 300, 0);
       }, mrIgnore, false, 0, 0, 0},
      {"a root without children", [](TTemplateWriter& W) { W.Root->Clear(); }, mrIgnore, true, 0, 0, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = Own + QStringLiteral("card.VPT");
    TTemplateWriter W(File);
    // The case is recognised by the word "newer" in its name, so renaming it changes what is
    // tested. Clearing the root removes the version the constructor wrote, and 999 takes its
    // place.
    if (QString::fromLatin1(C.Name).contains(QStringLiteral("newer"))) {
      W.Root->Clear();
      TElementDocXML* Ver = W.PF.AddElementXML(QStringLiteral("VersionInfo"), W.Root);
      W.PF.WriteInteger(Ver, QStringLiteral("MajNumber"), 999);
    }
    C.Fill(W);
    W.Finish();
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    // Modified starts as true, so finding it false afterwards shows that the load reset it, on the
    // failing paths too.
    P.Modified = true;
    int32_t Asked = 0;
    // The hook stands in for the dialog and hands the chosen file back through Name. It refers to
    // locals of this pass, so it is cleared right after the load.
    ShowFileNotFoundHook = [&](QString& Name) {
      ++Asked;
      if (C.Answer == mrOk) Name = Replacement;
      return C.Answer;
    };
    // The log is caught only from here on, so lines logged while the template was written do not
    // count.
    TLogLines Log;
    const bool Result = P.LoadTemplate(File, nullptr, Cards, nullptr, nullptr);
    ShowFileNotFoundHook = nullptr;
    EXPECT_EQ(Result, C.Result);
    EXPECT_EQ(P.Count(), C.Clips);
    EXPECT_EQ(Log.Count(QStringLiteral("not found.")), C.Messages);
    EXPECT_EQ(Asked, C.Asked);
    EXPECT_FALSE(P.Modified);
    // The loading flag must be down after every outcome, including a refused version and a
    // cancelled question.
    EXPECT_FALSE(P.PrjLoadFlag());
    if (C.Result) {
      EXPECT_TRUE(P.VideoPostCard());
      EXPECT_EQ(P.PrjFileName(), File);
    }
  }
}

// The music of a template: the first track section only, its duration, nothing else touched; a
// damaged template loads as no template.
TEST(SplicerClassTemplates, MusicAloneAndDamagedTemplates) {
  TProjectFolders Folders(QStringLiteral("templatemusic"));
  const QString Tone = MakeMediaFile(QStringLiteral("template-tone.wav"),
                                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=frequency=440:duration=1")});
  ASSERT_FALSE(Tone.isEmpty());
  // Returns the saved text of a lane with one track that uses the whole tone, 0 to 1000 ms. The
  // title is what tells the two sections apart later.
  const auto Section = [&](const QString& Title) {
    TTrackList Lane;
    auto T = std::make_unique<TMusicTrack>(&Lane);
    T->FileName = Tone;
    T->Title = Title;
    T->Duration = 1000;
    T->CutEnd = 1000;
    Lane.AddTrack(std::move(T), true);
    return SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane);
  };
  const QString File = Folders.Dir + QStringLiteral("music.vpt");
  TTemplateWriter W(File);
  // The duration handed back is this project value of 12000, not the 1000 ms of the track.
  W.PF.WriteInteger(W.Root, QStringLiteral("ProjectDuration"), 12000);
  // The same kind of section is stored in two places: directly under the root, and inside a Musics
  // element. Only the first may be loaded, so the music layer ends with one track, not two.
  W.PF.AddElementXML(QStringLiteral("MusicsData"), W.Root)->SetText(Section(QStringLiteral("first")));
  TElementDocXML* Older = W.PF.AddElementXML(QStringLiteral("Musics"), W.Root);
  W.PF.WriteString(Older, QStringLiteral("MusicsData"), Section(QStringLiteral("second")));
  W.Finish();
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  int64_t Duration = -1;
  EXPECT_TRUE(P.LoadTraksTemplate(File, QString(), Duration));
  EXPECT_EQ(Duration, 12000);
  ASSERT_EQ(Board.LayerMusic().Count(), 1);
  EXPECT_EQ(Board.LayerMusic().GetTrack(0)->Title, QStringLiteral("first"));
  EXPECT_EQ(Board.WavesPaused, 0);

  QFile Damaged(Folders.Dir + QStringLiteral("damaged.vpt"));
  ASSERT_TRUE(Damaged.open(QIODevice::WriteOnly));
  Damaged.write(QByteArray(300, 'x'));
  Damaged.close();
  // Set back to -1 to show that a damaged file leaves the caller's duration as it was. The music
  // load still returns true, while LoadTemplate returns false for the same file.
  Duration = -1;
  EXPECT_TRUE(P.LoadTraksTemplate(Damaged.fileName(), QString(), Duration));
  EXPECT_EQ(Duration, -1);
  EXPECT_FALSE(P.LoadTemplate(Damaged.fileName(), nullptr, QString(), nullptr, nullptr));
  EXPECT_FALSE(P.PrjLoadFlag());
  EXPECT_EQ(TProjectSplicer::TemplateSearchFolders(File, QString()).size(), 3);
}

// A template carrying its overlay document: the layers reach the view, and neither the entry's
// extracted file nor the copy that was unpacked stays behind.
TEST(SplicerClassTemplates, TheOverlayDocumentLoadsAndLeavesNoFileBehind) {
  // Present below reads the temporary path through this pointer, so the test cannot go on without
  // it.
  ASSERT_TRUE(TempManager);
  TProjectFolders Folders(QStringLiteral("templateoverlay"));
  const QString Packed = Folders.Dir + QStringLiteral("overlay.acdt");
  {
    TPlxView* Doc = TPlxView::Create(nullptr);
    Doc->Empty();
    Doc->Format()->SetSize(TFloatPoint(320, 180));
    auto* T = TPlxLayerText::Create(dynamic_cast<TPlxPage*>(Doc->Pages()->Item(0)));
    T->Text()->SetText(QStringLiteral("Открытка"));
    // The ID is how the layer is found again in the other view after the load.
    T->SetID(77);
    ASSERT_TRUE(SaveTitleTemplateFile(Doc, Packed));
    Doc->Free();
  }
  QFile Source(Packed);
  ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
  // The packed bytes are kept so that a leftover copy can be recognised by its content, whatever
  // name it was given.
  const QByteArray Bytes = Source.readAll();
  const QString File = Folders.Dir + QStringLiteral("card.VPT");
  TTemplateWriter W(File);
  W.Photo(TemplatePicture(Folders.Dir + QStringLiteral("card.png")), 0);
  W.PF.WriteFile(W.PF.AddElementXML(QStringLiteral("Layers"), W.Root), QStringLiteral("PlxProjectData"), Packed);
  W.Finish();
  // The files the process's temporary folders hold now.
  const auto Present = [] {
    QStringList Files;
    for (const QString& Root : {TempManager->TempPath(), TemplateWorkRoot()})
      for (QDirIterator It(Root, QDir::Files, QDirIterator::Subdirectories); It.hasNext();) Files << It.next();
    // One of the two folders may lie inside the other, and its files would then be listed twice.
    Files.removeDuplicates();
    Files.sort();
    return Files;
  };
  // The list is taken after the template is written, so files left by the writing are not blamed
  // on the load.
  const QStringList Before = Present();
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  TPlxView* View = TPlxView::Create(nullptr);
  EXPECT_TRUE(P.LoadTemplate(File, View, QString(), nullptr, nullptr));
  EXPECT_NE(FindLayerByID(View, 77), nullptr);
  View->Free();
  // Other new files are allowed; only one with the same bytes as the overlay document fails the
  // test. A new file that cannot be opened fails it too, since its content could not be compared.
  for (const QString& F : Present()) {
    if (Before.contains(F)) continue;
    QFile Left(F);
    ASSERT_TRUE(Left.open(QIODevice::ReadOnly)) << F.toStdString();
    EXPECT_NE(Left.readAll(), Bytes) << "a copy of the overlay document stayed: " << F.toStdString();
  }
}
