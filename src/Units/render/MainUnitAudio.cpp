// The form's audio stages: the project audio render (its playlists mixed by the audio converter), the
// input options of a source, and the wave readers of the older audio path.
#include <QFileInfo>

#include "Units/project/ProjectHost.h"
#include "Units/render/MainUnit.h"
#include "Units/render/VlmAudioConverter.h"
#include "Units/render/VlmEncodeBassPlaylist.h"

void FillInputOptions(const TOldInputOptions& Source, TInputOptions& Options) {
  Options = TInputOptions();
  Options.FileName = Source.FileName;
  if (Source.TimeStart >= 0 && Source.TimeStart != AV_NOPTS_VALUE)
    Options.Options = QStringLiteral(" -ss ") + FormatFFmpegTime(Source.TimeStart);
}

void TfrmMain::StartAudioCreateNew() {
  FConverterFinished = false;
  FConverterFinishedOld = false;
  if (Host) Host->UpdateVolumeMapMaxDuration();
  auto* Converter = dynamic_cast<TAudioConverter*>(FAudioConverter.get());
  if (!Converter) {
    auto Made = std::make_unique<TAudioConverter>();
    Converter = Made.get();
    FAudioConverter = std::move(Made);
  }
  Converter->FillPlayLists(Project ? Project->StoryBoard : nullptr, Host);

  TOldOutputOptions OO;
  InitOldOutputOptions(OO);
  OO = ConvertOO;
  // The mixer's files go to the job's work folder in the process's temporary folder; this name only
  // fixes the folder.
  OO.FileName = EditPath + QFileInfo(EndFileName).completeBaseName() +
                CodecToFileExt(ConvertOO.AudioCodec, ConvertOO.VideoCodec);
  OO.Join = false;
  OO.TimeLength = FJob.ProjectDuration * 1000;

  TimerAudioProgress.stop();
  TimerAudioProgress.start();
  const uint64_t Generation = FGeneration;
  Converter->OnFinishConvert = [this, Generation](TObject*) {
    if (Generation != FGeneration) return;
    AudioConverterFinishConvert();
  };
  Converter->OnFailure = [this, Generation](TObject*, const QString& Error) {
    if (Generation == FGeneration) FailJob(Error);
  };
  const bool ForcedStart = Dialog && Dialog->PauseTag() == 1;
  Converter->StartConvert(OO.FileName, OO, FJob.ProjectDuration, ForcedStart);
}
