// The export modes of the program. An export renders the project of the main window unless one of
// the three tools is open: the classic postcard wizard, the video cutting tool or the chroma-key tool,
// asked in that order. The export dialog, the render job builder and the render form all ask here; the
// render form fixes the mode once when a job begins.
//
// Each tool reports itself open or closed (tests force a mode the same way); until the tools exist
// every answer is False. Any thread may ask.
#pragma once

#include <cstdint>

class TProjectSplicer;

enum class TRenderMode : uint8_t { rmProject, rmWizard, rmCutting, rmChromakey };

bool IsWizardActive();
bool IsCuttingVideoOpen();
bool IsChromakeyOpen();
void SetWizardActive(bool Value);
void SetCuttingVideoOpen(bool Value);
void SetChromakeyOpen(bool Value);
// The cutting tool saves its fragments in the source's own format (streams copied): set by the tool
// while such a save is prepared or runs, False whenever the tool is closed.
bool IsCuttingSourceFormat();
void SetCuttingSourceFormat(bool Value);
// A save in the source format failed because the source's streams cannot be copied: the tool keeps
// its source-format button disabled for that source. The tool clears it when a source opens and
// when a source-format save starts.
bool CuttingSourceFormatFailed();
void SetCuttingSourceFormatFailed(bool Value);

// The tools' choice to mix their music with the clip's own sound, and the volume of that mix (0 ..
// 128: the clip's sound takes part at 128 - Volume, the music at 128 - (128 - Volume) div 2). Each
// tool reports its choice when its check box or volume changes and when it closes; while its window
// is not open the answers are False and 128.
void SetWizardMixMusic(bool Value, int32_t Volume);
void SetChromakeyMixMusic(bool Value, int32_t Volume);
bool WizardMixMusic();
int32_t WizardMixVolume();
bool IsChromakeyMixMusic();
int32_t GetChromakeyMusicVolume();

// The mode of an export started now: the first open tool in the order above, else the project.
TRenderMode CurrentRenderMode();

// Whether the project mixes its clips' sound with its own audio list: False in the tool modes, without
// a project and when the project's audio list has no entries; otherwise the project's mix-music
// setting.
bool IsProjectMixMusic(const TProjectSplicer* Project);

// The volume (0 .. 128) at which the project's audio is mixed into a source's sound.
constexpr int32_t GetDefaultMixVolume() { return 128; }
