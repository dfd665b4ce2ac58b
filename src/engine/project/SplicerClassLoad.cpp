// Reading a project container back into the project, its storyboard and the main window: one
// reader for project files, autosave copies and memory containers.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_set>

#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "Dialogs/DlgProgress/DlgProgress.h"
#include "engine/media/DVDPlugIn.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/ConversionTypes.h"
#include "engine/project/CheckedReaders.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElements.h"
#include "engine/project/SplicerClassElementsIO.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/SplicerClassRecent.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/Storyboard.h"
#include "engine/project/StoryboardLayoutHold.h"
#include "engine/project/ProjectLoadPace.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/SimploXML.h"
#include "foundation/Utils.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "foundation/TempManager.h"
#include "foundation/Localization.h"
#include "platform/base/FileNames.h"
#include "platform/base/Format.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxManagerFolder.h"

std::atomic<int32_t> ProjectLoadEventPaceMs{10};

namespace {

constexpr int64_t LoadMaxTime = int64_t(1) << 53;
// The largest embedded record an offline clip keeps in memory to write it back.
constexpr int64_t kLoadMaxKeptRecord = int64_t(1) << 30;

// The user gave up the project in the missing-file question.
struct TProjectLoadAbort {};

// Value x 1000, saturated at +-2^53.
int64_t LoadTimesThousand(int64_t V) {
  if (V > LoadMaxTime / 1000) return LoadMaxTime;
  if (V < -LoadMaxTime / 1000) return -LoadMaxTime;
  return V * 1000;
}

// A ratio term pair as stored: terms 1..10000 with an aspect within 1:16..16:1, else (0, 0).
TPoint LoadCheckedRatio(int64_t X, int64_t Y) {
  if (X < 1 || Y < 1 || X > 10000 || Y > 10000 || X > 16 * Y || Y > 16 * X) return TPoint(0, 0);
  return TPoint(int32_t(X), int32_t(Y));
}

// The text of a stream entry holding UTF-16LE code units; "" when absent or empty.
QString LoadStreamText(TProjectFile& PF, TElementDocXML* Parent, const QString& Tag) {
  QBuffer B;
  B.open(QIODevice::ReadWrite);
  if (PF.ReadStream(Parent, Tag, &B) <= 0) return {};
  const QByteArray& Bytes = B.data();
  return QString(reinterpret_cast<const QChar*>(Bytes.constData()), Bytes.size() / 2);
}

TElementDocXML* LoadExactChild(TElementDocXML* Parent, const QString& Name) {
  if (!Parent) return nullptr;
  for (TElementDocXML* C : Parent->Elements())
    if (C && C->Name() == Name) return C;
  return nullptr;
}

}  // namespace

// One load of a project container.
class TProjectLoader {
public:
  TProjectLoader(TProjectSplicer& P, TVideoEffectsManager* /*Manager*/) : P(P) {}

  void RunFile(const QString& FileName);
  void RunStream(QIODevice* Stream, QWidget* Form);
  // The template mode: media looked for in Folders, placeholders kept without their files, the
  // template's layer document into View (when given) and the main window left alone. False after a
  // too-new template or a Cancel in the missing-file question.
  bool RunTemplate(const QString& FileName, const QStringList& Folders, TPlxView* View, QWidget* Form);

private:
  void Begin(bool ClearFiles);
  // A template's messages about itself and its files; logged without a window to show them.
  void TemplateMessage(const QString& Text);
  // The template's overlay document (the file entry "PlxProjectData") into TemplateView.
  void ReadTemplateDocument(TProjectFile& PF, TElementDocXML* E);
  // A project's overlay document (the same entry) into the host's overlay view: the pictures it
  // carries are unpacked into the layer engine's first temporary folder that exists, where the
  // layer template's names find them again.
  void ReadOverlayDocument(TProjectFile& PF, TElementDocXML* E);
  void ReadTree(TProjectFile& PF, QWidget* Owner, bool StopButton);
  void ReadChild(TProjectFile& PF, TElementDocXML* E, const QString& N);
  void ReadLayers(TProjectFile& PF, TElementDocXML* E);
  void ReadRootRatio(TProjectFile& PF, TElementDocXML* Root);
  void ReadRootFlags(TProjectFile& PF, TElementDocXML* Root);
  void ReadItem(TProjectFile& PF, TElementDocXML* E);
  // The probes and picture sizes of the distinct media files the clips name, worked out on worker
  // threads into the load's cache before the clips are read (which then find them there).
  void PrefetchMedia(TProjectFile& PF, const TBlockDocXML& Children, int32_t Count);
  // The first clip sets the frame size: the height rounded to the fixed ratio, made even.
  void FirstClipFrameSize(int32_t W, int32_t H);
  // The storyboard's tiles take the frame's shape, lying (larger term first) when they differ.
  void SyncTiles();
  void CapTransitions();
  void AfterLoop();
  void FileNames(QString FileName);
  void End();
  // The media search: the name in Paths, else the question; "" when nothing is found. Throws
  // TProjectLoadAbort when the user gives the project up.
  QString Locate(const QString& Path, bool Ask);
  void AddSubfolders();
  // Marks a clip whose media file is missing offline (E: its stored element), with a log line.
  void MarkMissing(TVideoItem& V, TElementDocXML* E);
  // Whether a clip's media file exists. A project names a few files many times: a file found once is
  // taken as there for the rest of the load (a missing one is asked again each time, since the
  // missing-file question may bring it back).
  bool MediaExists(const QString& File);
  // The one message about the titles and slides whose pictures could not be unpacked.
  void ReportNotUnpacked();
  // A failed load: the project takes a generated name, and the caption follows it.
  void NameUntitled();
  bool CanAsk() const { return ShowFileNotFoundHook || (P.FHost && P.FHost->DialogOwner()); }

  TProjectSplicer& P;
  QStringList Paths;
  QString ProjectFolder;
  bool FromBackup = false;
  bool FromStream = false;
  bool Stopped = false;
  bool Replaced = false;  // a missing file was located through the question
  bool Refused = false;   // a newer version: the project was cleared
  bool DVDMessageShown = false;  // the missing disc is reported once per load
  bool Template = false;         // a project template: see RunTemplate
  TPlxView* TemplateView = nullptr;
  QStringList NotUnpacked;       // titles and slides kept offline, for the message
  QString LayersText, VideoLayersText;
  // The video and photo clips' work-folder files, written on workers while the clips are read (a
  // project file's load only); nullptr writes them here.
  std::unique_ptr<TProjectClipFiles> ClipFiles;
  std::unordered_set<QString> FoundMedia;
  // Waits for the clips' files and points the layers of the clips whose record unpacked at their pictures.
  void JoinClipFiles();
};

void TProjectLoader::JoinClipFiles() {
  if (!ClipFiles) return;
  for (TVideoItem* V : ClipFiles->Join()) RepointClipLayerPictures(*V);
}

void TProjectLoader::AddSubfolders() {
  if (Paths.size() != 1) return;
  const QDir D(Paths.first());
  for (const QString& Sub : D.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                                        QDir::Name | QDir::IgnoreCase))
    Paths << Paths.first() + Sub + QStringLiteral("/");
}

QString TProjectLoader::Locate(const QString& Path, bool Ask) {
  // The stored name's last part only ("", "." and ".." name nothing).
  const QString Name = ClipFilePart(Path);
  for (QString& F : Paths) {
    F = IncludeTrailingPathDelimiter(F);
    if (!Name.isEmpty() && QFileInfo::exists(F + Name)) return F + Name;
  }
  if (!Ask || !CanAsk()) return Path;
  QString Chosen = Path;
  const TModalResult R = ShowFileNotFound(Chosen, Paths);
  if (R == mrOk) {
    Replaced = true;
    // The other missing files of the project are looked for in the chosen file's folder too.
    const QString Folder = IncludeTrailingPathDelimiter(QFileInfo(Chosen).path());
    if (!Paths.contains(Folder)) Paths.prepend(Folder);
    if (!P.FLoadRelinkFolders.contains(Folder)) P.FLoadRelinkFolders << Folder;
    return Chosen;
  }
  if (R == mrAbort) {
    P.Modified = false;
    P.ResetToNewProject();
    throw TProjectLoadAbort();
  }
  return Path;
}

bool TProjectLoader::MediaExists(const QString& File) {
  if (FoundMedia.contains(File)) return true;
  if (!QFileInfo::exists(File)) return false;
  FoundMedia.insert(File);
  return true;
}

void TProjectLoader::MarkMissing(TVideoItem& V, TElementDocXML* E) {
  V.MarkOffline(E);
  if (AppLog) AppLog->LogW(QStringLiteral("TProjectSplicer.LoadProject: media file missing, the clip stays offline: ") + V.MediaFile());
}

void TProjectLoader::ReportNotUnpacked() {
  if (NotUnpacked.isEmpty()) return;
  const QString Text = TxtToolsProjectPicturesNotUnpacked + QStringLiteral("\r\n") + NotUnpacked.join(QStringLiteral("\r\n"));
  NotUnpacked.clear();
  if (P.FHost && P.FHost->DialogOwner())
    ShowMessageBox(Text, MB_ICONWARNING);
  else if (AppLog)
    AppLog->LogW(Text);
}

void TProjectLoader::NameUntitled() {
  try {
    P.Name = TProjectSplicer::GenPrjCurrentName();
  } catch (...) {
    P.Name = TProjectSplicer::DefaultName;
  }
  P.SetCaption();
}

void TProjectLoader::Begin(bool ClearFiles) {
  ProjectLoadEventStep();
  P.FLoadRelinkFolders.clear();
  P.FProjectFilesExists = false;
  P.FPrjLoadFlag = true;
  if (P.StoryBoard) P.StoryBoard->WavesPauseExtract();
  P.ClearProject();
  P.FPrjMajor = 0;
  P.FPrjMinor = 0;
  P.FFrameIdCounter = 0;
  ResetLayerIdCounter();
  P.Modified = false;
  if (ClearFiles) P.FProjectFiles.clear();
  if (P.StoryBoard) {
    P.StoryBoard->Clear();
    if (!Template) P.StoryBoard->ResetRecordsSelectInterval();
    P.StoryBoard->InvalidateComponent();
  }
}

void TProjectLoader::ReadRootRatio(TProjectFile& PF, TElementDocXML* Root) {
  TElementDocXML* R = LoadExactChild(Root, QStringLiteral("Ratio"));
  const TPoint Ratio = R ? LoadCheckedRatio(PF.ReadInteger(R, QStringLiteral("X"), 0), PF.ReadInteger(R, QStringLiteral("Y"), 0))
                         : TPoint(0, 0);
  P.SetRatio(Ratio);
  if (Ratio.X == 0 && Ratio.Y == 0) {
    P.FAutoRatio = true;
    return;
  }
  P.FAutoRatio = false;
  if (P.OnUpdateRatio) P.OnUpdateRatio(&P);
  if (IProjectHost* H = Template ? nullptr : P.FHost) {
    try {
      H->SetVideoHeigth(int32_t(std::nearbyint(double(H->VideoWidth()) / Ratio.X * Ratio.Y)));
      if (IStoryboard* SB = P.StoryBoard) {
        SB->SetStoryBoardRatioX(int32_t(std::nearbyint(double(SB->StoryBoardRatioY()) / Ratio.Y * Ratio.X)));
        SB->InvalidateComponent();
      }
      H->PanelPlayerResize();
      H->PanelPLXResize();
      H->FitPlxViewToPanel();
    } catch (...) {
      // The layout follows at the next resize.
    }
  }
}

void TProjectLoader::ReadRootFlags(TProjectFile& PF, TElementDocXML* Root) {
  if (P.StoryBoard)
    P.StoryBoard->SetLaneLinks(PF.ReadBoolean(Root, QStringLiteral("LayersLink"), true),
                               PF.ReadBoolean(Root, QStringLiteral("VideoLayersLink"), true),
                               PF.ReadBoolean(Root, QStringLiteral("MusicsLink"), false),
                               PF.ReadBoolean(Root, QStringLiteral("RecordsLink"), false));
  if (P.FHost && !Template) {
    P.FHost->SetDown(pobLayersOn, PF.ReadBoolean(Root, QStringLiteral("LayersOn"), true));
    P.FHost->SetDown(pobVideoLayersOn, PF.ReadBoolean(Root, QStringLiteral("VideoLayersOn"), true));
  }
}

void TProjectLoader::ReadLayers(TProjectFile& PF, TElementDocXML* E) {
  TProjectLoadPhase Phase(&TProjectLoadTimes::LayersTracks);
  if (PF.TagExists(E, QStringLiteral("LayersData")))
    P.FLayersData = PF.ReadString(E, QStringLiteral("LayersData"), QString());
  else
    P.FLayersData = LoadStreamText(PF, E, QStringLiteral("StreamLayersData"));
  // The head of the template: the prefix and the declaration, repaired when the prefix is damaged.
  const qsizetype Pos = ProjectLayersDataDeclaration(P.FLayersData);
  if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.LoadProject: N = ") + QString::number(Pos));
  if (Pos < 15) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.LoadProject: LayersData caption error. Correct"));
    P.FLayersData = ProjectLayersDataWithHead(P.FLayersData);
  }
  if (P.FLayersData.isEmpty()) return;
  if (PF.TagExists(E, QStringLiteral("LayersDataInfo"))) {
    LayersText = PF.ReadString(E, QStringLiteral("LayersDataInfo"), QString());
  } else {
    LayersText = LoadStreamText(PF, E, QStringLiteral("StreamLayersDataInfo"));
    VideoLayersText = LoadStreamText(PF, E, QStringLiteral("StreamVideoLayersDataInfo"));
  }
}

void TProjectLoader::ReadChild(TProjectFile& PF, TElementDocXML* E, const QString& N) {
  IStoryboard* SB = P.StoryBoard;
  QString Missing;
  // The missing tracks' message needs a window to show in; without one it goes to the log.
  QString* MissingOut = P.FHost && P.FHost->DialogOwner() ? nullptr : &Missing;
  if (Template && (N == QStringLiteral("TrackListParams") || N == QStringLiteral("RecordsListParams") ||
                   N == QStringLiteral("MusicOn") || N == QStringLiteral("RecordsOn") || N == QStringLiteral("ProjectFiles")))
    return;
  if (N == QStringLiteral("TextStyle")) {
    P.TextStyleCurIndex = int32_t(std::clamp<int64_t>(PF.ReadInteger(E, QStringLiteral("CurIndex"), 0), 0, INT32_MAX));
  } else if (N == QStringLiteral("VersionInfo")) {
    P.FPrjMajor = int32_t(std::clamp<int64_t>(PF.ReadInteger(E, QStringLiteral("MajNumber"), 0), INT32_MIN, INT32_MAX));
    P.FPrjMinor = int32_t(std::clamp<int64_t>(PF.ReadInteger(E, QStringLiteral("MinNumber"), 0), INT32_MIN, INT32_MAX));
    int32_t Major = 0, Minor = 0;
    GetProjectVersion(Major, Minor);
    if (Major < P.FPrjMajor) {
      const QString& Text = Template ? TxtToolsTemplateLoadErrorNewVersion : TxtTimelineProjectLoadErrorNewVersion;
      if (P.FHost && P.FHost->DialogOwner())
        ShowMessageBox(Text, MB_ICONERROR);
      else if (AppLog)
        AppLog->LogE(Text);
      P.ClearProject();
      Refused = true;
    }
  } else if ((N == QStringLiteral("TrackListParams") || N == QStringLiteral("RecordsListParams")) && SB) {
    TTrackList& L = N == QStringLiteral("TrackListParams") ? SB->LayerMusic() : SB->LayerRecords();
    L.Volume = uint8_t(ReadCheckedInteger(PF, E, QStringLiteral("Volume"), L.Volume, 0, 255));
    L.FadersEnabled = PF.ReadBoolean(E, QStringLiteral("FadersEnabled"),
                                     N == QStringLiteral("TrackListParams") ? L.FadersEnabled : false);
    L.FadersStart = int32_t(ReadCheckedInteger(PF, E, QStringLiteral("FadersStart"), L.FadersStart, 0, kCheckedMaxInt32));
    L.FadersEnd = int32_t(ReadCheckedInteger(PF, E, QStringLiteral("FadersEnd"), L.FadersEnd, 0, kCheckedMaxInt32));
  } else if (N == QStringLiteral("Layers")) {
    if (!Template) ReadOverlayDocument(PF, E);
    ReadLayers(PF, E);
    if (Template) ReadTemplateDocument(PF, E);
  } else if (N == QStringLiteral("MusicsData") || N == QStringLiteral("Musics") || N == QStringLiteral("RecordsData") ||
             N == QStringLiteral("Records")) {
    const bool Music = N.startsWith(QStringLiteral("Music"));
    const QString Text = N.endsWith(QStringLiteral("Data"))
                             ? E->Text()
                             : PF.ReadString(E, Music ? QStringLiteral("MusicsData") : QStringLiteral("RecordsData"), QString());
    TProjectLoadPhase Phase(&TProjectLoadTimes::LayersTracks);
    if (!Text.isEmpty() && SB) LoadTracksFromString(Text, Music ? SB->LayerMusic() : SB->LayerRecords(), &Paths, true, MissingOut);
  } else if (N == QStringLiteral("Ratio")) {
    const TPoint R = LoadCheckedRatio(PF.ReadInteger(E, QStringLiteral("X"), 0), PF.ReadInteger(E, QStringLiteral("Y"), 0));
    P.FRatio = R;
    P.FAutoRatio = R.X == 0 && R.Y == 0;
  } else if (N == QStringLiteral("MixMusic")) {
    P.FMixMusic = PF.ReadBoolean(E, QStringLiteral("FMixMusic"), false);
    const int64_t V = PF.ReadInteger(E, QStringLiteral("FMixVol"), 32);
    P.FMixVol = V < 0 ? 32 : int32_t(std::min<int64_t>(V, INT32_MAX));
  } else if (N == QStringLiteral("MusicOn") || N == QStringLiteral("RecordsOn")) {
    bool Ok = false;
    const int64_t V = E->Text().trimmed().toLongLong(&Ok);
    if (P.FHost) P.FHost->SetDown(N == QStringLiteral("MusicOn") ? pobMusicOn : pobRecordsOn, !Ok || V != 0);
  } else if (N == QStringLiteral("Item")) {
    ReadItem(PF, E);
  } else if (N == QStringLiteral("AudioProject")) {
    P.AudioList->AudioFiles.clear();
    for (TElementDocXML* A : E->Elements()) {
      QString File = PF.ReadString(A, QStringLiteral("FileName"), QString());
      if (!QFileInfo::exists(File) && !ProjectFolder.isEmpty()) File = Locate(File, true);
      // An entry whose file is still missing stays, as it was stored (the export names it).
      if (File.isEmpty()) continue;
      TAudioFile F;
      F.FileName = File;
      F.EndFile = PF.ReadString(A, QStringLiteral("EndFile"), QString());
      F.TimeStart = LoadTimesThousand(PF.ReadInteger(A, QStringLiteral("TimeStart"), 0));
      F.TimeLength = LoadTimesThousand(PF.ReadInteger(A, QStringLiteral("TimeLength"), 0));
      P.AudioList->AudioFiles.push_back(F);
    }
  } else if (N == QStringLiteral("ProjectFiles")) {
    P.FProjectFilesExists = true;
    for (TElementDocXML* C : E->Elements()) {
      const QString F = PF.ReadString(C, QStringLiteral("FileName"), QString());
      if (P.TestAddProjectFiles(F)) P.FProjectFiles << F;
    }
  }
  if (!Missing.isEmpty() && AppLog) AppLog->LogW(Missing);
}

void TProjectLoader::ReadTree(TProjectFile& PF, QWidget* Owner, bool StopButton) {
  TElementDocXML* Root = PF.GetRoot();
  if (!Root) throw EProjectLoadError(TxtToolsProjectFileDamaged);
  const TBlockDocXML& Children = Root->Elements();
  const int32_t Count = int32_t(std::min<size_t>(Children.size(), INT32_MAX));
  if (Count <= 0) return;
  TLoadProgress Progress(Owner, Count, StopButton);
  // Stored ids first: ids generated for clips without one never meet a later clip's id.
  for (int32_t i = 0; i < Count; ++i)
    if (TElementDocXML* C = Children[i]; C && C->Name() == QStringLiteral("Item"))
      P.FFrameIdCounter = std::max(
          P.FFrameIdCounter, int32_t(ReadCheckedInteger(PF, C, QStringLiteral("ID"), -1, -1, kCheckedMaxInt32)));
  if (FromStream) {
    ReadRootRatio(PF, Root);
    ReadRootFlags(PF, Root);
    P.FVideoPostCard = PF.ReadBoolean(Root, QStringLiteral("VideoPostCardFlag"), false);
  } else {
    if (!Template) P.FVideoPostCard = PF.ReadBoolean(Root, QStringLiteral("VideoPostCardFlag"), false);
    ReadRootRatio(PF, Root);
    ReadRootFlags(PF, Root);
  }
  PrefetchMedia(PF, Children, Count);
  // Each clip read makes a work folder of its own: they are made ahead, beside the reading.
  if (ClipFiles) ClipFiles->ReserveFolders([Root = TemplateWorkRoot()] { return ClaimWorkFolderBelow(Root); }, Count);
  // The clips read here leave the storyboard's layout to one pass after the last of them (each
  // pass costs as much as the clips already there).
  const auto LayOut = [&] {
    if (P.StoryBoard) P.StoryBoard->Resize();
  };
  const TProjectClipFilesScope FilesScope(ClipFiles.get());
  {
    const TStoryboardLayoutHold Hold(P.StoryBoard);
    try {
      for (int32_t i = 0; i < Count && !Refused; ++i) {
        // The events pass every few milliseconds rather than after every element: a step costs
        // about as much as reading a clip.
        const bool Stop = Progress.PacedStep(i, ProjectLoadEventPaceMs.load());
        if (!Progress.Active() || Progress.Pumped()) ProjectLoadEventStep();
        if (Stop) {
          Stopped = true;
          break;
        }
        if (TElementDocXML* C = Children[i]) ReadChild(PF, C, C->Name());
      }
      JoinClipFiles();
    } catch (...) {
      // Nothing is written into the clips' folders once the load has failed.
      try {
        if (ClipFiles) (void)ClipFiles->Join();
      } catch (...) {
        // The load's own failure is the one passed on.
      }
      try {
        LayOut();
      } catch (...) {
        // The load's own failure is the one passed on.
      }
      throw;
    }
  }
  LayOut();
}

void TProjectLoader::PrefetchMedia(TProjectFile& PF, const TBlockDocXML& Children, int32_t Count) {
  TProjectLoadCache* C = CurrentProjectLoadCache();
  if (!C) return;
  TProjectLoadPhase Phase(&TProjectLoadTimes::Probes);
  // The files as the clips name them, each distinct one once (many clips share a few files); a file
  // that is not there (looked for later) or is found under another name is probed by its clip as
  // before.
  QStringList Videos, Pictures;
  std::unordered_set<QString> Named[2];
  for (int32_t i = 0; i < Count; ++i) {
    TElementDocXML* E = Children[i];
    if (!E || E->Name() != QStringLiteral("Item")) continue;
    const int64_t Type = PF.ReadInteger(E, QStringLiteral("TypeItem"), 0);
    if (Type != tiVideo && Type != tiPhoto) continue;
    const QString File = PF.ReadString(E, QStringLiteral("FileName"), QString());
    if (File.isEmpty() || (Type == tiVideo && IsDVDFileName(File))) continue;
    if (!Named[Type == tiVideo ? 0 : 1].insert(File).second || !QFileInfo(File).isFile()) continue;
    FoundMedia.insert(File);  // the clips' own checks need not ask again
    (Type == tiVideo ? Videos : Pictures) << File;
  }
  C->Prefetch(Videos, Pictures);
}

void TProjectLoader::FirstClipFrameSize(int32_t W, int32_t H) {
  P.VideoWidth = W;
  P.VideoHeigth = H;
  if (P.FRatio.X > 0 && P.FRatio.Y > 0)
    P.VideoHeigth = int32_t(std::nearbyint(double(P.VideoWidth) / P.FRatio.X * P.FRatio.Y));
  if (P.VideoHeigth % 2 != 0) ++P.VideoHeigth;
}

void TProjectLoader::SyncTiles() {
  IStoryboard* SB = P.StoryBoard;
  const int32_t W = P.VideoWidth, H = P.VideoHeigth;
  // A frame without a size yet leaves the tiles as they are: a zero term has no shape.
  if (!SB || W <= 0 || H <= 0) return;
  const int32_t X = SB->StoryBoardRatioX(), Y = SB->StoryBoardRatioY();
  if ((X == W && Y == H) || (X == H && Y == W)) return;
  SB->SetStoryBoardRatioX(std::max(W, H));
  SB->SetStoryBoardRatioY(std::min(W, H));
}

void TProjectLoader::ReadItem(TProjectFile& PF, TElementDocXML* E) {
  IStoryboard* SB = P.StoryBoard;
  if (!SB) return;
  TProjectLoadPhase Phase(&TProjectLoadTimes::Clips);
  const int64_t Type = PF.ReadInteger(E, QStringLiteral("TypeItem"), 0);
  const bool First = SB->FrameList().Count() == 0;
  // A template's placeholders stay without their files; its fixed parts are looked for in its folders.
  const bool Placeholder = Template && ReadCheckedInteger(PF, E, QStringLiteral("NumberToReplace"), 0, 0, 65535) > 0;
  // A video or photo clip hands its work-folder files to the load's workers while it is made and read.
  std::optional<TProjectClipFiles::TAccept> Handing;
  if (Type == tiVideo || Type == tiPhoto) Handing.emplace(ClipFiles.get());
  if (Type == tiVideo) {
    auto V = std::make_unique<TVideoItemFile>();
    V->VideoFile = PF.ReadString(E, QStringLiteral("FileName"), QString());
    if (Template) {
      V->LoadFromFile(E, PF, &Paths);
      if (!Placeholder && !MediaExists(V->VideoFile)) {
        if (!ProjectFolder.isEmpty()) TemplateMessage(Format(TxtToolsTemplateFileNotFound, {ClipFilePart(V->VideoFile)}));
        return;
      }
    } else if (!IsDVDFileName(V->VideoFile) && !MediaExists(V->VideoFile) && !ProjectFolder.isEmpty()) {
      V->LoadFromFile(E, PF, Locate(V->VideoFile, true));
    } else {
      V->LoadFromFile(E, PF, &Paths);
    }
    Handing.reset();
    if (V->CutBegin > V->CutEnd) std::swap(V->CutBegin, V->CutEnd);
    // The transitions on either side of the video are held to what it can give them: half of its
    // cut, or all of it where it meets the clip on the other side without a transition (whether a
    // clip follows is known once all are read, when every transition is held to its clips again).
    const int64_t Cut = V->CutEnd - V->CutBegin;
    TVideoItem* Before = P.List.empty() ? nullptr : P.List.back().get();
    const int64_t Out = TransitionSide(Cut, Before && Before->Transition.Duration <= 0);
    if (V->Transition.Duration > Out) V->Transition.Duration = int32_t(Out);
    const int64_t In = TransitionSide(Cut, V->Transition.Duration <= 0);
    if (Before && Before->Transition.Duration > In) {
      Before->Transition.Duration = int32_t(In);
      if (TFrame* Last = SB->FrameList().GetFrame(SB->FrameList().Count() - 1)) Last->SetEffectDuration(int32_t(In));
    }
    // A DVD title: from its folder when it names one, else from the drive whose disc has its label.
    // A title whose folder or disc is absent stays as a missing clip (the message once per load),
    // which plays again once its folder is back.
    int32_t Drive = -1;
    if (V->isDVD && !Template) {
      if (!V->DVDFolder.isEmpty()) {
        Drive = FindDVDDriveIndex(1, V->DVDFolder);
      } else {
        Drive = FindDVDDriveIndex(0, V->DVDDisc);
        if (Drive >= 0) V->VideoFile = DVDNameOnDrive(V->VideoFile, DVDDriveList().value(Drive));
      }
      if (Drive < 0 && !DVDMessageShown) {
        DVDMessageShown = true;
        const QString Text = Format(TxtMessageDvdDiscNotFound, {V->DVDFolder.isEmpty() ? V->DVDDisc : V->DVDFolder});
        if (P.FHost && P.FHost->DialogOwner())
          ShowMessageBox(Text, MB_ICONINFORMATION);
        else if (AppLog)
          AppLog->LogW(Text);
      }
    }
    // A template keeps its placeholders whatever their files.
    const bool Drop = !Template && !V->isDVD && V->VideoFile.isEmpty();
    if (Drop) return;
    // A file still missing: the clip stays offline with the values it was stored with.
    const bool Missing =
        !Placeholder && (V->isDVD ? !Template && Drive < 0 : !MediaExists(V->VideoFile));
    if (Missing) MarkMissing(*V, E);
    if (First) FirstClipFrameSize(int32_t(std::nearbyint(V->VideoSize.X)), int32_t(std::nearbyint(V->VideoSize.Y)));
    SyncTiles();
    if (!Missing) {
      TProjectLoadPhase Probing(&TProjectLoadTimes::Probes);
      TProjectLoadCache* C = CurrentProjectLoadCache();
      const TProjectProbe R = C ? C->Probe(V->VideoFile) : ProbeProjectVideo(V->VideoFile);
      if (R.AspectRead) {
        V->PARInfo = R.PAR;
        V->DARInfo = R.DAR;
      }
      if (R.Opened) {
        V->FAudioStreamCount = R.AudioStreamCount;
        if (R.AudioDelayRead) V->FAudioDelayRelativeToVideo = R.AudioDelay;
      }
    }
    const float Speed = V->UpdateVideo.SpeedVideo;
    TVideoItemFile* Raw = V.get();
    const int32_t Index = P.AddItem(std::move(V), false, Raw->ID() < 0, 0, false, nullptr);
    if (TFrame* F = SB->FrameList().GetFrame(Index); F && Speed != 1.0f) F->SetSpeed(Speed);
    if (Raw->AudioList && !Raw->AudioList->AudioFiles.empty() &&
        ExtractFileExt(Raw->AudioList->AudioFiles.front().FileName).toLower() == QStringLiteral(".tsrclip"))
      Raw->AudioList->AudioFiles.clear();
  } else if (Type == tiPhoto) {
    auto V = std::make_unique<TVideoItemPhoto>();
    V->PhotoFile = PF.ReadString(E, QStringLiteral("FileName"), QString());
    if (Placeholder) {
      V->LoadFromFile(E, PF, &Paths);
    } else if (!MediaExists(V->PhotoFile)) {
      // A template names its picture once in its folders, then asks as a project does.
      if (Template && !ProjectFolder.isEmpty() && Locate(V->PhotoFile, false) == V->PhotoFile)
        TemplateMessage(Format(TxtToolsTemplateFileNotFound, {ClipFilePart(V->PhotoFile)}));
      V->LoadFromFile(E, PF, Locate(V->PhotoFile, true));
    } else {
      V->LoadFromFile(E, PF, &Paths);
    }
    Handing.reset();
    if (V->PhotoFile.isEmpty() && !Placeholder) return;
    const bool Missing = !Placeholder && !MediaExists(V->PhotoFile);
    TPoint Picture = V->PhotoSize;
    if (Missing) {
      MarkMissing(*V, E);
    } else {
      TProjectLoadPhase Probing(&TProjectLoadTimes::Probes);
      Picture = LoadCachedPictureSize(V->PhotoFile);
      V->PhotoSize = Picture;
    }
    V->OrigSize = V->PhotoSize;
    if (First && Picture.X > 0 && Picture.Y > 0) {
      FirstClipFrameSize(int32_t(std::nearbyint(1080.0 / Picture.Y * Picture.X)), 1080);
      if (!Missing) V->PhotoSize = TPoint(P.VideoWidth, 1080);
    }
    SyncTiles();
    const bool NewId = V->ID() < 0;
    P.AddItem(std::move(V), false, NewId, 0, true, nullptr);
  } else if (Type == tiSlide || Type == tiTitle) {
    std::unique_ptr<TVideoItem> V = CreateVideoItem(TVideoItemType(Type));
    V->LoadFromFile(E, PF, static_cast<const QStringList*>(nullptr));
    QString* File = Type == tiSlide ? &static_cast<TVideoItemSlide*>(V.get())->SlideFile
                                    : &static_cast<TVideoItemTitles*>(V.get())->TitleFile;
    // Pictures that could not be unpacked: the clip stays offline, its records kept as stored.
    const QString& PathImage = Type == tiSlide ? static_cast<TVideoItemSlide*>(V.get())->PathImage
                                               : static_cast<TVideoItemTitles*>(V.get())->PathImage;
    const auto Unpacked = [&](const QString& Tag, const QString& To) {
      const int64_t Size = PF.FileRecordSize(E, Tag);
      if (Size <= 0) return true;  // nothing stored to unpack
      const QFileInfo I(To);
      return I.isFile() && I.size() == Size;
    };
    const bool Missing = !QFileInfo::exists(*File) || !Unpacked(QStringLiteral("VideoItem"), V->ProjectPLX) ||
                         !Unpacked(Type == tiSlide ? QStringLiteral("SlideFile") : QStringLiteral("TitleFile"), *File) ||
                         !Unpacked(QStringLiteral("PathImage"), PathImage);
    if (Missing) {
      std::vector<TOfflineRecord> Records;
      for (const QString& Tag : {QStringLiteral("VideoItem"), Type == tiSlide ? QStringLiteral("SlideFile") : QStringLiteral("TitleFile"),
                                 QStringLiteral("PathImage")}) {
        TOfflineRecord R;
        R.Tag = Tag;
        if (PF.ReadFileRecord(E, Tag, R.Text, R.Name, R.Bytes, kLoadMaxKeptRecord)) Records.push_back(std::move(R));
      }
      V->MarkOffline(E, std::move(Records));
      NotUnpacked << (Type == tiSlide ? QStringLiteral("Слайд ") : QStringLiteral("Титры ")) +
                         QString::number(SB->FrameList().Count() + 1);
    }
    TPoint& Size = Type == tiSlide ? static_cast<TVideoItemSlide*>(V.get())->SlideSize
                                   : static_cast<TVideoItemTitles*>(V.get())->TitleSize;
    if (First && Missing) {
      FirstClipFrameSize(Size.X, Size.Y);
    } else if (First) {
      // The preview is made at the size the storyboard shows it; the stored canvas, which may be of
      // any size up to 16384 x 16384, gives only its shape, and the shape the frame takes.
      const TPoint Shown = PreviewShownSize(Size, P.ShownPreviewBox());
      const std::unique_ptr<TBitmap32> Preview =
          Shown.X > 0 ? V->GetPreview(Shown, PreviewFirstFrame, false) : nullptr;
      if (Preview)
        FirstClipFrameSize(int32_t(std::nearbyint(1080.0 / Size.Y * Size.X)), 1080);
      else
        FirstClipFrameSize(Size.X, Size.Y);
      Size = TPoint(P.VideoWidth, P.VideoHeigth);
      if (Type == tiTitle && P.VideoWidth > 0 && P.VideoHeigth > 0) {
        SB->SetStoryBoardRatioX(P.VideoWidth);
        SB->SetStoryBoardRatioY(P.VideoHeigth);
      }
    }
    SyncTiles();
    V->OrigSize = Size;
    const bool NewId = V->ID() < 0;
    P.AddItem(std::move(V), false, NewId, 0, true, nullptr);
  } else {
    return;
  }
  // The first clip on the storyboard fits the view to its length.
  if (SB->FrameList().Count() == 1)
    if (const TFrame* F0 = SB->FrameList().GetFrame(0); F0 && F0->DataPointer)
      SB->SetScaleToDuration(F0->DataPointer->CutDuration());
  // The clip's envelope from its element, and the icons of the current frame.
  TFrame* Last = SB->FrameList().GetFrame(SB->FrameList().Count() - 1);
  if (Last && Last->VolumeMapControl && Last->WavePaintData && !Last->WavePaintData->FileName.isEmpty())
    if (TElementDocXML* G = LoadExactChild(E, QStringLiteral("VolumeMapControl")))
      ReadVolumeMapGroup(PF, G, *Last->VolumeMapControl, Last->VolumeMapControl->MaxDuration(), 100);
  const int32_t Cur = SB->FrameIndex();
  if (TFrame* F = SB->FrameList().GetFrame(Cur); F && F->DataPointer) {
    F->SetSoundIconVisible(F->DataPointer->AudioList && !F->DataPointer->AudioList->AudioFiles.empty());
    F->SetTextIconVisible(P.GetCountTextLayers(Cur) > 0);
    F->SetMuteIconVisible(F->DataPointer->Mute);
  }
}

void TProjectLoader::CapTransitions() {
  IStoryboard* SB = P.StoryBoard;
  if (!SB) return;
  // Each transition to what its two clips can give it (half of each, or all of a clip without a
  // transition on its other side), in order, as the editor holds them.
  const int32_t N = SB->FrameList().Count();
  for (int32_t i = 0; i < N; ++i) {
    TFrame* F = SB->FrameList().GetFrame(i);
    TVideoItem* V = F ? F->DataPointer : nullptr;
    if (!V) continue;
    const int64_t Room = P.TransitionRoom(i);
    if (V->Transition.Duration > Room) {
      V->Transition.Duration = int32_t(Room);
      F->SetEffectDuration(V->Transition.Duration);
    }
  }
}

void TProjectLoader::AfterLoop() {
  TProjectLoadPhase Phase(&TProjectLoadTimes::LayersTracks);
  if (P.FAutoRatio && P.FHost && !Template) P.FHost->SetAutoRatio();
  if (P.StoryBoard) {
    P.StoryBoard->LayerLayers().Clear();
    P.StoryBoard->LayerVideoLayers().Clear();
    if (!VideoLayersText.isEmpty()) LoadLayersFromString(VideoLayersText, P.StoryBoard->LayerVideoLayers(), true, nullptr);
    if (!LayersText.isEmpty())
      LoadLayersFromString(LayersText, P.StoryBoard->LayerLayers(), false, &P.StoryBoard->LayerVideoLayers());
  }
  for (auto& Item : P.List) {
    if (!Item) continue;
    P.FFrameIdCounter = std::max(P.FFrameIdCounter, Item->ID());
    if (Item->AudioList) Item->AudioList->AudioFiles.clear();
  }
  for (auto& Item : P.List)
    if (Item && Item->CropInfo.FApply && Item->CropInfo.SrcSize.X == 0) {
      Item->CropInfo.SrcSize = Item->OrigSize;
      if (Item->TypeItem == tiVideo) {
        const TPoint D = static_cast<TVideoItemFile*>(Item.get())->DARInfo;
        TPoint& S = Item->CropInfo.SrcSize;
        if (D.X != 0 && D.Y != 0 && D.X != D.Y && S.X != 0 && S.Y != 0)
          S.Y = int32_t(std::nearbyint(double(S.X) / D.X * D.Y));
      }
    }
  if (AppLog) AppLog->LogI(QStringLiteral("TProjectSplicer.LoadProject -> LoadTemplate"));
  if (IProjectHost* H = Template ? nullptr : P.FHost) {
    H->LoadTemplate(FromStream ? QStringLiteral("Image/Layers/") : ProjectFolder + QStringLiteral("Image/Layers/"), true);
    // The window's open reads the video layers' frames behind it; other loads read them here.
    if (P.LoadPicturesLater)
      H->UpdateVideoLayersLater();
    else
      H->UpdateVideoLayers();
    H->InitTimeLineLayersPreview(true);
    H->SaveTemplate();
  }
  TProjectLoadPhase Naming(&TProjectLoadTimes::Names);
  CapTransitions();
  if (P.StoryBoard && P.StoryBoard->FrameList().Count() > 0) {
    P.StoryBoard->Repaint();
    P.StoryBoard->SelectFrame(P.StoryBoard->FrameList().Count() - 1, true, true);
  }
}

void TProjectLoader::FileNames(QString FileName) {
  TProjectLoadPhase Phase(&TProjectLoadTimes::Names);
  P.WaitBackupWritten();
  const QString Backups = TProjectSplicer::BackupFolder();
  if (FromStream) {
    P.Name = TProjectSplicer::GenPrjCurrentName();
    P.SetCaption();
    P.FPrjFileName.clear();
    P.FFileNameBkp.clear();
    return;
  }
  // An autosave copy beside its project file belongs to that file: the restored project is saved
  // back into it.
  const QString OwnFile = FromBackup ? P.FPrjFileName : QString();
  if (!FromBackup || !P.FPrjFileName.isEmpty()) {
    P.FFileNameBkp = FromBackup ? FileName : TProjectSplicer::BackupNameFor(FileName);
  } else {
    P.Modified = true;
    const QString Folder = IncludeTrailingPathDelimiter(QFileInfo(FileName).path());
    // Paths compare with letter case: two folders that differ only in case are two folders here.
    if (Folder != Backups) {
      const QString Copy = FileName;
      FileName = Folder + FileNameWithoutExt(FileName) + QStringLiteral(".prjsp");
      P.FFileNameBkp = Copy;
    } else {
      P.FFileNameBkpOld = FileName;
      FileName.clear();
      P.GenFileNameBkp();
    }
  }
  if (!FromBackup) {
    P.SetPrjFileName(FileName);
  } else if (!P.FPrjFileName.isEmpty()) {
    P.SetPrjFileName(FileName);
  } else if (!FileName.isEmpty() && QFileInfo::exists(FileName)) {
    P.FPrjFileName = FileName;
  } else {
    P.FPrjFileName.clear();
  }
  if (!P.FPrjFileName.isEmpty()) {
    P.Name = QFileInfo(FileName).fileName();
    if (const QString Ext = ExtractFileExt(FileName); !Ext.isEmpty()) P.Name.remove(Ext);
    if (FromBackup) P.FPrjFileName = OwnFile;
    P.SetCaption();
  } else {
    P.Name = TProjectSplicer::GenPrjCurrentName();
    P.SetCaption();
    P.FPrjFileName.clear();
  }
}

void TProjectLoader::End() {
  ProjectLoadEventStep();
  try {
    ReportNotUnpacked();
  } catch (...) {
    // The clips stay offline whether the message could be shown or not.
  }
  Paths.clear();
  P.Modified = !Template && (FromStream || FromBackup || Replaced);
  if (P.FHost && !Template) P.FHost->ButtonsLinkInvalidate();
  P.FPrjLoadFlag = false;
  if (P.StoryBoard) P.StoryBoard->WavesResumeExtract();
  if (P.FHost && !Template) P.PlxParamsLayers = P.FHost->GetPLXParamsLayers();
}

void TProjectLoader::RunFile(const QString& FileName) {
  const QStringList RecentBefore = P.RecentFile->RecentListProjects;
  bool Failed = false;
  try {
    try {
      Begin(true);
      const QString Ext = ExtractFileExt(FileName).toLower();
      const QString Folder = IncludeTrailingPathDelimiter(QFileInfo(FileName).path());
      FromBackup = Ext == QStringLiteral(".bkpsp");
      if (!FromBackup) {
        Paths << Folder;
        ProjectFolder = Folder;
      }
      AddSubfolders();
      if (FromBackup) {
        const QString Sibling = Folder + FileNameWithoutExt(FileName) + QStringLiteral(".prjnsp");
        if (QFileInfo::exists(Sibling)) {
          P.SetPrjFileName(Sibling);
          Paths << Folder;
          ProjectFolder = Folder;
        } else {
          P.FPrjFileName.clear();
        }
        AddSubfolders();
      } else {
        P.SetPrjFileName(FileName);
      }
      P.SetRatio(TPoint(0, 0));
      P.FAutoRatio = true;
      P.FMixVol = 32;
      P.FMixMusic = false;
      TProjectFile PF;
      PF.SetFileName(FileName);
      {
        TProjectLoadPhase Phase(&TProjectLoadTimes::Parse);
        PF.OpenFile(true, 0, false);
      }
      // Only a load that leaves the pictures for later: one that composes them as it adds each clip
      // needs that clip's files written first.
      if (ProjectClipFilesOnWorkers() && P.LoadPicturesLater) ClipFiles = std::make_unique<TProjectClipFiles>();
      ReadTree(PF, P.FHost ? P.FHost->DialogOwner() : nullptr, true);
      AfterLoop();
      FileNames(FileName);
    } catch (const TProjectLoadAbort&) {
      // The project was replaced by a new one.
      End();
      return;
    }
  } catch (...) {
    Failed = true;
    End();
    // A failed load never stays bound to the file: a save asks for a name, the autosave gets its
    // own copy.
    P.FPrjFileName.clear();
    P.RecentFile->RecentListProjects = RecentBefore;
    P.RecentFile->UpdateRecentMenus();
    try {
      P.GenFileNameBkp();
    } catch (...) {
      // The autosave chooses its name at its first write.
    }
    // The project is untitled now: its name and the window's caption say so.
    NameUntitled();
    P.Modified = true;
    throw;
  }
  if (!Failed) {
    End();
    if (Stopped) {
      // A stopped load holds part of the project: it must not be saved over the file.
      P.FPrjFileName.clear();
      P.Modified = true;
    }
  }
}

void TProjectLoader::TemplateMessage(const QString& Text) {
  if (P.FHost && P.FHost->DialogOwner())
    ShowMessageBox(Text, MB_ICONERROR, P.FHost->TitleText());
  else if (AppLog)
    AppLog->LogW(Text);
}

namespace {

// The overlay document entry ("PlxProjectData") of E copied into Folder under a fresh name; "" when
// E has none or it cannot be copied. The entry is extracted into a temporary file of the load's own,
// which goes once copied.
QString LoaderOverlayEntryCopy(TProjectFile& PF, TElementDocXML* E, const QString& Folder) {
  const QString Packed = PF.ReadFile(E, QStringLiteral("PlxProjectData"), QString());
  if (Packed.isEmpty() || !QFileInfo(Packed).isFile()) return QString();
  const QString Copy = Folder + QUuid::createUuid().toString(QUuid::WithoutBraces);
  const bool Copied = QFile::copy(Packed, Copy);
  if (TempManager && TempManager->FilesList().contains(Packed)) QFile::remove(Packed);
  return Copied ? Copy : QString();
}

}  // namespace

void TProjectLoader::ReadTemplateDocument(TProjectFile& PF, TElementDocXML* E) {
  if (!TemplateView) return;
  const QString Folder = CreateTemplateWorkFolder();
  if (Folder.isEmpty()) return;
  // The packed document when the template carries one, else the document's text.
  const QString Copy = LoaderOverlayEntryCopy(PF, E, Folder);
  if (!Copy.isEmpty()) {
    LoadTitleTemplateFile(TemplateView, Copy, Folder);
    QFile::remove(Copy);
    return;
  }
  if (!P.FLayersData.isEmpty()) LoadTemplateFromString(TemplateView, P.FLayersData, Folder, QString(), QString());
}

void TProjectLoader::ReadOverlayDocument(TProjectFile& PF, TElementDocXML* E) {
  if (!P.FHost || !PlxManager) return;
  // The first of the temporary folders that is there (one that went with a closed window is
  // never made again here).
  QString Folder;
  for (const QString& F : PlxManager->FolderTemp)
    if (!F.isEmpty() && QFileInfo(F).isDir()) {
      Folder = F.endsWith(QLatin1Char('/')) ? F : F + QLatin1Char('/');
      break;
    }
  if (Folder.isEmpty()) return;
  // An older project has no such entry: its layers are relocated as they always were.
  const QString Copy = LoaderOverlayEntryCopy(PF, E, Folder);
  if (Copy.isEmpty()) return;
  if (!P.FHost->LoadOverlayDocument(Copy, Folder) && AppLog)
    AppLog->LogW(QStringLiteral("TProjectSplicer.LoadProject: the overlay document does not load"));
  QFile::remove(Copy);
}

bool TProjectLoader::RunTemplate(const QString& FileName, const QStringList& Folders, TPlxView* View, QWidget* Form) {
  Template = true;
  TemplateView = View;
  bool Aborted = false;
  try {
    Begin(false);
    Paths = Folders;
    ProjectFolder = Folders.value(0);
    P.SetPrjFileName(FileName);
    P.SetRatio(TPoint(0, 0));
    P.FAutoRatio = true;
    P.FMixVol = 32;
    P.FMixMusic = false;
    TProjectFile PF;
    PF.SetFileName(FileName);
    PF.OpenFile(true, 0, false);
    ReadTree(PF, Form, false);
    AfterLoop();
    P.FFileNameBkp.clear();
    P.SetPrjFileName(FileName);
  } catch (const TProjectLoadAbort&) {
    Aborted = true;
  } catch (...) {
    End();
    throw;
  }
  End();
  P.FVideoPostCard = ExtractFileExt(FileName).toLower() == QStringLiteral(".vpt");
  P.Modified = false;
  return !Aborted && !Refused && !Stopped;
}

void TProjectLoader::RunStream(QIODevice* Stream, QWidget* Form) {
  FromStream = true;
  try {
    Begin(false);
    P.SetPrjFileName(QString());
    P.SetRatio(TPoint(0, 0));
    P.FAutoRatio = true;
    P.FMixVol = 32;
    P.FMixMusic = false;
    TProjectFile PF;
    try {
      Stream->seek(0);
      TProjectLoadPhase Phase(&TProjectLoadTimes::Parse);
      PF.AttachStream(Stream, true, 0, false);
    } catch (const EProjectLoadError&) {
      throw;
    } catch (const std::exception&) {
      throw EProjectLoadError(TxtToolsProjectFileDamaged);
    }
    ReadTree(PF, Form, false);
    AfterLoop();
    FileNames(QString());
    PF.CloseFile();
  } catch (const TProjectLoadAbort&) {
    End();
    return;
  } catch (...) {
    End();
    P.FPrjFileName.clear();
    NameUntitled();
    P.Modified = true;
    throw;
  }
  End();
}

void TProjectSplicer::LoadProject(const QString& FileName, TVideoEffectsManager* ManagerEffects) {
  if (RefuseDuringLoad("LoadProject")) return;
  TProjectLoadCache Cache;
  TProjectLoadCacheScope Scope(Cache);
  TProjectLoader L(*this, ManagerEffects);
  L.RunFile(FileName);
  // What the load probed stays with the project.
  FMediaProbes->AdoptProbes(Cache);
}

bool TProjectSplicer::LoadProjectFromStream(QIODevice* AStream, TVideoEffectsManager* ManagerEffects, QWidget* Form) {
  if (RefuseDuringLoad("LoadProjectFromStream")) return false;
  if (!AStream || AStream->size() <= 0) return false;
  TProjectLoadCache Cache;
  TProjectLoadCacheScope Scope(Cache);
  TProjectLoader L(*this, ManagerEffects);
  L.RunStream(AStream, Form);
  FMediaProbes->AdoptProbes(Cache);
  return true;
}

bool TProjectSplicer::LoadTemplate(const QString& FileName, TPlxView* PlxProjectView, const QString& AppPostcardPath,
                                   TVideoEffectsManager* ManagerEffects, QWidget* Form) {
  if (RefuseDuringLoad("LoadTemplate")) return false;
  TProjectLoadCache Cache;
  TProjectLoadCacheScope Scope(Cache);
  TProjectLoader L(*this, ManagerEffects);
  try {
    return L.RunTemplate(FileName, TemplateSearchFolders(FileName, AppPostcardPath), PlxProjectView, Form);
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.LoadTemplate: ") + ExceptionMessage(E));
    if (FHost && FHost->DialogOwner())
      ShowMessageBox(TxtMessageCannotLoadTemplate, MB_ICONERROR);
    return false;
  }
}

bool TProjectSplicer::TestAddProjectFiles(const QString& FileName) const {
  if (FProjectFiles.contains(FileName, Qt::CaseSensitive)) return false;
  const QString Ext = ExtractFileExt(FileName).toLower();
  if (Ext == QStringLiteral(".tsrclip") || Ext == QStringLiteral(".prjsp") || Ext == QStringLiteral(".prjnsp")) return false;
  const QString Folder = IncludeTrailingPathDelimiter(QFileInfo(FileName).path());
  const QString Data = IncludeTrailingPathDelimiter(AppDataPath);
  if (!AppPath.isEmpty() && Folder.contains(AppPath)) return false;
  if (!AppDataPath.isEmpty() && Folder.contains(Data + QStringLiteral("Audio/MusicLibrary/"))) return false;
  if (!AppDataPath.isEmpty() && Folder.contains(Data + QStringLiteral("Templates/POSTCARD/"))) return false;
  // A template's picture unpacked into the layer engine's temporary folders is the program's copy,
  // gone in the next session; the project itself carries it.
  if (PlxManager && PlxManager->CheckPath(FileName, fmffTemp)) return false;
  return true;
}
