// The thumbnail grid under the program's browsers (gallery, media, templates, effects, transitions,
// wizard pages): a virtual grid of cells with a thumbnail and an optional caption each, selection,
// vertical scrolling, and thumbnails made on loader threads.
//
// Layout, one rule for every caller: cell (c, r) lies at x = HorizBorder + c x (ThumbWidth +
// HorizBorder), y = VertBorder + r x (ThumbHeight + VertBorder) - ViewY in the viewport. The column
// count is GridWidth when above 0, else max(1, (client width - S - HorizBorder) div (ThumbWidth +
// HorizBorder)), S being 4 with the soft shadow on and 0 otherwise.
//
// Items live on the UI thread; each has a stable id that survives inserts, moves and deletes. A
// thumbnail comes either from SetImage (kept as a copy fitted into the picture area, never dropped)
// or from the loaders: visible cells first, top to bottom, then one page ahead; a scroll drops the
// requests not yet started. A picture file goes through LoadPictureToBitmap32 at the picture area's
// size, upright; another file through the FFmpeg decoder (the frame at 1 s, or the first frame of a
// shorter file); a file neither reads gets no thumbnail and a log line. Results land on the UI thread
// by item id; a result for a deleted item or an earlier Clear is dropped. Made thumbnails stay within
// a byte budget, the least recently shown dropped first (and made again when shown).
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/Controls.h"

class QPainter;
class TImageEnMViewLoader;

using TImageEnMViewDrawEvent =
    std::function<void(TObject* Sender, int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas)>;
using TImageEnMViewDraw2Event = std::function<void(TObject* Sender, int32_t Index, int32_t Left, int32_t Top,
                                                   const TRect& ImageRect, QPainter& Canvas)>;
using TImageEnMViewIndexEvent = std::function<void(TObject* Sender, int32_t Index)>;
// The name a cell gives as its tool tip in place of its bottom text (empty: none).
using TImageEnMViewHintEvent = std::function<QString(TObject* Sender, int32_t Index)>;
// Makes the thumbnail of FileName for a picture area of MaxWidth x MaxHeight, on a loader thread (so it
// touches no widget); null for none.
using TImageEnMViewMakeEvent = std::function<QImage(const QString& FileName, int32_t MaxWidth, int32_t MaxHeight)>;
// Negative when the item at Index1 goes first, positive when it goes after, 0 when equal.
using TImageEnMViewCompare = std::function<int(int32_t Index1, int32_t Index2)>;

// The size a picture of Width x Height takes fitted into MaxWidth x MaxHeight: proportions kept,
// never enlarged, at least 1 x 1. (0, 0) for an empty picture or area.
QSize FitThumbnailSize(int32_t Width, int32_t Height, int32_t MaxWidth, int32_t MaxHeight);

class TImageEnMView : public QAbstractScrollArea, public TObject {
  Q_OBJECT
public:
  // Image as the grid keeps a thumbnail for a MaxWidth x MaxHeight picture area: premultiplied, fitted
  // by FitThumbnailSize. Touches no widget, so a loader or worker thread makes thumbnails with it and
  // SetImage then stores them without scaling.
  static QImage FitThumbnail(QImage Image, int32_t MaxWidth, int32_t MaxHeight);

  explicit TImageEnMView(QWidget* Parent = nullptr);
  // Cancels the requests and waits for the decodes running now (at most one per loader thread).
  ~TImageEnMView() override;
  QString ClassName() const override { return QStringLiteral("TImageEnMView"); }

  // --- Settings (setters clamp: sizes >= 1, borders and widths >= 0) ---
  int32_t ThumbWidth() const { return FThumbWidth; }
  void SetThumbWidth(int32_t Value);
  int32_t ThumbHeight() const { return FThumbHeight; }
  void SetThumbHeight(int32_t Value);
  int32_t HorizBorder() const { return FHorizBorder; }
  void SetHorizBorder(int32_t Value);
  int32_t VertBorder() const { return FVertBorder; }
  void SetVertBorder(int32_t Value);
  // Fixed column count when above 0; -1 (or 0) chooses it from the width.
  int32_t GridWidth() const { return FGridWidth; }
  void SetGridWidth(int32_t Value);
  TColor Background() const { return FBackground; }
  void SetBackground(TColor Value);
  TColor ThumbnailsBackground() const { return FThumbnailsBackground; }
  void SetThumbnailsBackground(TColor Value);
  TColor ThumbnailsBorderColor() const { return FThumbnailsBorderColor; }
  void SetThumbnailsBorderColor(TColor Value);
  int32_t ThumbnailsBorderWidth() const { return FThumbnailsBorderWidth; }
  void SetThumbnailsBorderWidth(int32_t Value);
  TColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TColor Value);
  // 0: no frame. The frame covers the cell's outermost pixel and reaches SelectionWidth - 1 pixels
  // into the border around it.
  int32_t SelectionWidth() const { return FSelectionWidth; }
  void SetSelectionWidth(int32_t Value);
  // A soft shadow right of and below each cell; intensity 0 .. 100.
  bool EnableSoftShadow() const { return FSoftShadow; }
  void SetEnableSoftShadow(bool Value);
  TColor SoftShadowColor() const { return FSoftShadowColor; }
  void SetSoftShadowColor(TColor Value);
  int32_t SoftShadowIntensity() const { return FSoftShadowIntensity; }
  void SetSoftShadowIntensity(int32_t Value);
  // The bottom text, elided, on the cell's last line.
  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);
  // On: a cell that does not show its bottom text whole (texts off, or the text elided) gives it as
  // its tool tip, so a name the grid cuts or hides can still be read. Where OnImageHint is set, the
  // tool tip is its answer (a bottom text that is a key, not a name the user reads).
  bool TextHints() const { return FTextHints; }
  void SetTextHints(bool Value) { FTextHints = Value; }
  bool EnableMultiSelect() const { return FEnableMultiSelect; }
  void SetEnableMultiSelect(bool Value) { FEnableMultiSelect = Value; }
  // Off: the mouse selects nothing (the caller's handlers do).
  bool MouseInteract() const { return FMouseInteract; }
  void SetMouseInteract(bool Value) { FMouseInteract = Value; }
  // Painting waits until the last UnlockPaint, which repaints; so do the layout and the loaders'
  // requests, so that a batch of changes costs one relayout, not one per item.
  void LockPaint() { ++FLockPaint; }
  void UnlockPaint();
  // Loader threads (at least 1) and the byte budget of made thumbnails.
  int32_t LoaderThreads() const { return FLoaderThreads; }
  void SetLoaderThreads(int32_t Value);
  int64_t ThumbnailBudget() const { return FThumbnailBudget; }
  void SetThumbnailBudget(int64_t Bytes);

  // --- Items ---
  int32_t ImageCount() const { return static_cast<int32_t>(FItems.size()); }
  // A new item at the end; its index.
  int32_t AppendImage(const QString& FileName = QString());
  // A new item at Index (limited to 0 .. ImageCount).
  void InsertImage(int32_t Index, const QString& FileName = QString());
  // The item's picture, kept as a copy fitted into the picture area; it stays when thumbnails are
  // dropped for the budget.
  void SetImage(int32_t Index, const TBitmap32& Bitmap);
  void SetImage(int32_t Index, const QImage& Image);
  // Drops the item's made thumbnail so that it is made again from its file.
  void UpdateImage(int32_t Index);
  void DeleteImage(int32_t Index);
  // Moves the item at Index to Destination (both limited to the list).
  void MoveImage(int32_t Index, int32_t Destination);
  void Clear();
  // Every file of the folder that the picture reader supports, in case-insensitive name order; the
  // thumbnails are made when shown.
  void FillFromDirectory(const QString& Folder);
  // Orders the items by the caller's comparison (stable; a contradictory comparison still ends).
  void Sort(const TImageEnMViewCompare& Compare);

  // Counts the changes of the list's order or membership (inserts, moves, sorts, deletes, clears):
  // an index kept from an earlier look at the list holds while the version stays the same.
  uint64_t ListVersion() const { return FListVersion; }
  uint64_t ImageId(int32_t Index) const;
  // The index of the item with this id, -1 when there is none.
  int32_t IndexOfId(uint64_t Id) const;
  QString ImageFileName(int32_t Index) const;
  void SetImageFileName(int32_t Index, const QString& Value);
  QString ImageTopText(int32_t Index) const;
  void SetImageTopText(int32_t Index, const QString& Value);
  QString ImageBottomText(int32_t Index) const;
  void SetImageBottomText(int32_t Index, const QString& Value);
  QString ImageInfoText(int32_t Index) const;
  void SetImageInfoText(int32_t Index, const QString& Value);
  int32_t ImageTag(int32_t Index) const;
  void SetImageTag(int32_t Index, int32_t Value);
  int64_t ImageUserData(int32_t Index) const;
  void SetImageUserData(int32_t Index, int64_t Value);
  // The item's thumbnail, premultiplied ARGB (null when it has none yet).
  QImage Thumbnail(int32_t Index) const;
  bool HasThumbnail(int32_t Index) const;

  // --- Selection ---
  // The current item, -1 for none.
  int32_t SelectedImage() const;
  // Selects only Index (-1 deselects all).
  void SetSelectedImage(int32_t Index);
  // The selected items in the order they were selected.
  std::vector<int32_t> MultiSelectedImages() const;
  bool IsSelected(int32_t Index) const;
  // Adds Index to the selection (or takes it out).
  void SelectImage(int32_t Index, bool Selected);
  void Deselect();

  // --- Geometry, viewport coordinates ---
  int32_t ColumnCount() const;
  int32_t ImageX(int32_t Index) const;
  int32_t ImageY(int32_t Index) const;
  // The item under the point, -1 in a border or past the last item.
  int32_t ImageAtPos(int32_t X, int32_t Y) const;
  int32_t ViewY() const { return FViewY; }
  // Limited to the content.
  void SetViewY(int32_t Value);
  int32_t MaxViewY() const;
  // The picture area of a cell at (Left, Top): the cell less the border width and, with ShowText,
  // less one text line.
  TRect PictureArea(int32_t Left, int32_t Top) const;

  // --- Loader state, for tests and callers that wait ---
  // Items whose thumbnail is queued or being made. Once none is, every made thumbnail has been posted
  // to the grid's thread (processing its events applies them).
  std::vector<uint64_t> RequestedIds() const;
  // Bytes of made thumbnails held now.
  int64_t ThumbnailBytes() const { return FThumbnailBytes; }
  // Runs on a loader thread before each decode (tests hold decodes with it). Set it before the first
  // item is shown; it must not wait for the UI thread unless the test releases it first.
  void SetDecodeHook(std::function<void(uint64_t Id)> Hook);
  // The grid's own make routine for every thumbnail from now on (empty: pictures and videos as above).
  void SetMakeThumbnail(TImageEnMViewMakeEvent Make);
  // Renders the visible cells into Painter, as a paint event does.
  void PaintView(QPainter& Painter, const QRect& Area);

  TImageEnMViewDrawEvent OnImageDraw;
  TImageEnMViewDraw2Event OnImageDraw2;
  TImageEnMViewIndexEvent OnImageSelect;
  TImageEnMViewIndexEvent OnImageDeselect;
  TImageEnMViewHintEvent OnImageHint;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  // Raised when the loaders answered for an item (with a thumbnail or without one).
  TImageEnMViewIndexEvent OnThumbnailReady;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;

private:
  struct TItem {
    uint64_t Id = 0;
    QString FileName;
    QString TopText;
    QString BottomText;
    QString InfoText;
    int32_t Tag = 0;
    int64_t UserData = 0;
    QImage Image;            // the thumbnail, null when none
    bool UserImage = false;  // set by SetImage: never dropped, never loaded
    bool Failed = false;     // the loaders could make nothing of the file
    uint64_t LastShown = 0;
    bool Selected = false;
  };

  // The last few pictures given to SetImage and their fitted copies: a placeholder set on a thousand
  // items is scaled once and its pixels shared by all of them.
  struct TFitMemo {
    qint64 Key = 0;
    QSize Area;
    QImage Fitted;
  };
  QImage FittedForArea(const QImage& Image);

  TItem* Item(int32_t Index);
  const TItem* Item(int32_t Index) const;
  TItem* ItemById(uint64_t Id);
  void IndexChanged();
  void Relayout();
  void ScheduleThumbnails();
  void ThumbnailMade(uint64_t Id, uint64_t Generation, const QImage& Image);
  void DropImage(TItem& Item);
  void EnforceBudget();
  void ChangeSelection(const std::vector<int32_t>& Select);
  void EnsureLoader();
  // The width of a cell's text line.
  int32_t TextWidth() const;
  int32_t ShadowSize() const { return FSoftShadow ? 4 : 0; }
  const QImage& ShadowImage();
  void Changed();

  std::vector<std::unique_ptr<TItem>> FItems;
  mutable std::unordered_map<uint64_t, int32_t> FIndexOfId;  // rebuilt when stale
  mutable bool FIndexStale = true;
  std::vector<uint64_t> FSelectionOrder;
  uint64_t FCurrentId = 0;  // the current item, 0 for none
  uint64_t FNextId = 1;
  uint64_t FGeneration = 1;
  uint64_t FShowCounter = 0;
  uint64_t FListVersion = 0;

  int32_t FThumbWidth = 120;
  int32_t FThumbHeight = 120;
  int32_t FHorizBorder = 4;
  int32_t FVertBorder = 4;
  int32_t FGridWidth = -1;
  TColor FBackground = 0xFFFFFF;
  TColor FThumbnailsBackground = 0xFFFFFF;
  TColor FThumbnailsBorderColor = 0x808080;
  int32_t FThumbnailsBorderWidth = 0;
  TColor FSelectionColor = 0xFF0000;
  int32_t FSelectionWidth = 2;
  bool FSoftShadow = false;
  TColor FSoftShadowColor = 0;
  int32_t FSoftShadowIntensity = 100;
  bool FShowText = true;
  bool FTextHints = false;
  bool FEnableMultiSelect = false;
  bool FMouseInteract = true;
  int32_t FLockPaint = 0;
  int32_t FViewY = 0;
  int32_t FWheelDelta = 0;

  int32_t FLoaderThreads = 1;
  int64_t FThumbnailBudget = int64_t(64) << 20;
  int64_t FThumbnailBytes = 0;
  std::unique_ptr<TImageEnMViewLoader> FLoader;
  std::function<void(uint64_t)> FDecodeHook;
  TImageEnMViewMakeEvent FMakeThumbnail;

  QImage FShadow;  // one shadow per size, colour and intensity
  QSize FShadowSize;
  TColor FShadowColor = 0;
  int32_t FShadowIntensity = -1;

  TFitMemo FFitMemo[4];
  int32_t FFitMemoNext = 0;
};
