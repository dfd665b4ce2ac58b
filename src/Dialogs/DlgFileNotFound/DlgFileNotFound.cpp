#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Localization.h"

std::function<TModalResult(QString& FileName)> ShowFileNotFoundHook;

bool TExactNameProxy::filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const {
  const auto* Model = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (!Model) return true;
  const QModelIndex Index = Model->index(SourceRow, 0, SourceParent);
  return Model->isDir(Index) || Model->fileName(Index) == FName;
}

TFormFileNotFound::TFormFileNotFound(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormFileNotFound"));
  setWindowTitle(TxtMessageMediaFileMissingCaption);
  // The skin's palette and fonts: the window takes the application's style sheet as every other.
  setMinimumWidth(577);
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(16, 16, 8, 7);
  Column->setSpacing(12);
  auto* Row = new QHBoxLayout;
  Row->setSpacing(24);
  ImageInfo = new QLabel(this);
  ImageInfo->setObjectName(QStringLiteral("ImageInfo"));
  ImageInfo->setFixedSize(48, 48);
  ImageInfo->setAttribute(Qt::WA_TranslucentBackground);
  ImageInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(48, 48));
  Row->addWidget(ImageInfo, 0, Qt::AlignTop);
  LabelInfo = new QLabel(this);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setWordWrap(true);
  LabelInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  LabelInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  LabelInfo->setMinimumHeight(80);
  Row->addWidget(LabelInfo, 1);
  Column->addLayout(Row, 1);
  PanelButtons = new QWidget(this);
  PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
  PanelButtons->setFixedHeight(37);
  auto* Buttons = new QHBoxLayout(PanelButtons);
  Buttons->setContentsMargins(0, 0, 0, 0);
  Buttons->setSpacing(7);
  Buttons->addStretch(1);
  ButtonFind = new QPushButton(TxtMessageFindFile, PanelButtons);
  ButtonFind->setObjectName(QStringLiteral("ButtonFind"));
  ButtonFind->setMinimumWidth(192);
  ButtonFind->setDefault(true);
  QFont Bold = ButtonFind->font();
  Bold.setBold(true);
  ButtonFind->setFont(Bold);
  ButtonIgnore = new QPushButton(QStringLiteral("Игнорировать"), PanelButtons);
  ButtonIgnore->setObjectName(QStringLiteral("ButtonIgnore"));
  ButtonIgnore->setMinimumWidth(123);
  ButtonCancel = new QPushButton(QStringLiteral("Отменить"), PanelButtons);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setMinimumWidth(123);
  Buttons->addWidget(ButtonFind);
  Buttons->addWidget(ButtonIgnore);
  Buttons->addWidget(ButtonCancel);
  Column->addWidget(PanelButtons);
  connect(ButtonFind, &QPushButton::clicked, this, [this] { ButtonFindClick(); });
  connect(ButtonIgnore, &QPushButton::clicked, this, [this] { done(mrIgnore); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrAbort); });
  FormCreate();
}

TFormFileNotFound::~TFormFileNotFound() = default;

void TFormFileNotFound::ButtonFindClick() {
  const QFileInfo Missing(FFileName);
  delete OpenDialog;
  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog, true);
  OpenDialog->setOption(QFileDialog::ReadOnly, true);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  OpenDialog->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  OpenDialog->setProxyModel(new TExactNameProxy(Missing.fileName(), OpenDialog));
  OpenDialog->setDirectory(Missing.absolutePath());
  OpenDialog->selectFile(Missing.fileName());
  if (OpenDialog->exec() != QDialog::Accepted) return;
  const QStringList Chosen = OpenDialog->selectedFiles();
  if (Chosen.isEmpty()) return;
  FFileName = Chosen.first();
  done(mrOk);
}

QString FileNotFoundText(const QString& FileName, const QStringList& Searched) {
  const QFileInfo Missing(FileName);
  QStringList Folders;
  const QString Own = Missing.path();
  if (!Own.isEmpty() && Own != QLatin1String(".")) Folders << QDir::toNativeSeparators(Own);
  for (QString F : Searched) {
    while (F.size() > 1 && F.endsWith(QLatin1Char('/'))) F.chop(1);
    F = QDir::toNativeSeparators(F);
    if (!F.isEmpty() && !Folders.contains(F)) Folders << F;
  }
  QString Text = QString(TxtMessageMediaFileMissingNamed).replace(QStringLiteral("%s"), Missing.fileName());
  if (Folders.isEmpty()) return Text;
  // At most a few folders are named: a project's subfolders can be many.
  constexpr qsizetype Shown = 4;
  Text += QStringLiteral("\n") + (Folders.size() == 1 ? TxtMessageMediaFileLookedIn : TxtMessageMediaFilesLookedIn);
  for (qsizetype i = 0; i < std::min(Shown, Folders.size()); ++i) Text += QStringLiteral("\n") + Folders[i];
  if (Folders.size() > Shown) Text += QStringLiteral("\n…");
  return Text;
}

TModalResult ShowFileNotFound(QString& FileName, const QStringList& Searched) {
  if (ShowFileNotFoundHook) return ShowFileNotFoundHook(FileName);
  TFormFileNotFound Form(nullptr);
  Form.LabelInfo->setText(FileNotFoundText(FileName, Searched));
  Form.FFileName = FileName;
  const int R = Form.exec();
  if (R == mrOk) FileName = Form.FFileName;
  // Closing the window by its frame reports the cancel result.
  return R == QDialog::Rejected ? mrCancel : R;
}
