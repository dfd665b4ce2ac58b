/*
 * Runs a modal title wizard with two pages: a template picker and an editor that hosts a
 * TFrameTitleTemplate. Forward moves go through PageNext, which reads FPageIndex to decide whether
 * to show the picker, load the selected template or finish the title. The chosen template is
 * copied to a working folder and loaded into the frame's document; finishing turns the edited view
 * into TemplateData and ResultBMP for the caller, then closes with code 99. FFolders is switched
 * to the slide library while the wizard lives and restored in the destructor. The frame must be
 * closed once, either by done or by the destructor, with FClosed recording which.
 */
#include "Dialogs/DlgTitleWizard/DlgTitleWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "engine/content/ActionsCheckNew.h"
#include "engine/content/TitleTemplatesPath.h"
#include "engine/titles/TitleDocument.h"
#include "controls/FormState.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxImage.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"

// Points to the most recently constructed wizard. The destructor clears it only if it still points
// to that instance, so destroying an older wizard doesn't drop a newer one.
TFormTitleWizard* FormTitleWizard = nullptr;

namespace {

const QString TitleWizardSettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings");

// The editor's panels the wizard keeps out of sight: layer animation and timing belong to the caller.
constexpr const char* TitleWizardHiddenPanels[] = {"PanelTextAnimationParams", "PanelCaptionImageAnimation",
                                                   "PanelImageAnimation", "PanelCut1", "PanelCut2", "PanelCut3"};

}  // namespace

// Takes ownership of Host, which may be null: the list then stays empty and no new-title marks are
// drawn. The buttons must exist before PageFirst, because that call ends in UpdateComponents,
// which writes to them.
TFormTitleWizard::TFormTitleWizard(std::unique_ptr<ITitleWizardHost> Host, TProjectSplicer* Splicer, QWidget* Owner)
    : QDialog(Owner), FHost(std::move(Host)) {
  setObjectName(QStringLiteral("FormTitleWizard"));
  setWindowTitle(QStringLiteral("Редактирование заставки"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setMinimumSize(600, 450);
  resize(1084, 670);

  PageControl = new QStackedWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  TabSheetMenu = new QWidget(PageControl);
  TabSheetMenu->setObjectName(QStringLiteral("TabSheetMenu"));
  TabSheetMenu->setWindowTitle(QStringLiteral("Выбор шаблона"));
  TabSheetEditor = new QWidget(PageControl);
  TabSheetEditor->setObjectName(QStringLiteral("TabSheetEditor"));
  TabSheetEditor->setWindowTitle(QStringLiteral("Редактор меню"));
  // The order of these two calls fixes the page numbers used throughout: 0 is the picker, 1 the
  // editor.
  PageControl->addWidget(TabSheetMenu);
  PageControl->addWidget(TabSheetEditor);

  LabelTab1 = new QLabel(QStringLiteral("Выбор шаблона"), TabSheetMenu);
  LabelTab1->setObjectName(QStringLiteral("LabelTab1"));
  LabelTab1->setAlignment(Qt::AlignCenter);
  QFont HeadFont = LabelTab1->font();
  HeadFont.setBold(true);
  HeadFont.setPixelSize(16);
  LabelTab1->setFont(HeadFont);
  ViewerMenu = new TImageEnMView(TabSheetMenu);
  ViewerMenu->setObjectName(QStringLiteral("ViewerMenu"));
  ViewerMenu->SetThumbWidth(180);
  ViewerMenu->SetThumbHeight(120);
  ViewerMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ViewerMenu->SetSelectionWidth(3);
  ViewerMenu->SetSelectionColor(SkinTColor(SkinAccent));
  ViewerMenu->SetBackground(SkinTColor(SkinPanelDark));
  ViewerMenu->SetThumbnailsBackground(SkinTColor(SkinPanel));
  ViewerMenu->SetThumbnailsBorderColor(SkinTColor(SkinBorder));
  ViewerMenu->SetEnableMultiSelect(false);
  // Lets eventFilter see the viewer's own resizes, which also occur when the layout changes and
  // not just when the dialog is resized.
  ViewerMenu->installEventFilter(this);
  ViewerMenu->OnImageSelect = [this](TObject*, int32_t) { ViewerMenuImageSelect(); };
  ViewerMenu->OnDblClick = [this](TObject*) { PageNext(); };
  ViewerMenu->OnImageDraw2 = [this](TObject*, int32_t Index, int32_t Left, int32_t Top, const TRect&, QPainter& Canvas) {
    ViewerMenuImageDraw2(Index, Left, Top, Canvas);
  };
  auto* MenuColumn = new QVBoxLayout(TabSheetMenu);
  MenuColumn->setContentsMargins(10, 10, 10, 4);
  MenuColumn->setSpacing(8);
  MenuColumn->addWidget(LabelTab1);
  MenuColumn->addWidget(ViewerMenu, 1);

  PanelNavigation = new QWidget(this);
  PanelNavigation->setObjectName(QStringLiteral("PanelNavigation"));
  ButtonBack = new QPushButton(QStringLiteral("Назад"), PanelNavigation);
  ButtonBack->setObjectName(QStringLiteral("ButtonBack"));
  ButtonBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  ButtonNext = new QPushButton(QStringLiteral("Далее"), PanelNavigation);
  ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), PanelNavigation);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  connect(ButtonBack, &QPushButton::clicked, this, [this] { ButtonBackClick(); });
  connect(ButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
  auto* Bar = new QHBoxLayout(PanelNavigation);
  Bar->setContentsMargins(10, 6, 10, 8);
  Bar->addStretch(1);
  Bar->addWidget(ButtonBack);
  Bar->addWidget(ButtonNext);
  Bar->addWidget(ButtonCancel);
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);
  Column->addWidget(PageControl, 1);
  Column->addWidget(PanelNavigation);

  // Creation: the caller's folder comes later, so the wizard works in one of its own until then.
  TempPath.clear();
  LoadSettings();
  FrameTitleTemplate = new TFrameTitleTemplate(Splicer, TabSheetEditor);
  auto* EditorColumn = new QVBoxLayout(TabSheetEditor);
  EditorColumn->setContentsMargins(0, 0, 0, 0);
  EditorColumn->addWidget(FrameTitleTemplate);
  PageFirst();
  ViewerMenu->SetShowText(false);
  ViewerMenu->SetEnableSoftShadow(true);
  ArrangeThumbnails();
  // The slide folders are set before UpdateTemplatesList fills the list; the destructor undoes the
  // switch with Restore.
  FFolders.Set(TTitleLibraryFolders::tkSlide);
  UpdateTemplatesList();
  UpdateComponents();
  ActionsNewTitles = std::make_unique<TActionsNewTitles>();
  ActionsNewTitles->LoadNewTitlesFromFile(AppPath + QStringLiteral("Templates/NewTitles.dat"), true);
  ArrangeThumbnails();
  FormTitleWizard = this;
}

// Deletes the frame explicitly, because as a Qt child it would otherwise be destroyed only in the
// base class destructor, after FFolders and the other members are gone.
TFormTitleWizard::~TFormTitleWizard() {
  if (FormTitleWizard == this) FormTitleWizard = nullptr;
  if (!FClosed) FrameTitleTemplate->FrameClose();
  // The frame goes first: the library lists come back in the order they were taken.
  delete FrameTitleTemplate;
  FrameTitleTemplate = nullptr;
  FFolders.Restore();
  // Only the wizard's own folder goes: the caller's files and the window's folders stay.
  if (TempPath.isEmpty()) FFolders.RemoveWorkFolder();
}

// Callers append a bare file name to the result, so it has to end in a separator. An empty
// TempPath means the wizard's own work folder, the one the destructor removes.
QString TFormTitleWizard::CopyFolder() const {
  return TempPath.isEmpty() ? FFolders.WorkFolder() : PlxDiskFolder(TempPath);
}

// Keeps FPageIndex and the visible page equal. It doesn't touch the buttons, so a caller must see
// to it that UpdateComponents runs afterwards.
void TFormTitleWizard::SelectPage(int32_t Index) {
  FPageIndex = Index;
  PageControl->setCurrentIndex(Index);
}

void TFormTitleWizard::PageFirst() {
  // -1 matches neither page, so PageNext takes its last branch and shows page 0.
  FPageIndex = -1;
  PageNext();
}

// Rebuilds the list rather than just showing it again, so the selection returns to the first
// template.
void TFormTitleWizard::PageBack() {
  SelectPage(0);
  UpdateTemplatesList();
  ArrangeThumbnails();
  UpdateComponents();
}

void TFormTitleWizard::UpdateComponents() {
  const bool Editing = FPageIndex == 1;
  ButtonNext->setEnabled(true);
  ButtonNext->setText(Editing ? QStringLiteral("Готово") : QStringLiteral("Далее"));
  ButtonNext->setIcon(style()->standardIcon(Editing ? QStyle::SP_DialogApplyButton : QStyle::SP_ArrowForward));
  // "Далее" carries its arrow after the text, "Готово" its mark before it.
  ButtonNext->setLayoutDirection(Editing ? Qt::LeftToRight : Qt::RightToLeft);
  ButtonBack->setEnabled(Editing);
  ButtonCancel->setText(QStringLiteral("Отмена"));
  // Page 0 shows Next without Back, page 1 shows both; an index of 2 or more would hide Next.
  ButtonNext->setVisible(FPageIndex < 2);
  ButtonBack->setVisible(FPageIndex > 0);
}

void TFormTitleWizard::UpdateTemplatesList() {
  ViewerMenu->Clear();
  if (FHost) FHost->CopyTitleTemplates(ViewerMenu);
  ViewerMenu->SetShowText(false);
  // Preselects the first item so that Next has something to open; an empty list leaves nothing
  // selected.
  if (ViewerMenu->ImageCount() > 0) ViewerMenu->SetSelectedImage(0);
}

// The leading :: picks the free function; without it the method's own name would hide that
// function.
void TFormTitleWizard::ArrangeThumbnails() { ::ArrangeThumbnails(ViewerMenu); }

bool TFormTitleWizard::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ViewerMenu && Event->type() == QEvent::Resize) ArrangeThumbnails();
  return QDialog::eventFilter(Watched, Event);
}

// Called while the viewer paints, so exceptions are swallowed here instead of passing through Qt's
// event handling, which doesn't support them.
void TFormTitleWizard::ViewerMenuImageDraw2(int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas) {
  try {
    if (!ActionsNewTitles || !FHost || Index < 0 || Index >= ViewerMenu->ImageCount()) return;
    QString Name = ViewerMenu->ImageBottomText(Index);
    // With no separator both searches give -1, so mid(0) keeps the whole text. "Sea/Wave.jpg"
    // becomes "Wave.jpg", then "Wave" once the extension is cut. Dot > 0 keeps a name that merely
    // starts with a dot from becoming empty.
    Name = Name.mid(std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.')); Dot > 0) Name.truncate(Dot);
    if (!ActionsNewTitles->IsNewTitle(Name)) return;
    // The anchor is the thumbnail's right edge: with Left 10 and a thumbnail width of 180, x is
    // 190.
    FHost->DrawNewIcon(Canvas, QPoint(Left + ViewerMenu->ThumbWidth(), Top + 2));
  } catch (...) {
  }
}

void TFormTitleWizard::PageNext() {
  ButtonNext->setEnabled(false);
  // Runs on every way out, including a failed load or save, and turns Next back on after it was
  // disabled against a second click.
  const auto Finally = qScopeGuard([this] { UpdateComponents(); });
  if (FPageIndex == 0)
    OpenSelectedTemplate();
  else if (FPageIndex == 1)
    FinishTitle();
  else
    SelectPage(0);
}

// Shows page 1 only if a template path was found. With no selection, or a preview file that
// doesn't exist, Template stays empty and the picker remains in view.
void TFormTitleWizard::OpenSelectedTemplate() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto Cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  TFrameTitleTemplate* F = FrameTitleTemplate;
  if (Duration > 0) F->SetDuration(Duration);
  for (const char* Name : TitleWizardHiddenPanels)
    if (auto* P = F->findChild<QWidget*>(QString::fromLatin1(Name))) P->hide();
  if (F->CheckBoxLayersAnimation) F->CheckBoxLayersAnimation->setChecked(false);

  const int32_t Selected = ViewerMenu->SelectedImage();
  QString Template;
  if (Selected >= 0) {
    QString Preview = ViewerMenu->ImageFileName(Selected);
    if (Preview.isEmpty())
      Preview = GetTitleTemplatesPath(1) + ViewerMenu->ImageBottomText(Selected) + QStringLiteral(".jpg");
    const QFileInfo PreviewInfo(Preview);
    if (PreviewInfo.isFile()) {
      // The template sits beside its preview under the same base name. completeBaseName cuts only
      // the last suffix, so "Sea.v2.jpg" leads to "Sea.v2.acdt".
      Template = PreviewInfo.path() + QLatin1Char('/') + PreviewInfo.completeBaseName() + QStringLiteral(".acdt");
      // The working copy; a copy that fails leaves the catalogue's file to be loaded.
      const QString Folder = CopyFolder();
      const QString Copy = Folder + QFileInfo(Template).fileName();
      // The canonical paths are compared so that a template already in the working folder isn't
      // deleted by the remove below. A copy that doesn't exist yet has an empty canonical path,
      // which differs from the template's, so copying goes ahead.
      if (!Folder.isEmpty() && QFileInfo(Template).isFile() &&
          QFileInfo(Template).canonicalFilePath() != QFileInfo(Copy).canonicalFilePath()) {
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(Copy);
        if (QFile::copy(Template, Copy)) Template = Copy;
      }
    }
  }
  if (!Template.isEmpty()) {
    // Painting is held back while the page switches and the document loads, and resumes before the
    // message box so that the window behind it can redraw.
    setUpdatesEnabled(false);
    SelectPage(1);
    // The caller's duration holds; a template's own counts only when the caller gave none.
    const QString Error = F->Doc.LoadTemplate(Template, CopyFolder(), F->TemplateName, [this, F](int64_t D) {
      if (Duration <= 0) F->SetDuration(D);
    });
    if (Error.isEmpty()) {
      TemplateFileName = Template;
      SelectPage(1);
      // Layer records are created only after a successful load, since they are built from the
      // layers the template brought in.
      F->Doc.ForEachLayer([F](TPlxLayer* L) { F->Doc.CreateLayerRec(L); });
      F->PlxProjectViewRealign();
      F->PlayerTitleOpenFile(TemplateFileName);
      F->SettingsBkgndToPanel();
    }
    setUpdatesEnabled(true);
    if (!Error.isEmpty()) {
      // A failed load returns to the picker, leaving TemplateFileName as it was.
      SelectPage(0);
      ShowMessageBox(QStringLiteral("Не удалось загрузить выбранный шаблон.\r\n(") + Error + QLatin1Char(')'),
                     MB_ICONINFORMATION);
      return;
    }
  }
  F->TypeItem = 2;
  F->ProjectViewMenuSelectFirstLayer();
}

// If the view can't be turned into text, the wizard stays open on the editor page and TemplateData
// keeps its previous value.
void TFormTitleWizard::FinishTitle() {
  TFrameTitleTemplate* F = FrameTitleTemplate;
  TPlxView* View = F->ProjectViewMenu->View();
  // The layers at rest, their timing in the document, the title's effects left to the caller.
  ApplyLayerRecTransparency(View);
  // Has to precede SaveToString, so that the text is taken from a view that already holds the new
  // user data.
  View->UserData = BuildLayersUserData(View, F->Doc.FDuration, F->Doc.FEffectsData, false);
  QString Text;
  if (!View->SaveToString(Text)) return;
  auto* First = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  if (First && First->Fill() && First->Fill()->Picture()) {
    const QString Source = PlxDiskPath(First->Fill()->Picture()->FileName());
    QString Folder = TempPath.isEmpty() ? QString() : CopyFolder();
    // Without a caller's folder, the first page's background picture goes to the first temporary
    // folder of PlxManager. If there is none either, no copy is made and the title still finishes.
    if (Folder.isEmpty() && PlxManager && !PlxManager->FolderTemp.isEmpty()) Folder = PlxDiskFolder(PlxManager->FolderTemp.constFirst());
    const QString Target = Folder + QFileInfo(Source).fileName();
    if (!Folder.isEmpty() && !Source.isEmpty() && QFileInfo(Source).isFile() &&
        QFileInfo(Source).canonicalFilePath() != QFileInfo(Target).canonicalFilePath()) {
      QFile::remove(Target);
      QFile::copy(Source, Target);
    }
  }
  TemplateData = Text;
  ResultBMP = std::make_unique<TBitmap32>();
  // Renders the active page, or the first one if none is active. With neither, ResultBMP stays a
  // newly created bitmap.
  SaveAsImage(F->ProjectViewMenu, View->GetActivePage() ? View->GetActivePage() : First);
  done(99);
}

bool TFormTitleWizard::RenderPage(TPlxProjectView* View, TPlxPage* Page, TBitmap32& Out) {
  if (!View || !Page) return false;
  return PrintTitlePage(View->View(), Page, Out);
}

// Draws into ResultBMP, creating it only if it is absent; a null page leaves it untouched.
bool TFormTitleWizard::SaveAsImage(TPlxProjectView* View, TPlxPage* Page) {
  if (!Page) return false;
  if (!ResultBMP) ResultBMP = std::make_unique<TBitmap32>();
  RenderPage(View, Page, *ResultBMP);
  return false;
}

bool TFormTitleWizard::SavePageAsImage(TPlxProjectView* View, TPlxPage* Page, const QString& FileName,
                                       bool Thumbnail) {
  TBitmap32 B;
  if (!Page || !RenderPage(View, Page, B)) return false;
  QImage Image = B.ToImage().convertToFormat(QImage::Format_RGB32);
  if (Thumbnail)
    Image = Image.width() >= Image.height() ? Image.scaledToWidth(320, Qt::SmoothTransformation)
                                            : Image.scaledToHeight(320, Qt::SmoothTransformation);
  else
    Image = Image.scaled(720, 576, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return Image.save(FileName);
}

void TFormTitleWizard::LoadSettings() {
  UpdatingComponents = true;
  // Clears the flag on the early returns too.
  const auto Done = qScopeGuard([this] { UpdatingComponents = false; });
  TRegistry Registry;
  if (!Registry.OpenKey(TitleWizardSettingsKey, false)) return;
  // Both values are needed; with one missing, the size set in the constructor stands.
  if (!Registry.ValueExists(QStringLiteral("SlideEditWidth")) || !Registry.ValueExists(QStringLiteral("SlideEditHeight")))
    return;
  // Stays an invalid QSize when there is no primary screen.
  QSize Screen;
  if (QScreen* S = QGuiApplication::primaryScreen()) Screen = S->size();
  const QSize Size = StoredWindowSize(Registry.ReadString(QStringLiteral("SlideEditWidth"), QString()),
                                      Registry.ReadString(QStringLiteral("SlideEditHeight"), QString()), size(), Screen);
  // The minimum applies to each side separately: 500x700 would become 600x700.
  resize(Size.expandedTo(minimumSize()));
}

void TFormTitleWizard::SaveSettings() {
  TRegistry Registry;
  if (!Registry.OpenKey(TitleWizardSettingsKey, true)) return;
  Registry.WriteInteger(QStringLiteral("SlideEditWidth"), frameGeometry().width());
  Registry.WriteInteger(QStringLiteral("SlideEditHeight"), frameGeometry().height());
  Registry.CloseKey();
}

// Also reached by Escape and the window's close button, since QDialog::reject calls done. FClosed
// makes the frame close and the size save happen once, even if done is called again.
void TFormTitleWizard::done(int Result) {
  if (!FClosed) {
    FClosed = true;
    FrameTitleTemplate->FrameClose();
    SaveSettings();
  }
  QDialog::done(Result);
}
