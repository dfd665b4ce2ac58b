// The list update window: the site's version file names the newest version and up to five of its
// new features; the window announces it and offers the download page. The main window takes the
// picture window for both of its ways in; this one offers the same check as a list.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <array>

#include "platform/net/HttpClient.h"

class QLabel;
class QPushButton;
class TFormUpdate;

// The request of one window: the version file, without waiting; the answer goes to ShowResult on the
// UI thread. Owned by its window, so a window gone drops its answer.
class THttpThread : public QObject {
  Q_OBJECT
public:
  explicit THttpThread(TFormUpdate* Owner);
  ~THttpThread() override;
  void Start();

  QString Text;  // the decoded version file, empty on failure
  QString Err;   // why the request failed, empty on success

private:
  void ShowResult();
  QStringList FLines;
  QPointer<TFormUpdate> FOwner;
  PHttpCancelToken FCancel;
};

class TFormUpdate : public QDialog {
  Q_OBJECT
public:
  explicit TFormUpdate(QWidget* Owner);

  void FormActivate();
  void ButtonCancelClick();
  void ButtonCloseClick();
  void ButtonMiddleClick();
  // The answers.
  void ShowAnswer(const QString& Text);
  void ShowAnnounced(const QStringList& Lines);

  QPointer<THttpThread> UpdateThread;
  bool FirstActive = true;

  QWidget* PanelCheck = nullptr;
  QLabel* ImageWeb = nullptr;
  QLabel* LabelCheck = nullptr;
  QWidget* PanelBottom = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QWidget* PanelClient = nullptr;
  QLabel* LabelTitle = nullptr;
  QLabel* LabelVersion = nullptr;
  QLabel* LabelText = nullptr;
  std::array<QLabel*, 5> Labels{};
  QLabel* Image = nullptr;
  QWidget* PanelButtons = nullptr;
  QPushButton* ButtonMiddle = nullptr;
  QPushButton* ButtonClose = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
};

extern QPointer<TFormUpdate> FormUpdate;
extern bool UpdateCheckCancelled;

// The timer entry of the list window: when due, a hidden window owned by Owner starts the check.
void ShowUpdateFormIfDue(QWidget* Owner);

// The box of the announcement, drawn.
QImage UpdateBoxPicture(int32_t Size);
