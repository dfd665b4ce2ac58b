// A title document and its files: the "UserDataLayers" description of every layer's timing and
// entry and exit movements that a title keeps in its document's UserData, and the file set of a
// title template (the packed document, its printed page and, for an animated title, the marker).
//
// The description is read by LoadLayersAnimationFromString (engine/project/LibTitleAnimation.h);
// this is its one writer, shared by the title editor and the build-time template writer.
#pragma once

#include <QString>
#include <cstdint>

class TBitmap32;
class TPlxPage;
class TPlxView;

// Page of View printed at the document's size over black into Out; false (Out untouched) without a
// page or for a size outside 1 .. 8192 pixels.
bool PrintTitlePage(TPlxView* View, TPlxPage* Page, TBitmap32& Out);
// Paints the title's effect chain EffectsData (an effects text, as the title keeps it) over Picture at
// the title's start, the whole picture its effect rectangle, through the effect chain the title's
// preview paints with. False, Picture untouched, when the text holds nothing that paints.
bool PaintTitleEffects(TBitmap32& Picture, const QString& EffectsData);
// The description of View's layers: one "Layer_<n>" element per layer of every page in order (an
// empty element for a layer without a record), then "LayersCount", "TotalDuration" (Duration, ms)
// and, when SaveEffects is set and EffectsData is not empty, "EffectsData". Empty when no layer is
// cut or animated and no effect text is kept: such a title needs no description.
QString BuildLayersUserData(TPlxView* View, int64_t Duration, const QString& EffectsData, bool SaveEffects);

// Puts every layer that has a record back at the record's own transparency with no drawing
// movement, so that a saved document shows each layer at rest.
void ApplyLayerRecTransparency(TPlxView* View);

// Writes the template set of View under Folder + Name: "<Name>.acdt" (the document packed with its
// pictures, the description stored first), "<Name>.jpg" (the first page printed with the effect of
// EffectsData painted over it, the longer side PreviewSide pixels) and "<Name>.anim" exactly when
// Animated (an existing one is removed otherwise). Answers "" on success, else the user's message.
QString SaveTitleTemplateSet(TPlxView* View, const QString& Folder, const QString& Name, int64_t Duration,
                             const QString& EffectsData, bool Animated, int32_t PreviewSide = 960);
