// AudioConverter: the project audio converter. TAudioConverter lays the project's sound out on
// playlists (music, voice records, the clips' own sound on two alternating lanes, an always empty
// transition lane, then one lane per level of the overlay videos) and mixes them into one file with
// the playlist mixer. User-interface thread only; the mixer's encoders run on their own workers.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioPlaylist.h"
#include "engine/render/RenderJob.h"
#include "engine/render/PlaylistMixer.h"

class IProjectHost;
class IStoryboard;

class TAudioConverter : public TObject, public IRenderAudioConverter {
public:
  TAudioConverter();
  // Frees the mixer (stopping it) and the playlists, and deletes the file OutputAudioFile names.
  ~TAudioConverter() override;
  QString ClassName() const override { return QStringLiteral("TAudioConverter"); }

  // Rebuilds every playlist from the storyboard's lanes and clips (Board may be null: all empty);
  // the lane mutes and the overlay videos' sound switch come from Host (null: none muted, on).
  void FillPlayLists(IStoryboard* Board, IProjectHost* Host);
  // Deletes the previous output, then mixes the playlists into a file in the folder of AudioFileName
  // (TotalDuration ms long).
  void StartConvert(const QString& AudioFileName, const TOldOutputOptions& OO, int64_t TotalDuration,
                    bool ForcedStart);

  // Mixes the playlists as the video stage reads them (no file; see
  // TBassPlaylistsConverter::StartStream): False when there is no sound at all. Deletes the previous
  // output first.
  bool StartStream(const TOldOutputOptions& OO, int64_t TotalDuration);
  // The stream's wave input as a task names it (its id), and its input options; empty without one.
  QString StreamInputName() const;
  QString StreamInputOptions() const { return FBassPlaylistsConverter->StreamInputOptions(); }
  // The stream made its last sample and the video stage read every one.
  bool StreamComplete() const override { return FBassPlaylistsConverter->StreamComplete(); }

  void Pause() override;
  // Clears the pause whether or not a stage runs.
  void Resume() override;
  // Ends the conversion at any moment, between stages too; no finish event follows.
  void Stop() override;
  bool Working() const override { return FWorking; }
  bool Paused() const override { return FPaused; }
  double EncodeProgress() const override { return FBassPlaylistsConverter->EncodeProgress(); }
  QString OutputFile() const override { return OutputAudioFile; }
  TBassPlaylistsConverter* BassPlaylistsConverter() const { return FBassPlaylistsConverter.get(); }

  TNotifyEvent OnFinishConvert;
  std::function<void(TObject* Sender, const QString& Error)> OnFailure;
  // The stream made its last sample (raised on its worker).
  std::function<void()> OnStreamEnded;

  TBassPlaylist* PlayerForMusic = nullptr;  // the playlists, owned by AllPlayLists
  TBassPlaylist* PlayerForRecords = nullptr;
  TBassPlaylist* PlayerForSlides1 = nullptr;
  TBassPlaylist* PlayerForSlides2 = nullptr;
  TBassPlaylist* PlayerForTransitions = nullptr;
  std::vector<TBassPlaylist*> PlayersForLayers;
  TAllBassPlaylists AllPlayLists;
  // The caller's file name while a conversion runs; the mixed file once it has finished.
  QString OutputAudioFile;

private:
  void ConverterFinished(TObject* Sender);

  bool FWorking = false;
  bool FPaused = false;
  std::unique_ptr<TBassPlaylistsConverter> FBassPlaylistsConverter;
};
