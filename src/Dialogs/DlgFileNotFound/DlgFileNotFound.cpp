#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "foundation/vx_localization.h"

std::function<TModalResult(QString& FileName)> ShowFileNotFoundHook;

bool TExactNameProxy::filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const {
  const auto* Model = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (!Model) return true;
  const QModelIndex Index = Model->index(SourceRow, 0, SourceParent);
  return Model->isDir(Index) || Model->fileName(Index) == FName;
}

TFormFileNotFound::TFormFileNotFound(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormFileNotFound"));
  setWindowTitle(QStringLiteral("Не найден файл проекта"));
  QFont F(QStringLiteral("Tahoma"));
  F.setPixelSize(13);
  setFont(F);
  setFixedSize(577, 126);
  ImageInfo = new QLabel(this);
  ImageInfo->setObjectName(QStringLiteral("ImageInfo"));
  ImageInfo->setGeometry(16, 16, 48, 48);
  ImageInfo->setAttribute(Qt::WA_TranslucentBackground);
  LabelInfo = new QLabel(this);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setGeometry(88, 8, 577 - 88 - 8, 80);
  LabelInfo->setWordWrap(true);
  LabelInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  LabelInfo->setStyleSheet(QStringLiteral("color: #212121;"));
  PanelButtons = new QWidget(this);
  PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
  PanelButtons->setGeometry(0, 126 - 7 - 37, 577, 37);
  auto* Row = new QHBoxLayout(PanelButtons);
  Row->setContentsMargins(0, 0, 7, 0);
  Row->setSpacing(7);
  Row->addStretch(1);
  ButtonFind = new QPushButton(QStringLiteral("Найти файл"), PanelButtons);
  ButtonFind->setObjectName(QStringLiteral("ButtonFind"));
  ButtonFind->setFixedWidth(192);
  ButtonFind->setDefault(true);
  QFont Bold = ButtonFind->font();
  Bold.setBold(true);
  ButtonFind->setFont(Bold);
  ButtonIgnore = new QPushButton(QStringLiteral("Игнорировать"), PanelButtons);
  ButtonIgnore->setObjectName(QStringLiteral("ButtonIgnore"));
  ButtonIgnore->setFixedWidth(123);
  ButtonCancel = new QPushButton(QStringLiteral("Отменить"), PanelButtons);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setFixedWidth(123);
  Row->addWidget(ButtonFind);
  Row->addWidget(ButtonIgnore);
  Row->addWidget(ButtonCancel);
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

TModalResult ShowFileNotFound(QString& FileName) {
  if (ShowFileNotFoundHook) return ShowFileNotFoundHook(FileName);
  TFormFileNotFound Form(nullptr);
  Form.LabelInfo->setText(QString(TxtConvertFileNotFoundNamed).replace(QStringLiteral("%s"), FileName));
  Form.FFileName = FileName;
  const int R = Form.exec();
  if (R == mrOk) FileName = Form.FFileName;
  // Closing the window by its frame reports the cancel result.
  return R == QDialog::Rejected ? mrCancel : R;
}
