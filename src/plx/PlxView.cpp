/*
 * Shows and edits a document of pages: it keeps the page and layer selection, paints the pages
 * into a buffer and sends finished frames to a canvas. Changes run inside Bracketed, so the
 * closing update fits the view (DoUpdate) and then paints or postpones a frame (AfterUpdate).
 * Paint fills the buffer, and Flush copies it, draws the handles over the copy and hands that to
 * the canvas. Selection lists only refer to objects that the page collection holds, so they must
 * be emptied before pages are destroyed. Clipboard data is the XML of an object list, read back
 * through the class registry.
 */
#include "plx/PlxView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/base/StringList.h"
#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

// Floor and ceiling of a screen coordinate, held inside the 32-bit range.
int32_t ViewCornerFloor(double Value) {
  // NaN would pass through std::clamp unchanged, and casting it to an integer is undefined, so
  // values that are not finite become 0 first. The limits are 2^30 either way, which leaves room
  // for the + 1 that HandleRect adds.
  if (!std::isfinite(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::floor(Value), -1073741824.0, 1073741824.0));
}

int32_t ViewCornerCeil(double Value) {
  if (!std::isfinite(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::ceil(Value), -1073741824.0, 1073741824.0));
}

// The tests run from the outside in, so a corner without an image object or without a bitmap
// counts as empty and is never dereferenced.
bool ViewCornerImageEmpty(const TPlxImage* Image) { return !Image || !Image->Bitmap() || Image->Bitmap()->Empty(); }

}  // namespace

void TPlxViewCorner::Construct() {
  TPlxObject::Construct();
  mImage = TPlxImage::Create(this);
  TBitmap32* bitmap = mImage->Bitmap();
  // The handle picture is rotated by Paint, so its resampler and blend mode are set once here on
  // the image's own bitmap.
  PlxSetBitmap32Resampler(bitmap, TResamplerClass::TDraftResampler, pamTransparentEdge, TKernelClass::TCubicKernel);
  PlxSetDrawModes(bitmap, dmBlend, cmBlend);
}

void TPlxViewCorner::Destruct() {
  if (mImage) mImage->Free();
  mImage = nullptr;
  TPlxObject::Destruct();
}

QString TPlxViewCorner::ImageFileName() const { return mImage->FileName(); }

void TPlxViewCorner::SetImageFileName(const QString& Value) { mImage->LoadImageEn(Value, true); }

TRect TPlxViewCorner::HandleRect(const TFloatPoint& Point) const {
  double hw = 0, hh = 0;
  switch (Style) {
    case vcs_Rect:
      hw = hh = RectSize;
      break;
    case vcs_Image:
      if (ViewCornerImageEmpty(mImage)) return TRect();
      // Integer division: a picture 5 wide gives 2, and at Point.X 10 the sides become 8 and 13,
      // so the + 1 at the right edge restores the odd column.
      hw = mImage->Bitmap()->Width() / 2;
      hh = mImage->Bitmap()->Height() / 2;
      break;
    case vcs_None:
      return TRect();
  }
  return TRect(ViewCornerFloor(Point.X - hw), ViewCornerFloor(Point.Y - hh), ViewCornerCeil(Point.X + hw) + 1,
               ViewCornerCeil(Point.Y + hh) + 1);
}

void TPlxViewCorner::Paint(TBitmap32* Buffer, const TFloatPoint& Point, float Angle) {
  if (!Buffer) return;
  if (Style == vcs_Rect) {
    const TRect r = HandleRect(Point);
    // The fill goes first because the frame is drawn on the same rectangle and would otherwise be
    // covered. Angle has no effect on this style.
    Buffer->FillRectTS(r, FillColor);
    Buffer->FrameRectTS(r, StrokeColor);
  } else if (Style == vcs_Image && !ViewCornerImageEmpty(mImage)) {
    const TBitmap32& image = *mImage->Bitmap();
    const double hw = image.Width() / 2, hh = image.Height() / 2;
    TAffineTransformation t;
    // The picture turns about its own centre before it is moved, so that centre lands on Point at
    // any angle. A 16 x 16 picture at (100, 50) is rotated about (8, 8) and then shifted by (92,
    // 42).
    t.Rotate(hw, hh, Angle);
    t.Translate(Point.X - hw, Point.Y - hh);
    Transform(*Buffer, image, t);
  }
}

// Gives the corner's cursor on a hit and crNone otherwise. For vcs_Rect the border counts as
// inside: RectSize 4 around x = 100 accepts 96 to 104.
TCursor TPlxViewCorner::HitTest(const TFloatPoint& Mouse, const TFloatPoint& Point) const {
  const double dx = std::fabs(double{Mouse.X} - Point.X), dy = std::fabs(double{Mouse.Y} - Point.Y);
  bool hit = false;
  if (Style == vcs_Rect)
    hit = dx <= RectSize && dy <= RectSize;
  else if (Style == vcs_Image && !ViewCornerImageEmpty(mImage))
    hit = dx <= mImage->Bitmap()->Width() && dy <= mImage->Bitmap()->Height();
  return hit ? Cursor : crNone;
}

// --- TPlxView -------------------------------------------------------------------------------------

const QString kPlxClipboardPages = QStringLiteral("PlxExt - Page Collection");
// Copy writes under these two format names, and IsPaste and PasteData look for the same ones.
// Changing one stops data copied under the old name from being pasted.
const QString kPlxClipboardLayers = QStringLiteral("PlxExt - Layer Collection");

namespace {

// Property names in the saved document. kViewDatabase also names the value in history notes, so
// DatabaseChanging, DatabaseChanged and DoHistoryAction must keep using the same one.
const QString kViewDatabase = QStringLiteral("Database");
const QString kViewUserData = QStringLiteral("UserData");

// The clipboard lives on the main thread of a GUI application; elsewhere there is none.
QClipboard* ViewClipboard() {
  // The cast gives null both when no application object exists and when the application is not a
  // GUI one. Callers treat a null clipboard as a failed operation.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return nullptr;
  return QGuiApplication::clipboard();
}

// An empty rectangle is not ignored: its corners count like any others. (0, 0, 0, 0) joined with
// (10, 10, 20, 20) gives (0, 0, 20, 20).
TFloatRect ViewUnion(const TFloatRect& A, const TFloatRect& B) {
  return TFloatRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                    std::max(A.Bottom, B.Bottom));
}

// The sums are made in double and rounded to float once, at the end.
TFloatRect ViewMoved(const TFloatRect& R, double Dx, double Dy) {
  return TFloatRect(static_cast<float>(R.Left + Dx), static_cast<float>(R.Top + Dy), static_cast<float>(R.Right + Dx),
                    static_cast<float>(R.Bottom + Dy));
}

// The objects of class T among the children of a list element, read into a list without owner
// (which owns them). Nil when Xml is no XML or its root is no list; other classes are skipped
// without being made.
template <class T>
TPlxObjectList2* ViewReadClipboardList(const QByteArray& Xml) {
  TPlxXml xml;
  xml.LoadFromData(Xml);
  const TPlxXmlNote root = xml.Root();
  if (!root || root.Name() != TPlxObjectList2::StaticClassName()) return nullptr;
  TPlxObjectList2* list = TPlxObjectList2::Create(nullptr);
  try {
    for (const TPlxXmlNote& child : root.ChildNodes()) {
      if (!child.IsElement()) continue;
      const TPlxClassInfo* info = FindPlxClass(child.Name());
      // The element name comes from outside the program, so it may be unknown or belong to a class
      // that cannot be created.
      if (!info || !info->Create) continue;
      TPlxObject* item = info->Create(list);
      auto* wanted = dynamic_cast<T*>(item);
      // Whether a class derives from T shows only on an instance. An object of another kind is
      // therefore taken out of the list, so that no pointer to it stays there, and then freed.
      if (!wanted) {
        list->Remove(item);
        item->Free();
        continue;
      }
      wanted->LoadNote(child, nullptr);
    }
  } catch (...) {
    // Nobody else knows the list yet, so it is released here, and the error goes on to PasteData,
    // which turns it into false.
    list->Free();
    throw;
  }
  return list;
}

}  // namespace

// Installs the handlers before the base class attaches. Units always read as pixels and setting
// them does nothing; the DPI getter leaves the caller's value as it was. Design scale and viewport
// are written straight to the members, without the bracketed update that SetDesignScale,
// SetViewShift and SetViewScale run.
void TPlxView::Attach() {
  OnSetUnits = [](TPlxGraphic*, TPlxUnits) {};
  OnGetUnits = [](TPlxGraphic*, TPlxUnits& Units) { Units = u_Px; };
  OnSetDpi = [](TPlxGraphic*, float) {};
  OnGetDpi = [](TPlxGraphic*, float&) {};
  OnSetDesign = [this](TPlxGraphic*, float Scale) { mDesignScale = Scale; };
  OnGetDesign = [this](TPlxGraphic*, float& Scale) { Scale = mDesignScale; };
  OnSetViewport = [this](TPlxGraphic*, const TFloatPoint& Shift, const TFloatPoint& Scale) {
    mViewShift = Shift;
    mViewScale = Scale;
  };
  OnGetViewport = [this](TPlxGraphic*, TFloatPoint& Shift, TFloatPoint& Scale) {
    Shift = mViewShift;
    Scale = mViewScale;
  };
  TPlxGraphic::Attach();
}

void TPlxView::Construct() {
  TPlxGraphic::Construct();
  OnPaint32 = nullptr;
  OnLoadPlxImageFile = nullptr;
  Canvas = nullptr;
  mBuffer = std::make_unique<TBitmap32>();
  PlxSetBitmap32Resampler(mBuffer.get(), TResamplerClass::TLinearResampler, pamTransparentEdge,
                          TKernelClass::TCubicKernel);
  PlxSetDrawModes(mBuffer.get(), dmOpaque, cmBlend);
  mHistory = std::make_unique<TPlxHistory>();
  History = mHistory.get();
  // The view's own handler is tested when an action happens, not now, so it can be assigned or
  // removed at any later time.
  mHistory->OnAction = [this](TPlxHistory*, TPlxHistoryAction Action) {
    if (OnHistoryAction) OnHistoryAction(this, Action);
  };
  mDesignScale = 1;
  mColor = 0xFF000000u;
  for (auto*& corner : mCorner) corner = TPlxViewCorner::Create(this);
  mCornerCrop = TPlxViewCorner::Create(this);
  mViewScale = TFloatPoint(1, 1);
  mViewShift = TFloatPoint(0, 0);
  mViewMode = vm_Fit;
  mPages = TPlxPageCollection::Create(this);
  mActivePages = TPlxObjectList2::Create(this);
  mActiveLayers = TPlxObjectList2::Create(this);
  mFormat = TPlxFormatPrint::Create(this);
  mDatabase = std::make_unique<TStringList>();
  // The two handlers work as a pair: DatabaseChanging opens an update and a history change, and
  // DatabaseChanged closes both. An edit that raised only one of them would leave the update count
  // unbalanced.
  mDatabase->OnChanging = [this](TStringList*) { DatabaseChanging(); };
  mDatabase->OnChange = [this](TStringList*) { DatabaseChanged(); };
  OnChangeActivePage = nullptr;
  OnChangeActiveLayer = nullptr;
  OnHistoryAction = nullptr;
  mSelectLayerTranparent = true;
  UserData.clear();
  // Enabled last, when every member that the view's history code uses exists.
  mHistory->SetEnable(true);
}

void TPlxView::Destruct() {
  // Nothing repaints while the members go.
  BeginUpdate();
  // Clear(false) drops the entries without destroying them. The selected pages and layers belong
  // to the page collection, which is freed further down.
  mActiveLayers->Clear(false);
  mActivePages->Clear(false);
  // The database goes before the pages because its change handler walks mPages.
  mDatabase.reset();
  auto free = [](auto*& Member) {
    if (Member) Member->Free();
    Member = nullptr;
  };
  free(mFormat);
  free(mPages);
  free(mActiveLayers);
  free(mActivePages);
  for (auto*& corner : mCorner) free(corner);
  free(mCornerCrop);
  mBuffer.reset();
  mFlushFrame.reset();
  // History is a plain pointer to the object mHistory owns. It is cleared first, so that code
  // testing History finds null and not a destroyed object.
  History = nullptr;
  mHistory.reset();
  TPlxGraphic::Destruct();
}

// --- Settings -------------------------------------------------------------------------------------

void TPlxView::SetDesignScale(float Value) {
  // An unchanged value returns without an update, so it costs no repaint. The other setters below
  // follow the same pattern, with the DoSet method doing the bracketed change.
  if (Value != mDesignScale) DoSetDesignScale(Value, mDesignScale);
}
void TPlxView::DoSetDesignScale(float Value, float /*Old*/) {
  Bracketed(1, [&] { mDesignScale = Value; });
}
void TPlxView::SetColor(TColor32 Value) {
  if (Value != mColor) DoSetColor(Value, mColor);
}
void TPlxView::DoSetColor(TColor32 Value, TColor32 /*Old*/) {
  Bracketed(1, [&] { mColor = Value; });
}
void TPlxView::SetViewMode(TPlxViewMode Value) {
  if (Value != mViewMode) DoSetViewMode(Value, mViewMode);
}
void TPlxView::DoSetViewMode(TPlxViewMode Value, TPlxViewMode /*Old*/) {
  Bracketed(1, [&] { mViewMode = Value; });
}
// In vm_Fit a shift set here does not last: with an active page and a buffer that is not empty,
// DoUpdate computes the shift anew. In vm_Stretch only the scale is recomputed and the shift is
// kept.
void TPlxView::SetViewShift(const TFloatPoint& Value) {
  if (Value.X != mViewShift.X || Value.Y != mViewShift.Y) DoSetViewShift(Value, mViewShift);
}
void TPlxView::DoSetViewShift(const TFloatPoint& Value, const TFloatPoint& /*Old*/) {
  Bracketed(1, [&] { mViewShift = Value; });
}
void TPlxView::SetViewScale(const TFloatPoint& Value) {
  if (Value.X != mViewScale.X || Value.Y != mViewScale.Y) DoSetViewScale(Value, mViewScale);
}
void TPlxView::DoSetViewScale(const TFloatPoint& Value, const TFloatPoint& /*Old*/) {
  Bracketed(1, [&] { mViewScale = Value; });
}

TPlxViewCorner* TPlxView::GetCorner(int32_t Index) const {
  // Any index outside 0 to 11 gives null, so callers have to test the result.
  return Index >= 0 && Index < 12 ? mCorner[static_cast<size_t>(Index)] : nullptr;
}

// --- Update run -----------------------------------------------------------------------------------

void TPlxView::DoUpdate() {
  // Without an active page, or with an empty buffer, the scale and shift stay as they are.
  if (mActivePages->Count() > 0 && !mBuffer->Empty()) {
    const double W = mBuffer->Width(), H = mBuffer->Height();
    std::vector<TPlxPage*> pages;
    TFloatRect u(0, 0, 0, 0);
    for (TPlxObject* item : mActivePages->Items()) {
      auto* page = dynamic_cast<TPlxPage*>(item);
      if (!page) continue;
      // The pages and their layers are held in an update while the view's scale changes. Each page
      // opened here is remembered in pages so that close can end exactly those, layers first and
      // then the page.
      page->BeginUpdate();
      page->BeginUpdateLayers();
      pages.push_back(page);
      // u starts as an empty rectangle at the origin, so the area fitted always includes the point
      // (0, 0).
      u = ViewUnion(u, page->Position());
    }
    auto close = [&] {
      for (TPlxPage* page : pages) {
        page->EndUpdateLayers(0);
        page->EndUpdate(0);
      }
    };
    try {
      const double w = double{u.Right} - u.Left, h = double{u.Bottom} - u.Top;
      // Guards the divisions below: an area without width or height leaves the viewport unchanged.
      if (w > 0 && h > 0) {
        if (mViewMode == vm_Stretch) {
          // Each axis gets its own factor. A buffer of 800 x 600 and an area of 400 x 200 give the
          // scale (2, 3).
          mViewScale = TFloatPoint(static_cast<float>(W / w), static_cast<float>(H / h));
        } else if (mViewMode == vm_Fit) {
          // The smaller factor fits both axes, and the rest is split evenly. For 800 x 600 and 400
          // x 200, s is min(2, 3) = 2, the scaled area is 800 x 400 and the shift is (0, 100).
          const double s = std::min(W / w, H / h);
          const double fw = w * s, fh = h * s;
          mViewShift = TFloatPoint(static_cast<float>(W / 2 - fw / 2), static_cast<float>(H / 2 - fh / 2));
          mViewScale = TFloatPoint(static_cast<float>(s), static_cast<float>(s));
        }
      }
    } catch (...) {
      // The pages must leave their update on failure too, or they would stay locked.
      close();
      throw;
    }
    close();
  }
  TPlxGraphic::DoUpdate();
}

// Paints the frame, or only marks it as pending when the canvas asks to defer. An error in
// painting is held back until the base class has finished its own part of the update, and is then
// thrown again.
void TPlxView::AfterUpdate() {
  std::exception_ptr failure;
  try {
    if (Canvas && Canvas->DeferFrame())
      mFramePending = true;
    else
      Paint(mBuffer.get(), pf_Bitmap);
  } catch (...) {
    failure = std::current_exception();
  }
  TPlxGraphic::AfterUpdate();
  if (failure) std::rethrow_exception(failure);
}

void TPlxView::RenderPendingFrame() {
  // Several deferred updates leave one flag, so they cost a single paint. Paint clears the flag.
  if (mFramePending) Paint(mBuffer.get(), pf_Bitmap);
}

void TPlxView::Resize(int32_t Width, int32_t Height) {
  // The update that closes the bracket paints the whole buffer over its background colour, so a new
  // buffer is not zeroed first; during an update of its own no further update follows, and it is.
  const bool Repainted = !Updating();
  // Negative sizes become 0. The last argument asks for zeroed pixels and is set only when no
  // repaint follows directly.
  Bracketed(1, [&] { mBuffer->SetSize(std::max(Width, 0), std::max(Height, 0), !Repainted); });
}

// pf_Bitmap clears the target, draws the pages and ends with a Flush; pf_Corner draws on top of
// what is there. Flush calls back with pf_Corner alone, which does not flush again, so the two
// methods do not recurse endlessly.
void TPlxView::Paint(TBitmap32* Target, TPlxPaintFlag Flag) {
  if (!Target) return;
  if (Flag.testFlag(pf_Bitmap)) Target->Clear(mColor);
  // A clip rectangle left on the bitmap would otherwise cut off handles.
  if (Flag.testFlag(pf_Corner)) Target->ResetClipRect();
  // Pages and layers draw with their target's resampler: any bitmap painted takes the buffer's for
  // the paint, so that it gets the buffer's pixels.
  const TResampler resampler = Target->Resampler();
  if (Target != mBuffer.get()) Target->SetResampler(mBuffer->Resampler());
  // Cleared before the pages draw, so that an update deferred during the paint can set it again
  // and is not lost.
  if (Target == mBuffer.get() && Flag.testFlag(pf_Bitmap)) mFramePending = false;
  try {
    mPages->Paint(Target, Flag);
  } catch (...) {
    // The target may belong to a caller, so its own resampler is put back on the failure path as
    // well as on the normal one.
    Target->SetResampler(resampler);
    throw;
  }
  Target->SetResampler(resampler);
  if (Flag.testFlag(pf_Bitmap)) Flush();
}

void TPlxView::Flush() {
  if (!Canvas) return;
  // The frame is kept for the next flush, so that its memory is not made anew for every frame; a
  // handler that replaces it hands over the bitmap that is drawn and kept instead.
  if (!mFlushFrame) mFlushFrame = std::make_unique<TBitmap32>();
  // Handles and whatever OnPaint32 draws go on this copy. mBuffer keeps the bare pages and can be
  // flushed again without a repaint.
  mFlushFrame->Assign(*mBuffer);
  Paint(mFlushFrame.get(), pf_Corner);
  if (OnPaint32) OnPaint32(mFlushFrame);
  // OnPaint32 receives the owning pointer itself and may leave it empty. Then nothing is drawn,
  // and the next flush makes a new frame.
  if (mFlushFrame) Canvas->DrawFrame(*mFlushFrame);
}

// Gives each page the new size, measured in print mode, as one history change. Pages already in
// print mode stay in it; the others are switched only for the assignment and switched back even
// when it fails.
void TPlxView::ApplyPageSize(const TFloatPoint& Size) {
  Bracketed(2, [&] {
    // change is true only when BeginChange opened a change, and only then may EndChange follow.
    const bool change = History && History->BeginChange(nullptr);
    try {
      // Walks a copy of the list, so that a change to the collection during resizing cannot
      // invalidate the loop.
      for (TPlxObject* item : std::vector<TPlxObject*>(mPages->Items())) {
        auto* graphic = dynamic_cast<TPlxGraphic*>(item);
        const bool switched = graphic && !graphic->GetPrintMode();
        if (switched) graphic->SetPrintMode(true);
        try {
          if (auto* g1 = dynamic_cast<TPlxGraphic1*>(item)) g1->SetLocationSize(Size);
        } catch (...) {
          if (switched) graphic->SetPrintMode(false);
          throw;
        }
        if (switched) graphic->SetPrintMode(false);
      }
    } catch (...) {
      if (change) History->EndChange();
      throw;
    }
    if (change) History->EndChange();
  });
}

void TPlxView::FormatSizeChanged(TPlxFormatPage* Format) {
  // Only the view's own print format sets the page size; a notice from any other format object is
  // ignored.
  if (Format == mFormat) ApplyPageSize(Format->Size());
}

// --- Document -------------------------------------------------------------------------------------

void TPlxView::Empty() {
  Bracketed(0, [&] {
    // The old notes refer to pages about to be destroyed, so they go first. The pause then keeps
    // the swap of pages out of the history until the block ends.
    History->Clear();
    TPlxHistoryPause pause(History);
    mPages->Clear(true);
    TPlxPage* page = TPlxPage::Create(this);
    page->SetVisible(true);
  });
}

bool TPlxView::Load(const QString& FileName, TPlxPacked* Pack) {
  // The history is cleared before the file is read, so it is gone even when loading fails. The
  // pause lasts until the method returns and so covers the closing update too.
  History->Clear();
  TPlxHistoryPause pause(History);
  bool result = false;
  Bracketed(1, [&] { result = TPlxGraphic::Load(FileName, Pack); });
  return result;
}

void TPlxView::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  if (mPages->ValidCount() > 0) mPages->SaveNoteChild(Note, Pack);
  Note.SetProperty(kViewDatabase, mDatabase->Text(), QString());
  Note.SetProperty(kViewUserData, UserData, QString());
  mFormat->SaveNoteChild(Note, Pack);
}

void TPlxView::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  // The selection must be empty before Clear(true) destroys the pages it points to. Layers go
  // first: UnSelectPage ends in UnSelectLayer(true), which then finds nothing selected and raises
  // no event.
  UnSelectLayer(false);
  UnSelectPage(false);
  TPlxGraphic::LoadNoteProp(Note, Pack);
  mPages->Clear(true);
  mPages->LoadNoteChild(Note, Pack);
  PlxKeepOnly<TPlxPage>(mPages);
  // Setting the text runs DatabaseChanged, which fills tagged text layers. It therefore has to
  // follow the loading of the pages.
  mDatabase->SetText(Note.GetProperty(kViewDatabase, QString()));
  UserData = Note.GetProperty(kViewUserData, QString());
  mFormat->LoadNoteChild(Note, Pack);
}

void TPlxView::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // Replacing the text goes through the database's change handlers, so the tagged text layers
    // follow an undo or redo as they follow an edit.
    if (Note->GetValue(this, kViewDatabase, Action, value)) mDatabase->SetText(PlxVariantToString(value));
  }
  TPlxGraphic::DoHistoryAction(Action, Note);
}

// Runs before the database text changes. The update opened here stays open until DatabaseChanged,
// and mDatabaseChange carries over whether a history change was opened. The old text has to be
// recorded now, since it is gone afterwards.
void TPlxView::DatabaseChanging() {
  BeginUpdate();
  mDatabaseChange = History && History->BeginChange(this);
  if (mDatabaseChange) History->ActiveNote()->SetValue(this, kViewDatabase, QString(), mDatabase->Text());
}

void TPlxView::DatabaseChanged() {
  std::exception_ptr failure;
  try {
    for (TPlxObject* pageItem : mPages->Items()) {
      auto* page = dynamic_cast<TPlxPage*>(pageItem);
      if (!page) continue;
      for (TPlxObject* item : page->Layers()->Items()) {
        auto* text = dynamic_cast<TPlxLayerText*>(item);
        // A layer with a tag shows the database value of that tag; a layer with an empty tag keeps
        // its own text.
        if (text && !text->DatabaseTag().isEmpty()) text->Text()->SetText(mDatabase->Values(text->DatabaseTag()));
      }
    }
  } catch (...) {
    // The error waits until the history change and the update are closed. Leaving here would keep
    // both open.
    failure = std::current_exception();
  }
  if (mDatabaseChange) {
    mDatabaseChange = false;
    History->ActiveNote()->SetValue(this, kViewDatabase, mDatabase->Text(), QString());
    History->EndChange();
  }
  EndUpdate(2);
  if (failure) std::rethrow_exception(failure);
}

// --- Selection ------------------------------------------------------------------------------------

int32_t TPlxView::GetActivePageCount() const { return mActivePages->Count(); }
int32_t TPlxView::GetActiveLayerCount() const { return mActiveLayers->Count(); }
// The selection is sorted after each change, so this is the first page in that order, not the one
// selected last. Null when nothing is selected.
TPlxPage* TPlxView::GetActivePage() const { return dynamic_cast<TPlxPage*>(mActivePages->Item(0)); }
TPlxObject* TPlxView::GetActiveLayer() const { return mActiveLayers->Item(0); }
// Returns a copy, so a caller may change the selection while walking through it.
std::vector<TPlxObject*> TPlxView::ActiveLayers() const { return mActiveLayers->Items(); }

// True only when Page was added. With MultyMode a selected page is toggled off, which gives false.
// Without it a selected page stays as it is, together with any others, while a new one replaces
// the whole selection and is made visible.
bool TPlxView::SelectPage(TPlxObject* Page, bool MultyMode) {
  if (!Page) return false;
  bool result = false;
  Bracketed(1, [&] {
    const bool active = mActivePages->IndexOf(Page) >= 0;
    auto add = [&] {
      mActivePages->Add(Page);
      if (auto* page = dynamic_cast<TPlxObject5*>(Page)) page->SetVisible(true);
      result = true;
    };
    if (!MultyMode) {
      if (!active) {
        UnSelectPage(false);
        add();
      }
    } else if (!active) {
      add();
    } else {
      DeSelectPage(Page, true);
    }
    mActivePages->Sort();
    if (OnChangeActivePage) OnChangeActivePage(this);
  });
  return result;
}

void TPlxView::DeSelectPage(TPlxObject* Page, bool Signal) {
  if (Page && mActivePages->IndexOf(Page) >= 0) {
    Bracketed(1, [&] {
      auto* page = dynamic_cast<TPlxObject5*>(Page);
      if (page && page->Visible()) page->SetVisible(false);
      mActivePages->Remove(Page);
      mActivePages->Sort();
      if (Signal && OnChangeActivePage) OnChangeActivePage(this);
    });
  }
  // Runs on every call, also when Page is null or was not selected, and raises the layer event
  // whatever Signal says.
  UnSelectLayer(true);
}

void TPlxView::UnSelectPage(bool Signal) {
  if (mActivePages->Count() == 0) return;
  Bracketed(1, [&] {
    while (mActivePages->Count() > 0) {
      TPlxObject* first = mActivePages->Item(0);
      DeSelectPage(first, false);
      // DeSelectPage normally removed the entry already. Removing it again makes sure that the
      // loop comes to its end.
      mActivePages->Remove(first);
    }
    if (Signal && OnChangeActivePage) OnChangeActivePage(this);
  });
}

// The drag mode for a layer selected alone. Layers of other classes keep the mode they have.
void TPlxView::SingleDragMode(TPlxObject* Layer) {
  if (auto* curve = dynamic_cast<TPlxLayerCurve*>(Layer))
    curve->SetDragMode(ldm_Polygon);
  else if (auto* bitmap = dynamic_cast<TPlxLayerBitmap*>(Layer))
    bitmap->SetDragMode(ldm_Transform);
}

// True only when Layer was added. For a selected layer MultyMode toggles it off; without MultyMode
// the whole selection stays unchanged.
bool TPlxView::SelectLayer(TPlxObject* Layer, bool MultyMode) {
  if (!Layer) return false;
  bool result = false;
  Bracketed(1, [&] {
    if (mActiveLayers->IndexOf(Layer) >= 0) {
      if (MultyMode) DeSelectLayer(Layer, true);
      // Leaves only the lambda: the bracket still closes and the method returns false.
      return;
    }
    if (MultyMode) {
      mActiveLayers->Add(Layer);
      if (mActiveLayers->Count() == 1) {
        SingleDragMode(Layer);
      } else {
        // All selected layers are switched, not just the new one, because the first had its
        // single-layer mode until the second joined.
        for (TPlxObject* item : mActiveLayers->Items())
          if (auto* layer = dynamic_cast<TPlxLayer*>(item)) layer->SetDragMode(ldm_MultyTransform);
      }
    } else {
      UnSelectLayer(false);
      mActiveLayers->Add(Layer);
      SingleDragMode(Layer);
    }
    mActiveLayers->Sort();
    if (OnChangeActiveLayer) OnChangeActiveLayer(this);
    result = true;
  });
  return result;
}

void TPlxView::DeSelectLayer(TPlxObject* Layer, bool Signal) {
  if (!Layer || mActiveLayers->IndexOf(Layer) < 0) return;
  Bracketed(1, [&] {
    mActiveLayers->Remove(Layer);
    if (auto* layer = dynamic_cast<TPlxLayer*>(Layer)) layer->SetDragMode(ldm_None);
    // The layer is already out of the list, so the count is that of the rest. One that remains
    // alone gets its single-layer drag mode back.
    if (mActiveLayers->Count() == 1) SingleDragMode(mActiveLayers->Item(0));
    mActiveLayers->Sort();
    if (Signal && OnChangeActiveLayer) OnChangeActiveLayer(this);
  });
}

void TPlxView::UnSelectLayer(bool Signal) {
  if (mActiveLayers->Count() == 0) return;
  Bracketed(1, [&] {
    while (mActiveLayers->Count() > 0) {
      TPlxObject* first = mActiveLayers->Item(0);
      // Called without a signal for each layer, so that listeners hear of the change once, after
      // the selection is empty.
      DeSelectLayer(first, false);
      mActiveLayers->Remove(first);
      // An animated text was drawn in place while selected; it is rebuilt for its animation.
      auto* text = dynamic_cast<TPlxLayerText*>(first);
      if (text && text->LayerAnimation() != laNone) {
        text->BeginUpdate();
        text->SetUpdateLevel(2);
        text->EndUpdate(0);
      }
    }
    if (Signal && OnChangeActiveLayer) OnChangeActiveLayer(this);
  });
}

// --- Mouse ----------------------------------------------------------------------------------------

TCursor TPlxView::HitTest(const TFloatPoint& Point, TPlxHitTestFlag /*Flag*/) { return mPages->HitTest(Point); }

void TPlxView::MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  mPages->MouseDown(Button, Shift, Point);
}

void TPlxView::MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) {
  mPages->MouseUp(Button, Shift, Point);
}

void TPlxView::MouseMove(TShiftState Shift, const TFloatPoint& Point) { mPages->MouseMove(Shift, Point); }

// --- Clipboard ------------------------------------------------------------------------------------

QByteArray TPlxView::CopyData(TPlxViewClipboardMode Mode) {
  TPlxObjectList2* source = Mode == vcm_ActivePage ? mActivePages : mActiveLayers;
  if (source->Count() == 0) return {};
  TPlxObjectList2* list = TPlxObjectList2::Create(nullptr);
  QByteArray data;
  try {
    for (TPlxObject* item : source->Items()) list->Add(item);
    TPlxXml xml;
    if (list->Save(xml, nullptr)) data = xml.SaveToData();
  } catch (...) {
    data.clear();
  }
  // The list only borrowed the objects. It is emptied without destroying them before it is freed,
  // so the document keeps its pages and layers.
  list->Clear(false);
  list->Free();
  return data;
}

bool TPlxView::Copy(TPlxViewClipboardMode Mode) {
  QClipboard* clipboard = ViewClipboard();
  if (!clipboard) return false;
  const QByteArray data = CopyData(Mode);
  // Tested before the clipboard is touched, so a failed copy leaves its present content alone.
  if (data.isEmpty()) return false;
  auto* mime = new QMimeData();
  mime->setData(Mode == vcm_ActivePage ? kPlxClipboardPages : kPlxClipboardLayers, data);
  // The clipboard takes ownership of mime, so it is not deleted here.
  clipboard->setMimeData(mime);
  return true;
}

bool TPlxView::Cut(TPlxViewClipboardMode Mode) {
  if (!ViewClipboard()) return false;
  bool result = false;
  Bracketed(0, [&] {
    // A copy of the selection, since deleting an object may change the list it came from. Nothing
    // is deleted unless Copy succeeded.
    const std::vector<TPlxObject*> items = (Mode == vcm_ActivePage ? mActivePages : mActiveLayers)->Items();
    result = Copy(Mode);
    if (!result) return;
    for (TPlxObject* item : items) {
      if (Mode == vcm_ActivePage || dynamic_cast<TPlxLayer*>(item)) item->SetDelete(true);
    }
  });
  return result;
}

// Looks only at which formats are offered, not at their data, so Paste can still return false
// afterwards.
bool TPlxView::IsPaste(TPlxViewClipboardModes Modes) const {
  QClipboard* clipboard = ViewClipboard();
  if (!clipboard) return false;
  const QMimeData* mime = clipboard->mimeData();
  if (!mime) return false;
  return (Modes.testFlag(vcm_ActivePage) && mime->hasFormat(kPlxClipboardPages)) ||
         (Modes.testFlag(vcm_ActiveLayer) && mime->hasFormat(kPlxClipboardLayers));
}

bool TPlxView::Paste(float Offset) {
  QClipboard* clipboard = ViewClipboard();
  if (!clipboard) return false;
  const QMimeData* mime = clipboard->mimeData();
  return mime && PasteData(*mime, Offset);
}

bool TPlxView::PasteData(const QMimeData& Data, float Offset) {
  // Any program can put these formats on the clipboard: data that cannot be read changes nothing.
  try {
    // When both formats are present, the pages win and the layers are not looked at.
    if (Data.hasFormat(kPlxClipboardPages)) return PastePages(Data.data(kPlxClipboardPages));
    if (Data.hasFormat(kPlxClipboardLayers)) return PasteLayers(Data.data(kPlxClipboardLayers), Offset);
  } catch (...) {
  }
  return false;
}

bool TPlxView::PastePages(const QByteArray& Xml) {
  std::unique_ptr<TPlxObjectList2, void (*)(TPlxObjectList2*)> list(ViewReadClipboardList<TPlxPage>(Xml),
                                                                     [](TPlxObjectList2* L) { L->Free(); });
  // The data is read before the selection is touched, so unreadable data leaves the selection as
  // it was. True means the list could be read, even if it held no page.
  if (!list) return false;
  Bracketed(0, [&] {
    UnSelectPage(false);
    for (int32_t i = list->Count() - 1; i >= 0; --i) {
      TPlxObject* child = list->Item(i);
      // The objects read belong to the temporary list and are freed with it, so the document gets
      // new instances filled by Assign.
      TPlxObject* page = child->NewInstance(this);
      page->Assign(child, nullptr);
    }
  });
  return true;
}

bool TPlxView::PasteLayers(const QByteArray& Xml, float Offset) {
  // Layers need a page to go to, so without an active one nothing is read or changed.
  TPlxPage* page = GetActivePage();
  if (!page) return false;
  std::unique_ptr<TPlxObjectList2, void (*)(TPlxObjectList2*)> list(ViewReadClipboardList<TPlxLayer>(Xml),
                                                                     [](TPlxObjectList2* L) { L->Free(); });
  if (!list) return false;
  Bracketed(0, [&] {
    UnSelectLayer(false);
    for (int32_t i = list->Count() - 1; i >= 0; --i) {
      TPlxObject* child = list->Item(i);
      TPlxObject* layer = child->NewInstance(page);
      layer->Assign(child, nullptr);
      auto* picture = dynamic_cast<TPlxLayerPicture*>(layer);
      auto* from = dynamic_cast<TPlxLayerPicture*>(child);
      if (picture && from) {
        // The picture's proportion settings are applied first and its location last, so it ends
        // with the source's exact rectangle before the offset is added.
        picture->SetProp(from->Prop());
        if (!from->Prop()) picture->Image()->SetAutoProp(false);
        picture->SetLocation(from->Location());
      }
      if (auto* g1 = dynamic_cast<TPlxGraphic1*>(layer)) {
        const TFloatRect r = g1->Location();
        // Moves the copy right and down without changing its size: with Offset 10, (5, 5, 25, 15)
        // becomes (15, 15, 35, 25).
        g1->SetLocation(TFloatRect(r.Left + Offset, r.Top + Offset, r.Right + Offset, r.Bottom + Offset));
      }
      // The selection was emptied above and each layer is new, so MultyMode adds here and does not
      // toggle. All pasted layers end up selected together.
      SelectLayer(layer, true);
    }
  });
  return true;
}

// --- Group geometry -------------------------------------------------------------------------------

std::vector<TPlxLayer*> TPlxView::ActiveLayerItems() const {
  std::vector<TPlxLayer*> layers;
  for (TPlxObject* item : mActiveLayers->Items())
    if (auto* layer = dynamic_cast<TPlxLayer*>(item)) layers.push_back(layer);
  return layers;
}

namespace {

// The union of the layers' bounding boxes; false when it has no positive width or height.
bool ViewGroupBound(const std::vector<TPlxLayer*>& Layers, TFloatRect& G) {
  if (Layers.empty()) return false;
  // Starts from the first layer and not from an empty rectangle, which would pull the origin into
  // the union.
  G = Layers.front()->BoundPosition();
  for (TPlxLayer* layer : Layers) G = ViewUnion(G, layer->BoundPosition());
  return G.Right - G.Left > 0 && G.Bottom - G.Top > 0;
}

}  // namespace

// Moves the selected layers as one block, so their distances to each other stay the same. For a
// Rect from 0 to 200 and a group from 10 to 50, dx is 100 - 30 = 70. Nothing happens when the
// group has no width or height.
void TPlxView::LayerCenter(const TFloatRect& Rect, TPlxViewLayerCenter Mode) {
  const std::vector<TPlxLayer*> layers = ActiveLayerItems();
  TFloatRect g;
  if (!ViewGroupBound(layers, g)) return;
  const double dx = (Rect.Left + (double{Rect.Right} - Rect.Left) / 2) - (g.Left + (double{g.Right} - g.Left) / 2);
  const double dy = (Rect.Top + (double{Rect.Bottom} - Rect.Top) / 2) - (g.Top + (double{g.Bottom} - g.Top) / 2);
  Bracketed(0, [&] {
    const bool change = History && History->BeginChange(this);
    for (TPlxLayer* layer : layers) {
      const TFloatRect p = layer->Position();
      if (Mode == vlc_Vertical)
        layer->SetPosition(ViewMoved(p, 0, dy));
      else if (Mode == vlc_Horizontal)
        layer->SetPosition(ViewMoved(p, dx, 0));
      else
        layer->SetPosition(ViewMoved(p, dx, dy));
    }
    if (change) History->EndChange();
  });
}

void TPlxView::LayerAlign(const TFloatRect& /*Rect*/, TPlxViewLayerAlign Mode) {
  const std::vector<TPlxLayer*> layers = ActiveLayerItems();
  TFloatRect g;
  if (!ViewGroupBound(layers, g)) return;
  // With these starting values the first layer sets both the minimum and the maximum. All sizes
  // are gathered before any layer changes, so the result does not depend on the order of the
  // layers.
  double minW = std::numeric_limits<double>::max(), maxW = 0;
  double minH = std::numeric_limits<double>::max(), maxH = 0;
  for (TPlxLayer* layer : layers) {
    const TFloatRect b = layer->BoundPosition();
    const double w = std::fabs(double{b.Right} - b.Left), h = std::fabs(double{b.Bottom} - b.Top);
    minW = std::min(minW, w);
    maxW = std::max(maxW, w);
    minH = std::min(minH, h);
    maxH = std::max(maxH, h);
  }
  Bracketed(0, [&] {
    const bool change = History && History->BeginChange(this);
    // The shift carries over from one layer to the next.
    double dx = 0, dy = 0;
    for (TPlxLayer* layer : layers) {
      TFloatRect p = layer->Position();
      switch (Mode) {
        // The distance from the layer's edge to the group's edge: with g.Left 10 and p.Left 35, dx
        // is -25. The other axis stays at 0.
        case vla_Left: dx = double{g.Left} - p.Left; break;
        case vla_Right: dx = double{g.Right} - p.Right; break;
        case vla_Top: dy = double{g.Top} - p.Top; break;
        case vla_Bottom: dy = double{g.Bottom} - p.Bottom; break;
        // The size modes keep the left or top edge and move the opposite one: p.Left 35 and minW
        // 40 give a right edge of 75.
        case vla_MinWidth: p.Right = static_cast<float>(p.Left + minW); break;
        case vla_MaxWidth: p.Right = static_cast<float>(p.Left + maxW); break;
        case vla_MinHeight: p.Bottom = static_cast<float>(p.Top + minH); break;
        case vla_MaxHeight: p.Bottom = static_cast<float>(p.Top + maxH); break;
      }
      // Relies on the order of the enumeration: the four edge modes must come before the size
      // modes, which must not be shifted.
      if (Mode <= vla_Bottom) p = ViewMoved(p, dx, dy);
      layer->SetPosition(p);
    }
    if (change) History->EndChange();
  });
}

// Registers both classes by name, the way ViewReadClipboardList finds classes through
// FindPlxClass.
void RegisterPlxViewClasses() {
  RegisterPlxClass<TPlxView>();
  RegisterPlxClass<TPlxViewCorner>();
}
