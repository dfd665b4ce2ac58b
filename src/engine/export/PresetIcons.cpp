/*
 * Packs icons into numbered PNG sheets and cuts them out again, with one bitmap serving as the
 * sheet being filled or the sheet last read. A writing run goes Start(false), AddImage per icon,
 * Finish; the positions AddImage returns are what GetImage needs in a later Start(true) run.
 * FCurrIndexFile ties the bitmap to its file, so it changes together with the bitmap.
 */
#include "engine/export/PresetIcons.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "foundation/UtilsPicture.h"

TPreviewIconsManager::TPreviewIconsManager(int32_t PreviewSize, int32_t MaxCanvasSize, const QString& Path,
                                           const QString& SuffixNames)
    : FPreviewSize(std::max(PreviewSize, 1)),
      FMaxCanvasSize(std::clamp(MaxCanvasSize, 1, MaxSheetSide)),
      FPath(Path),
      FSuffixNames(SuffixNames),
      FBitmap32(std::make_unique<TBitmap32>()) {}

TPreviewIconsManager::~TPreviewIconsManager() { Finish(); }

QString TPreviewIconsManager::SheetFileName(int32_t Index) const {
  return FPath + FSuffixNames + QString::number(Index) + QStringLiteral(".png");
}

void TPreviewIconsManager::LoadSheet(int32_t Index) {
  // Emptied first, so that after a failed load GetImage's bounds test turns down every rectangle
  // instead of cutting from the previous sheet.
  FBitmap32->SetSize(0, 0);
  ++FSheetLoads;
  TBitmap32 sheet;
  if (Index < 1 || !LoadPictureToBitmap32(&sheet, SheetFileName(Index), 0, 0).isEmpty()) return;
  if (sheet.Width() > MaxSheetSide || sheet.Height() > MaxSheetSide) return;
  FBitmap32->Assign(sheet);
  FBitmap32->SetCombineMode(cmMerge);
}

void TPreviewIconsManager::NewSheet() {
  FBitmap32->SetSize(FMaxCanvasSize, FMaxCanvasSize);
  FBitmap32->Clear(0);
}

void TPreviewIconsManager::SaveSheet() {
  FSaveFailed = !SaveBitmap32ToFile(FBitmap32.get(), SheetFileName(FCurrIndexFile), -1);
}

void TPreviewIconsManager::Start(bool ReadOnly) {
  // Closes a run still open while FReadOnlyMode and FCurrIndexFile still describe it; Finish needs
  // both to decide whether and where to save.
  Finish();
  FCurrIndexFile = 1;
  FCurrentPos = TPreviewIconPos{};
  if (ReadOnly) {
    LoadSheet(1);
  } else {
    for (int32_t n = 1; QFile::exists(SheetFileName(n)); ++n) QFile::remove(SheetFileName(n));
    NewSheet();
  }
  FReadOnlyMode = ReadOnly;
  FIsProcessStarted = true;
}

void TPreviewIconsManager::Finish() {
  if (!FIsProcessStarted) return;
  if (!FReadOnlyMode) SaveSheet();
  FCurrIndexFile = 1;
  FCurrentPos = TPreviewIconPos{};
  FBitmap32->SetSize(0, 0);
  FIsProcessStarted = false;
}

TPreviewIconPos TPreviewIconsManager::AddImage(TBitmap32* Image) {
  if (!FIsProcessStarted || FReadOnlyMode || !Image) {
    TPreviewIconPos none;
    none.IndexFile = FCurrIndexFile;
    none.X = none.Y = none.W = none.H = 0;
    return none;
  }
  Image->SetDrawMode(dmBlend);
  Image->SetCombineMode(cmMerge);
  FBitmap32->Draw(FCurrentPos.X, FCurrentPos.Y, *Image);
  FCurrentPos.W = Image->Width();
  FCurrentPos.H = Image->Height();
  // Copied before the cursor moves on. With cells of 64 on a 256 canvas, the fourth icon sits at X
  // = 192 and the fifth at X = 0, Y = 64; the step is the cell size, whatever the image measures.
  const TPreviewIconPos result = FCurrentPos;
  FCurrentPos.X += FPreviewSize;
  if (FCurrentPos.X >= FMaxCanvasSize) {
    FCurrentPos.X = 0;
    FCurrentPos.Y += FPreviewSize;
  }
  if (FCurrentPos.X >= FMaxCanvasSize || FCurrentPos.Y >= FMaxCanvasSize) {
    // Saved under the old number before the index goes up.
    SaveSheet();
    ++FCurrIndexFile;
    FCurrentPos.IndexFile = FCurrIndexFile;
    FCurrentPos.X = FCurrentPos.Y = 0;
    NewSheet();
  }
  return result;
}

bool TPreviewIconsManager::GetImage(const TPreviewIconPos& Pos, TBitmap32* DstImage) {
  if (!FIsProcessStarted || !FReadOnlyMode || !DstImage) return false;
  // Icons from the sheet already in memory need no file access, so reading them grouped by
  // IndexFile is cheapest.
  if (Pos.IndexFile != FCurrIndexFile) {
    FCurrIndexFile = Pos.IndexFile;
    FCurrentPos = TPreviewIconPos{};
    FCurrentPos.IndexFile = Pos.IndexFile;
    LoadSheet(Pos.IndexFile);
  }
  // Summed in 64 bits, since a huge X plus W could overflow int32_t and slip past the test that
  // protects the row copy below.
  const int64_t right = static_cast<int64_t>(Pos.X) + Pos.W;
  const int64_t bottom = static_cast<int64_t>(Pos.Y) + Pos.H;
  if (Pos.X < 0 || Pos.Y < 0 || Pos.W <= 0 || Pos.H <= 0 || right > FBitmap32->Width() ||
      bottom > FBitmap32->Height()) {
    DstImage->SetSize(0, 0);
    return false;
  }
  DstImage->SetSize(Pos.W, Pos.H);
  DstImage->SetDrawMode(dmBlend);
  for (int32_t y = 0; y < Pos.H; ++y)
    std::memcpy(DstImage->ScanLine(y), FBitmap32->ScanLine(Pos.Y + y) + Pos.X,
                static_cast<size_t>(Pos.W) * sizeof(TColor32));
  return false;
}
