// What every opener of the export dialog does alike when it fills the dialog's presets and quality
// pages: the size arithmetic of the quality set-up, the presets page loaded for a category, and the
// upload login put into the quality page.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/Types.h"

class TFormCreateVideo;
class TFrameQuality;
class QWidget;

// The hints of the quality page's codec buttons and entries.
extern const QString ExportHintFrameSize;  // a format entry
extern const QString ExportHintDevices;    // a device entry
extern const QString ExportHintSites;      // a site entry
extern const QString ExportHintMpeg4;
extern const QString ExportHintH264;
extern const QString ExportHintXvid;
extern const QString ExportHintDivx;

// The number before (Index 0) or after (Index 1) the "x" of a size text "WxH"; Default when it is none.
int32_t ExportSizePart(const QString& Size, int32_t Index, int32_t Default);

// The HD fit of a ratio (or, without one, of Width x Height): 1920 wide, at most 1080 high, halves
// rounded to the even neighbour; a zero side gives 1920 x 1080.
TPoint ExportHDFit(TPoint Ratio, int32_t Width, int32_t Height);
// The size limit of a size text "WxH" (parts that are no number: Current's) over the size Source;
// sets the quality page's limits MaxW and MaxH. Exact: only the width limit is W. Otherwise a source
// higher than H becomes W x H and a lower one keeps its height with the width of H's shape; a zero
// height limits nothing. A source beyond W or H becomes W x H.
TPoint ExportSizeLimit(const QString& Size, bool Exact, TPoint Source, TPoint Current, int32_t& MaxW, int32_t& MaxH);
// A site entry's width for Height: by the ratio, else by Current's shape, else 16:9.
int32_t ExportSiteWidth(int32_t Height, TPoint Ratio, TPoint Current);
// Halves of a multiple of 8 go to the even multiple: Round(Value / 8) x 8.
int32_t ExportMultipleOf8(int32_t Value);

// The dialog's presets page for a category (0 formats, 1 devices, 2 sites): the database loaded
// once (DatabaseLoaded), the last device entry taken over, the dialog's Next button running the
// page's choice, the category and its last entries selected, the dialog's category set.
void FillExportPresetsPage(TFormCreateVideo& Dialog, int32_t CategoryIndex, bool& DatabaseLoaded);

// The codec buttons of a fixed entry: those from FirstHidden on hidden, button Click checked and
// clicked.
void ShowQualityCodecs(TFrameQuality& Quality, int32_t FirstHidden, int32_t Click);
// The end of every opener's quality set-up: the extra settings shown and the bit rate taken from the
// quality bar; the upload panel only in mode 4 (the site's own entry, with the kept login), the
// settings button in every other mode, whose upload box is unchecked; the dialog's mode and category
// recorded and its Next button its own again.
void FinishQualityPage(TFormCreateVideo& Dialog, QWidget* Window, TFrameQuality& Quality, int32_t Mode);

// The upload panel of Quality takes the login and password kept from an earlier upload (when an
// upload program is set); nothing when none is kept.
void FillUploadLogin(TFrameQuality& Quality);
