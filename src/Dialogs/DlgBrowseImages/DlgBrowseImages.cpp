/*
 * Fills a category list and a thumbnail grid from one picture set and hands back the path of the
 * picture picked. FillCatalog gathers the folder names in StaBox and their captions in PuBox at
 * equal indexes, then calls StaBoxClick, which loads the folder of the current row. A later row
 * change goes through StaBoxClick too, so both ways share its filtering and preselection. The
 * dialog ends with 1 for a choice and 2 for the cancel button, and SelectedFile reads the grid's
 * selection.
 */
#include "Dialogs/DlgBrowseImages/DlgBrowseImages.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/DialogButtons.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"

namespace {

constexpr int32_t kThumbWidth = 150;

// An empty AppPath stays empty, so the set paths become relative ones instead of starting at the
// root "/".
QString ProgramFolder() {
  QString folder = AppPath;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// Whether Path, links resolved, lies inside Root (itself canonical).
bool Inside(const QString& Path, const QString& Root) {
  // The canonical path is empty for a file that does not exist, so a broken link counts as
  // outside. The "/" added to Root keeps out siblings with the same beginning: with Root
  // "/p/Toning", "/p/Toning2/a.png" is refused.
  const QString real = QFileInfo(Path).canonicalFilePath();
  return !real.isEmpty() && !Root.isEmpty() && real.startsWith(Root + QLatin1Char('/'));
}

// Changes only the text shown; StaBox keeps the real folder name, from which StaBoxClick builds
// the path.
QString CategoryCaption(const QString& Folder) {
  if (Folder == QLatin1String("All")) return QStringLiteral("Основные");
  if (Folder == QLatin1String("Classic")) return QStringLiteral("Классические");
  return Folder;
}

}  // namespace

TFormImageBrowser::TFormImageBrowser(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormImageBrowser"));
  setWindowTitle(QStringLiteral("Каталог изображений"));
  setFixedSize(665, 433);
  auto* box = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  PuBox = new QListWidget(this);
  PuBox->setObjectName(QStringLiteral("PuBox"));
  PuBox->setFixedWidth(150);
  TempView = new TImageEnMView(this);
  TempView->setObjectName(QStringLiteral("TempView"));
  TempView->SetThumbWidth(kThumbWidth);
  TempView->SetThumbHeight(100);
  TempView->SetHorizBorder(10);
  TempView->SetVertBorder(4);
  TempView->SetSelectionWidth(3);
  TempView->SetSelectionColor(0xD6AD33);  // RGB (51, 173, 214)
  // The dark look of the program's other browsers.
  TempView->SetBackground(0x261F1B);
  TempView->SetThumbnailsBackground(0x362C27);
  TempView->SetThumbnailsBorderColor(0x362C27);
  TempView->SetShowText(false);
  TempView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TempView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  row->addWidget(PuBox);
  row->addWidget(TempView, 1);
  box->addLayout(row, 1);
  box->addLayout(DialogOkCancelRow(this, QStringLiteral("OK"), BtnOk, BtnCancel, false));
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
  // Drops any connection from the button to this dialog before the next line makes its own, so a
  // click ends with 2 alone. Escape still ends with QDialog's 0, so callers should test for 1.
  disconnect(BtnCancel, nullptr, this, nullptr);
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(PuBox, &QListWidget::currentRowChanged, this, [this](int) { StaBoxClick(); });
  TempView->OnDblClick = [this](TObject*) {
    if (TempView->SelectedImage() >= 0) done(1);
  };
  FormResize();
}

QString TFormImageBrowser::PathByParam(int32_t Param) {
  switch (Param) {
    case 0:
      return ProgramFolder() + QStringLiteral("Data/EffTextures/NewMask/");
    case 1:
      return ProgramFolder() + QStringLiteral("Data/EffTextures/Sunlight/");
    case 2:
      return ProgramFolder() + QStringLiteral("Data/EffTextures/Toning/");
    default:
      return ProgramFolder() + QStringLiteral("Data/EffTextures/");
  }
}

void TFormImageBrowser::FillCatalog() {
  // Stays 0 when no category bears the name of SelectImage's folder.
  SelectCat = 0;
  StaBox.clear();
  TempView->SetEnableSoftShadow(true);
  const QString set = PathByParam(LoadFromParam);
  // Empty when the set's folder is missing; Inside then refuses everything.
  const QString root = QFileInfo(set).canonicalFilePath();
  // Folders only, in the order the file system gives them; a link that leads out of the set is not
  // a category.
  QDirIterator it(set, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    // Folder names of one or two characters are passed over.
    if (info.fileName().size() <= 2 || !info.isDir()) continue;
    if (info.isSymLink() && !Inside(info.absoluteFilePath(), root)) continue;
    StaBox << info.fileName();
  }
  // For sets 0 and 1 the list is hidden but still filled, because StaBoxClick takes its category
  // from the current row.
  PuBox->setVisible(LoadFromParam != 0 && LoadFromParam != 1);
  // The name of the folder that directly holds the picture: ".../Toning/Classic/a.png" gives
  // "Classic".
  const QString selectFolder = QFileInfo(QFileInfo(SelectImage).absolutePath()).fileName();
  // Without the block, filling the list and setting the row would run StaBoxClick through
  // currentRowChanged, loading a folder before the call at the end loads it again.
  QSignalBlocker block(PuBox);
  PuBox->clear();
  for (int32_t i = 0; i < StaBox.size(); ++i) {
    if (!SelectImage.isEmpty() && StaBox[i] == selectFolder) SelectCat = i;
    PuBox->addItem(CategoryCaption(StaBox[i]));
  }
  if (PuBox->count() > 0) PuBox->setCurrentRow(SelectImage.isEmpty() ? 0 : SelectCat);
  StaBoxClick();
}

void TFormImageBrowser::StaBoxClick() {
  TempView->Clear();
  const int32_t cat = PuBox->currentRow();
  if (cat >= 0 && cat < StaBox.size()) {
    const QString set = PathByParam(LoadFromParam);
    const QString root = QFileInfo(set).canonicalFilePath();
    // The filter after this load runs from the last picture to the first, since a deletion moves
    // the later ones down by one index.
    TempView->FillFromDirectory(set + StaBox[cat]);
    // A picture that leads out of the set through a link is not offered.
    for (int32_t i = TempView->ImageCount() - 1; i >= 0; --i)
      if (!Inside(TempView->ImageFileName(i), root)) TempView->DeleteImage(i);
    // SelectImage is looked for by bare file name and only in its own category, so a namesake in
    // another folder is not picked. An empty category leaves -1, for which SelectedFile returns an
    // empty string.
    int32_t selected = -1;
    if (cat == SelectCat && !SelectImage.isEmpty()) {
      const QString name = QFileInfo(SelectImage).fileName();
      for (int32_t i = 0; i < TempView->ImageCount(); ++i)
        if (QFileInfo(TempView->ImageFileName(i)).fileName() == name) selected = i;
    }
    if (selected < 0 && TempView->ImageCount() > 0) selected = 0;
    TempView->SetSelectedImage(selected);
    for (int32_t i = 0; i < TempView->ImageCount(); ++i) TempView->SetImageBottomText(i, QString());
  }
  FormResize();
}

void TFormImageBrowser::FormResize() {
  const int32_t w = TempView->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
  const int32_t n = w / kThumbWidth;
  if (n > 0) {
    // The rest is shared among n + 1 gaps, those between the columns and the two at the edges.
    // With w = 500 there are 3 columns, 50 pixels are left and each gap gets 50 / 4 = 12.
    TempView->SetHorizBorder((w % kThumbWidth) / (n + 1));
    TempView->SetGridWidth(-1);
  } else {
    TempView->SetHorizBorder(0);
    TempView->SetGridWidth(1);
  }
}

QString TFormImageBrowser::SelectedFile() const {
  const int32_t i = TempView->SelectedImage();
  return i >= 0 ? TempView->ImageFileName(i) : QString();
}

void TFormImageBrowser::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  FormResize();
}
