/*
 * Asks for the folder a project export goes into and lets the export start when the drive has room
 * for it. Each change of the path text, typed or set by the folder browser, lands in
 * EditPathChange, which takes the nearest existing folder, stores its free bytes in FreeAvailable
 * and compares them with NeedSize to switch the export button. That comparison runs on text
 * changes alone, so NeedSize has to be set before the path text. The export click then settles the
 * folder itself, creating it if needed, and accepts the dialog.
 */
#include "Dialogs/DlgPrjExport/DlgPrjExport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/base/Format.h"

std::function<int64_t(const QString&)> ExportFreeSpaceQuery = [](const QString& Folder) -> int64_t {
  const QStorageInfo Storage(Folder);
  // Qt reports -1 bytes for a volume it cannot read; the validity test and the floor of 0 both
  // turn that into "no space".
  return Storage.isValid() && Storage.isReady() ? std::max<int64_t>(0, Storage.bytesAvailable()) : 0;
};

QString NearestExistingFolder(const QString& Path) {
  QString P = Path.trimmed();
  if (P.isEmpty()) return QString();
  // Made absolute and cleaned so that each turn of the loop drops one real component. If only
  // /data exists, /data/out/new goes to /data/out and stops at /data; a path that names a file
  // ends at that file's folder.
  P = QDir::cleanPath(QFileInfo(P).absoluteFilePath());
  while (!P.isEmpty() && !QFileInfo(P).isDir()) {
    const QString Parent = QFileInfo(P).absolutePath();
    // A root is its own parent, so a root that does not exist, such as an absent drive letter,
    // would loop forever without this exit.
    if (Parent == P) return QString();
    P = Parent;
  }
  return QFileInfo(P).isDir() ? P : QString();
}

TFormPrjExport::TFormPrjExport(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormPrjExport"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(QStringLiteral("Экспорт проекта"));
  auto Label = [this](const char* Name, const QString& Text) {
    auto* L = new QLabel(Text, this);
    L->setObjectName(QLatin1String(Name));
    return L;
  };
  LabelTitle = Label("LabelTitle", QStringLiteral("Экспорт проекта"));
  QFont TitleFont = LabelTitle->font();
  TitleFont.setBold(true);
  TitleFont.setPointSizeF(TitleFont.pointSizeF() * 1.3);
  LabelTitle->setFont(TitleFont);
  LabelInfo1 = Label("LabelInfo1", QStringLiteral("Экспортировать проект - это значит сохранить все настройки и "
                                                  "содержимое вашего проекта для переноса на другой компьютер."));
  LabelInfo1->setWordWrap(true);
  LabelInfoNeedSize = Label("LabelInfoNeedSize", QStringLiteral("Требуется места на диске:"));
  LabelToolSize = Label("LabelToolSize", QString());
  LabelExportPath = Label("LabelExportPath", QStringLiteral("Папка экспорта:"));
  EditPath = new QLineEdit(this);
  EditPath->setObjectName(QStringLiteral("EditPath"));
  ButtonPath = new QPushButton(QStringLiteral("Обзор..."), this);
  ButtonPath->setObjectName(QStringLiteral("ButtonPath"));
  LabelInfoAvailableSize = Label("LabelInfoAvailableSize", QStringLiteral("Свободного места на диске:"));
  LabelFreeSize = Label("LabelFreeSize", QString());
  ButtonExport = new QPushButton(QStringLiteral("Начать экспорт"), this);
  ButtonExport->setObjectName(QStringLiteral("ButtonExport"));
  ButtonExport->setDefault(true);
  // Stays off until EditPathChange has measured a path.
  ButtonExport->setEnabled(false);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  // textChanged, unlike textEdited, also fires for setText from code; ButtonPathClick relies on
  // this to have its chosen folder measured.
  connect(EditPath, &QLineEdit::textChanged, this, [this] { EditPathChange(); });
  connect(ButtonPath, &QPushButton::clicked, this, [this] { ButtonPathClick(); });
  connect(ButtonExport, &QPushButton::clicked, this, [this] { ButtonExportClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* Grid = new QGridLayout;
  Grid->setHorizontalSpacing(10);
  Grid->addWidget(LabelInfoNeedSize, 0, 0);
  Grid->addWidget(LabelToolSize, 0, 1, 1, 2);
  Grid->addWidget(LabelExportPath, 1, 0);
  Grid->addWidget(EditPath, 1, 1);
  Grid->addWidget(ButtonPath, 1, 2);
  Grid->addWidget(LabelInfoAvailableSize, 2, 0);
  Grid->addWidget(LabelFreeSize, 2, 1, 1, 2);
  Grid->setColumnStretch(1, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(ButtonExport);
  Buttons->addWidget(ButtonCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(20, 16, 20, 14);
  Layout->setSpacing(12);
  Layout->addWidget(LabelTitle);
  Layout->addWidget(LabelInfo1);
  Layout->addLayout(Grid);
  Layout->addStretch(1);
  Layout->addLayout(Buttons);
  resize(560, 260);
}

void TFormPrjExport::EditPathChange() {
  FreeAvailable = 0;
  const QString Text = EditPath->text().trimmed();
  const QString Folder = NearestExistingFolder(Text);
  // Calling an empty std::function throws, hence the test. Without a query or an existing folder
  // FreeAvailable keeps the 0 set above.
  if (!Folder.isEmpty() && ExportFreeSpaceQuery) FreeAvailable = std::max<int64_t>(0, ExportFreeSpaceQuery(Folder));
  LabelFreeSize->setText(FormatFileSize(FreeAvailable));
  // Short space stands out in the warning colour of the dark look.
  LabelFreeSize->setProperty("warning", FreeAvailable < NeedSize);
  // A style sheet rule that depends on a dynamic property is not evaluated again when the property
  // changes; unpolishing and polishing the label makes the new value show.
  LabelFreeSize->style()->unpolish(LabelFreeSize);
  LabelFreeSize->style()->polish(LabelFreeSize);
  // An exact fit is enough: with NeedSize 500, 500 free bytes enable the button and 499 do not.
  ButtonExport->setEnabled(!Text.isEmpty() && FreeAvailable >= NeedSize);
}

void TFormPrjExport::ButtonExportClick() {
  const QString P = EditPath->text().trimmed();
  if (P.isEmpty()) return;
  const QFileInfo Info(P);
  // A file already standing at the path can be neither used nor replaced by a folder, so it ends
  // here and the dialog stays open.
  if (Info.exists() && !Info.isDir()) {
    ShowMessageBox(Format(TxtConvertCannotCreateExportFolder, {P}), MB_ICONERROR);
    return;
  }
  if (Info.isDir()) {
    // The question appears only for a folder with contents, and any answer but Yes returns to the
    // dialog with the path kept.
    if (!IsFolderEmpty(P) && ShowMessageBox(TxtConvertExportFolderNotEmpty, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
  } else if (!QDir().mkpath(P) || !QFileInfo(P).isDir()) {
    ShowMessageBox(Format(TxtConvertCannotCreateExportFolder, {P}), MB_ICONERROR);
    return;
  }
  accept();
}

void TFormPrjExport::ButtonPathClick() {
  QString Start = NearestExistingFolder(EditPath->text());
  if (Start.isEmpty()) Start = QDir::rootPath();
  QFileDialog Browser(this, TxtConvertChooseExportFolder, Start);
  Browser.setObjectName(QStringLiteral("ExportFolderBrowser"));
  Browser.setOption(QFileDialog::DontUseNativeDialog);
  Browser.setOption(QFileDialog::ShowDirsOnly);
  Browser.setFileMode(QFileDialog::Directory);
  Browser.setAcceptMode(QFileDialog::AcceptOpen);
  if (Browser.exec() != QDialog::Accepted || Browser.selectedFiles().isEmpty()) return;
  // Refreshes the free space and the button through textChanged; picking the folder already in the
  // field changes no text and so measures nothing.
  EditPath->setText(QDir::toNativeSeparators(Browser.selectedFiles().first()));
}
