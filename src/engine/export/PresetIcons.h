// PresetIcons: the icon sheets of the preset database. Small icons are packed into square PNG
// sheets of equal cells, left to right and top to bottom, a new sheet after the last cell; the
// database stores only where an icon went. Sheet n of a set is Path + SuffixNames + n + ".png".
//
// A manager is closed, reading or writing. Start(false) deletes the set's sheets 1, 2, ... up to
// the first missing number and begins an empty sheet; Finish saves the sheet in memory (even an
// empty one). Reading copies a rectangle out of a sheet; a rectangle that does not lie inside the
// loaded sheet, or a sheet number below 1, gives no icon (the destination is emptied). Sheets go
// through the picture reader's limits and one over 4096 pixels a side is refused.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/raster/Bitmap32.h"

struct TPreviewIconPos {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t W = 0;
  int32_t H = 0;
  int32_t IndexFile = 1;
};

class TPreviewIconsManager {
public:
  // Path ends with "/".
  TPreviewIconsManager(int32_t PreviewSize, int32_t MaxCanvasSize, const QString& Path, const QString& SuffixNames);
  // Finish.
  ~TPreviewIconsManager();
  TPreviewIconsManager(const TPreviewIconsManager&) = delete;
  TPreviewIconsManager& operator=(const TPreviewIconsManager&) = delete;

  void Start(bool ReadOnly);
  void Finish();
  // Writing only: draws Image at the next cell and returns its position. Outside a writing run or
  // without an image nothing is placed and the result has W = H = 0.
  TPreviewIconPos AddImage(TBitmap32* Image);
  // Reading only: copies the icon at Pos into DstImage. Always false (callers ignore it).
  bool GetImage(const TPreviewIconPos& Pos, TBitmap32* DstImage);

  // The file of sheet Index.
  QString SheetFileName(int32_t Index) const;
  bool ReadOnlyMode() const { return FReadOnlyMode; }
  bool IsProcessStarted() const { return FIsProcessStarted; }
  const TPreviewIconPos& CurrentPos() const { return FCurrentPos; }
  int32_t CurrIndexFile() const { return FCurrIndexFile; }
  // The number of sheet files loaded since creation (reading).
  int32_t SheetLoads() const { return FSheetLoads; }
  // Set when the last sheet save failed.
  bool SaveFailed() const { return FSaveFailed; }

  static constexpr int32_t MaxSheetSide = 4096;

private:
  void LoadSheet(int32_t Index);
  void SaveSheet();
  void NewSheet();

  int32_t FPreviewSize;
  int32_t FMaxCanvasSize;
  QString FPath;
  QString FSuffixNames;
  bool FReadOnlyMode = true;
  bool FIsProcessStarted = false;
  TPreviewIconPos FCurrentPos;
  int32_t FCurrIndexFile = 1;
  int32_t FSheetLoads = 0;
  bool FSaveFailed = false;
  std::unique_ptr<TBitmap32> FBitmap32;
};
