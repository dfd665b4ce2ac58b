// Small media files made by the ffmpeg tool at test time, and ffprobe's view of a file.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Runs the ffmpeg tool with `args` (input options, inputs, output options) writing `fileName` in a
// folder of this test process, once per process and name. Returns the path; on failure the test
// fails and the result is empty.
QString MakeMediaFile(const QString& fileName, const QStringList& args);

// The fixtures shared by the media tests. All pictures are 320x240 unless named otherwise.
//   "gray.mp4"     H.264 (GOP 25, lossless) + AAC, 2 s at 25 frames/s; frame N has luma 16 + 4N
//   "gray.mkv"     the same streams in Matroska (no stream lengths)
//   "audiofirst.mp4" the same with the audio as stream 0
//   "sar64x45.mp4" 720x576, SAR 64:45, 0.4 s
//   "sar0.mp4"     SAR not stated, 0.4 s
//   "rotated.mp4"  gray.mp4's video with rotate=90 metadata
//   "offset.ts"    MPEG-TS of gray.mp4's streams shifted by 10 s
//   "audio.m4a"    AAC only, 2 s
//   "raw.h264"     raw H.264 stream (no container, cannot seek)
//   "red.mp4"      a red picture, 0.4 s
//   "luma6s.mp4"   160x120 H.264 (GOP 25, lossless) + AAC, 6 s at 25 frames/s; frame N has luma 16 + N
//   "luma6s.mkv"   the same streams in Matroska
//   "luma6s-cut.mkv" luma6s.mkv cut off after half of its bytes: it reads to before 3 s, its
//                  header still says 6 s
// MPEG-TS with two B-frames between references, 160x120, 4 s (100 frames) of moving pictures:
//   "mpeg2-gop12.ts"  MPEG-2, open groups of 12
//   "h264-gop12.ts"   H.264, groups of 12
//   "h264-gop50.ts"   H.264, groups of 50, with an MPEG audio stream
//   "h264-start10.ts" H.264, groups of 50, its times starting at 10 s
// gray.mp4's streams with subtitles, each cue from 0.2 s to 1.8 s:
//   "subs2.mkv"    two SubRip streams ("FIRST STREAM", "SECOND ONE") after the picture and the sound
//   "movtext.mp4"  one mov_text stream ("FIRST STREAM")
//   "dvdsub.mkv"   one DVD subtitle stream (pictures, not text)
QString MediaFixture(const QString& name);

// The packets of the file's stream ("v:0", "a:0") as they are read: each one's decode and show time,
// size and MD5 (the ffmpeg tool's framemd5 of a stream copy); empty when the file cannot be read.
QStringList PacketHashes(const QString& file, const QString& stream);

// DVD folders made by the dvdauthor tool from MPEG-2 program streams the ffmpeg tool encodes, in
// which frame N has luma 16 + 3N. The folder that holds VIDEO_TS, ending with "/".
//   "pal"      two PAL 16:9 titles: 3 s in three chapters with AC-3 "en" 440 Hz and MP2 "ru"
//              880 Hz, then 2 s with AC-3 "en" 440 Hz
//   "ntsc"     one NTSC 4:3 title of 1 s with AC-3 "en" 440 Hz
//   "cyrillic" the "ntsc" title in a folder named "Кино,AudioID=7,SubtitleID=0"
QString DVDFixture(const QString& name);
// The name of title Title (from 1), chapters From to To, of the DVD in Folder with the sound AudioID,
// two channels and no sub-picture.
QString DVDTitleNameIn(const QString& Folder, uint32_t Title, uint32_t From, uint32_t To, uint32_t AudioID,
                       bool Deinterlace = false);

// ffprobe -show_streams -show_format as JSON.
QJsonObject ProbeMedia(const QString& file);

// The same view for the keys that name what was written, read by libavformat in this process
// (starting ffprobe costs half a second of loading for each file): the format's format_name and
// duration; each stream's index, codec_type, codec_name, width, height, r_frame_rate,
// avg_frame_rate, nb_frames, channels and sample_rate, spelt as ffprobe spells them. Empty when the file
// cannot be read.
QJsonObject ProbeMediaHere(const QString& file);

// The sample frames the file's first sound stream decodes to (by the ffmpeg tool, which drops an
// encoder's delay and padding as a player does), mixed down to one channel; -1 when it cannot be read.
int64_t DecodedAudioFrames(const QString& file);

// The MD5 of each decoded picture of the file's first video stream, in its own pixel format (the
// ffmpeg tool's framemd5); empty when the file cannot be read.
QStringList FrameHashes(const QString& file);

// The frame number of a picture of "gray.mp4" (read from the centre pixel), -1 for no picture.
int GrayFrameNumber(const QImage& image);
// The same of a picture of "luma6s.mp4" (luma 16 + N).
int LumaFrameNumber(const QImage& image);

// A file decoded by TFFDecoder from start to end: each frame's picture (32 bits), time and key-frame
// flag, what seeks are compared with.
struct TForwardPass {
  std::vector<QImage> Pictures;
  std::vector<int64_t> Times;
  std::vector<bool> Keys;
};
TForwardPass DecodeForward(const QString& file);
