#include "program/app/Startup.h"

#include <QLocale>
#include <clocale>
#include <iterator>

#include "Dialogs/DlgVolume/DlgVolume.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/effects/Effects.h"
#include "engine/audio/VlmMusicLibraryUtils.h"
#include "engine/content/Keywords.h"
#include "engine/content/VlmFootageUtils.h"
#include "engine/export/Codecs.h"
#include "engine/media/DVDRipping.h"
#include "engine/media/OldBackendBinding.h"
#include "engine/media/ConversionTypes.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderJob.h"
#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/transitions/MaskTransitions.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/AppDataManager.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "platform/base/FormatSettings.h"
#include "platform/net/HttpClient.h"
#include "platform/raster/PictureReader.h"
#include "plx/PlxObject.h"

namespace {

struct TFoundationStep {
  void (*Init)();      // may be null
  void (*Finalize)();  // may be null
};

void InitFormatSettings() { SetFormatSettings(FormatSettingsFromLocale(QLocale::system())); }

// What saves of an earlier run left when they were killed before their end, beside the autosave
// copies, the recent lists and the recent projects (the lists live in the data folder).
void RemoveInterruptedSaves() { TProjectSplicer::RemoveInterruptedSaves(AppDataPath); }

// The start order of the services; they end in reverse order.
const TFoundationStep Steps[] = {
    {InitFormatSettings, nullptr},
    {THttpClient::Initialize, THttpClient::Finalize},  // before any thread
    {CreateAppLog, FreeAppLog},
    {nullptr, TDownloadTrackThread::TerminateAllAndWait},  // the music downloads end before the log
    {nullptr, TDownloadTemplateThread::TerminateAllAndWait},  // and the footage downloads
    {InitializeConsts, FinalizeConsts},
    {CreateTempManager, FreeTempManager},
    {CreateAppDataManager, FreeAppDataManager},
    {InitializeUtils, nullptr},
    {InitPlxEngine, FinalizePlxEngine},
    {InitializeFFmpegType, nullptr},
    {InitializeFFMpegOld, FinalizeFFMpegOld},
    {InitializeDvdRipping, FinalizeDvdRipping},
    {InitPictureReaders, nullptr},
    {InitEffects, nullptr},
    {MaskTransitions::InstallMaskTransitions, MaskTransitions::UninstallMaskTransitions},
    {InitializeCodecs, FinalizeCodecs},
    {InitializeMainUnit, nullptr},
    {TTrackingAPI::CreateInstance, TTrackingAPI::FreeInstance},  // stopped until InitSDK
    {RemoveInterruptedSaves, nullptr},
    {InitializeKeywords, FinalizeKeywords},
    {nullptr, FreeFormTimeLineMoving},  // the drag picture window, made on first use
    {nullptr, FreeFormVolume},          // the volume pop-up, made on first use
};

bool gRunning = false;

}  // namespace

void InitFoundation() {
  if (gRunning) return;
  // The application object has taken the user's locale for the C library too; numbers that FFmpeg and
  // the C routines read and write (filter options such as "volume=1.5") keep the point in every language.
  std::setlocale(LC_NUMERIC, "C");
  for (const TFoundationStep& step : Steps)
    if (step.Init) step.Init();
  gRunning = true;
}

void FinalizeFoundation() {
  if (!gRunning) return;
  for (auto it = std::rbegin(Steps); it != std::rend(Steps); ++it)
    if (it->Finalize) it->Finalize();
  gRunning = false;
}
