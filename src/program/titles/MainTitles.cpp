// The titles page's full-frame templates: the master list of every template and the browser of the
// chosen title category, the category lists' clicks and keys, the "ТЕКСТ" button, and the adding of
// a template by double click or drag: as a title clip on the storyboard, or as overlay layers on the
// overlay lane or the canvas.
#include <QPainter>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "engine/content/ActionsCheckNew.h"
#include "engine/content/TitleTemplatesPath.h"
#include "engine/overlay/TitleCatalogue.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/titles/TitleLibraryFolders.h"
#include "controls/FormState.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/DragWindow.h"
#include "foundation/NaturalSort.h"
#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/Folders.h"
#include "plx/PlxProject.h"

namespace {

constexpr int32_t TitleDragThreshold = 4;

QString PacksFolder() { return GetTitleTemplatesPath(2); }

// The row's key of a category list ("" outside it).
QString CategoryKey(const QListWidget* List, int32_t Row) {
  if (!List || Row < 0 || Row >= List->count()) return QString();
  return List->item(Row)->data(Qt::UserRole).toString();
}

// The pictures of Folder that have a template beside them, in listing order.
std::vector<QFileInfo> TemplatePictures(const QString& Folder) {
  QStringList files;
  TFilesProperty props;
  GetFolderFiles(Folder, files, 1, props);
  std::vector<QFileInfo> result;
  for (const QString& file : files) {
    const QFileInfo info(Folder + file);
    // A picture counts only when a template of the same base name lies beside it. The base name
    // loses just its last suffix, so "Intro.v2.jpg" looks for "Intro.v2.acdt".
    const QString beside = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".acdt");
    if (QFileInfo(MatchPathNoCase(beside)).isFile()) result.push_back(info);
  }
  return result;
}

// Appends the templates of Folder to View, named Prefix + their base name.
void AppendTemplates(TImageEnMView* View, const QString& Folder, const QString& Prefix) {
  for (const QFileInfo& info : TemplatePictures(Folder)) {
    // The bottom text is the template's identity, not a caption: the browsers keep text off, while
    // the category lookup, the sorting, the badge and the adding code read the name back from it.
    const int32_t i = View->AppendImage(info.filePath());
    View->SetImageBottomText(i, Prefix + info.completeBaseName());
  }
}

}  // namespace

// ---- The page's part ----

void TMainForm::CreateTitleTemplatesPanel(QVBoxLayout* Container) {
  if (PanelTitles || !PanelTitlesContainer || !Container) return;
  PanelTitles = PagePanel(PanelTitlesContainer, "PanelTitles");
  auto* box = new QVBoxLayout(PanelTitles);
  box->setContentsMargins(0, 0, 0, 0);
  PanelHintTitlesTitle = new QLabel(
      QStringLiteral("Дважды щёлкните титр или перетащите его на шкалу времени. Нижние титры и подписи "
                     "ложатся поверх видео."),
      PanelTitles);
  PanelHintTitlesTitle->setObjectName(QStringLiteral("PanelHintTitlesTitle"));
  PanelHintTitlesTitle->setProperty("class", QStringLiteral("PageHint"));
  PanelHintTitlesTitle->setWordWrap(true);
  box->addWidget(PanelHintTitlesTitle);
  ImageEnTitles = new TImageEnMView(PanelTitles);
  ImageEnTitles->setObjectName(QStringLiteral("ImageEnTitles"));
  ImageEnTitles->SetThumbWidth(140);
  ImageEnTitles->SetThumbHeight(90);
  ImageEnTitles->SetHorizBorder(0);
  ImageEnTitles->SetVertBorder(4);
  ImageEnTitles->SetSelectionWidth(3);
  ImageEnTitles->SetShowText(false);
  ImageEnTitles->SetEnableMultiSelect(true);
  ImageEnTitles->SetEnableSoftShadow(false);
  ImageEnTitles->SetBackground(SkinTColorOf(PicturesBackground));
  ImageEnTitles->SetThumbnailsBackground(SkinTColorOf(PicturesTileBackground));
  ImageEnTitles->SetThumbnailsBorderColor(SkinTColorOf(PicturesTileBackground));
  ImageEnTitles->SetSelectionColor(0xC08000);
  // Tag holds the template kind a browser was filled with, which FillTitlesBrowser compares with
  // the kind asked for. An empty browser is filled even when the two agree, so setting 1 here does
  // not block the first fill.
  ImageEnTitles->setProperty("Tag", 1);
  ImageEnTitles->setFocusPolicy(Qt::StrongFocus);
  ImageEnTitles->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    RunHandler([&] { ImageEnTitlesMouseDown(X, Y, Button, Shift); });
  };
  ImageEnTitles->OnMouseMove = [this](TObject*, TShiftState Shift, int32_t X, int32_t Y) {
    RunHandler([&] { ImageEnTitlesMouseMove(X, Y, Shift); });
  };
  ImageEnTitles->OnMouseUp = [this](TObject*, TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
    RunHandler([&] { ImageEnTitlesMouseUp(X, Y, Shift); });
  };
  ImageEnTitles->OnDblClick = [this](TObject*) { RunHandler([this] { ImageEnTitlesDblClick(); }); };
  ImageEnTitles->OnImageSelect = [this](TObject*, int32_t) { RunHandler([this] { ImageEnTitlesImageSelect(); }); };
  ImageEnTitles->OnImageDraw2 = [this](TObject*, int32_t Index, int32_t Left, int32_t Top, const TRect&, QPainter& Canvas) {
    // The "new" badge at the thumbnail's top right.
    if (!ActionsNewTitles || Index < 0 || Index >= ImageEnTitles->ImageCount()) return;
    const QString name = ImageEnTitles->ImageBottomText(Index);
    const QString file = GetTitleTemplateFileName(name).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString dir = file.left(file.lastIndexOf(QLatin1Char('\\')) + 1);
    // The key is the path below the matched folder plus the title's own name. Ten characters are
    // skipped from the match: a folder ending in "additions\retro\" leaves "retro\", and the title
    // "retro\Old" adds "Old", giving "retro\Old". Without a match the key is just "Old".
    const qsizetype p = dir.toLower().indexOf(QStringLiteral("addition"));
    QString key = p >= 0 ? dir.mid(p + 10) : QString();
    const qsizetype slash = name.lastIndexOf(QLatin1Char('\\'));
    key += name.mid(slash + 1);
    if (!ActionsNewTitles->IsNewTitle(key)) return;
    const QRect r(Left + ImageEnTitles->ThumbWidth() - 34, Top + 2, 32, 14);
    Canvas.fillRect(r, QColor(230, 60, 60));
    Canvas.setPen(Qt::white);
    QFont f = Canvas.font();
    f.setPixelSize(10);
    f.setBold(true);
    Canvas.setFont(f);
    Canvas.drawText(r, Qt::AlignCenter, QStringLiteral("NEW"));
  };
  box->addWidget(ImageEnTitles, 1);
  PanelTitles->hide();
  Container->addWidget(PanelTitles, 1);

  ImageEnTitlesComplex = new TImageEnMView(PanelTitlesMain);
  ImageEnTitlesComplex->setObjectName(QStringLiteral("ImageEnTitlesComplex"));
  ImageEnTitlesComplex->SetThumbWidth(140);
  ImageEnTitlesComplex->SetThumbHeight(90);
  ImageEnTitlesComplex->hide();

  // The full-frame categories under their caption, beside the simple texts.
  PanelCaptionTitle = PanelTitleCtg ? PanelTitleCtg->findChild<QLabel*>(QStringLiteral("PanelCaptionTitle")) : nullptr;
  if (PanelCaptionTitle) PanelCaptionTitle->show();
  if (ListBoxTitleCtg) {
    ListBoxTitleCtg->show();
    connect(ListBoxTitleCtg, &QListWidget::itemClicked, this, [this] { RunHandler([this] { ListBoxTitleCtgClick(); }); });
  }
  for (QListWidget* list : {ListBoxSimpleTextCtg, ListBoxTitleCtg})
    if (list) list->installEventFilter(this);
  CreateTitleWathVideo(qobject_cast<QVBoxLayout*>(PanelTitleCtg ? PanelTitleCtg->layout() : nullptr));
  // Comes after the hint label and PanelTitles are made, since SetUpTitleStrips passes over a
  // strip that lacks either.
  SetUpTitleStrips();
}

// ---- Filling ----

void TMainForm::FillTitlesBrowser(TImageEnMView* View, int32_t Kind) {
  if (!View) return;
  View->SetShowText(false);
  // A browser that already shows this kind is left alone, so new files on disk do not appear by
  // calling this again. Whoever wants a reload must clear the view first, as FillTitlesMasterList
  // does.
  if (View->ImageCount() > 0 && View->property("Tag").toInt() == Kind) return;
  // The selection is kept by index, not by name. If the new list is too short for it, nothing is
  // selected and the view goes back to the top.
  const int32_t selected = View->SelectedImage();
  View->LockPaint();
  View->Clear();
  View->setProperty("Tag", Kind);
  AppendTemplates(View, GetTitleTemplatesPath(Kind), QString());
  // Kind 1 also gathers the packs and then the user's own templates. Only subfolders listed by
  // TitlePackFolders count, and symbolic links are passed over. The lower-case folder name becomes
  // the prefix: "Old.jpg" in "Retro" is named "retro\Old".
  if (Kind == 1)
    for (const QFileInfo& pack : QDir(PacksFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
      if (!pack.isSymLink() && TitlePackFolders(PacksFolder()).contains(pack.fileName().toLower()))
        AppendTemplates(View, pack.filePath() + QLatin1Char('/'), pack.fileName().toLower() + QLatin1Char('\\'));
  if (Kind == 1) AppendTemplates(View, UserTitleTemplatesFolder(), UserTitleTemplatePrefix());
  if (selected >= 0 && selected < View->ImageCount()) {
    View->SetSelectedImage(selected);
  } else {
    View->SetSelectedImage(-1);
    View->SetViewY(0);
  }
  AdjustThumbnailSpacing(View);
  View->UnlockPaint();
}

void TMainForm::FillTitlesMasterList() {
  if (!ImageEnTitlesComplex) return;
  // Clearing first gets past the already-filled check in FillTitlesBrowser; without it the list
  // would keep its old contents after a template is saved.
  ImageEnTitlesComplex->Clear();
  FillTitlesBrowser(ImageEnTitlesComplex, 1);
  ImageEnTitlesComplex->Sort([this](int32_t A, int32_t B) {
    return CompareComplexTitles(ImageEnTitlesComplex->ImageBottomText(A), ImageEnTitlesComplex->ImageBottomText(B));
  });
}

QStringList TMainForm::UserTitleTemplates() const {
  QStringList names;
  for (const QFileInfo& info : TemplatePictures(UserTitleTemplatesFolder())) names << info.completeBaseName();
  return names;
}

void TMainForm::LoadUserTitlePresets() {
  if (FUserTitleCtg < 0) return;
  const auto row = static_cast<size_t>(FUserTitleCtg);
  // The outer list only grows: row 6 with four lists present resizes it to seven, and the rows
  // between start empty. Clearing the row afterwards keeps a repeated load from doubling the
  // names.
  if (TitlePresetsLst.size() <= row) TitlePresetsLst.resize(row + 1);
  TitlePresetsLst[row].clear();
  // The ".jpg" is added whatever the picture's real suffix is, because CopyTitles hands the same
  // suffix to the category lookups.
  for (const QString& name : UserTitleTemplates())
    TitlePresetsLst[row] << UserTitleTemplatePrefix() + name + QStringLiteral(".jpg");
}

// Ignores the name it is given and rereads the user folder. The presets are refilled before the
// master list, whose sort compares titles by category; the visible browser follows only while
// PanelTitlesType is tagged 2.
void TMainForm::TitleTemplateSaved(const QString&) {
  if (AddUserTitleCategory()) FitTitleCategoryLists();
  LoadUserTitlePresets();
  FillTitlesMasterList();
  if (ImageEnTitles && PanelTitlesType && PanelTitlesType->property("Tag").toInt() == 2) RefillTextBrowser(ImageEnTitles);
}

int32_t TMainForm::CompareComplexTitles(const QString& A, const QString& B) const {
  const int32_t ca = GetTitlePresetCategory(A), cb = GetTitlePresetCategory(B);
  if (ca != cb) return ca < cb ? -1 : 1;
  int32_t sa = ActionsNewTitles ? ActionsNewTitles->GetIndexInSortStrings(A) : -1;
  int32_t sb = ActionsNewTitles ? ActionsNewTitles->GetIndexInSortStrings(B) : -1;
  if (sa == sb) return NaturalCompareText(A, B);
  // An unlisted title goes after a listed one: places -1 and 3 become 4 and 3. Both cannot be -1
  // here, as equal places were settled by name above, so at most one of these two lines acts.
  if (sa == -1) sa = sb + 1;
  if (sb == -1) sb = sa + 1;
  return sa < sb ? -1 : 1;
}

int32_t TMainForm::SelectedTitleCategory() const { return ListBoxTitleCtg ? ListBoxTitleCtg->currentRow() : -1; }

void TMainForm::CopyTitles(TImageEnMView* Source, TImageEnMView* Dest, bool Resize,
                           const std::vector<int32_t>& ExceptCtg) {
  if (!Source || !Dest) return;
  Dest->setProperty("Tag", Source->property("Tag"));
  const int32_t row = SelectedTitleCategory();
  const bool all = row < 0 || CategoryKey(ListBoxTitleCtg, row).toLower() == AllTitleCategoryKey;
  // An exclusion list takes over completely: the chosen row is then ignored and everything outside
  // those categories is copied. Without one the row decides, and no selection counts as all
  // titles.
  CopyBrowserItems(Source, Dest, Resize, [&](const QString& Name) {
    if (!ExceptCtg.empty()) return !IsPresetInCategories(TitlePresetsLst, ExceptCtg, Name, QStringLiteral(".jpg"));
    return all || IsPresetInCategory(TitlePresetsLst, row, Name, QStringLiteral(".jpg"));
  });
}

// ---- The category lists ----

void TMainForm::ListBoxTitleCtgClick() { ButtonsTitleClick(2); }

// ---- The page button ----

void TMainForm::ButtonTitlesClick() {
  if (QWidget* work = findChild<QWidget*>(QStringLiteral("PanelWorkMain"))) work->show();
  if (PanelContainerOptions) PanelContainerOptions->hide();
  SetActivePageIndex(1);
  PageControlChange();
  if (!PanelTitlesType || !ListBoxTitleCtg || !ListBoxSimpleTextCtg) return;
  // With an empty project and the simple texts showing, the visit opens the full-frame titles
  // instead, and FDefTitlesTypeTag remembers that. A later visit that does not meet this test goes
  // back to the simple texts once and clears the mark.
  if (ClipCount() == 0 && PanelTitlesType->property("Tag").toInt() == 1) {
    FDefTitlesTypeTag = 1;
    ListBoxTitleCtg->setFocus();
    ListBoxSimpleTextCtg->setCurrentRow(-1);
    ListBoxTitleCtg->setCurrentRow(ListBoxTitleCtg->count() > 0 ? 0 : -1);
    ButtonsTitleClick(2);
  } else if (FDefTitlesTypeTag == 1) {
    ListBoxSimpleTextCtg->setFocus();
    ListBoxTitleCtg->setCurrentRow(-1);
    ListBoxSimpleTextCtg->setCurrentRow(ListBoxSimpleTextCtg->count() > 0 ? 0 : -1);
    ButtonsTitleClick(1);
    FDefTitlesTypeTag = 0;
  }
}

// ---- The browser's mouse ----

void TMainForm::ImageEnTitlesImageSelect() {
  // Selection changes made while a drop is being added, such as the restoring one in
  // ImageEnTitlesMouseUp, must not start a preview.
  if (FAddingTitle || !ImageEnTitles) return;
  ShowTitlePreview(ImageEnTitles, -1);
  PreviewTitleSlideShow();
}

void TMainForm::ImageEnTitlesMouseDown(int32_t X, int32_t Y, TMouseButton Button, TShiftState Shift) {
  if (!ImageEnTitles) return;
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FDownMousePos = QPoint(X, Y);
  // Only a plain press prepares a drag. A double press, or one with Shift or Ctrl, changes no
  // selection here and does not set FNewPos, without which ImageEnTitlesMouseMove starts nothing.
  if (!Shift.testFlag(ssDouble) && (Button == mbLeft || Button == mbRight) && !Shift.testFlag(ssShift) &&
      !Shift.testFlag(ssCtrl)) {
    const int32_t item = ImageEnTitles->ImageAtPos(X, Y);
    DragBrowserIndex = item;
    if (item >= 0) {
      FPosition = QPoint(X - ImageEnTitles->ImageX(item), Y - ImageEnTitles->ImageY(item));
      // With several pictures selected the press leaves the group alone, so that it survives until
      // the drag.
      if (ImageEnTitles->MultiSelectedImages().size() <= 1 && ImageEnTitles->SelectedImage() != item)
        ImageEnTitles->SetSelectedImage(item);
      PreviewTitleSlideShow();
      ShowTitlePreviewPicture(item);
      FNewPos = true;
      if (Button != mbRight) {
        // Where inside the thumbnail it was grabbed, used on release to get from the pointer back
        // to the picture's left edge: a thumbnail at 150 pressed at 190 gives 40, so a layer
        // dropped at 300 on the timeline is timed at 260.
        MouseDx = X - ImageEnTitles->ImageX(item);
        MouseDy = Y - ImageEnTitles->ImageY(item);
      }
    }
  }
  // Recorded for every press, double ones too, because ImageEnTitlesDblClick tests this point and
  // the drag threshold is measured from it.
  OldPosition = QPoint(X, Y);
}

void TMainForm::ImageEnTitlesMouseMove(int32_t X, int32_t Y, TShiftState Shift) {
  if (!ImageEnTitles) return;
  const QPoint global = ImageEnTitles->viewport()->mapToGlobal(QPoint(X, Y));
  if (!Shift.testFlag(ssLeft) && !DragFromBrowser) {
    ImageEnTitles->viewport()->setCursor(ImageEnTitles->ImageAtPos(X, Y) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return;
  }
  if (!Shift.testFlag(ssLeft)) return;
  if (DragFromBrowser) {
    if (!FormDrag) {
      DragFromBrowser = false;
      return;
    }
    BrowserDragWindowMove(global, FPosition);
    if (TimeLineEx) {
      const QPoint at = TimeLineEx->mapFromGlobal(global);
      // Called again on each move over the timeline; for a drop on the storyboard, StopMoving then
      // returns the index to insert at.
      if (TimeLineEx->rect().contains(at)) TimeLineEx->StartMoving(mmFrameLayer, TPoint(at.x(), at.y()));
    }
    ImageEnTitles->viewport()->setCursor(Qt::DragCopyCursor);
    return;
  }
  if (!FNewPos) return;
  // More than four pixels in either direction starts the drag.
  if (std::abs(X - OldPosition.x()) <= TitleDragThreshold && std::abs(Y - OldPosition.y()) <= TitleDragThreshold) return;
  // The title under the press is dragged, not the one under the pointer now, which may have
  // reached a neighbour by the time the threshold is passed.
  DragBrowserIndex = ImageEnTitles->ImageAtPos(FDownMousePos.x(), FDownMousePos.y());
  if (DragBrowserIndex < 0) return;
  if (ImageEnTitles->SelectedImage() < 0) ImageEnTitles->SetSelectedImage(DragBrowserIndex);
  DragFromBrowser = true;
  if (ProgramOptions.TimelineSelectTrack && TimeLineEx && TimeLineEx->TimeLineBlock) {
    // Row 0 does not settle the lane, so the title's own category is asked for. Categories 4 and 5
    // mark the layers lane and others the slides lane; a title whose category is still 0 marks
    // neither.
    int32_t category = SelectedTitleCategory();
    if (category == 0) category = GetTitlePresetCategory(ImageEnTitles->ImageBottomText(DragBrowserIndex));
    TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
    if ((category == 4 || category == 5) && B.LayerLayers) B.LayerLayers->SetSelected(true);
    else if (category != 0 && B.LayerSlides) B.LayerSlides->SetSelected(true);
  }
  StopPlayTytle();
  BrowserDragWindowShow(ImageEnTitles, DragBrowserIndex, global, FPosition);
  ImageEnTitles->viewport()->setCursor(Qt::DragCopyCursor);
}

void TMainForm::ImageEnTitlesMouseUp(int32_t X, int32_t Y, TShiftState Shift) {
  if (!ImageEnTitles) return;
  if (TimeLineEx && TimeLineEx->TimeLineBlock) {
    if (TimeLineEx->TimeLineBlock->LayerSlides) TimeLineEx->TimeLineBlock->LayerSlides->SetSelected(false);
  }
  const TBrowserDragRelease release(*this);
  if (!DragFromBrowser) {
    // A plain click: the anchor of a Shift range, or the range from it.
    const int32_t at = ImageEnTitles->ImageAtPos(X, Y);
    if (!Shift.testFlag(ssShift)) {
      ImageEnTitlesStartIndex = at;
    } else if (at >= 0) {
      const std::vector<int32_t> chosen = ImageEnTitles->MultiSelectedImages();
      int32_t anchor = ImageEnTitlesStartIndex;
      // A plain click on empty space leaves -1 as the anchor; the first of the chosen pictures, or
      // the single selected one, then stands in. From anchor 5 a Shift click on 2 selects 2 to 5,
      // as the range runs either way.
      if (anchor < 0) anchor = !chosen.empty() ? chosen.front() : ImageEnTitles->SelectedImage();
      if (anchor >= 0)
        for (int32_t i = std::min(anchor, at); i <= std::max(anchor, at); ++i) ImageEnTitles->SelectImage(i, true);
    }
    return;
  }
  ImageEnTitles->viewport()->setCursor(Qt::ArrowCursor);
  const QPoint global = ImageEnTitles->viewport()->mapToGlobal(QPoint(X, Y));
  EffectsDragWindowFree();
  // The browser shows no previews while the drop is added, and again on every way out.
  FAddingTitle = true;
  const int32_t selected = ImageEnTitles->SelectedImage();
  // Puts the old selection back when it has moved off the dragged title and the old index still
  // exists. That happens while FAddingTitle is still set; cleared first, the flag would let the
  // restored selection open a preview.
  const auto done = qScopeGuard([this, selected] {
    if (ImageEnTitles && DragBrowserIndex != ImageEnTitles->SelectedImage() && selected >= 0 &&
        selected < ImageEnTitles->ImageCount())
      ImageEnTitles->SetSelectedImage(selected);
    FAddingTitle = false;
  });
  if (AddTitleDropProbe) AddTitleDropProbe();
  const QPoint p = TimeLineEx ? TimeLineEx->mapFromGlobal(global) : QPoint(-1, -1);
  // The pointer may overshoot the right and bottom edges by the grab offset, as the dragged
  // picture then still reaches the timeline: with height 200 and MouseDy 40, a release at 240
  // counts and 241 does not. The left and top edges allow no overshoot.
  const bool onTimeline = TimeLineEx && p.y() >= 0 && p.y() - MouseDy <= TimeLineEx->height() && p.x() >= 0 &&
                          p.x() - MouseDx <= TimeLineEx->width();
  if (onTimeline) {
    TTimeLineBlock* B = TimeLineEx->TimeLineBlock.get();
    // In an empty project a drop anywhere on the timeline makes a clip. Otherwise the slides lane
    // must be hit, and an x below 90 is tested as 90, so a release at 30 is judged like one at 90.
    const bool storyboard = ClipCount() == 0 || (B && B->LayerSlides && B->LayerSlides->HitTest(std::max(p.x(), 90), p.y()));
    if (storyboard) {
      if (ImageEnTitles->SelectedImage() < 0 && selected >= 0) ImageEnTitles->SetSelectedImage(selected);
      const int32_t index = TimeLineEx->StopMoving();
      AddNewFile(true, index, ImageEnTitles);
    } else {
      TimeLineEx->StopMoving();
      if (B && B->LayerLayers && B->LayerLayers->HitTest(p.x(), p.y()) && ClipCount() > 0) {
        const int64_t duration = Editor ? std::max<int64_t>(0, Editor->ProjectDuration()) : 0;
        // Clamped to the project, so a drop past the last clip lands at the project's end and one
        // before the start at 0. The position is set before the layers are added.
        const int64_t t = std::clamp<int64_t>(TimeLineEx->GetTimeForPosition(p.x() - MouseDx), 0, duration);
        TimeLineEx->SetTimePosition(t);
        TimeLineEx->InvalidateComponent();
        SetVideoPosition(true, false);
        AddLayersTitles(ImageEnTitles);
      }
    }
  } else if (PlxProjectView && ClipCount() > 0) {
    // Over the player's area: the canvas, or the template's picture previewed in its place.
    const QPoint c = PlxProjectView->mapFromGlobal(global);
    if (c.y() >= 0 && c.y() - MouseDy <= PlxProjectView->height() && c.x() >= 0 && c.x() - MouseDx <= PlxProjectView->width())
      AddLayersTitles(ImageEnTitles);
  }
}

QString TMainForm::TitleQueueName(TImageEnMView* Browser, int32_t Index) const {
  if (!Browser || Index < 0 || Index >= Browser->ImageCount()) return QString();
  const QString name = Browser->ImageBottomText(Index);
  const int32_t category = GetTitlePresetCategory(name);
  if (category < FInternalTitleCtg) {
    // Below FInternalTitleCtg the name is simply joined to its kind's folder. The page's own
    // browser derives the kind from PanelTitlesType, tag 2 giving kind 1; another browser carries
    // it in its Tag.
    const int32_t type = PanelTitlesType ? PanelTitlesType->property("Tag").toInt() : 2;
    return GetTitleTemplatesPath(Browser == ImageEnTitles ? type - 1 : Browser->property("Tag").toInt()) + name;
  }
  // Other titles are looked up and lose the file's suffix: "/t/Old.acdt" becomes "/t/Old". An
  // empty result means there is nothing to queue, which ImageEnTitlesDblClick checks.
  const QString found = GetTitleTemplateFileName(name);
  if (found.isEmpty()) return QString();
  const QFileInfo info(found);
  return info.path() + QLatin1Char('/') + info.completeBaseName();
}

void TMainForm::ImageEnTitlesDblClick() {
  if (!ImageEnTitles) return;
  fAddTitle = false;
  EnsureAddMediaQueue();
  TimerAddNewFiles->SetEnabled(false);
  // The queue goes on whatever way this ends, so that files queued before still arrive.
  const auto rearm = qScopeGuard([this] {
    if (TimerAddNewFiles && !NewFilesQueue.empty()) TimerAddNewFiles->SetEnabled(true);
  });
  if (ImageEnTitles->ImageAtPos(OldPosition.x(), OldPosition.y()) < 0) return;
  int32_t i = ImageEnTitles->SelectedImage();
  if (i < 0) {
    const QPoint at = ImageEnTitles->viewport()->mapFromGlobal(QCursor::pos());
    i = ImageEnTitles->ImageAtPos(at.x(), at.y());
  }
  if (i < 0) return;
  const int32_t category = SelectedTitleCategory();
  // Categories 4 and 5 go straight in as layers once there is a clip to lie over; in an empty
  // project they are queued like the rest. The list's row decides here, not the title's own
  // category, so from row 0 such a title is queued too.
  if (ClipCount() > 0 && (category == 4 || category == 5)) {
    AddLayersTitles(ImageEnTitles);
    return;
  }
  const QString name = TitleQueueName(ImageEnTitles, i);
  if (name.isEmpty()) return;
  EnqueueNewFile(2, i, name);
}

void TMainForm::AddTitleToProject(const QString& FileName) {
  if (FileName.isEmpty()) return;
  EnsureAddMediaQueue();
  // The timer is held while the entry goes in and started afterwards. No browser picture stands
  // behind the file, so the index passed is 0.
  TimerAddNewFiles->SetEnabled(false);
  EnqueueNewFile(2, 0, FileName);
  TimerAddNewFiles->SetEnabled(true);
}
