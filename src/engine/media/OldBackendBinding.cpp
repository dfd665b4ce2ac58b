/*
 * Keeps a fixed list of export names and a table of function addresses in step, so that callers
 * can reach the linked-in library by name. The two arrays run in parallel: the position of a name
 * is also the slot of its address, and the search, the binding loop and the callers rely on that.
 * A first start resolves every name into its slot, and the matching last end clears the slots
 * again. The table and the start counter are plain globals without a lock, so starts, ends and
 * lookups must not overlap across threads.
 */
#include "engine/media/OldBackendBinding.h"

#include <QString>
#include <cstring>
#include <exception>

#include "engine/media/OldBackendFlat.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"

// FindOldFlatExport comes from the flat library.

const char* const OldMediaProcNames[OldMediaProcCount] = {
    // General
    "av_find_best_stream_old",
    "InitInputOptionsOld",
    "InitOutputOptionsOld",
    // Decoder
    "Decoder_Create",
    "Decoder_Free",
    "Decoder_AVLibLoaded",
    "Decoder_LoadAVLib",
    "Decoder_LoadFile",
    "Decoder_CloseFile",
    "Decoder_FileName",
    "Decoder_ForceFormat",
    "Decoder_FileStreamInfo",
    "Decoder_FormatName",
    "Decoder_VideoStreamCount",
    "Decoder_FirstVideoStreamIndex",
    "Decoder_VideoStreamInfo",
    "Decoder_AudioStreamCount",
    "Decoder_FirstAudioStreamIndex",
    "Decoder_AudioStreamInfo",
    "Decoder_SubtitleStreamCount",
    "Decoder_FirstSubtitleStreamIndex",
    "Decoder_SubtitleStreamInfo",
    "Decoder_Decode",
    "Decoder_DecodePTS",
    "Decoder_Seek",
    "Decoder_CopyToBitmap",
    "Decoder_CopyToBitmapPTS",
    "Decoder_GetFrameInfo",
    "Decoder_FileInfoText",
    "Decoder_GetBitmapPtr",
    "Decoder_FileHandle",
    "Decoder_GetBitmapBitsPixel",
    "Decoder_SetBitmapBitsPixel",
    // Player
    "Player_Create",
    "Player_Free",
    "Player_UnloadSDLLib",
    "Player_SetFileOpenEvent",
    "Player_SetOpenFailedEvent",
    "Player_SetVideoHookEvent",
    "Player_AVLibLoaded",
    "Player_LoadAVLib",
    "Player_SDLLibLoaded",
    "Player_LoadSDLLib",
    "Player_register_vf_eq",
    "Player_register_vf_hue",
    "Player_GetVideoDriver",
    "Player_SetVideoDriver",
    "Player_SetStateEvent",
    "Player_GetAudioVolume",
    "Player_SetAudioVolume",
    "Player_GetMute",
    "Player_SetMute",
    "Player_FileStreamInfo",
    "Player_CurrentPTS",
    "Player_PlayState",
    "Player_GetDisableDisplay",
    "Player_GetDisableVideo",
    "Player_GetDisableAudio",
    "Player_GetDisableSubtitle",
    "Player_SetDisableDisplay",
    "Player_SetDisableVideo",
    "Player_SetDisableAudio",
    "Player_SetDisableSubtitle",
    "Player_GetVideoHook",
    "Player_SetVideoHook",
    "Player_Paused",
    "Player_Pause",
    "Player_TogglePause",
    "Player_GetDeinterlace",
    "Player_SetDeinterlace",
    "Player_Resume",
    "Player_Stop",
    "Player_GetAudioStream",
    "Player_SetAudioStream",
    "Player_SeekA",
    "Player_SeekB",
    "Player_UpdateScreenPosition",
    "Player_Open",
    "Player_CurrentFrame",
    "Player_CurrentFramePTS",
    "Player_SetVFilters",
    "Player_GetSubtitleStreamIndex",
    "Player_SetSubtitleStreamIndex",
    "Player_SetPositionEvent",
    "Player_StepToNextFrame",
    "Player_VideoStreamInfo",
    "Player_FirstVideoStreamInfo",
    "Player_LastErrMsg",
    "Player_GetAspectRatio",
    "Player_SetAspectRatio",
    "Player_FirstSubtitleStreamIndex",
    "Player_GetSeeking",
    "Player_GetDecoder",
    "Player_GetTriggerEventInMainThread",
    "Player_SetTriggerEventInMainThread",
    "Player_GetTag",
    "Player_SetTag",
    "Player_GetFrameDrop",
    "Player_SetFrameDrop",
    "Player_GetFrameWidth",
    "Player_GetFrameHeight",
    "Player_GetVideoHookBitsPixel",
    "Player_SetVideoHookBitsPixel",
    // Encoder
    "Encoder_Create",
    "Encoder_Free",
    "Encoder_AVLibLoaded",
    "Encoder_LoadAVLib",
    "Encoder_Stop",
    "Encoder_ClearTasks",
    "Encoder_AddTask",
    "Encoder_AddTaskE",
    "Encoder_SetOutputFile",
    "Encoder_SetOutputFileE",
    "Encoder_RemoveTask",
    "Encoder_Start",
    "Encoder_SetTerminateEvent",
    "Encoder_SetVideoOutputHookEvent",
    "Encoder_SetProgressEvent",
    "Encoder_GetTasksCount",
    "Encoder_AddInputFile",
    "Encoder_AddInputFileE",
    "Encoder_LastErrMsg",
    "Encoder_Working",
    "Encoder_Paused",
    "Encoder_Pause",
    "Encoder_Resume",
    "Encoder_GetTag",
    "Encoder_SetTag",
    // Frame-output adapter
    "FOA_Create",
    "FOA_Free",
    "FOA_SetWriteHeaderEvent",
    "FOA_SetWriteFrameEvent",
    "FOA_SetWriteCloseEvent",
};

// Slot i belongs to OldMediaProcNames[i]. The empty initializer makes every slot null, so a lookup
// before the first start yields null and not a stray address.
void* OldMediaProcs[OldMediaProcCount] = {};

// Compares the name with each entry in turn, case-sensitively, and returns the first match.
// "Decoder_Create" follows the three general names, so it gives 3.
int32_t OldMediaProcIndex(const char* Name) {
  if (!Name) return -1;
  // Every slot of the name list must be filled: an initializer with too few names still compiles
  // and leaves null pointers at the end, which strcmp cannot take.
  for (int32_t i = 0; i < OldMediaProcCount; ++i)
    if (std::strcmp(OldMediaProcNames[i], Name) == 0) return i;
  return -1;
}

// Overwrites all slots, so entries replaced by hand are lost on a new call. A name for which
// FindOldFlatExport returns null simply stays unbound.
intptr_t LoadOldMediaLibrary(const QString& FileName) {
  if (AppLog) AppLog->LogI(QStringLiteral("LoadOldMediaLibrary: ") + FileName + QStringLiteral(" (linked in)"));
  for (int32_t i = 0; i < OldMediaProcCount; ++i) OldMediaProcs[i] = FindOldFlatExport(OldMediaProcNames[i]);
  return 1;
}

// Walks the table by reference, since a loop over copies would leave the slots as they are.
// Addresses fetched earlier by a caller are not affected.
bool UnloadOldMediaLibrary() {
  try {
    for (void*& proc : OldMediaProcs) proc = nullptr;
    return true;
  } catch (...) {
    return false;
  }
}

namespace {
// Starts still waiting for their end. The table is meant to be bound while this is above 0.
int32_t gFFMpegOldStarts = 0;  // counts InitializeFFMpegOld against FinalizeFFMpegOld
}  // namespace

// The count is raised even when the call returns early, so each start needs its own end. With two
// starts the first sees 0 and binds, the second sees 1 and returns.
void InitializeFFMpegOld() {
  if (gFFMpegOldStarts++ > 0) return;
  if (AppLog) AppLog->LogI(QStringLiteral("vxFFMpegOld: initialization bgn"));
  try {
    // A std::exception from loading is swallowed, so start-up goes on and the closing log line is
    // still written. The count stays raised in that case, and a later nested start does not try
    // again.
    LoadOldMediaLibrary(AppPath + QStringLiteral("LibAV/ffmpg.dll"));
  } catch (const std::exception&) {
  }
  if (AppLog) AppLog->LogI(QStringLiteral("vxFFMpegOld: initialization end"));
}

// The test for 0 comes first, so a surplus end cannot push the count below zero. After two starts
// the first end lowers 2 to 1 and returns, the second reaches 0 and empties the table.
void FinalizeFFMpegOld() {
  if (gFFMpegOldStarts == 0 || --gFFMpegOldStarts > 0) return;
  UnloadOldMediaLibrary();
}
