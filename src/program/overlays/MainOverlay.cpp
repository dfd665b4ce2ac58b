// The overlay canvas over the player and the layer template it is saved to in the project.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <atomic>

#include "program/window/Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/preview/Players.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/AppLog.h"
#include "program/routines/LibMainForm.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Folders.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxFormat.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPacked.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

void OverlayLog(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}
void OverlayLogError(const QString& Text) {
  if (AppLog) AppLog->LogE(Text);
}

// Gives null for a null view, a document without pages or a first item that is not a TPlxPage, so
// callers test one pointer instead of three conditions.
TPlxPage* OverlayFirstPage(const TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

// A missing page counts as zero layers, so callers treat it like an empty one.
int32_t OverlayLayerCount(const TPlxPage* Page) { return Page ? Page->Layers()->Count() : 0; }

// Frees a layer-engine object on leaving a scope.
struct TOverlayFree {
  void operator()(TPlxObject* Object) const {
    if (Object) Object->Free();
  }
};

// Holds the window's painting frozen and the document in one update bracket until it ends.
class TOverlayLoadFreeze {
public:
  // A null View freezes the window alone, which is how LoadTemplateFromFile uses it.
  TOverlayLoadFreeze(QWidget* Window, TPlxView* View) : FView(View) {
    LockWindowUpdateNested(Window);
    if (FView) FView->BeginUpdate();
  }
  // Closes the update bracket while the window is still locked, the reverse of the constructor's
  // order. An exception from EndUpdate is swallowed because this destructor also runs while a
  // failed load unwinds, where a second exception would end the program, and because the unlock
  // below must still happen.
  ~TOverlayLoadFreeze() {
    try {
      if (FView) FView->EndUpdate(0);
    } catch (...) {
    }
    LockWindowUpdateNested(nullptr);
  }
  // A copy would close the same bracket and release the same window lock a second time.
  TOverlayLoadFreeze(const TOverlayLoadFreeze&) = delete;
  TOverlayLoadFreeze& operator=(const TOverlayLoadFreeze&) = delete;

private:
  TPlxView* FView;
};

// The layer library's first temporary folder, else the process's temporary folder.
QString OverlayUnpackFolder() {
  QString Base = PlxManager && !PlxManager->FolderTemp.isEmpty() ? PlxManager->FolderTemp.constFirst() : GetSystemTempDir();
  // Callers append names directly to the result, so it has to end in a slash: "/tmp" becomes
  // "/tmp/", and a title folder then starts with "/tmp/Titles/".
  if (!Base.endsWith(QLatin1Char('/'))) Base += QLatin1Char('/');
  return Base;
}

}  // namespace

void TMainForm::CreateOverlayCanvas() {
  PanelPLX = new TPanel(this);
  PanelPLX->setObjectName(QStringLiteral("PanelPLX"));
  PlxProjectView = new TPlxProjectView(PanelPLX);
  PlxProjectView->setObjectName(QStringLiteral("PlxProjectView"));
  PlxProjectView->SetViewMode(vm_Stretch);
  PlxProjectView->SetColor(0);
  // Handlers are set on the view and its document, so this has to follow the creation of
  // PlxProjectView.
  BindOverlayCanvasEvents();
  CreateCanvasPopup();
  ImageLogo = new QLabel(PanelPLX);
  ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
  TimerPLXUpdate = MakeWindowTimer("TimerPLXUpdate", 400, &TMainForm::TimerPLXUpdateTimer);
  TimerPlxUpdateVisibleLayer = MakeWindowTimer("TimerPlxUpdateVisibleLayer", 10, &TMainForm::TimerPlxUpdateVisibleLayerTimer);
  TimerPlxProjectViewRealign = MakeWindowTimer("TimerPlxProjectViewRealign", 100, &TMainForm::TimerPlxProjectViewRealignTimer);
  TimerFormEditPresetResize = MakeWindowTimer("TimerFormEditPresetResize", 50, &TMainForm::TimerFormEditPresetResizeTimer);
  TimerGifAnim = MakeWindowTimer("TimerGifAnim", 100, &TMainForm::TimerGifAnimTimer);
  TimerGifClipartAnim = MakeWindowTimer("TimerGifClipartAnim", 10, &TMainForm::TimerGifClipartAnimTimer);
  // Hooked up after the view, the logo and the timers exist, so a resize reported here finds them
  // created.
  PanelPLX->OnResize = [this](TObject*) { PanelPLXResize(); };
  const QString Empty = GetProgramDir() + QStringLiteral("Data/ClearTemplate.acdt");
  // The test matters because LoadTemplateFromFile answers a missing file by emptying the document.
  // Here a missing template leaves the new view as it was created.
  if (QFileInfo(Empty).isFile()) LoadTemplateFromFile(Empty);
}

// ---- Saving ----

void TMainForm::SaveTemplateToString() {
  // Without a project there is nowhere to store the text. The quiet return counts as success in
  // SaveTemplate.
  if (!Editor) return;
  QString Text;
  // A document that cannot be written leaves the project's layers as they were and reports it.
  if (!PlxProjectView->View()->SaveToString(Text)) throw Exception(QStringLiteral("Layers save error"));
  // Stored in escaped form. LoadPlxTemplateFromString undoes it with UnescapeLayersTemplate, so
  // the two calls must stay a pair.
  Editor->SetLayersData(EscapeLayersTemplate(Text));
  Editor->PlxParamsLayers = GetPLXParamsLayers();
}

// Returns an empty string on success and a message key on failure. Exceptions stop here, so a
// caller that needs to know about a failed save has to read the result.
QString TMainForm::SaveTemplate() {
  try {
    std::lock_guard<std::recursive_mutex> Lock(LockTemplate);
    SaveTemplateToString();
  } catch (...) {
    FOverlayTextOfOpen.clear();
    return QStringLiteral("MSG_ERR_TEMPLATE_WRITE_3");
  }
  // The text the view's document stands for now (an open's load saves the document it loaded).
  FOverlayTextOfOpen = Editor ? Editor->LayersData() : QString();
  return QString();
}

// ---- Loading ----

void TMainForm::LoadTemplate(const QString& CorrectPath, bool Forced) { LoadPlxTemplateFromString(Forced, CorrectPath); }

// False when the view, its first page or the layers on that page are missing. The && then keeps
// SaveTemporaryPicturesFile from being called.
bool TMainForm::SaveOverlayDocument(const QString& FileName) {
  std::lock_guard<std::recursive_mutex> Lock(LockTemplate);
  TPlxView* View = PlxProjectView ? PlxProjectView->View() : nullptr;
  return OverlayLayerCount(View ? OverlayFirstPage(View) : nullptr) > 0 && SaveTemporaryPicturesFile(View, FileName);
}

bool TMainForm::LoadOverlayDocument(const QString& FileName, const QString& Folder) {
  TPlxView* View = PlxProjectView ? PlxProjectView->View() : nullptr;
  if (!View) return false;
  std::lock_guard<std::recursive_mutex> Lock(LockTemplate);
  // Declared after Lock and therefore destroyed before it, so the document's closing EndUpdate
  // still runs under LockTemplate.
  TOverlayLoadFreeze Freeze(this, View);
  // The overlay videos' players hand frames to the layers about to go: they let go first.
  if (fPlayerVideoLayers) fPlayerVideoLayers->ReleaseLayers();
  // The loader reports by text, and an empty string means success.
  const bool Loaded = LoadTitleTemplateFile(View, FileName, Folder).isEmpty();
  // Done after a failed load too, because the old layers may be gone either way. An entry whose
  // layer is not found gets null instead of keeping its old pointer.
  RebindLayerEntries();
  return Loaded;
}

// Looks up the stored ID of each entry in both layer lanes in the current document and stores the
// layer found, or null. The result is the first ID not found, or -1. With entries 4, 7 and 9 and
// only 4 in the document, the result is 7, and the entry for 9 is still updated.
int64_t TMainForm::RebindLayerEntries() {
  int64_t Missing = -1;
  if (!TimeLine) return Missing;
  TPlxView* View = PlxProjectView->View();
  for (TlayersList* Lane : {&TimeLine->LayerLayers(), &TimeLine->LayerVideoLayers()})
    for (int32_t i = 0; i < Lane->Count(); ++i) {
      TLayerTrack* T = Lane->GetLayer(i);
      for (int64_t j = 0; j < T->PlxCount(); ++j) {
        const int64_t ID = T->GetPlxIDFromIndex(j);
        TPlxLayer* L = FindLayerByID(View, ID);
        T->SetPlxLayerToIndex(j, L);
        if (!L && Missing < 0) Missing = ID;
      }
    }
  return Missing;
}

// Brings the view, the timeline's layer entries and the canvas size in line with the project's
// layers. KeepDocument skips reading the stored text and works on the document already in the
// view. A failed load or an entry without its layer ends in EAssertionFailed.
void TMainForm::LoadPlxTemplateFromString(bool Forced, const QString& CorrectPath, bool KeepDocument) {
  OverlayLog(QStringLiteral("LoadPlxTemplateFromString bgn"));
  const int32_t Count = ClipCount();
  const int32_t FIndex = CurrentClipIndex();
  OverlayLog(QStringLiteral("TimeLine.FrameList.Count = %1").arg(Count));
  OverlayLog(QStringLiteral("FIndex = %1").arg(FIndex));
  // Canvas and logo trade places by clip count. This comes before the early return, so the switch
  // happens even when nothing is loaded.
  PlxProjectView->setHidden(Count == 0);
  ImageLogo->setHidden(Count != 0);
  if (FIndex < 0 && !Forced) {
    OverlayLog(QStringLiteral("LoadPlxTemplateFromString end"));
    return;
  }
  TPlxView* View = PlxProjectView->View();
  bool WithClip = false;
  {
    std::lock_guard<std::recursive_mutex> Lock(LockTemplate);
    TOverlayLoadFreeze Freeze(this, View);
    std::unique_ptr<TBitmap32> Work;
    // The first page's bitmap is copied now because the load below can replace the page. It is put
    // back at the new frame size near the end.
    if (TPlxPage* Page = OverlayFirstPage(View)) {
      Work = std::make_unique<TBitmap32>();
      if (Page->Bitmap()) Work->Assign(*Page->Bitmap());
    }
    // Both start true so that the KeepDocument path passes the check below.
    bool Accepted = true, Loaded = true;
    if (!KeepDocument) {
      const QString Text = UnescapeLayersTemplate(Editor ? Editor->LayersData() : QString());
      // The overlay videos' players hand frames to the layers about to go: they let go first.
      if (fPlayerVideoLayers) fPlayerVideoLayers->ReleaseLayers();
      OverlayLog(QStringLiteral("TMainForm.LoadPlxTemplateFromString <LoadImageFromTemplate> bgn"));
      Loaded = LoadTemplateFromString(View, Text, QString(), CorrectPath, QString(), &Accepted);
      OverlayLog(QStringLiteral("TMainForm.LoadPlxTemplateFromString <LoadImageFromTemplate> end"));
    }
    // The loader has two ways to refuse, its return value and Accepted, and either one counts as
    // failure. The throw unwinds Freeze and Lock, so painting and the mutex are released.
    if (!Loaded || !Accepted) {
      // The document lost its layers: no entry may keep a pointer to one.
      RebindLayerEntries();
      OverlayLogError(QStringLiteral("LoadPlxTemplateFromString: Layers load error"));
      throw EAssertionFailed(QStringLiteral("Layers load error"));
    }
    TPlxPage* Page = OverlayFirstPage(View);
    OverlayLog(QStringLiteral("LoadTemplateFromString result = true"));
    OverlayLog(QStringLiteral("PlxProjectView.View.Pages.Count = %1").arg(View->Pages()->Count()));
    OverlayLog(QStringLiteral("Layers.Count = %1").arg(OverlayLayerCount(Page)));
    if (Page && OverlayLayerCount(Page) > 0) {
      const int64_t Missing = RebindLayerEntries();
      if (Missing >= 0) {
        OverlayLogError(QStringLiteral("LoadPlxTemplateFromString: Layer not found %1").arg(Missing));
        throw EAssertionFailed(QStringLiteral("Layer not found"));
      }
    } else if (TimeLine) {
      // A document without layers leaves the entries nothing to point to, so both lanes are
      // emptied.
      TimeLine->LayerLayers().Clear();
      TimeLine->LayerVideoLayers().Clear();
    }
    int64_t Prev = -1, Next = -1;
    // The times kept from the previous document are dropped before the visibility pass and then
    // replaced by Prev and Next.
    FPlxPrevTime = -1;
    FPlxNextTime = -1;
    PlxUpdateVisibleLayer(ProgressBarPosition(), Prev, Next, false);
    FPlxPrevTime = Prev;
    FPlxNextTime = Next;
    View->Format()->SetUnits(u_Px);
    View->Format()->SetDpi(96);
    // Limits the index to the last clip: index 5 with 3 clips gives 2. With no clips the result is
    // negative, which selects the branch without a frame.
    const int32_t Index = std::min(CurrentClipIndex(), ClipCount() - 1);
    if (Index >= 0) {
      WithClip = true;
      // The frame size has to be worked out before SetCanvasFormatToFrame and before FrameWidth
      // and FrameHeight are read below.
      if (TFrame* F = TimeLine->FrameList().GetFrame(Index)) CalcClipFrameSize(F->DataPointer);
      SetCanvasFormatToFrame(true);
      // Putting the old bitmap back is optional, so an exception here does not fail a load that
      // has already succeeded.
      try {
        if (Work && (Page = OverlayFirstPage(View)) && FrameWidth() > 0 && FrameHeight() > 0) {
          ResizeBitmap32(Work.get(), FrameWidth(), FrameHeight(), false);
          if (Page->Bitmap()) Page->Bitmap()->Assign(*Work);
        }
      } catch (...) {
      }
    } else {
      SetCanvasFormatToFrame(false);
      FitViewScale();
    }
  }
  // Requested after the inner scope has ended, when the freeze and the lock are gone.
  PlxProjectView->update();
  if (!WithClip) OverlayLog(QStringLiteral("LoadPlxTemplateFromString end"));
}

QString TMainForm::PlxLoadTemplateFromFile(TPlxView* PLX, const QString& FileName) {
  // Unpacks into the one shared folder. A document that needs files of its own uses the overload
  // with a folder, such as one from NewTitleUnpackFolder.
  return PlxLoadTemplateFromFile(PLX, FileName, OverlayUnpackFolder());
}

// The process ID separates running instances and the atomic counter separates calls, even from
// several threads. In process 4120 the first two results end in Titles/4120-1/ and Titles/4120-2/.
// Only the path is built here; no folder is created.
QString TMainForm::NewTitleUnpackFolder() {
  static std::atomic<uint32_t> Serial{0};
  return OverlayUnpackFolder() + QStringLiteral("Titles/%1-%2/").arg(QCoreApplication::applicationPid()).arg(++Serial);
}

// Returns a message key on failure. An empty string means success, but also that the name was
// empty or the view null and nothing was done.
QString TMainForm::PlxLoadTemplateFromFile(TPlxView* PLX, const QString& FileName, const QString& Folder) {
  if (FileName.isEmpty() || !PLX) return QString();
  QString Result;
  if (!QFileInfo(FileName).isFile()) {
    Result = QStringLiteral("MSG_INF_FILE_NOT_FOUND");
    // A missing file still leaves a usable blank document in pixels, sized to the frame when that
    // size is known.
    PLX->Empty();
    PLX->Format()->SetUnits(u_Px);
    PLX->Format()->SetDpi(96);
    if (FrameWidth() > 0 && FrameHeight() > 0) {
      PLX->Format()->SetSize(TFloatPoint(float(FrameWidth()), float(FrameHeight())));
      PLX->ApplyPageSize(TFloatPoint(float(FrameWidth()), float(FrameHeight())));
    }
    if (TPlxPage* Page = PLX->GetActivePage() ? PLX->GetActivePage() : OverlayFirstPage(PLX))
      Page->SetBorder(TFloatRect(0, 0, 0, 0));
    return Result;
  }
  std::unique_ptr<TPlxPacked, TOverlayFree> Pack(TPlxPacked::Create(nullptr));
  if (Pack->UnPack(FileName, Folder)) {
    // Emptied only once unpacking has worked: a file that cannot be unpacked leaves the old
    // document in place, while one that unpacks but cannot be loaded does not.
    PLX->Empty();
    if (!PLX->Load(Folder + QStringLiteral("Project.xml"), Pack.get())) Result = QStringLiteral("MSG_ERR_FILE_NOT_READ_1");
  } else {
    Result = QStringLiteral("MSG_ERR_FILE_NOT_READ_2");
  }
  PLX->Format()->SetUnits(u_Px);
  PLX->Format()->SetDpi(96);
  return Result;
}

QString TMainForm::LoadTemplateFromFile(const QString& FileName) {
  if (FileName.isEmpty()) return QString();
  QString Result;
  {
    std::lock_guard<std::recursive_mutex> Lock(LockTemplate);
    // Given no view, so only the window's painting is held and no update bracket is opened on the
    // document.
    TOverlayLoadFreeze Freeze(this, nullptr);
    TPlxView* View = PlxProjectView->View();
    if (!QFileInfo(FileName).isFile()) {
      Result = PlxLoadTemplateFromFile(View, FileName);
      FitViewScale();
    } else {
      Result = PlxLoadTemplateFromFile(View, FileName);
      // The frame size is refreshed from the current clip before it is applied. The branch for a
      // missing file uses the size already known, which PlxLoadTemplateFromFile applies itself.
      if (CurrentClipIndex() >= 0)
        if (TFrame* F = TimeLine->FrameList().GetFrame(CurrentClipIndex())) CalcClipFrameSize(F->DataPointer);
      if (FrameWidth() > 0 && FrameHeight() > 0)
        View->Format()->SetSize(TFloatPoint(float(FrameWidth()), float(FrameHeight())));
      FitViewScale();
    }
  }
  if (CurrentClipIndex() < 0) PlxProjectView->update();
  return Result;
}

// ---- A clip's own document ----

void TMainForm::GetPLXImage(TBitmap32* Bitmap) {
  if (!Bitmap || CurrentClipIndex() < 0) return;
  TFrame* F = TimeLine->FrameList().GetFrame(CurrentClipIndex());
  TVideoItem* Clip = F ? F->DataPointer : nullptr;
  if (!Clip) return;
  // Saves the canvas before the clip's text is read. The result is ignored, so the clip is drawn
  // even if this save fails.
  SaveTemplate();
  // The clip is drawn from a temporary document, so the one on screen and the timeline's pointers
  // into it are not disturbed.
  std::unique_ptr<TPlxView, TOverlayFree> Doc(TPlxView::Create(nullptr));
  OverlayLog(QStringLiteral("TMainForm.GetPLXImage <LoadImageFromTemplate> bgn"));
  LoadTemplateFromString(Doc.get(), Clip->LayersData, Clip->FPlxTempDir, QString(), QString());
  OverlayLog(QStringLiteral("TMainForm.GetPLXImage <LoadImageFromTemplate> end"));
  Bitmap->SetDrawMode(dmBlend);
  // Clears what the caller's bitmap held. The page's own bitmap then gets this blank image before
  // the layers are printed.
  Bitmap->Clear(0);
  if (TPlxPage* Page = OverlayFirstPage(Doc.get())) {
    if (Page->Bitmap()) Page->Bitmap()->Assign(*Bitmap);
    Page->Print(Bitmap);
  }
}

void TMainForm::TimerPLXUpdateTimer() {
  // Switches itself off, so one start gives one save. The panel's values are applied before saving
  // so that the saved text includes them.
  TimerPLXUpdate->SetEnabled(false);
  SettingsPanelToText(false);
  SaveTemplate();
}

// ---- The project host's overlay members ----

int32_t TMainForm::PlxActiveLayerID() {
  TPlxLayer* L = PlxProjectView->GetActiveLayer();
  if (!L) return -1;
  const int64_t ID = L->ID();
  // -1 stands both for no active layer and for an ID outside 32 bits. A plain cast would turn
  // 3000000000 into -1294967296, which could pass for another ID.
  return ID >= INT32_MIN && ID <= INT32_MAX ? int32_t(ID) : -1;
}

bool TMainForm::SelectPlxLayerByID(int32_t ID) {
  TPlxLayer* L = FindLayerByID(PlxProjectView->View(), ID);
  // An unknown ID leaves the current selection as it is.
  if (!L) return false;
  PlxProjectView->View()->SelectLayer(L, false);
  return true;
}
