/*
 * Shows a folder's pictures as thumbnails and gives back the path of the one chosen. GalleryFile
 * carries data both ways: the file to preselect going in, the answer coming out. The mode has to
 * be set before ShowModal, because filling the browser reads the folder name that SetMode leaves.
 * OK and the file dialog both write GalleryFile and close with mrOk; cancelling leaves the
 * preselected name in it, so the result has to be checked before it is read.
 */
#include "controls/DlgGallery.h"

#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/ImageEnMView.h"
#include "foundation/NaturalSort.h"
#include "foundation/Consts.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Forms.h"

namespace {

// Red goes into the lowest byte and alpha is dropped: red 0x12, green 0x34, blue 0x56 give
// 0x563412.
TColor GalleryTColorOf(const QColor& Color) {
  return TColor(Color.red()) | (TColor(Color.green()) << 8) | (TColor(Color.blue()) << 16);
}

}  // namespace

TFormGallery::TFormGallery(QWidget* Owner) : QDialog(Owner) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Выбор изображения"));
  resize(628, 382);
  PanelBrowser = new QFrame(this);
  PanelBrowser->setObjectName(QStringLiteral("PanelBrowser"));
  PanelBrowser->setProperty("skinSection", QStringLiteral("EDIT"));
  BrowserGallery = new TImageEnMView(PanelBrowser);
  BrowserGallery->setObjectName(QStringLiteral("BrowserGallery"));
  BrowserGallery->SetThumbWidth(100);
  BrowserGallery->SetThumbHeight(100);
  BrowserGallery->SetShowText(false);
  BrowserGallery->SetSelectionWidth(3);
  BrowserGallery->SetEnableMultiSelect(false);
  const TColor window = GalleryTColorOf(palette().color(QPalette::Base));
  BrowserGallery->SetBackground(window);
  BrowserGallery->SetThumbnailsBackground(window);
  BrowserGallery->SetThumbnailsBorderColor(clBlack);
  BrowserGallery->SetThumbnailsBorderWidth(1);
  BrowserGallery->SetEnableSoftShadow(true);
  BrowserGallery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  BrowserGallery->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* panelLayout = new QVBoxLayout(PanelBrowser);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(BrowserGallery);

  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonOpenFile = new QPushButton(QStringLiteral("Выбрать другой файл"), this);
  // Connected below like the others, but out of sight until some code shows it.
  ButtonOpenFile->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonOpenFile);
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelBrowser, 1);
  layout->addLayout(buttons);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(ButtonOpenFile, &QPushButton::clicked, this, [this] { ButtonOpenFileClick(); });
  // Goes through the button, so a double click ends the same way as OK and does nothing while OK
  // is disabled.
  BrowserGallery->OnDblClick = [this](TObject*) { ButtonOK->click(); };
  // Kept for SetMode, which puts this caption back on a return from masks to textures; it has to
  // be read after the title is set.
  fGelleryTexturesCaption = windowTitle();
}

void TFormGallery::SetMode(TGalleryMode Value) {
  // A new window is already in gmTextures, so asking for that mode returns here and the starting
  // folder and caption stand.
  if (Value == fMode) return;
  fMode = Value;
  if (Value == gmMasks) {
    GalleryFolderName = QStringLiteral("Resources\\Masks");
    setWindowTitle(QStringLiteral("Выбор маски"));
    BrowserGallery->SetThumbnailsBorderColor(BrowserGallery->Background());
    BrowserGallery->SetSoftShadowColor(BrowserGallery->Background());
    BrowserGallery->SetSoftShadowIntensity(0);
  } else {
    GalleryFolderName = QStringLiteral("Data\\Textures");
    setWindowTitle(fGelleryTexturesCaption);
  }
}

void TFormGallery::FillBrowser() {
  BrowserGallery->Clear();
  QString folder = GalleryFolderName;
  // The folder names are written with backslashes; "Resources\Masks" is read from AppPath +
  // "Resources/Masks/".
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  BrowserGallery->FillFromDirectory(AppPath + folder + QLatin1Char('/'));
  if (fMode == gmMasks) {
    // Masks are put into natural order, with "2.png" before "10.png". The names are copied out
    // first, because the browser is emptied before they are added again. Textures stay in the
    // order in which the directory was read.
    QStringList files;
    for (int32_t i = 0; i < BrowserGallery->ImageCount(); ++i) files.append(BrowserGallery->ImageFileName(i));
    SortNatural<QString>(files, [](const QString& F) { return QFileInfo(F).fileName(); });
    BrowserGallery->Clear();
    for (const QString& file : files) BrowserGallery->AppendImage(file);
  }
  BrowserGallery->Deselect();
  BrowserGallery->SetViewY(0);
}

// The order matters: the selection needs the entries to exist, and its scroll position depends on
// where the column layout puts them.
TModalResult TFormGallery::ShowModal() {
  FillBrowser();
  FitBrowser();
  SelectGalleryFile();
  return exec();
}

void TFormGallery::FitBrowser() {
  const int32_t scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int32_t usable = BrowserGallery->width() - scrollWidth;
  const int32_t thumb = BrowserGallery->ThumbWidth();
  // With 617 usable pixels and thumbnails of 100 there are 6 columns and 17 pixels left, shared by
  // 7 gaps of 2 each. A browser narrower than its scroll bar counts as no columns and falls to the
  // single column without a border.
  const int32_t columns = usable > 0 ? usable / thumb : 0;
  if (columns >= 1) {
    BrowserGallery->SetHorizBorder((usable % thumb) / (columns + 1));
    BrowserGallery->SetGridWidth(-1);
  } else {
    BrowserGallery->SetHorizBorder(0);
    BrowserGallery->SetGridWidth(1);
  }
}

void TFormGallery::SelectGalleryFile() {
  if (GalleryFile.isEmpty()) {
    BrowserGallery->Deselect();
    return;
  }
  const QString wanted = QFileInfo(GalleryFile).fileName();
  for (int32_t i = 0; i < BrowserGallery->ImageCount(); ++i) {
    if (QFileInfo(BrowserGallery->ImageFileName(i)).fileName().compare(wanted, Qt::CaseInsensitive) != 0) continue;
    BrowserGallery->SetSelectedImage(i);
    // ImageY is taken relative to the view, so adding ViewY gives a position in the whole content.
    // With ViewY 200, ImageY 450 and a view 340 high, the thumbnail spans 650 to 750 and the view
    // moves to 410. An entry already in full view moves nothing.
    const int32_t top = BrowserGallery->ImageY(i) + BrowserGallery->ViewY();
    const int32_t bottom = top + BrowserGallery->ThumbHeight();
    const int32_t height = BrowserGallery->viewport()->height();
    if (bottom - BrowserGallery->ViewY() > height)
      BrowserGallery->SetViewY(bottom - height);
    else if (top < BrowserGallery->ViewY())
      BrowserGallery->SetViewY(top);
    return;
  }
}

void TFormGallery::ButtonOKClick() {
  const int32_t selected = BrowserGallery->SelectedImage();
  // OK with nothing selected empties GalleryFile, even if it held a name that matched no
  // thumbnail.
  GalleryFile = selected >= 0 ? BrowserGallery->ImageFileName(selected) : QString();
  done(mrOk);
}

void TFormGallery::ButtonOpenFileClick() {
  QStringList patterns;
  // The filter offers what this Qt installation can read, as "*.bmp *.jpg" and so on.
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(format);
  QFileDialog dialog(this, QString(), QString(),
                     QStringLiteral("Все изображения (%1)").arg(patterns.join(QLatin1Char(' '))));
  dialog.setFileMode(QFileDialog::ExistingFile);
  CloseCompletionsWithDialog(&dialog);
  dialog.setDefaultSuffix(QStringLiteral("jpg"));
  dialog.setOption(QFileDialog::ReadOnly, false);
  // Cancelling the file dialog returns to the gallery, which stays open with its selection.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  GalleryFile = dialog.selectedFiles().first();
  done(mrOk);
}

void TFormGallery::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  // The number of columns and the gaps depend on the width, so they are worked out again at each
  // resize.
  FitBrowser();
}

QString ChooseGalleryFileOf(QWidget* Owner, TGalleryMode Mode, const QString& Current) {
  TFormGallery gallery(Owner);
  gallery.SetMode(Mode);
  gallery.GalleryFile = Current;
  // A path that exists as given is kept. Otherwise a relative one is tried under AppPath, unless
  // one of its parts is "..": "Data/Textures/a.jpg" is looked up there, "Data/../a.jpg" is not.
  if (!Current.isEmpty() && !QFileInfo(Current).isFile() && QDir::isRelativePath(Current) &&
      !QDir::fromNativeSeparators(Current).split(QLatin1Char('/')).contains(QStringLiteral("..")) &&
      QFileInfo(AppPath + Current).isFile())
    gallery.GalleryFile = AppPath + Current;
  // Cancelling and OK without a selection both give an empty string, so the caller cannot tell
  // them apart.
  if (gallery.ShowModal() != mrOk) return QString();
  return gallery.GalleryFile;
}

