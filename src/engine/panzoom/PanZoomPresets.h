// Ready-made pan-and-zoom motions: the two preset folders beside the program (landscape and
// portrait), their numbered files, the preset file itself, the list of display names, and the way a
// preset's rectangles are laid on a picture of the project's shape. Window-free: the editors, the
// project model's refit after a ratio change and the build-time writer of the shipped motions share it.
//
// Files of preset N in a folder: "PresetN.png" (the browser's picture), "PresetN.dat" (the preset,
// a container whose document element "PanZoomPreset" holds R1L R1T R1R R1B, R2L R2T R2R R2B as
// fractions of the picture as the editor shows it, and an optional "TpMotion"), "PresetN.spng" (the
// drop-down list's icon, N = 1..8).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "engine/project/SplicerClass.h"
#include "platform/base/Types.h"

struct TPanZoomPresetData {
  TFloatRect Start{0, 0, 1, 1};  // fractions of the start picture
  TFloatRect End{0, 0, 1, 1};    // fractions of the end picture
  TMotionType Motion = mtLinear;
};

// "<program>/Resources/PanZoomPresets/Horz/" or ".../Vert/".
QString PanZoomPresetsFolder(bool Vert);
// "<program>/Resources/PanZoomPresets/MotionNamePresets.dat".
QString MotionNamePresetsFile();
// Folder + "Preset" + N + Ext (Ext with its dot).
QString PanZoomPresetFile(const QString& Folder, int32_t N, const QString& Ext);

// The browser's pictures of Folder in order: "PresetN.png" for N = 1, 2, ... up to the first number
// without one; a picture without its ".dat" is passed over. Only regular files count.
QStringList ScanPanZoomPresets(const QString& Folder);
// The ".spng" icons of presets 1 to 8 that exist, in order.
QStringList PanZoomPresetIcons(const QString& Folder);
// The display names of the name list: its section "russian", keys in file order, the first key
// skipped, every further key with a name giving its value trimmed, each "||" read as one blank. An
// unreadable or broken file gives an empty list.
QStringList ReadMotionPresetNames(const QString& FileName);

// Reads a preset file. False, Preset unchanged, when the file is missing or is not a container. A
// missing side reads 0 (left, top) or 1 (right, bottom); a rectangle with a side that is not finite
// or with no area is the whole picture; a motion outside the known kinds is linear. Either "." or
// "," reads as the decimal separator.
bool ReadPanZoomPresetFile(const QString& FileName, TPanZoomPresetData& Preset);
// Writes a preset file (the eight sides, and "TpMotion" when WithMotion). Raises EInOutError when
// the file cannot be written; an existing file is replaced only by a whole new one.
void WritePanZoomPresetFile(const QString& FileName, const TPanZoomPresetData& Preset, bool WithMotion);
// The smallest N >= 1 without a "PresetN.dat" in Folder.
int32_t NextFreePanZoomPresetNumber(const QString& Folder);

// Whether a clip's picture, as the clip shows it (its quarter turns applied), is taller than wide: its
// motions come from the portrait folder.
bool PanZoomClipIsPortrait(const TVideoItem& Clip);
// Whether a preset's rectangles keep their own shape when loaded: "Preset3" and "Preset4" of the
// landscape folder (the last folder of the path is "Horz").
bool PanZoomPresetKeepsShape(const QString& FileName);
// The project's shape as whole terms: Round(Aspect x 1000) : 1000 (16:9 when Aspect is not usable).
TPoint PanZoomAspectTerms(double Aspect);
// A preset rectangle (fractions) laid on a W x H picture, in pixels: scaled; when Expand, lengthened
// to the shape AX:AY keeping its centre (the grown side rounded) and clamped into the picture; then
// the largest rectangle of that shape inside it, aligned as asked. A rectangle whose lengthened side
// would outgrow the picture's whole side is not lengthened. W or H of 0 or less gives the fractions
// unchanged.
TFloatRect FitPanZoomPresetRect(const TFloatRect& Fractions, double W, double H, int32_t AX, int32_t AY, bool Expand,
                                TAlignment HAlign, TVerticalAlignment VAlign);
