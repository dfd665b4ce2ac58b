// Project templates: the placeholder counts and spans of a template, and its music alone. Loading a
// whole template is the template mode of the project loader (SplicerClassLoad.cpp).
#include <QFileInfo>
#include <algorithm>

#include "engine/project/CheckedReaders.h"
#include "engine/project/ContainerTexts.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/Storyboard.h"
#include "foundation/SimploXML.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/ContainerFile.h"
#include "platform/base/FileNames.h"

namespace {

// Placeholder counts and numbers: 0 .. 65535.
constexpr int64_t kTemplateMaxPlaceholders = 65535;

// Reads one placeholder count from the root element, with 0 as the default. The upper bound lies
// well inside int32_t, so the cast keeps the value, and it also limits the vector
// LoadVideoDurationForReplace allocates from the count.
int32_t TemplateCount(const TProjectFile& PF, TElementDocXML* Root, const QString& Name) {
  return int32_t(ReadCheckedInteger(PF, Root, Name, 0, 0, kTemplateMaxPlaceholders));
}

}  // namespace

// The list order is the search order: TracksResolveFile takes the first folder that holds the
// file, so the template's own folders win over the postcard folders. Entries end with a delimiter
// because the bare file name is appended directly: "/t/a.x" gives "/t/", "/t/Backgrounds/" and
// "/t/Audio/".
QStringList TProjectSplicer::TemplateSearchFolders(const QString& FileName, const QString& AppPostcardPath) {
  const QString Own = IncludeTrailingPathDelimiter(QFileInfo(FileName).path());
  QStringList Folders{Own, Own + QStringLiteral("Backgrounds/"), Own + QStringLiteral("Audio/")};
  if (!AppPostcardPath.isEmpty()) {
    const QString Cards = IncludeTrailingPathDelimiter(AppPostcardPath);
    Folders << Cards << Cards + QStringLiteral("Backgrounds/") << Cards + QStringLiteral("Audio/");
  }
  return Folders;
}

bool TProjectSplicer::LoadFileCountForReplace(const QString& FileName, int32_t& VideoCount, int32_t& ImageCount,
                                              int32_t& AudioCount) {
  // Zeroed before the file is opened, so a false return leaves no counts from an earlier call.
  VideoCount = ImageCount = AudioCount = 0;
  TProjectFile PF;
  PF.SetFileName(FileName);
  PF.OpenFile(true, 0, true);
  TElementDocXML* Root = PF.GetRoot();
  if (!Root || Root->Elements().empty()) return false;
  VideoCount = TemplateCount(PF, Root, QStringLiteral("ReplaceVideoCount"));
  ImageCount = TemplateCount(PF, Root, QStringLiteral("ReplaceImageCount"));
  AudioCount = TemplateCount(PF, Root, QStringLiteral("ReplaceAudioCount"));
  return true;
}

int32_t TProjectSplicer::LoadVideoDurationForReplace(const QString& FileName, std::vector<int64_t>& Durations) {
  Durations.clear();
  TProjectFile PF;
  PF.SetFileName(FileName);
  PF.OpenFile(true, 0, false);
  TElementDocXML* Root = PF.GetRoot();
  if (!Root || Root->Elements().empty()) return 0;
  const int32_t Count = TemplateCount(PF, Root, QStringLiteral("ReplaceVideoCount"));
  if (Count <= 0) return 0;
  // A placeholder that no clip refers to keeps the span 0.
  Durations.assign(size_t(Count), 0);
  for (TElementDocXML* E : Root->Elements()) {
    if (!E) continue;
    if (E->Name() == QStringLiteral("Layers")) {
      LoadLayersDurationForReplace(ReadTextStream(PF, E, QStringLiteral("StreamVideoLayersDataInfo")), Durations);
    } else if (E->Name() == QStringLiteral("Item")) {
      if (PF.ReadInteger(E, QStringLiteral("TypeItem"), 0) != tiVideo) continue;
      const int64_t N = ReadCheckedInteger(PF, E, QStringLiteral("NumberToReplace"), 0, 0, kTemplateMaxPlaceholders);
      // The file's length is stored in microseconds, the cuts in milliseconds.
      const int64_t FileDuration = ReadCheckedInteger(PF, E, QStringLiteral("FileDuration"), -1, -1, kCheckedMaxTime);
      if (N <= 0 || FileDuration <= 0) continue;
      // Without a stored CutEnd the clip runs to the end of its file: a FileDuration of 12000000
      // gives 12000 ms, and with CutBegin 2000 the span is 10000 ms.
      const int64_t Span = ReadCheckedInteger(PF, E, QStringLiteral("CutEnd"), FileDuration / 1000, 0, kCheckedMaxTime) -
                           ReadCheckedInteger(PF, E, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxTime);
      // Placeholder numbers start at 1, so number N lives in slot N - 1. A number above the stored
      // count lengthens the vector, which can then hold more entries than the returned count.
      if (int64_t(Durations.size()) < N) Durations.resize(size_t(N), 0);
      // Clips may share a number; the longest span wins. A negative span loses to the 0 already in
      // the slot.
      Durations[size_t(N - 1)] = std::max(Durations[size_t(N - 1)], Span);
    }
  }
  return Count;
}

// Returns true even when reading fails: the exception is logged, and PrjDuration is set only if
// the root has children. Wave extraction is paused before the music lane is emptied and resumed
// after the catch block, so a failed read does not leave it paused.
bool TProjectSplicer::LoadTraksTemplate(const QString& FileName, const QString& AppPostcardPath, int64_t& PrjDuration) {
  FProjectFilesExists = false;
  if (StoryBoard) {
    StoryBoard->WavesPauseExtract();
    StoryBoard->LayerMusic().Clear(true, false);
  }
  const QStringList Paths = TemplateSearchFolders(FileName, AppPostcardPath);
  try {
    SetPrjFileName(FileName);
    TProjectFile PF;
    PF.SetFileName(FileName);
    PF.OpenFile(true, 0, false);
    TElementDocXML* Root = PF.GetRoot();
    if (Root && !Root->Elements().empty()) {
      PrjDuration = ReadCheckedInteger(PF, Root, QStringLiteral("ProjectDuration"), 0, 0, kCheckedMaxTime);
      for (TElementDocXML* E : Root->Elements()) {
        // The first music element ends the search, even when its text is empty.
        if (!E || (E->Name() != QStringLiteral("Musics") && E->Name() != QStringLiteral("MusicsData"))) continue;
        const QString Text = E->Name() == QStringLiteral("MusicsData")
                                 ? E->Text()
                                 : PF.ReadString(E, QStringLiteral("MusicsData"), QString());
        if (!Text.isEmpty() && StoryBoard) {
          QString Missing;
          const bool Ask = FHost && FHost->DialogOwner();
          // With a dialog owner the null pointer makes the loader show its own message box;
          // otherwise the text about missing files comes back in Missing and goes to the log.
          LoadTracksFromString(Text, StoryBoard->LayerMusic(), &Paths, true, Ask ? nullptr : &Missing);
          if (!Missing.isEmpty() && AppLog) AppLog->LogW(Missing);
        }
        break;
      }
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.LoadTraksTemplate: ") + ExceptionMessage(E));
  }
  FPrjLoadFlag = false;
  if (StoryBoard) StoryBoard->WavesResumeExtract();
  return true;
}
