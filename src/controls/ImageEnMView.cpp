/*
 * Shows a list of pictures as a scrolling grid of cells and fills in their thumbnails from loader
 * threads. Each change to settings, list or scroll position leads to ScheduleThumbnails, which
 * gives the loader a fresh list of requests for the visible rows and a page ahead. Results come
 * back through PostToMainThread to ThumbnailMade, which stores them, and EnforceBudget drops those
 * far from view once they take too much memory. Loader and selection refer to items by id, since
 * indexes shift when the list changes. Items, selection and thumbnails belong to the main thread;
 * the loader's lock guards just its own queue.
 */
#include "controls/ImageEnMView.h"
#include "platform/base/MainThread.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/UtilsPicture.h"
#include "platform/base/LogSink.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/PictureReader.h"
#include "platform/widgets/Graphics.h"

// Size that fits the given bounds with the proportions kept, never enlarged: 4000x3000 in 100x80
// takes the smaller scale, 0.025, and gives 100x75. The lower clamp keeps very long pictures
// visible: 10000x10 in 100x100 would round to a height of 0 and becomes 100x1. Any side of zero or
// less gives an empty size.
QSize FitThumbnailSize(int32_t Width, int32_t Height, int32_t MaxWidth, int32_t MaxHeight) {
  if (Width <= 0 || Height <= 0 || MaxWidth <= 0 || MaxHeight <= 0) return QSize(0, 0);
  if (Width <= MaxWidth && Height <= MaxHeight) return QSize(Width, Height);
  const double scale = std::min(double(MaxWidth) / Width, double(MaxHeight) / Height);
  const int32_t w = std::clamp(static_cast<int32_t>(std::lround(Width * scale)), 1, MaxWidth);
  const int32_t h = std::clamp(static_cast<int32_t>(std::lround(Height * scale)), 1, MaxHeight);
  return QSize(w, h);
}

namespace {

// Thumbnails are kept premultiplied: the painter draws them onto the view without converting
// (and so without allocating) per cell.
constexpr QImage::Format kThumbnailFormat = QImage::Format_ARGB32_Premultiplied;

// The thumbnail of a file, made on a loader thread: a picture through the picture loader at the
// area's size, else the video frame at 1 s (or the first one of a shorter file). Null and a log
// line when neither reads it.
QImage MakeThumbnail(const QString& FileName, int32_t MaxWidth, int32_t MaxHeight, TFFDecoder& Decoder) {
  if (MaxWidth <= 0 || MaxHeight <= 0) return QImage();
  QImageReader probe;
  SetUpPictureReader(probe, FileName);
  // The probe alone decides the route: once a picture reader accepts the file, a failed load ends
  // in a null image and the video decoder is not tried.
  if (probe.canRead()) {
    TBitmap32 bitmap;
    const QString error = LoadPictureToBitmap32(&bitmap, FileName, MaxWidth, MaxHeight);
    if (!error.isEmpty() || bitmap.Empty()) {
      PlatformLogW(QStringLiteral("Thumbnail of \"%1\": %2").arg(FileName, error));
      return QImage();
    }
    return TImageEnMView::FitThumbnail(bitmap.ToImage(), MaxWidth, MaxHeight);
  }
  QImage frame;
  bool ok = Decoder.LoadFile(FileName) && Decoder.VideoStreamCount() > 0;
  if (ok) {
    bool got = false;
    if (Decoder.FileStreamInfo().Duration >= 1000000 && Decoder.Seek(1000000, {sfAny})) got = Decoder.Decode();
    // Reached when the file is shorter than a second, or when seeking or decoding there failed.
    // Loading the file again puts the decoder back at the start, so that the first frame is taken.
    if (!got && Decoder.LoadFile(FileName)) got = Decoder.Decode();
    ok = got && Decoder.CopyToBitmap(frame);
  }
  // The message is read before the file is closed. The close happens on success and failure alike,
  // because the thread reuses this decoder for its next request.
  const QString error = Decoder.LastErrMsg();
  Decoder.CloseFile();
  if (!ok || frame.isNull()) {
    PlatformLogW(QStringLiteral("Thumbnail of \"%1\": no picture (%2)").arg(FileName, error));
    return QImage();
  }
  return TImageEnMView::FitThumbnail(frame, MaxWidth, MaxHeight);
}

QColor ColorOf(TColor Color) { return QColorOf(Color); }

}  // namespace

// Brings any picture to kThumbnailFormat and within the given bounds. The conversion comes before
// the scaling, so that transparent pixels do not bleed their colour into the edges when pixels are
// averaged. A picture that already fits keeps its size; a null picture or empty bounds give a null
// image.
QImage TImageEnMView::FitThumbnail(QImage Image, int32_t MaxWidth, int32_t MaxHeight) {
  if (Image.isNull()) return QImage();
  if (Image.format() != kThumbnailFormat) Image = Image.convertToFormat(kThumbnailFormat);
  const QSize s = FitThumbnailSize(Image.width(), Image.height(), MaxWidth, MaxHeight);
  if (s.isEmpty()) return QImage();
  if (s != Image.size()) {
    Image = Image.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Every thumbnail handed out must have kThumbnailFormat, so the format is checked again on the
    // scaled copy.
    if (Image.format() != kThumbnailFormat) Image = Image.convertToFormat(kThumbnailFormat);
  }
  return Image;
}

// --- Loader threads ---

class TImageEnMViewLoader {
public:
  // One thumbnail to make. It carries copies of all that the thread needs, so the loader never
  // reads the view's items; Id and Generation let ThumbnailMade find the item again or discard the
  // result.
  struct TRequest {
    uint64_t Id = 0;
    uint64_t Generation = 0;
    QString FileName;
    int32_t MaxWidth = 0;
    int32_t MaxHeight = 0;
  };
  using TResult = std::function<void(const TRequest&, const QImage&)>;

  // The threads start in the constructor's body, when all the members they use exist. The
  // callbacks are fixed from here on, which is why the view replaces the whole loader to change
  // one of them.
  TImageEnMViewLoader(int32_t Threads, TResult Result, std::function<void(uint64_t)> Hook, TImageEnMViewMakeEvent Make)
      : FResult(std::move(Result)), FHook(std::move(Hook)), FMake(std::move(Make)) {
    for (int32_t i = 0; i < Threads; ++i) FThreads.emplace_back([this] { Run(); });
  }

  // Blocks until each thread has finished the item it is making. FStop is set under the lock, as
  // otherwise a thread between its check and its wait could miss the wake-up and the join would
  // hang.
  ~TImageEnMViewLoader() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FStop = true;
      FQueue.clear();
    }
    FWake.notify_all();
    for (std::thread& t : FThreads) t.join();
  }

  // Replaces the requests not yet started; requests for items being made now are skipped.
  void SetRequests(std::vector<TRequest> Requests) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FQueue.clear();
      for (TRequest& r : Requests)
        if (std::find(FInFlight.begin(), FInFlight.end(), r.Id) == FInFlight.end()) FQueue.push_back(std::move(r));
    }
    FWake.notify_all();
  }

  // Items being made come first, then the waiting ones in the order in which they will be started.
  std::vector<uint64_t> RequestedIds() const {
    std::lock_guard<std::mutex> lock(FLock);
    std::vector<uint64_t> ids = FInFlight;
    for (const TRequest& r : FQueue) ids.push_back(r.Id);
    return ids;
  }

  bool InFlight(uint64_t Id) const {
    std::lock_guard<std::mutex> lock(FLock);
    return std::find(FInFlight.begin(), FInFlight.end(), Id) != FInFlight.end();
  }

private:
  // Body of each loader thread: take the first request, make the picture without holding the lock,
  // hand it over, repeat. The decoder is local, so no two threads share one.
  void Run() {
    TFFDecoder decoder;
    for (;;) {
      TRequest request;
      {
        std::unique_lock<std::mutex> lock(FLock);
        FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
        if (FStop) return;
        request = std::move(FQueue.front());
        FQueue.pop_front();
        // Marked in the same locked step that takes it off the queue, so SetRequests finds the id
        // either waiting or in flight and cannot queue it a second time in between.
        FInFlight.push_back(request.Id);
      }
      // The hook runs on the loader thread with the lock released, so it can block without holding
      // up SetRequests or the other threads.
      if (FHook) FHook(request.Id);
      QImage image;
      if (!Stopping())
        image = FMake ? FMake(request.FileName, request.MaxWidth, request.MaxHeight)
                      : MakeThumbnail(request.FileName, request.MaxWidth, request.MaxHeight, decoder);
      // The item stays in flight until its result is handed over, so that a caller who sees none in
      // flight finds every result already posted.
      if (!Stopping()) FResult(request, image);
      {
        std::lock_guard<std::mutex> lock(FLock);
        // The search needs no check for a miss: this thread added the id itself and nothing else
        // removes one.
        FInFlight.erase(std::find(FInFlight.begin(), FInFlight.end(), request.Id));
      }
    }
  }

  bool Stopping() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FStop;
  }

  TResult FResult;
  std::function<void(uint64_t)> FHook;
  TImageEnMViewMakeEvent FMake;
  mutable std::mutex FLock;  // guards FQueue, FInFlight and FStop
  std::condition_variable FWake;
  std::deque<TRequest> FQueue;
  std::vector<uint64_t> FInFlight;
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

// --- The grid ---

TImageEnMView::TImageEnMView(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  // Without tracking, mouseMoveEvent would be called just while a button is held.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the viewport before a paint, so PaintView must fill the whole area it is
  // given, starting with the background.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

// The loader goes first, which joins its threads. Their callback uses this view, so the other
// members must outlive them.
TImageEnMView::~TImageEnMView() { FLoader.reset(); }

// Creates the loader at the first need, so a view with nothing to load starts no threads. It takes
// the current thread count, hook and maker; a change to one of them must reset FLoader to take
// effect.
void TImageEnMView::EnsureLoader() {
  if (FLoader) return;
  FLoader = std::make_unique<TImageEnMViewLoader>(
      FLoaderThreads,
      [this](const TImageEnMViewLoader::TRequest& Request, const QImage& Image) {
        const uint64_t id = Request.Id;
        const uint64_t generation = Request.Generation;
        // This lambda runs on a loader thread and must not touch the items. It passes just the ids
        // and the image, captured by value, on to the main thread.
        PostToMainThread(this, [this, id, generation, Image] { ThumbnailMade(id, generation, Image); });
      },
      FDecodeHook, FMakeThumbnail);
}

// Resetting the loader waits for its running items and throws its queue away. ScheduleThumbnails
// then builds a new loader with the new hook and asks again for what the visible cells still lack.
// The two setters below work the same way.
void TImageEnMView::SetDecodeHook(std::function<void(uint64_t)> Hook) {
  FLoader.reset();
  FDecodeHook = std::move(Hook);
  ScheduleThumbnails();
}

void TImageEnMView::SetMakeThumbnail(TImageEnMViewMakeEvent Make) {
  FLoader.reset();
  FMakeThumbnail = std::move(Make);
  ScheduleThumbnails();
}

void TImageEnMView::SetLoaderThreads(int32_t Value) {
  Value = std::clamp(Value, 1, 64);
  if (Value == FLoaderThreads) return;
  FLoaderThreads = Value;
  FLoader.reset();
  ScheduleThumbnails();
}

// Sets the limit in bytes; negative values count as 0. It is not a hard cap: EnforceBudget spares
// the cells in and near the view, so even a budget of 0 leaves those thumbnails in place.
void TImageEnMView::SetThumbnailBudget(int64_t Bytes) {
  FThumbnailBudget = std::max<int64_t>(Bytes, 0);
  EnforceBudget();
}

// --- Settings ---

void TImageEnMView::Changed() {
  if (FLockPaint > 0) return;  // the last UnlockPaint does it once
  Relayout();
  viewport()->update();
  ScheduleThumbnails();
}

// Generates a setter that first brings the value into range and then compares it with the field.
// Setting a width of 0 when it is already 1 thus becomes 1, equals the field and causes no new
// layout.
#define TM_GRID_SETTER(Name, Field, Expr) \
  void TImageEnMView::Set##Name(decltype(Field) Value) { \
    Value = Expr;                                         \
    if (Value == Field) return;                           \
    Field = Value;                                        \
    Changed();                                            \
  }
// The lower limits of 1 for the cell and 0 for the border keep the distance from one cell to the
// next at 1 or more. The geometry code divides by that distance without a check.
TM_GRID_SETTER(ThumbWidth, FThumbWidth, std::max(Value, 1))
TM_GRID_SETTER(ThumbHeight, FThumbHeight, std::max(Value, 1))
TM_GRID_SETTER(HorizBorder, FHorizBorder, std::max(Value, 0))
TM_GRID_SETTER(VertBorder, FVertBorder, std::max(Value, 0))
TM_GRID_SETTER(GridWidth, FGridWidth, Value)
TM_GRID_SETTER(Background, FBackground, Value)
TM_GRID_SETTER(ThumbnailsBackground, FThumbnailsBackground, Value)
TM_GRID_SETTER(ThumbnailsBorderColor, FThumbnailsBorderColor, Value)
TM_GRID_SETTER(ThumbnailsBorderWidth, FThumbnailsBorderWidth, std::max(Value, 0))
TM_GRID_SETTER(SelectionColor, FSelectionColor, Value)
TM_GRID_SETTER(SelectionWidth, FSelectionWidth, std::max(Value, 0))
TM_GRID_SETTER(EnableSoftShadow, FSoftShadow, Value)
TM_GRID_SETTER(SoftShadowColor, FSoftShadowColor, Value)
TM_GRID_SETTER(SoftShadowIntensity, FSoftShadowIntensity, std::clamp(Value, 0, 100))
TM_GRID_SETTER(ShowText, FShowText, Value)
#undef TM_GRID_SETTER

void TImageEnMView::UnlockPaint() {
  // FLockPaint counts nested locks, and just the step from 1 to 0 applies the pending changes. A
  // surplus call is ignored and does not push the count below zero.
  if (FLockPaint > 0 && --FLockPaint == 0) Changed();
}

// --- Geometry ---

int32_t TImageEnMView::ColumnCount() const {
  // A positive FGridWidth fixes the number of columns. Otherwise as many as fit are used: a width
  // of 500 with cells of 100, borders of 10 and no shadow gives 490 / 110 = 4. A view narrower
  // than one cell still gets one column, so callers can divide by the result.
  if (FGridWidth > 0) return FGridWidth;
  const int64_t usable = int64_t(viewport()->width()) - ShadowSize() - FHorizBorder;
  return static_cast<int32_t>(std::max<int64_t>(1, usable / (int64_t(FThumbWidth) + FHorizBorder)));
}

// Largest scroll offset. With 10 images in 4 columns the rounding up gives 3 rows; at a cell
// height of 100, borders of 10 and no shadow the content is 3 * 110 + 10 = 340 high, and a
// viewport of 200 leaves 140 to scroll. Content that fits gives 0.
int32_t TImageEnMView::MaxViewY() const {
  const int64_t cols = ColumnCount();
  const int64_t rows = (int64_t(ImageCount()) + cols - 1) / cols;
  const int64_t content = rows * (int64_t(FThumbHeight) + FVertBorder) + FVertBorder + ShadowSize();
  return static_cast<int32_t>(std::clamp<int64_t>(content - viewport()->height(), 0, INT32_MAX));
}

int32_t TImageEnMView::ImageX(int32_t Index) const {
  if (Index < 0) return 0;
  const int64_t c = Index % ColumnCount();
  return static_cast<int32_t>(std::clamp<int64_t>(FHorizBorder + c * (int64_t(FThumbWidth) + FHorizBorder), INT32_MIN,
                                                  INT32_MAX));
}

// Position within the viewport, with the scroll offset taken off, so it is negative for cells
// scrolled out above. The sum is done in 64 bits and clamped, because a long list can exceed the
// 32-bit range.
int32_t TImageEnMView::ImageY(int32_t Index) const {
  if (Index < 0) return 0;
  const int64_t r = Index / ColumnCount();
  return static_cast<int32_t>(std::clamp<int64_t>(
      FVertBorder + r * (int64_t(FThumbHeight) + FVertBorder) - FViewY, INT32_MIN, INT32_MAX));
}

int32_t TImageEnMView::ImageAtPos(int32_t X, int32_t Y) const {
  const int64_t x = int64_t(X) - FHorizBorder;
  const int64_t y = int64_t(Y) + FViewY - FVertBorder;
  // Points in the left or top border are turned away before the divisions, which would round a
  // small negative value to column or row 0.
  if (x < 0 || y < 0) return -1;
  const int64_t cw = int64_t(FThumbWidth) + FHorizBorder;
  const int64_t ch = int64_t(FThumbHeight) + FVertBorder;
  // The remainder is the position within a cell and the gap after it. With cells of 100 and
  // borders of 10, X = 115 gives 105 % 110 = 105, which lies in the gap and hits nothing; X = 120
  // gives 0 in column 1.
  if (x % cw >= FThumbWidth || y % ch >= FThumbHeight) return -1;
  const int64_t c = x / cw;
  const int64_t r = y / ch;
  if (c >= ColumnCount()) return -1;
  const int64_t index = r * ColumnCount() + c;
  return index < ImageCount() ? static_cast<int32_t>(index) : -1;
}

void TImageEnMView::SetViewY(int32_t Value) {
  Value = std::clamp(Value, 0, MaxViewY());
  verticalScrollBar()->setValue(Value);  // scrollContentsBy follows
  if (verticalScrollBar()->value() != Value && Value != FViewY) {
    // The scroll bar's range lags behind a change made in the same call.
    FViewY = Value;
    viewport()->update();
    ScheduleThumbnails();
  }
}

// The part of a cell left for the picture, inside the border and above the text line. In a cell
// too small for both, the rectangle shrinks to an empty one instead of turning inside out. Callers
// that need just its size pass 0, 0.
TRect TImageEnMView::PictureArea(int32_t Left, int32_t Top) const {
  TRect r(Left + FThumbnailsBorderWidth, Top + FThumbnailsBorderWidth, Left + FThumbWidth - FThumbnailsBorderWidth,
          Top + FThumbHeight - FThumbnailsBorderWidth);
  if (FShowText) r.Bottom -= fontMetrics().height();
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TImageEnMView::Relayout() {
  QScrollBar* bar = verticalScrollBar();
  const int32_t max = MaxViewY();
  bar->setRange(0, max);
  bar->setPageStep(std::max(viewport()->height(), 1));
  bar->setSingleStep(FThumbHeight + FVertBorder);
  // FViewY can be ahead of the scroll bar, since SetViewY may set it alone, so it is limited here
  // as well as by the bar's range.
  if (FViewY > max) {
    FViewY = max;
    bar->setValue(max);
  }
}

void TImageEnMView::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  Changed();
}

// Scrolling by bar, wheel or SetViewY arrives here once the bar's value changes. The offsets
// passed in are ignored: the bar's value is the source of FViewY, and the cells are painted anew
// instead of being shifted.
void TImageEnMView::scrollContentsBy(int, int) {
  FViewY = verticalScrollBar()->value();
  viewport()->update();
  ScheduleThumbnails();
}

// --- Items ---

TImageEnMView::TItem* TImageEnMView::Item(int32_t Index) {
  return Index >= 0 && Index < ImageCount() ? FItems[size_t(Index)].get() : nullptr;
}

const TImageEnMView::TItem* TImageEnMView::Item(int32_t Index) const {
  return Index >= 0 && Index < ImageCount() ? FItems[size_t(Index)].get() : nullptr;
}

// Looks up the index through a map that is rebuilt at the first lookup after a change to the list.
// A run of inserts therefore costs one rebuild, not one each. Unknown ids give -1, which Item
// turns into null.
int32_t TImageEnMView::IndexOfId(uint64_t Id) const {
  if (FIndexStale) {
    FIndexOfId.clear();
    FIndexOfId.reserve(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i) FIndexOfId[FItems[i]->Id] = static_cast<int32_t>(i);
    FIndexStale = false;
  }
  const auto it = FIndexOfId.find(Id);
  return it == FIndexOfId.end() ? -1 : it->second;
}

TImageEnMView::TItem* TImageEnMView::ItemById(uint64_t Id) { return Item(IndexOfId(Id)); }

// Must follow every insertion, removal or reordering in FItems; otherwise IndexOfId would go on
// returning the old positions.
void TImageEnMView::IndexChanged() {
  FIndexStale = true;
  ++FListVersion;
  Changed();
}

int32_t TImageEnMView::AppendImage(const QString& FileName) {
  InsertImage(ImageCount(), FileName);
  return ImageCount() - 1;
}

void TImageEnMView::InsertImage(int32_t Index, const QString& FileName) {
  Index = std::clamp(Index, 0, ImageCount());
  auto item = std::make_unique<TItem>();
  // Ids come from a running counter and stay with the item when it moves. The id of a deleted item
  // is not given out again, so a late result for it finds no item.
  item->Id = FNextId++;
  item->FileName = FileName;
  FItems.insert(FItems.begin() + Index, std::move(item));
  IndexChanged();
}

// Every removal of a single picture goes through here to keep FThumbnailBytes right. It counts
// just the pictures made by the loader, so UserImage has to be read before it is cleared.
void TImageEnMView::DropImage(TItem& I) {
  if (!I.Image.isNull() && !I.UserImage) FThumbnailBytes -= I.Image.sizeInBytes();
  I.Image = QImage();
  I.UserImage = false;
}

void TImageEnMView::SetImage(int32_t Index, const QImage& Image) {
  TItem* item = Item(Index);
  if (!item) return;
  DropImage(*item);
  item->Image = FittedForArea(Image);
  // A null image hands the cell back to the loader: UserImage becomes false, and
  // ScheduleThumbnails can request the file's own thumbnail again.
  item->UserImage = !item->Image.isNull();
  item->Failed = false;
  viewport()->update();
  ScheduleThumbnails();
}

// Remembers the last few fitted pictures by cache key and area, so that one picture set on many
// cells is scaled once and its pixels are shared. The entries are filled in a ring, where the
// oldest is overwritten. A change of the area's size misses the memo and fits the picture again.
QImage TImageEnMView::FittedForArea(const QImage& Image) {
  const TRect area = PictureArea(0, 0);
  const QSize Area(area.Width(), area.Height());
  if (Image.isNull()) return QImage();
  for (const TFitMemo& M : FFitMemo)
    if (M.Key == Image.cacheKey() && M.Area == Area) return M.Fitted;
  TFitMemo& M = FFitMemo[FFitMemoNext];
  FFitMemoNext = (FFitMemoNext + 1) % int32_t(std::size(FFitMemo));
  M = {Image.cacheKey(), Area, FitThumbnail(Image, Area.width(), Area.height())};
  return M.Fitted;
}

void TImageEnMView::SetImage(int32_t Index, const TBitmap32& Bitmap) { SetImage(Index, Bitmap.ToImage()); }

// Has the thumbnail made again from the file. A picture set by the caller stays; for other items
// the old one is dropped. Clearing Failed is what allows a file that could not be read to be tried
// once more.
void TImageEnMView::UpdateImage(int32_t Index) {
  TItem* item = Item(Index);
  if (!item) return;
  if (!item->UserImage) DropImage(*item);
  item->Failed = false;
  viewport()->update();
  ScheduleThumbnails();
}

void TImageEnMView::DeleteImage(int32_t Index) {
  TItem* item = Item(Index);
  if (!item) return;
  const uint64_t id = item->Id;
  // The bytes are taken off the count while the item still exists. The id was copied before, as
  // the selection is cleaned up by it. No deselect event is raised for a deleted item.
  DropImage(*item);
  FSelectionOrder.erase(std::remove(FSelectionOrder.begin(), FSelectionOrder.end(), id), FSelectionOrder.end());
  if (FCurrentId == id) FCurrentId = 0;
  FItems.erase(FItems.begin() + Index);
  IndexChanged();
}

void TImageEnMView::MoveImage(int32_t Index, int32_t Destination) {
  if (!Item(Index)) return;
  // Destination is the index the item has afterwards, counted in the list without it: moving 1 to
  // 3 in A B C D E gives A C D B E.
  Destination = std::clamp(Destination, 0, ImageCount() - 1);
  if (Destination == Index) return;
  std::unique_ptr<TItem> item = std::move(FItems[size_t(Index)]);
  FItems.erase(FItems.begin() + Index);
  FItems.insert(FItems.begin() + Destination, std::move(item));
  IndexChanged();
}

void TImageEnMView::Clear() {
  FItems.clear();
  FSelectionOrder.clear();
  FCurrentId = 0;
  FThumbnailBytes = 0;
  // Results for the old list may still be on their way from the loader threads. The new generation
  // makes ThumbnailMade discard them.
  ++FGeneration;
  FViewY = 0;
  if (FLoader) FLoader->SetRequests({});
  IndexChanged();
  verticalScrollBar()->setValue(0);
}

void TImageEnMView::FillFromDirectory(const QString& Folder) {
  QStringList filters;
  // Turns each format that Qt's image readers know into a name filter, such as "png" into "*.png".
  // Files are thus picked by their suffix and not opened here.
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    filters << QStringLiteral("*.") + QString::fromLatin1(format);
  QDir dir(Folder);
  dir.setNameFilters(filters);
  dir.setFilter(QDir::Files | QDir::Readable);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  // Under the lock the appended files cause one layout and one request list at UnlockPaint,
  // instead of one per file. The files are added to the images already in the list.
  LockPaint();
  for (const QFileInfo& info : dir.entryInfoList()) {
    const int32_t index = AppendImage(info.absoluteFilePath());
    FItems[size_t(index)]->BottomText = info.fileName();
  }
  UnlockPaint();
}

// Sorts a list of indexes first and moves the items afterwards. Compare thus gets indexes that
// stay valid for the whole sort and can look items up by them. A negative result puts A before B,
// and items that compare equal keep their order.
void TImageEnMView::Sort(const TImageEnMViewCompare& Compare) {
  if (!Compare || FItems.size() < 2) return;
  std::vector<int32_t> order(FItems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  // Each pair is asked once, so even a comparison that contradicts itself gives the sort a
  // consistent answer for the pair and the sort stays within the list.
  std::map<std::pair<int32_t, int32_t>, bool> answers;
  std::stable_sort(order.begin(), order.end(), [&](int32_t A, int32_t B) {
    const auto key = std::make_pair(A, B);
    const auto it = answers.find(key);
    if (it != answers.end()) return it->second;
    const bool less = A != B && Compare(A, B) < 0;
    answers.emplace(key, less);
    return less;
  });
  std::vector<std::unique_ptr<TItem>> sorted;
  sorted.reserve(FItems.size());
  for (int32_t i : order) sorted.push_back(std::move(FItems[size_t(i)]));
  FItems = std::move(sorted);
  IndexChanged();
}

uint64_t TImageEnMView::ImageId(int32_t Index) const {
  const TItem* item = Item(Index);
  return item ? item->Id : 0;
}

// Generates the getter and setter of a text. An index outside the list reads as an empty text and
// ignores a write. A new text changes no cell size, so a repaint is enough and Changed is not
// needed.
#define TM_GRID_ITEM_FIELD(Name, Field, Type)                           \
  Type TImageEnMView::Image##Name(int32_t Index) const {                \
    const TItem* item = Item(Index);                                    \
    return item ? item->Field : Type();                                 \
  }                                                                     \
  void TImageEnMView::SetImage##Name(int32_t Index, const Type& Value) { \
    if (TItem* item = Item(Index)) {                                    \
      item->Field = Value;                                              \
      viewport()->update();                                             \
    }                                                                   \
  }
TM_GRID_ITEM_FIELD(TopText, TopText, QString)
TM_GRID_ITEM_FIELD(BottomText, BottomText, QString)
TM_GRID_ITEM_FIELD(InfoText, InfoText, QString)
#undef TM_GRID_ITEM_FIELD

QString TImageEnMView::ImageFileName(int32_t Index) const {
  const TItem* item = Item(Index);
  return item ? item->FileName : QString();
}

void TImageEnMView::SetImageFileName(int32_t Index, const QString& Value) {
  TItem* item = Item(Index);
  // An unchanged name keeps the thumbnail. A new one goes through UpdateImage, so a picture set by
  // the caller remains even though the file name differs.
  if (!item || item->FileName == Value) return;
  item->FileName = Value;
  UpdateImage(Index);
}

int32_t TImageEnMView::ImageTag(int32_t Index) const {
  const TItem* item = Item(Index);
  return item ? item->Tag : 0;
}

void TImageEnMView::SetImageTag(int32_t Index, int32_t Value) {
  if (TItem* item = Item(Index)) item->Tag = Value;
}

int64_t TImageEnMView::ImageUserData(int32_t Index) const {
  const TItem* item = Item(Index);
  return item ? item->UserData : 0;
}

void TImageEnMView::SetImageUserData(int32_t Index, int64_t Value) {
  if (TItem* item = Item(Index)) item->UserData = Value;
}

QImage TImageEnMView::Thumbnail(int32_t Index) const {
  const TItem* item = Item(Index);
  return item ? item->Image : QImage();
}

bool TImageEnMView::HasThumbnail(int32_t Index) const {
  const TItem* item = Item(Index);
  return item && !item->Image.isNull();
}

// --- Thumbnails ---

void TImageEnMView::ScheduleThumbnails() {
  // An empty list goes on if a loader exists, so that its old queue is replaced by an empty one.
  if (FLockPaint > 0 || (FItems.empty() && !FLoader)) return;
  const int32_t cols = ColumnCount();
  const int64_t rowH = int64_t(FThumbHeight) + FVertBorder;
  const int64_t height = std::max(viewport()->height(), 1);
  // For rows 110 apart, a viewport of 300 and an offset of 500 the first row is 490 / 110 = 4, the
  // last 800 / 110 = 7, and a page has 3 rows. With 4 columns this asks for rows 4 to 10, items 16
  // to 43. They are queued from top to bottom, so the visible rows are started before the page
  // ahead.
  const int64_t firstRow = std::max<int64_t>(0, (int64_t(FViewY) - FVertBorder) / rowH);
  const int64_t lastRow = (int64_t(FViewY) + height) / rowH;
  const int64_t pageRows = (height + rowH - 1) / rowH;
  const int64_t first = std::min<int64_t>(firstRow * cols, ImageCount());
  const int64_t end = std::min<int64_t>((lastRow + 1 + pageRows) * cols, ImageCount());
  const TRect area = PictureArea(0, 0);
  std::vector<TImageEnMViewLoader::TRequest> requests;
  for (int64_t i = first; i < end; ++i) {
    const TItem& item = *FItems[size_t(i)];
    // Failed items are left out, or an unreadable file would be tried again at each scroll and
    // resize.
    if (item.UserImage || !item.Image.isNull() || item.Failed || item.FileName.isEmpty()) continue;
    requests.push_back({item.Id, FGeneration, item.FileName, area.Width(), area.Height()});
  }
  if (requests.empty() && !FLoader) return;
  EnsureLoader();
  FLoader->SetRequests(std::move(requests));
}

std::vector<uint64_t> TImageEnMView::RequestedIds() const {
  return FLoader ? FLoader->RequestedIds() : std::vector<uint64_t>();
}

// Takes a result on the main thread. The list may have changed since the request, so the item is
// found by id and anything outdated is dropped. An item can also have its picture already, set by
// the caller or by an earlier result.
void TImageEnMView::ThumbnailMade(uint64_t Id, uint64_t Generation, const QImage& Image) {
  if (Generation != FGeneration) return;
  const int32_t index = IndexOfId(Id);
  TItem* item = Item(index);
  if (!item || item->UserImage || !item->Image.isNull()) return;
  if (Image.isNull()) {
    item->Failed = true;
  } else {
    item->Image = Image;
    FThumbnailBytes += Image.sizeInBytes();
    EnforceBudget();
  }
  viewport()->update();
  // Called for failed items too, and the budget may have dropped a picture outside the view again
  // just before. A handler therefore has to ask HasThumbnail whether there is one.
  if (OnThumbnailReady) OnThumbnailReady(this, index);
}

void TImageEnMView::EnforceBudget() {
  if (FThumbnailBytes <= FThumbnailBudget) return;
  // Cells shown now and the page ahead keep their thumbnails, or they would be made again at once.
  const int32_t cols = ColumnCount();
  const int64_t rowH = int64_t(FThumbHeight) + FVertBorder;
  const int64_t height = std::max(viewport()->height(), 1);
  const int64_t first = std::max<int64_t>(0, (int64_t(FViewY) - FVertBorder) / rowH) * cols;
  // The range kept must cover what ScheduleThumbnails asks for, or thumbnails would be dropped and
  // made again in a circle. With the numbers used there this ends at row (500 + 600) / 110 + 2 =
  // 12, beyond the 11 rows requested.
  const int64_t end = ((int64_t(FViewY) + 2 * height) / rowH + 2) * cols;
  std::vector<TItem*> candidates;
  for (int64_t i = 0; i < ImageCount(); ++i) {
    TItem* item = FItems[size_t(i)].get();
    if ((i < first || i >= end) && !item->UserImage && !item->Image.isNull()) candidates.push_back(item);
  }
  // PaintView stamps each cell it draws with a rising counter, so the lowest LastShown marks the
  // thumbnail that has been out of sight longest. Those go first, until the total is within the
  // budget.
  std::sort(candidates.begin(), candidates.end(),
            [](const TItem* A, const TItem* B) { return A->LastShown < B->LastShown; });
  for (TItem* item : candidates) {
    if (FThumbnailBytes <= FThumbnailBudget) break;
    DropImage(*item);
  }
}

// --- Selection ---

int32_t TImageEnMView::SelectedImage() const {
  if (FCurrentId == 0) return -1;
  const int32_t index = IndexOfId(FCurrentId);
  return index >= 0 && FItems[size_t(index)]->Selected ? index : -1;
}

// Indexes in the order in which the images were selected, not in list order.
std::vector<int32_t> TImageEnMView::MultiSelectedImages() const {
  std::vector<int32_t> result;
  result.reserve(FSelectionOrder.size());
  for (uint64_t id : FSelectionOrder)
    if (const int32_t index = IndexOfId(id); index >= 0) result.push_back(index);
  return result;
}

bool TImageEnMView::IsSelected(int32_t Index) const {
  const TItem* item = Item(Index);
  return item && item->Selected;
}

void TImageEnMView::SelectImage(int32_t Index, bool Selected) {
  TItem* item = Item(Index);
  if (!item || item->Selected == Selected) return;
  item->Selected = Selected;
  if (Selected) {
    FSelectionOrder.push_back(item->Id);
    FCurrentId = item->Id;
  } else {
    FSelectionOrder.erase(std::remove(FSelectionOrder.begin(), FSelectionOrder.end(), item->Id),
                          FSelectionOrder.end());
    // When the current image is deselected, the one selected last among the rest takes over: after
    // selecting 2, 5 and 7, deselecting 7 makes 5 current.
    if (FCurrentId == item->Id) FCurrentId = FSelectionOrder.empty() ? 0 : FSelectionOrder.back();
  }
  viewport()->update();
  // The handlers come last, when the selection is consistent, and no member is used after them. A
  // handler may destroy the view, which is why ChangeSelection checks its pointer after each call.
  if (Selected && OnImageSelect) OnImageSelect(this, Index);
  if (!Selected && OnImageDeselect) OnImageDeselect(this, Index);
}

// Makes the selection equal to Select. Images leaving it are deselected first, then the new ones
// are selected; an image in both keeps its state and raises no event. The first loop walks a copy
// of the selection, since SelectImage removes entries from FSelectionOrder.
void TImageEnMView::ChangeSelection(const std::vector<int32_t>& Select) {
  const QPointer<TImageEnMView> self(this);
  for (int32_t index : MultiSelectedImages()) {
    if (std::find(Select.begin(), Select.end(), index) == Select.end()) SelectImage(index, false);
    if (!self) return;
  }
  for (int32_t index : Select) {
    SelectImage(index, true);
    if (!self) return;
  }
  // SelectImage returns early for an image that is already selected and leaves the current one as
  // it was, so the last of Select is made current here.
  if (!Select.empty()) FCurrentId = ImageId(Select.back());
}

void TImageEnMView::SetSelectedImage(int32_t Index) {
  if (Index < 0 || !Item(Index))
    ChangeSelection({});
  else
    ChangeSelection({Index});
}

void TImageEnMView::Deselect() { ChangeSelection({}); }

// --- Pointer ---

void TImageEnMView::mousePressEvent(QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  const TMouseButton button =
      Event->button() == Qt::RightButton ? mbRight : Event->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
  const QPointer<TImageEnMView> self(this);
  if (FMouseInteract && (Event->button() == Qt::LeftButton || Event->button() == Qt::RightButton)) {
    const int32_t index = ImageAtPos(p.x(), p.y());
    const bool ctrl = Event->modifiers() & Qt::ControlModifier;
    const bool shiftKey = Event->modifiers() & Qt::ShiftModifier;
    if (FEnableMultiSelect && ctrl && index >= 0) {
      SelectImage(index, !IsSelected(index));
    } else if (FEnableMultiSelect && shiftKey && index >= 0 && SelectedImage() >= 0) {
      const int32_t anchor = SelectedImage();
      std::vector<int32_t> range;
      const int32_t step = index >= anchor ? 1 : -1;
      // Walks from the anchor to the clicked cell in either direction: anchor 5 and a click on 2
      // give 5, 4, 3, 2.
      for (int32_t i = anchor;; i += step) {
        range.push_back(i);
        if (i == index) break;
      }
      ChangeSelection(range);
      // ChangeSelection has made the clicked cell current. Putting the anchor back lets the next
      // Shift click stretch the range from the same start.
      if (self) FCurrentId = ImageId(anchor);
    } else if (index >= 0) {
      // A right click on a selected cell leaves a multiple selection as it is; on any other cell
      // it selects that one alone.
      if (Event->button() == Qt::LeftButton || !IsSelected(index)) SetSelectedImage(index);
    } else if (Event->button() == Qt::LeftButton) {
      Deselect();
    }
  }
  if (self && OnMouseDown) OnMouseDown(this, button, shift, p.x(), p.y());
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so it neither
// changes the selection nor raises OnMouseDown.
void TImageEnMView::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
}

void TImageEnMView::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  if (OnMouseMove) OnMouseMove(this, ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

void TImageEnMView::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  const TMouseButton button =
      Event->button() == Qt::RightButton ? mbRight : Event->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
  if (OnMouseUp) OnMouseUp(this, button, ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

// Width for the bottom text between the side borders, such as 94 for a cell of 100 with a border
// of 3. The border is limited as in PaintView, so that the hint test and the painted text shorten
// at the same width.
int32_t TImageEnMView::TextWidth() const {
  const int32_t bw = std::min({FThumbnailsBorderWidth, FThumbWidth / 2, FThumbHeight / 2});
  return std::max(FThumbWidth - 2 * bw, 0);
}

bool TImageEnMView::viewportEvent(QEvent* Event) {
  if (Event->type() != QEvent::ToolTip || !FTextHints) return QAbstractScrollArea::viewportEvent(Event);
  const auto* help = static_cast<QHelpEvent*>(Event);
  const int32_t index = ImageAtPos(help->pos().x(), help->pos().y());
  const QString bottom = index >= 0 ? Item(index)->BottomText : QString();
  const QString text = index >= 0 && OnImageHint ? OnImageHint(this, index) : bottom;
  // A hint that just repeats the bottom text is shown only if the cell cuts that text off or does
  // not show it at all.
  const bool whole = FShowText && text == bottom &&
                     viewport()->fontMetrics().elidedText(text, Qt::ElideRight, TextWidth()) == text;
  if (text.isEmpty() || whole) {
    QToolTip::hideText();
    Event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, viewport(),
                       QRect(ImageX(index), ImageY(index), FThumbWidth, FThumbHeight));
  }
  return true;
}

void TImageEnMView::wheelEvent(QWheelEvent* Event) {
  // A view that cannot move that way (all its cells shown, or at its end) leaves the wheel to the
  // window around it, which then scrolls instead: a grid grown to show every cell inside a scrolled
  // page would otherwise swallow the wheel and hold the page still.
  const int32_t Delta = Event->angleDelta().y();
  if (Delta == 0 || (Delta > 0 && FViewY <= 0) || (Delta < 0 && FViewY >= MaxViewY())) {
    FWheelDelta = 0;
    Event->ignore();
    return;
  }
  // Fine wheels and touchpads send small steps, which add up here until they make a notch of 120.
  // Three events of -50 reach -150, scroll one row down and leave -30 for the next event.
  FWheelDelta += Delta;
  const int32_t row = FThumbHeight + FVertBorder;
  while (std::abs(FWheelDelta) >= 120) {
    const bool down = FWheelDelta < 0;
    FWheelDelta += down ? 120 : -120;
    SetViewY(static_cast<int32_t>(std::clamp<int64_t>(int64_t(FViewY) + (down ? row : -row), 0, INT32_MAX)));
  }
  Event->accept();
}

// --- Painting ---

const QImage& TImageEnMView::ShadowImage() {
  const int32_t s = ShadowSize();
  const QSize size(FThumbWidth + s, FThumbHeight + s);
  if (FShadow.size() == size && FShadowColor == FSoftShadowColor && FShadowIntensity == FSoftShadowIntensity)
    return FShadow;
  FShadow = QImage(size, QImage::Format_ARGB32_Premultiplied);
  FShadow.fill(0);
  const QColor base = ColorOf(FSoftShadowColor);
  // Full intensity gives a strength of 0.6, so the darkest pixel has an alpha of 153. For s = 4
  // the outermost column is weighted 1 / 5, which gives 31, and the weight rises by a fifth per
  // pixel until it reaches 1.
  const double strength = FSoftShadowIntensity / 100.0 * 0.6;
  // The cell's shape moved by s to the right and down, fading out over its last s pixels.
  for (int32_t y = s; y < size.height(); ++y) {
    const double fy = std::min(1.0, double(size.height() - y) / (s + 1));
    QRgb* line = reinterpret_cast<QRgb*>(FShadow.scanLine(y));
    for (int32_t x = s; x < size.width(); ++x) {
      const double fx = std::min(1.0, double(size.width() - x) / (s + 1));
      const int a = static_cast<int>(std::lround(255 * strength * fx * fy));
      // The image's format expects colours already multiplied by alpha; plain values would come
      // out too bright.
      line[x] = qPremultiply(qRgba(base.red(), base.green(), base.blue(), a));
    }
  }
  FShadowSize = size;
  FShadowColor = FSoftShadowColor;
  FShadowIntensity = FSoftShadowIntensity;
  return FShadow;
}

void TImageEnMView::paintEvent(QPaintEvent* Event) {
  if (FLockPaint > 0) return;
  QPainter painter(viewport());
  PaintView(painter, Event->rect());
}

void TImageEnMView::PaintView(QPainter& Painter, const QRect& Area) {
  Painter.fillRect(Area, ColorOf(FBackground));
  if (FItems.empty()) return;
  ++FShowCounter;
  const int32_t cols = ColumnCount();
  const int64_t rowH = int64_t(FThumbHeight) + FVertBorder;
  const int32_t s = ShadowSize();
  // The span is widened by the shadow and the selection frame, which reach beyond the cell.
  // Otherwise a repaint of a narrow strip would erase them where they belong to a row just outside
  // it.
  const int64_t top = int64_t(Area.top()) + FViewY - FVertBorder - s - FSelectionWidth;
  const int64_t bottom = int64_t(Area.bottom()) + FViewY + FSelectionWidth;
  const int64_t firstRow = std::max<int64_t>(0, top / rowH);
  const int64_t lastRow = std::max<int64_t>(0, bottom / rowH);
  const QColor cellColor = ColorOf(FThumbnailsBackground);
  const QColor borderColor = ColorOf(FThumbnailsBorderColor);
  const QColor selectionColor = ColorOf(FSelectionColor);
  const QImage* shadow = s > 0 ? &ShadowImage() : nullptr;
  const int32_t textHeight = FShowText ? Painter.fontMetrics().height() : 0;
  // With the border limited to half the cell, the side strips below cannot get a negative width or
  // height.
  const int32_t bw = std::min({FThumbnailsBorderWidth, FThumbWidth / 2, FThumbHeight / 2});
  for (int64_t r = firstRow; r <= lastRow; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      const int64_t index = r * cols + c;
      if (index >= ImageCount()) return;
      TItem& item = *FItems[size_t(index)];
      item.LastShown = FShowCounter;
      const int32_t x = ImageX(static_cast<int32_t>(index));
      const int32_t y = ImageY(static_cast<int32_t>(index));
      const QRect cell(x, y, FThumbWidth, FThumbHeight);
      if (shadow) Painter.drawImage(x, y, *shadow);
      Painter.fillRect(cell, cellColor);
      if (bw > 0) {
        Painter.fillRect(x, y, FThumbWidth, bw, borderColor);
        Painter.fillRect(x, y + FThumbHeight - bw, FThumbWidth, bw, borderColor);
        Painter.fillRect(x, y + bw, bw, FThumbHeight - 2 * bw, borderColor);
        Painter.fillRect(x + FThumbWidth - bw, y + bw, bw, FThumbHeight - 2 * bw, borderColor);
      }
      const TRect area = PictureArea(x, y);
      TRect imageRect = area;
      if (!item.Image.isNull()) {
        // The area may have shrunk since the thumbnail was made, so its size is fitted again. It
        // is drawn unscaled if it still fits and is scaled down otherwise, then centred in the
        // area.
        const QSize fitted = FitThumbnailSize(item.Image.width(), item.Image.height(), area.Width(), area.Height());
        const int32_t ix = area.Left + (area.Width() - fitted.width()) / 2;
        const int32_t iy = area.Top + (area.Height() - fitted.height()) / 2;
        imageRect = TRect(ix, iy, ix + fitted.width(), iy + fitted.height());
        if (fitted == item.Image.size())
          Painter.drawImage(ix, iy, item.Image);
        else if (!fitted.isEmpty())
          Painter.drawImage(QRect(QPoint(ix, iy), fitted), item.Image);
      }
      if (FShowText && !item.BottomText.isEmpty()) {
        const int32_t width = TextWidth();
        const QRect line(x + bw, area.Bottom, width, textHeight);
        Painter.setPen(ColorOf(clBlack));
        Painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine,
                         Painter.fontMetrics().elidedText(item.BottomText, Qt::ElideRight, width));
      }
      if (item.Selected && FSelectionWidth > 0) {
        const int32_t sw = FSelectionWidth;
        // The frame grows outwards by one pixel less than its width, so it also covers the cell's
        // outermost pixel: at a width of 3, two pixels lie outside and one inside.
        const QRect outer = cell.adjusted(-(sw - 1), -(sw - 1), sw - 1, sw - 1);
        Painter.fillRect(outer.left(), outer.top(), outer.width(), sw, selectionColor);
        // QRect's bottom and right are the last pixels inside the rectangle, hence the + 1 here
        // and in the right strip.
        Painter.fillRect(outer.left(), outer.bottom() - sw + 1, outer.width(), sw, selectionColor);
        Painter.fillRect(outer.left(), outer.top() + sw, sw, outer.height() - 2 * sw, selectionColor);
        Painter.fillRect(outer.right() - sw + 1, outer.top() + sw, sw, outer.height() - 2 * sw, selectionColor);
      }
      // The handlers paint last, on top of the finished cell. The second one also gets the
      // rectangle of the picture as drawn, or the whole picture area if the cell has none yet.
      if (OnImageDraw) OnImageDraw(this, static_cast<int32_t>(index), x, y, Painter);
      if (OnImageDraw2) OnImageDraw2(this, static_cast<int32_t>(index), x, y, imageRect, Painter);
    }
  }
}
