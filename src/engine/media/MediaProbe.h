// Media probing: free routines that answer what the editor asks about a media file before it uses
// it (the decoder that suits it, its duration, stream counts, the first video stream's record with
// a usable duration and the displayed height, aspect ratios, rotation, and one frame as a picture).
//
// DVD titles ("opendvd:" names) are opened only by the old back-end's decoder, every other file
// only by our FFmpeg layer. A decoder handed in stays the caller's; a decoder a routine makes for
// itself is closed and freed before it returns, on every path.
#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "engine/media/OldBackend.h"
#include "platform/media/DVDTitleReader.h"
#include "platform/base/Types.h"

struct TMetaInfo {
  int32_t AngleRotate = 0;  // degrees as the file states them under "rotate"
};

// IsDVDFileName (platform/media/DVDTitleReader.h) tells a DVD title name.

// A decoder that suits the file (the old back-end for DVD titles) with its libraries loaded, or
// null. The caller owns it.
std::unique_ptr<TDecoderCustom> CreateDecoderForFile(const QString& FileName);
// False when Decoder is null or of the wrong back-end for the name, else Decoder->LoadFile.
bool LoadFileIntoDecoder(const QString& FileName, TDecoderCustom* Decoder);

// PAR 1:1 and DAR the first video stream's display ratio; True only when DAR has no zero term.
// Null decoder or no file open: False, PAR and DAR untouched.
bool GetDecoderAspectInfo(TDecoderCustom* Decoder, TPoint& PAR, TPoint& DAR);
// Opens the file itself. True when it opens (DAR 0:0 when the file states none).
bool GetFileAspectInfo(const QString& FileName, TPoint& PAR, TPoint& DAR);
// A DVD title open in Decoder (the old back-end's, which states no display ratio in its records):
// one frame is decoded and the ratios are read from its information text (ParseDVDAspectText).
// Null decoder or no file open: False, PAR and DAR untouched.
bool GetDVDDecoderAspectInfo(TDecoderCustom* Decoder, TPoint& PAR, TPoint& DAR);

// -1 when Decoder is null or has no file open.
int32_t GetAudioStreamCount(TDecoderCustom* Decoder);
int32_t GetVideoStreamCount(TDecoderCustom* Decoder);

// The rotation after the first "rotate" of a file information text; 0 when absent or no number.
int32_t ParseRotateMetadata(const QString& Text);

// The first video stream's record with a usable duration and the height as displayed.
TVideoStreamInfo GetDecoderVideoStreamInfo(TDecoderCustom* Decoder, TMetaInfo* MetaInfo);
TVideoStreamInfo GetFFDecoderVideoStreamInfo(TFFDecoder* Decoder, TMetaInfo* MetaInfo);
TVideoStreamInfo GetFileVideoStreamInfo(const QString& FileName, const QString& VideoFilters, TMetaInfo* MetaInfo);

// Microseconds; -1 when the file cannot be opened.
int64_t GetMediaDuration(const QString& FileName);

// The frame at Time (microseconds) as a 32-bit picture. False when no frame was copied.
bool GetVideoFrameBitmap(const QString& FileName, int64_t Time, QImage& Bitmap, const QString& VideoFilters);

// The aspect pairs in an old back-end's information text ("[PAR 64:45 DAR 16:9], ..."), as
// GetFileAspectInfo reads them for a DVD title: PAR from the text between "PAR" and "DAR" (1:1 when
// absent); DAR from the value after "DAR" up to the nearest "]", "," or blank (the end when none
// follows; 1:1 without ":"); both 0:0 when the text has no "DAR". False when a number does not
// convert, with the pairs as far as they were set.
bool ParseDVDAspectText(const QString& Text, TPoint& PAR, TPoint& DAR);
// The display ratio as GetFileVideoStreamInfo reads it for a DVD title: 1:1 by default, 0:0 without
// "DAR" or when a number does not convert; the value ends at the first "]" (none, or no ":": 1:1).
TPoint ParseDVDDisplayAspect(const QString& Text);
