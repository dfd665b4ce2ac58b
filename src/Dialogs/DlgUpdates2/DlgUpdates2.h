// The picture update window: the site's updates text names the newest version and the areas of a
// ready-made picture that act as buttons (download, a web page, close). Opened hidden by the update
// timer (it shows only to announce a newer version) or from the menu (checking panel, then the
// answer in every case). Downloaded texts are shown as plain text; downloaded addresses open only
// when they are http or https.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include "Dialogs/DlgUpdates2/UpdatesText.h"
#include "platform/net/HttpClient.h"

class QLabel;
class QPushButton;
class TNoticePicture;
class TWindowDragger;
class TFormUpdate2;

// The check of one window: the text, then (for a newer version) the picture, both on the network
// without waiting; the answer is held until a good moment to show it (500 ms apart) and then handed
// to the window. Owned by its window: a window gone takes its check with it, and late answers drop.
class TCheckUpdatesThread : public QObject {
  Q_OBJECT
public:
  TCheckUpdatesThread(bool CreateSuspended, TFormUpdate2* Parent);
  ~TCheckUpdatesThread() override;
  void Start();

  float AppVersion = -1;
  float SiteVersion = -1;
  QString UTMMarkAB;
  TButtonInfoDynArray Buttons;
  QString SiteVersionStr;
  bool ActiveABTest = false;
  QByteArray TextStream;
  QByteArray ImageStream;
  bool FCheckFromHandleOk = false;
  QPointer<TFormUpdate2> OwnerForm;
  // True once the answer is held for a good moment (tests read it).
  bool Waiting() const { return FWaitTimer.isActive(); }

private:
  void TextArrived(bool Ok, const QByteArray& Body);
  void PictureArrived(bool Ok, const QByteArray& Body);
  void WaitForMoment();
  void CheckFromHandle();
  void ShowUpdateResult();

  PHttpCancelToken FCancel;
  QTimer FWaitTimer;
  bool FStarted = false;
};

class TFormUpdate2 : public QDialog {
  Q_OBJECT
public:
  explicit TFormUpdate2(QWidget* Owner);
  ~TFormUpdate2() override;

  // The first activation starts the check (the timer path calls it on the hidden window).
  void FormActivate();
  void ButtonCancelClick();
  // The index of the area under a point of the picture control, -1 for none.
  int32_t ButtonIndexAt(const QPoint& ControlPoint) const;
  void ExecuteButton(int32_t Index);
  // The answers.
  void ShowCheckFailed();
  void ShowLatest();
  void ShowAnnounced(const QImage& Picture, const QString& Mark, const TButtonInfoDynArray& NewButtons);
  // Without the site's address: says so, sends nothing.
  void ShowHostMissing();

  bool IsTitleMoving = false;
  QPoint TitleLastPoint;
  bool IsMouseDown = false;
  int32_t LastDownIndex = -1;
  QString UTMMarkAB;
  TButtonInfoDynArray Buttons;
  bool FirstActive = true;

  QWidget* PanelCheck = nullptr;
  QLabel* ImageWeb = nullptr;
  QLabel* LabelCheck = nullptr;
  QWidget* PanelBottom = nullptr;
  QPushButton* ButtonCancel = nullptr;
  TNoticePicture* Image32Client = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void Image32ClientMouseDown(QMouseEvent* Event);
  void Image32ClientMouseMove(QMouseEvent* Event);
  void Image32ClientMouseUp(QMouseEvent* Event);
  void ShowPanelAnswer(const QString& Text);
  void FitToPicture();

  TWindowDragger* FDragger = nullptr;
};

// The window of the running check (the menu command frees and sets it too), the most recent check,
// and whether the user cancelled the window's check.
extern QPointer<TFormUpdate2> FormUpdate2;
extern QPointer<TCheckUpdatesThread> CheckUpdatesThread;
extern bool Update2Cancelled;

// The timer entry: when the check is due and no update window is active, a hidden window owned by
// Owner starts it. Nothing without the site's address.
void ShowUpdate2FormIfDue(QWidget* Owner);

// The checking panel (the globe and its text) and the bottom bar with the cancel button that both
// update windows show while they check and for their failed and latest answers.
struct TUpdateCheckParts {
  QWidget* PanelCheck = nullptr;
  QLabel* ImageWeb = nullptr;
  QLabel* LabelCheck = nullptr;
  QWidget* PanelBottom = nullptr;
  QPushButton* ButtonCancel = nullptr;
};
TUpdateCheckParts MakeUpdateCheckParts(QWidget* Window);
// Shows an answer in the checking panel in place of the window's announcement; the button closes.
void ShowUpdateCheckAnswer(const TUpdateCheckParts& Parts, QWidget* Announcement, const QString& Text);

// The globe of the checking panel, drawn.
QImage UpdateGlobePicture(int32_t Size);
