// The cutting tool's encode: every fragment of one source written as a file of its own by an encoder
// task of the render form, copied in the source's own format (streams copied, nothing decoded) or
// re-encoded with the export pages' options. The names, option texts and aspect text it makes, the
// job it builds from the tool's fragments, and the arithmetic of its tasks.
#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/media/ConversionTypes.h"
#include "platform/base/Types.h"
#include "platform/media/FFDecoder.h"

class TfrmMain;
class IRenderCuttingPreview;
struct TRenderJobResult;

// The file of fragment Index (from 0) of a job whose chosen file is EndFileName: its folder, its name
// with every occurrence of its extension and then of "#XX" removed (both case-sensitive), trimmed, a
// blank, the number from 1 with at least two digits, and the extension.
QString CutFileNameOf(const QString& EndFileName, int32_t Index);
// In the source format: every occurrence of the name's own extension within the file-name part
// replaced by the source's extension (SourceExt with its "."); the folder kept.
QString CutSourceFormatFileName(const QString& CutFileName, const QString& SourceExt);
// The display aspect of the output: the user's aspect, else the file's, else the size in lowest terms,
// each as "X:Y"; Y before X when the picture is turned by other than 0 or 180 (the size then H x W).
// Empty when none has both numbers at least 1.
QString CutAspectText(TPoint DARUser, TPoint DAR, TPoint Size, int32_t Turn);
// The option text of a fragment of Length µs copied in the source format: "-t " + the length,
// " -c:v copy" and one sound clause for each of the source's AudioStreams sound streams: copied, or,
// for an ADPCM IMA WAV sound (FirstAudio's codec), AAC at its bit rate into an ".mp4" source
// (SourceExt) and MP3 into any other.
QString CutSourceFormatOptions(int64_t Length, const QString& SourceExt, int32_t AudioStreams,
                               const TAudioStreamInfo& FirstAudio);
// The sound streams of a source file (none when it does not open): how many, and the first one's.
struct TCutSourceSound {
  int32_t AudioStreams = 0;
  TAudioStreamInfo FirstAudio;
};
TCutSourceSound CutSourceSoundOf(const QString& Source);
// The same for the source file itself, its sound streams read.
QString CutSourceFormatOptionsOf(const QString& Source, int64_t Length);
// How many fragments are encoded at a time: one with a hardware encoder, else min(Cores, 2) (at
// least one).
int32_t CutTasksAtOnce(bool Hardware, int32_t Cores);

// What the render reads of the tool's source for the aspect text: the user's and the file's display
// aspect, the displayed size and the turn (the clip's plus the file's).
struct TCuttingSource {
  QString FileName;
  TPoint DARUser;
  TPoint DAR;
  TPoint PAR;
  TPoint Size;
  int32_t Turn = 0;
};

// What the export dialog hands over for a cutting job.
struct TCuttingJobRequest {
  TOldOutputOptions VideoOO;
  QString FrameRate;  // the quality page's frame rate text
  bool Deinterlace = false;
  QString EndFileName;
  TCuttingSource Source;
  std::vector<std::pair<int64_t, int64_t>> Cuts;  // begin and end of each fragment (ms), in list order
  IRenderCuttingPreview* Preview = nullptr;
};

// Builds the cutting job in Form (one source per fragment) and starts it (TfrmMain::StartCuttingVideo).
// rjsNoWorkFolder, with its message, when no job can begin.
TRenderJobResult BuildCuttingRenderJob(TfrmMain& Form, const TCuttingJobRequest& Request);
