// The question about a project's media file that is no longer where the project says: find it,
// go on without it, or give up the project.
#pragma once

#include <QDialog>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/base/Object.h"
#include "platform/widgets/Forms.h"

class QFileDialog;
class QLabel;
class QPushButton;
class QWidget;

// Lets through folders and the files whose name is exactly Name (no pattern: blanks and "[" in the
// name are plain characters).
class TExactNameProxy : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit TExactNameProxy(const QString& Name, QObject* Parent = nullptr) : QSortFilterProxyModel(Parent), FName(Name) {}

protected:
  bool filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const override;

private:
  QString FName;
};

class TFormFileNotFound : public QDialog, public TObject {
  Q_OBJECT
public:
  explicit TFormFileNotFound(QWidget* Owner = nullptr);
  ~TFormFileNotFound() override;
  QString ClassName() const override { return QStringLiteral("TFormFileNotFound"); }

  QLabel* LabelInfo = nullptr;
  QLabel* ImageInfo = nullptr;
  QWidget* PanelButtons = nullptr;
  QPushButton* ButtonCancel = nullptr;  // abort (3)
  QPushButton* ButtonIgnore = nullptr;  // ignore (5)
  QPushButton* ButtonFind = nullptr;
  // The search, made when the user asks for it (non-native, so that the exact-name filter applies).
  QFileDialog* OpenDialog = nullptr;
  // The missing file; the chosen file once found.
  QString FFileName;

  void FormCreate() {}
  // Searches for a file of the missing name; a chosen file closes the window with mrOk, a
  // cancelled search leaves it open.
  void ButtonFindClick();
};

// The question's text: the missing file's name and the folders it was looked for in (its own
// folder, then Searched; a few are named).
QString FileNotFoundText(const QString& FileName, const QStringList& Searched);
// Asks about the missing FileName, looked for in its own folder and in Searched (UI thread).
// 1 (mrOk): found, FileName is the chosen path; 5 (mrIgnore): go on without it; 3 (mrAbort): give
// up the project; 2: closed otherwise.
TModalResult ShowFileNotFound(QString& FileName, const QStringList& Searched = {});

// Answers ShowFileNotFound in its place when set (tests).
extern std::function<TModalResult(QString& FileName)> ShowFileNotFoundHook;
