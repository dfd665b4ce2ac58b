// Generated projects for the project model's tests and benchmarks: every clip kind, music and voice
// tracks, overlay and video-layer tracks and the project's settings, sized by a shape; one model of
// a project for comparing it with its reloaded copy; and a project file in the older layout, written
// with our own writers.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TProjectSplicer;

// How large a generated project is. Clips are laid out in blocks of twenty: fourteen videos, four
// photos, one title and one slide; a project of fewer than twenty clips begins with one of each kind.
struct TProjectShape {
  int32_t Clips = 4;
  int32_t VideoFiles = 1;  // distinct video files the video clips share
  int32_t PhotoFiles = 1;  // distinct pictures the photo clips share
  int32_t CensoredEvery = 2;  // every n-th clip of a kind with a censorship list gets an area (0: none)
  int32_t CensorKeyPoints = 3;
  int32_t EnvelopePoints = 5;  // points of each clip's and track's volume envelope
  int32_t MusicTracks = 2;
  int32_t VoiceTracks = 1;
  int32_t OverlayTracks = 3;
  int32_t OverlayLevels = 2;
  int32_t VideoLayerTracks = 1;
  int32_t AudioEntries = 2;

  // A project for a unit test: one clip of each kind, a few tracks and layers.
  static TProjectShape Small() { return TProjectShape{}; }
  // Clips only: no overlay, video-layer, music or voice tracks.
  static TProjectShape ClipsOnly(int32_t Clips) {
    TProjectShape S;
    S.Clips = Clips;
    S.OverlayTracks = 0;
    S.VideoLayerTracks = 0;
    S.MusicTracks = 0;
    S.VoiceTracks = 0;
    return S;
  }
  // The benchmark's project: 1,000 clips (700 videos over ten files, 200 photos over ten pictures,
  // 50 titles, 50 slides), one in ten censored with ten key points, five-point envelopes, 50 music
  // and 20 voice tracks, 200 overlay tracks on 8 levels, 20 video-layer tracks, 200 audio entries.
  static TProjectShape Benchmark() {
    return TProjectShape{1000, 10, 10, 10, 10, 5, 50, 20, 200, 8, 20, 200};
  }
};

// The media a generated project refers to, made in Folder (ending with "/") at generation time:
// 2-s 320 x 240 H.264 videos with a sine tone, 640 x 480 JPEGs, a short tone for the tracks.
struct TGeneratedMedia {
  QStringList Videos;
  QStringList Photos;
  QString Tone;
  QString Voice;  // the demo's voice-over
  bool Ok = false;  // false when the ffmpeg tool failed
};
TGeneratedMedia GenerateProjectMedia(const QString& Folder, const TProjectShape& Shape);

// Fills P (empty, with its storyboard set) with a project of Shape over Media: clips of every kind
// with an effects text (a turn and two image effects), a colour correction, censorship areas, crop, pan and zoom and envelopes; tracks in
// the music and voice lanes; overlay tracks on their levels and video-layer tracks; a fixed ratio,
// music mixing, a text style, audio entries, media files and the overlay template. Every value is
// one a reload keeps (transitions within half of the clips around them, photo sizes as stored).
void GenerateProject(TProjectSplicer& P, const TGeneratedMedia& Media, const TProjectShape& Shape);

// Generates the media of Shape in Folder's "media/", a project over them, and saves it as Folder +
// Name (Folder ends with "/" and is made when missing). The file's path, or "" when the media could
// not be made.
QString GenerateProjectFile(const QString& Folder, const TProjectShape& Shape, const QString& Name);

// The demo's media in Folder (ending with "/"): two 5-s 640 x 360 25 fps H.264 clips of smooth moving
// gradients with AAC tones of different pitch (Videos), a 1600 x 1200 JPEG (Photos), a 12-s swelling
// chord as its music (Tone) and a 4-s pulsing voice-over (Voice).
TGeneratedMedia GenerateDemoMedia(const QString& Folder);
// A plain project as a user makes it from the demo's media in Folder's "media/": the two clips and
// the photo in order, each with the new clips' transition, 16:9, the music from the start and the
// voice-over after 2 s; saved as Folder + Name. The file's
// path, or "" when the media could not be made.
QString GenerateDemoProjectFile(const QString& Folder, const QString& Name);

// The project as a project file carries it, one line per value group, for comparing a project with
// its reloaded copy: the settings, the clips with their frames, the track lanes and the layer lanes.
// Pictures that a load extracts into new work folders are compared by their bytes.
QStringList ProjectModel(const TProjectSplicer& P);
// The one equality of projects: P's model against Expected (a model taken before), failing with the
// first line that differs.
::testing::AssertionResult SameProject(const TProjectSplicer& P, const QStringList& Expected);

// Writes a small project file in the older layout at FileName: version 21.0, no "Ratio" and no
// "MixMusic", the track lists' "TrackListParams" and "RecordsListParams", the layer template and the
// overlay section as plain texts "LayersData" (beginning with "?xml version") and "LayersDataInfo",
// the track sections inside "Musics" and "Records" groups, and one photo clip (Photo) and one video
// clip (Video) with only the children a clip needs. Tone is the music track's file. Major is the
// version's major number (below 1: a project from before the music lanes); Audio the project's music
// list, each entry a file with its start and length in ms as the list keeps them.
struct TLegacyAudio {
  QString FileName;
  int64_t TimeStart = 0;
  int64_t TimeLength = 0;
};
void WriteLegacyProject(const QString& FileName, const QString& Photo, const QString& Video, const QString& Tone,
                        int32_t Major = 21, const std::vector<TLegacyAudio>& Audio = {});
