// Title template loading and the clip's layer document: unpacking a template into a folder,
// pointing picture layers at their copies, and moving a clip's layer document between a document,
// a text and a packed file. Documents are headless TPlxView objects made and freed here.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/project/ProjectLoadCache.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElements.h"
#include "engine/project/SplicerClassElementsIO.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/TempManager.h"
#include "platform/base/Folders.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPacked.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

struct TTitlesFree {
  void operator()(TPlxObject* Object) const {
    if (Object) Object->Free();
  }
};
using TTitlesView = std::unique_ptr<TPlxView, TTitlesFree>;
using TTitlesPack = std::unique_ptr<TPlxPacked, TTitlesFree>;

TTitlesView TitlesNewView() { return TTitlesView(TPlxView::Create(nullptr)); }
TTitlesPack TitlesNewPack() { return TTitlesPack(TPlxPacked::Create(nullptr)); }

void TitlesLog(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

TPlxPage* TitlesFirstPage(const TPlxView* View) {
  return View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

// The name after the last "/" or "\" (stored names use "\").
QString TitlesFilePart(const QString& Name) {
  return Name.mid(std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\'))) + 1);
}

bool TitlesExists(const QString& Name) { return !Name.isEmpty() && QFileInfo(Name).isFile(); }

// Units pixels, 96 dpi, and no border on the active page.
void TitlesPixelFormat(TPlxView* View, bool Border) {
  View->Format()->SetUnits(u_Px);
  View->Format()->SetDpi(96);
  if (Border)
    if (TPlxPage* Page = View->GetActivePage()) Page->SetBorder(TFloatRect(0, 0, 0, 0));
}

// One empty 720 x 408 page with a transparent background and no border.
void TitlesBlankDocument(TPlxView* View) {
  View->Empty();
  TitlesPixelFormat(View, true);
  View->Format()->SetSize(TFloatPoint(720, 408));
  View->ApplyPageSize(TFloatPoint(720, 408));
  if (TPlxPage* Page = TitlesFirstPage(View)) {
    Page->Fill()->SetMode(fm_Solid);
    Page->Fill()->SetSolid(0);
  }
}

// Sizes the document's page to W x H.
void TitlesAlignPage(TPlxView* View, int32_t W, int32_t H) {
  View->Format()->SetSize(TFloatPoint(float(W), float(H)));
  View->ApplyPageSize(TFloatPoint(float(W), float(H)));
}

// Sizes the document's page and buffer to W x H.
void TitlesAlign(TPlxView* View, int32_t W, int32_t H) {
  TitlesAlignPage(View, W, H);
  View->Resize(W, H);
}

// A fresh private folder for saving a document before it is packed; "" when none can be made.
QString TitlesScratchFolder() {
  // Runs on the add-media workers too: the list is read under its lock.
  QString Base = PlxManager ? PlxManager->FirstTempFolder() : QString();
  if (Base.isEmpty() && TempManager) Base = TempManager->TempPath();
  if (Base.isEmpty()) Base = GetSystemTempDir();
  if (!Base.endsWith(QLatin1Char('/'))) Base += QLatin1Char('/');
  if (!QDir().mkpath(Base)) return QString();
  QByteArray Pattern = QFile::encodeName(Base + QStringLiteral("plxsave_XXXXXX"));
  if (!mkdtemp(Pattern.data())) return QString();
  return QFile::decodeName(Pattern) + QLatin1Char('/');
}

// Saves View as "Project.xml" and packs it with its pictures into FileName, written with
// Durability. The scratch "Project.xml" lives only until it is packed: it is never flushed.
bool TitlesPackDocument(TPlxView* View, const QString& FileName, TFileDurability Durability) {
  const QString Scratch = TitlesScratchFolder();
  if (Scratch.isEmpty()) return false;
  bool Result = false;
  try {
    TTitlesPack Pack = TitlesNewPack();
    Result = View->SaveFile(Scratch + QStringLiteral("Project.xml"), Pack.get(), TFileDurability::Replaced) &&
             Pack->Pack(FileName, Durability);
  } catch (...) {
    Result = false;
  }
  QDir(Scratch).removeRecursively();
  return Result;
}

// Points Layer's picture at FileName (the picture is loaded from there).
void TitlesRenameLayerPicture(TPlxLayerPicture* Layer, const QString& FileName) {
  Layer->BeginUpdate();
  Layer->Image()->SetFileName(QString());
  Layer->Image()->SetFileName(FileName);
  Layer->EndUpdate(0);
}

// The picture names of the last few layer documents looked at outside a load (an undo or redo
// reads back the documents of the clips it touched, most of them met before), by their text.
std::optional<QStringList> TitlesRecentPictures(const QString& Text,
                                                const std::function<std::optional<QStringList>()>& Read) {
  if (!ProjectLoadCachesEnabled()) return Read();
  struct TEntry {
    QString Text;
    std::optional<QStringList> Names;
  };
  constexpr size_t Kept = 16;
  // Never freed: a worker may still ask while the program's statics go.
  static auto* Lock = new std::mutex;
  static auto* Entries = new std::vector<TEntry>;
  std::vector<TEntry>& Recent = *Entries;  // the newest last
  {
    std::lock_guard<std::mutex> G(*Lock);
    for (size_t i = Recent.size(); i-- > 0;)
      if (Recent[i].Text == Text) {
        std::optional<QStringList> Names = Recent[i].Names;
        std::rotate(Recent.begin() + ptrdiff_t(i), Recent.begin() + ptrdiff_t(i) + 1, Recent.end());
        return Names;
      }
  }
  std::optional<QStringList> Names = Read();
  std::lock_guard<std::mutex> G(*Lock);
  if (Recent.size() >= Kept) Recent.erase(Recent.begin());
  Recent.push_back({Text, Names});
  return Names;
}

// Whether a layer document loads and every picture it names (picture layers and page
// backgrounds) is a file that exists.
bool TitlesPicturesPresent(const QString& Text) {
  if (Text.isEmpty()) return false;
  // The names depend on the text alone: a load reads them once for the clips that share a document.
  const auto Read = [&Text]() -> std::optional<QStringList> {
    TTitlesView View = TitlesNewView();
    if (!TVideoItem::LoadPlxTemplateFromString(View.get(), Text)) return std::nullopt;
    return LayerDocumentPictures(View.get());
  };
  TProjectLoadCache* Cache = CurrentProjectLoadCache();
  const std::optional<QStringList> Names = Cache ? Cache->LayerPictures(Text, Read) : TitlesRecentPictures(Text, Read);
  if (!Names) return false;
  for (const QString& Name : *Names)
    if (!Name.isEmpty() && !TitlesExists(Name)) return false;
  return true;
}

}  // namespace

// ---- Class-less routines ----

QString LoadTitleTemplateFile(TPlxView* View, const QString& FileName, const QString& Folder) {
  if (!View || !TitlesExists(FileName)) return QString();
  QString Result;
  TTitlesPack Pack = TitlesNewPack();
  if (!Folder.isEmpty() && Pack->UnPack(FileName, Folder)) {
    View->Empty();
    if (!View->Load(Folder + QStringLiteral("Project.xml"), Pack.get())) Result = QStringLiteral("MSG_ERR_FILE_NOT_READ_1");
  } else {
    Result = QStringLiteral("MSG_ERR_FILE_NOT_READ_2");
  }
  if (Result.isEmpty()) CorrectPlxPathLayers(View, Folder, false);
  TitlesPixelFormat(View, true);
  return Result;
}

void CorrectPlxPathLayers(TPlxView* View, const QString& Folder, bool Force) {
  TitlesLog(QStringLiteral("CorrectPlxPathLayers bgn"));
  TPlxPage* Page = View ? TitlesFirstPage(View) : nullptr;
  if (!Page) {
    TitlesLog(QStringLiteral("CorrectPlxPathLayers end"));
    return;
  }
  TitlesLog(QStringLiteral("Page.Layers.Count = ") + QString::number(Page->Layers()->Count()));
  try {
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* Layer = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(i));
      if (!Layer) continue;
      TPlxImage* Image = Layer->Image();
      if (!Force && TitlesExists(Image->FileName())) continue;
      Layer->BeginUpdate();
      const QString Old = Image->FileName();
      if (!Old.isEmpty()) {
        Image->SetFileName(QString());
        Image->SetFileName(Folder + TitlesFilePart(Old));
      }
      Layer->SetVisible(true);
      Layer->EndUpdate(0);
    }
  } catch (...) {
    // The loop ends; the background is still corrected.
  }
  TPlxPicture* Picture = Page->Fill()->Picture();
  const QString Background = Picture->FileName();
  if (!Background.isEmpty() && (Force || !TitlesExists(Background))) {
    const QString Moved = Folder + TitlesFilePart(Background);
    if (TitlesExists(Moved)) Picture->SetFileName(Moved);
  }
  Picture->SetEnable(true);
  Page->Fill()->SetEnable(true);
  Page->SetEnable(true);
  TitlesLog(QStringLiteral("CorrectPlxPathLayers end"));
}

void RepointUnpackedMedia(TPlxView* View, const QString& Folder) {
  if (!View || Folder.isEmpty()) return;
  auto Own = [&](const QString& File) {
    const QString Name = TitlesFilePart(File);
    return Name.isEmpty() || !TitlesExists(Folder + Name) ? QString() : Folder + Name;
  };
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* Layer = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(i));
      if (!Layer || !Layer->Image()) continue;
      const QString Target = Own(Layer->Image()->FileName());
      if (Target.isEmpty() || Target == Layer->Image()->FileName()) continue;
      Layer->BeginUpdate();
      Layer->Image()->SetFileName(QString());
      Layer->Image()->SetFileName(Target);
      Layer->EndUpdate(0);
    }
    if (TPlxPicture* Picture = Page->Fill() ? Page->Fill()->Picture() : nullptr) {
      const QString Target = Own(Picture->FileName());
      if (!Target.isEmpty() && Target != Picture->FileName()) Picture->SetFileName(Target);
    }
  }
}

void CopyPictureLayerFiles(TPlxView* View, const QString& Folder) {
  if (!View) return;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* Layer = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(i));
      if (!Layer || !TitlesExists(Layer->Image()->FileName())) continue;
      const QString Target = Folder + TitlesFilePart(Layer->Image()->FileName());
      if (!QFileInfo::exists(Target)) QFile::copy(Layer->Image()->FileName(), Target);
    }
  }
}

void ReadTemplateDurationAndEffects(const QString& Description, int64_t& Duration, QString& EffectsData) {
  TDataXML XML;
  XML.SimploXML()->LoadFromString(Description);
  if (!XML.GetRoot()) return;
  Duration = XML.ReadInteger(nullptr, QStringLiteral("TotalDuration"), Duration);
  EffectsData = XML.ReadString(nullptr, QStringLiteral("EffectsData"), QString());
}

bool CopyDocumentBuffer(TPlxView* View, TBitmap32& Out) {
  if (!View || !View->Buffer() || View->Buffer()->Empty()) return false;
  // A frame its canvas left to the next paint is rendered now: the copy shows the document as it is.
  View->RenderPendingFrame();
  Out.Assign(*View->Buffer());
  return true;
}

bool SaveTitleTemplateFile(TPlxView* View, const QString& FileName) {
  return View && TitlesPackDocument(View, FileName, TFileDurability::Replaced);
}

bool SaveTemporaryPicturesFile(TPlxView* View, const QString& FileName) {
  QString Text;
  if (!View || !View->SaveToString(Text)) return false;
  TTitlesView Copy = TitlesNewView();
  if (!Copy->LoadFromString(Text)) return false;
  const auto Temporary = [](const QString& Name) {
    return TitlesExists(Name) && PlxManager && PlxManager->CheckPath(Name, fmffTemp);
  };
  for (int32_t p = 0; p < Copy->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(Copy->Pages()->Item(p));
    if (!Page) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* Layer = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(i));
      if (!Layer) continue;
      if (!Temporary(Layer->Image()->FileName())) Layer->Image()->SetFileName(QString());
      if (!Temporary(Layer->Image()->MaskFileName())) Layer->Image()->SetMaskFileName(QString());
    }
    if (TPlxPicture* Picture = Page->Fill() ? Page->Fill()->Picture() : nullptr)
      if (!Temporary(Picture->FileName())) Picture->SetFileName(QString());
  }
  return TitlesPackDocument(Copy.get(), FileName, TFileDurability::Replaced);
}

bool WriteBlankLayerTemplate(const QString& FileName) {
  TTitlesView View = TitlesNewView();
  TitlesBlankDocument(View.get());
  return TitlesPackDocument(View.get(), FileName, TFileDurability::Synced);
}

// ---- The clip's layer document ----

bool TVideoItem::LoadPlxTemplateFromString(TPlxView* PlxView, const QString& TemplateValue) {
  if (!PlxView) return false;
  if (TemplateValue.isEmpty()) {
    TitlesBlankDocument(PlxView);
    return true;
  }
  if (PlxView->LoadFromString(CutBeforeXmlDeclaration(TemplateValue))) return true;
  try {
    if (TPlxPage* Page = TitlesFirstPage(PlxView)) {
      Page->Layers()->Clear(true);
    } else {
      PlxView->UnSelectLayer(true);
      PlxView->UnSelectPage(true);
      PlxView->Empty();
    }
  } catch (...) {
  }
  TitlesPixelFormat(PlxView, false);
  return false;
}

bool TVideoItem::SavePlxTemplateToString(TPlxView* PlxView, QString& TemplateValue) {
  if (!PlxView) return false;
  QString Text;
  if (!PlxView->SaveToString(Text)) return false;
  TemplateValue = Text;
  return true;
}

void TVideoItem::LoadPlxTemplateFromFile(QString& ErrorKey, const QString& FileName) {
  LayersData.clear();
  ErrorKey.clear();
  TTitlesView View = TitlesNewView();
  if (TitlesExists(FileName)) {
    TTitlesPack Pack = TitlesNewPack();
    if (!FPlxTempDir.isEmpty() && Pack->UnPack(FileName, FPlxTempDir)) {
      View->Empty();
      if (!View->Load(FPlxTempDir + QStringLiteral("Project.xml"), Pack.get()))
        ErrorKey = QStringLiteral("MSG_ERR_FILE_NOT_READ_1");
    } else {
      ErrorKey = QStringLiteral("MSG_ERR_FILE_NOT_READ_2");
    }
    if (ErrorKey.isEmpty()) CorrectPlxPathLayers(View.get(), FPlxTempDir, false);
    TitlesPixelFormat(View.get(), false);
  } else {
    ErrorKey = QStringLiteral("MSG_INF_FILE_NOT_FOUND");
    TitlesBlankDocument(View.get());
  }
  QString Text;
  View->SaveToString(Text);
  LayersData = Text;
}

bool UnpackClipLayerDocument(const QString& File, const QString& Folder) {
  if (!TitlesExists(File) || Folder.isEmpty()) return false;
  TTitlesPack Pack = TitlesNewPack();
  return Pack->UnPack(File, Folder);
}

bool TVideoItem::UnpackPlxTemplateFiles(const QString& FileName) { return UnpackClipLayerDocument(FileName, FPlxTempDir); }

bool TVideoItem::SavePlxTemplateToFile(const QString& FileName, TFileDurability Durability) const {
  try {
    TTitlesView View = TitlesNewView();
    if (!LoadPlxTemplateFromString(View.get(), LayersData)) return false;
    return TitlesPackDocument(View.get(), FileName, Durability);
  } catch (...) {
    return false;
  }
}

bool TVideoItem::PrintLayersOnto(TBitmap32& B) const {
  TTitlesView View = TitlesNewView();
  if (!LoadPlxTemplateFromString(View.get(), LayersData)) return false;
  CorrectPlxPathLayers(View.get(), FPlxTempDir, false);
  TitlesPixelFormat(View.get(), false);
  if (B.Empty()) return true;
  // Printing draws the page at its own size, in print mode (no view scale): the view's screen
  // buffer is neither read nor needed, so it is left empty and never painted.
  TitlesAlignPage(View.get(), B.Width(), B.Height());
  if (TPlxPage* Page = TitlesFirstPage(View.get())) Page->Print(&B);
  return true;
}

void TVideoItem::PreparePhotoDocument(TPlxView* View, const TBitmap32& B) {
  if (!View) return;
  if (!B.Empty()) TitlesAlign(View, B.Width(), B.Height());
  if (TPlxPage* Page = TitlesFirstPage(View)) {
    Page->Fill()->Picture()->SetEnable(true);
    Page->Fill()->SetEnable(true);
    Page->SetEnable(true);
  }
  View->SetEnable(true);
}

int32_t TProjectSplicer::GetCountTextLayers(int32_t Index) const {
  if (Index < 0) return 0;
  const TVideoItem* V = FrameItem(Index);
  if (!V || V->LayersData.isEmpty()) return 0;
  const auto CountOf = [V]() -> int32_t {
    TTitlesView View = TitlesNewView();
    if (!View->LoadFromString(CutBeforeXmlDeclaration(V->LayersData.trimmed()))) return 0;
    return CountTextLayersWithText(View.get());
  };
  // A load asks for every clip; most clips share one document text.
  if (TProjectLoadCache* Cache = FPrjLoadFlag ? CurrentProjectLoadCache() : nullptr)
    return Cache->TextLayers(V->LayersData, CountOf);
  return CountOf();
}

// ---- Packing and rebuilding for the clip elements ----

bool PackClipLayerDocument(const TVideoItem& V, const QString& Folder) {
  if (Folder.isEmpty()) return V.SavePlxTemplateToFile(V.ProjectPLX, TFileDurability::Replaced);
  try {
    TTitlesView View = TitlesNewView();
    if (!TVideoItem::LoadPlxTemplateFromString(View.get(), V.LayersData)) return false;
    // A picture layer whose file is not in Folder (a clip whose work folder is newer than its
    // pictures) keeps the file it names: the pack then holds its picture, not an empty file.
    std::vector<QString> Before;
    if (TPlxPage* Page = TitlesFirstPage(View.get()))
      for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
        auto* Layer = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(i));
        Before.push_back(Layer && Layer->Image() ? Layer->Image()->FileName() : QString());
      }
    CorrectPlxPathLayers(View.get(), Folder, true);
    if (TPlxPage* Page = TitlesFirstPage(View.get()))
      for (int32_t i = 0; i < Page->Layers()->Count() && size_t(i) < Before.size(); ++i) {
        auto* Layer = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(i));
        if (!Layer || !Layer->Image() || Before[size_t(i)].isEmpty()) continue;
        if (TitlesExists(Layer->Image()->FileName()) || !TitlesExists(Before[size_t(i)])) continue;
        TitlesRenameLayerPicture(Layer, Before[size_t(i)]);
      }
    TTitlesPack Pack = TitlesNewPack();
    // Both files belong to the work folders and are rebuilt from LayersData: see ProjectPLX.
    return View->SaveFile(Folder + QStringLiteral("Project.xml"), Pack.get(), TFileDurability::Replaced) &&
           Pack->Pack(V.ProjectPLX, TFileDurability::Replaced);
  } catch (...) {
    return false;
  }
}

void RepointClipLayerPictures(TVideoItem& V) {
  if (V.LayersData.isEmpty() || V.FPlxTempDir.isEmpty() || !TitlesExists(V.ProjectPLX) ||
      TitlesPicturesPresent(V.LayersData))
    return;
  try {
    TTitlesView Packed = TitlesNewView();
    TTitlesPack Pack = TitlesNewPack();
    if (!Pack->UnPack(V.ProjectPLX, V.FPlxTempDir)) return;
    if (!Packed->Load(V.FPlxTempDir + QStringLiteral("Project.xml"), Pack.get())) return;
    TTitlesView Own = TitlesNewView();
    if (!TVideoItem::LoadPlxTemplateFromString(Own.get(), V.LayersData)) return;
    TPlxPage* To = TitlesFirstPage(Own.get());
    TPlxPage* From = TitlesFirstPage(Packed.get());
    // The packed copy is the same document saved with new picture names: its layers match by place.
    if (!To || !From || To->Layers()->Count() != From->Layers()->Count()) return;
    bool Changed = false;
    for (int32_t i = 0; i < To->Layers()->Count(); ++i) {
      auto* Layer = dynamic_cast<TPlxLayerPicture*>(To->Layers()->Item(i));
      auto* Source = dynamic_cast<TPlxLayerPicture*>(From->Layers()->Item(i));
      if (!Layer || !Source || !Layer->Image() || !Source->Image()) continue;
      const QString Old = Layer->Image()->FileName();
      if (Old.isEmpty() || TitlesExists(Old)) continue;
      const QString Unpacked = V.FPlxTempDir + TitlesFilePart(Source->Image()->FileName());
      if (TitlesFilePart(Source->Image()->FileName()).isEmpty() || !TitlesExists(Unpacked)) continue;
      TitlesRenameLayerPicture(Layer, Unpacked);
      Changed = true;
    }
    QString Text;
    if (Changed && Own->SaveToString(Text)) V.LayersData = Text;
  } catch (...) {
    // LayersData stays as the stream gave it.
  }
}

bool RebuildClipPicture(TVideoItem& V, const QString& PictureFile, bool FromStream, QString& Background,
                        bool& BackgroundFound, const QString& Drawn) {
  Background.clear();
  BackgroundFound = false;
  if (V.FPlxTempDir.isEmpty() || !TitlesExists(V.ProjectPLX)) return false;
  try {
    TTitlesView View = TitlesNewView();
    TTitlesPack Pack = TitlesNewPack();
    if (!Pack->UnPack(V.ProjectPLX, V.FPlxTempDir)) return false;
    View->Empty();
    if (!View->Load(V.FPlxTempDir + QStringLiteral("Project.xml"), Pack.get())) return false;
    TPlxPage* Page = TitlesFirstPage(View.get());
    if (!Page) return false;
    TitlesPixelFormat(View.get(), false);
    TPlxPicture* Picture = Page->Fill()->Picture();
    Background = Picture->FileName();
    BackgroundFound = !Background.isEmpty();
    if (BackgroundFound && !TitlesExists(Background)) Picture->SetFileName(V.FPlxTempDir + TitlesFilePart(Background));
    if (!PictureFile.isEmpty() && !(TitlesExists(Drawn) && ClipReplaceFile(Drawn, PictureFile))) {
      TBitmap32 B;
      Page->Print(&B);
      SaveBitmap32ToFile(&B, PictureFile, -1);
    }
    // The record's own document stands while every picture it names is there (an undo or redo
    // puts back exactly what the clip held); only one whose pictures are gone (a clip pasted from
    // elsewhere) takes the packed copy's, pointed at the pictures unpacked into the work folder.
    if (FromStream && !TitlesPicturesPresent(V.LayersData)) {
      CorrectPlxPathLayers(View.get(), V.FPlxTempDir, true);
      QString Text;
      if (View->SaveToString(Text)) V.LayersData = Text;
    }
    return true;
  } catch (...) {
    return false;
  }
}
