// The maker's news: a key=value file on the maker's site and one picture whose areas link to the
// maker's pages. Each announcement shows once (its number is kept), and not at all while a tutorial
// hint is open or for programs the announcement names to ignore; a check box switches the news off.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/base/Types.h"
#include "platform/net/HttpClient.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TNoticePicture;
class TWindowDragger;

// Starts a check when the news is on and the last one is at least two whole days old (its date is
// written at once); true when it started. Nothing without the maker's site address.
bool StartNewsCheck(QWidget* Owner);

// The download of one check: the file, then the picture of the drawn group, both without waiting;
// then, at a moment when the main window is active (100 ms apart), the window. Frees itself.
class TThreadCheckNews : public QObject {
  Q_OBJECT
public:
  TThreadCheckNews(bool CreateSuspended, QWidget* Owner);
  ~TThreadCheckNews() override;
  void Start();

  bool IsBTest = false;
  QByteArray TextStream;
  QByteArray ImageStream;
  bool FCheckFromHandleOk = false;
  bool Waiting() const { return FWaitTimer.isActive(); }

private:
  void TextArrived(bool Ok, const QByteArray& Body);
  void PictureArrived(bool Ok, const QByteArray& Body);
  void CheckFromHandle();
  void ShowNews();

  QPointer<QWidget> FOwner;
  PHttpCancelToken FCancel;
  QTimer FWaitTimer;
};

class TFormNews2 : public QDialog {
  Q_OBJECT
public:
  explicit TFormNews2(QWidget* Owner);
  ~TFormNews2() override;

  // Prepares the window; true when the announcement is to be shown.
  bool FillNews(const QStringList& Params, const QImage& Bitmap32, bool IsBTest);
  void LoadButtons(const QStringList& Params, bool IsBTest);
  // The first area holding a picture point, -1 for none.
  int32_t ButtonIndexAt(const QPoint& PicturePoint) const;
  QString BuildNewsLink(const QString& Address) const;
  void Image32MouseDown(QMouseEvent* Event);
  void ButtonCloseClick();
  void LabelShowNewsClick();

  bool IsTitleMoving = false;
  QPoint TitleLastPoint;
  int32_t FLastShowNewsId = -1;
  std::vector<TRect> ButtonRects;  // right and bottom exclusive
  QStringList ButtonURLs;
  QString ActiveABTest;

  QWidget* PanelBg = nullptr;
  QWidget* PanelTitle = nullptr;
  QLabel* LabelTitle = nullptr;
  QPushButton* ButtonCloseSmall = nullptr;
  TNoticePicture* Image32 = nullptr;
  QWidget* PanelBottom = nullptr;
  QCheckBox* CheckBoxShowNews = nullptr;
  QLabel* LabelShowNews = nullptr;
  QPushButton* ButtonClose = nullptr;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void Image32MouseMove(QMouseEvent* Event);
  TWindowDragger* FDragger = nullptr;
};

extern QPointer<TFormNews2> FormNews2;

// A news rectangle "(l,t,r,b)": exactly four integers between the brackets, else Default.
TRect ParseNewsRect(const QString& Text, const TRect& Default);
// Whether an "IgnoreApp" value names this program ("TessaroMEDIA,full", case ignored).
bool NewsIgnoresThisProgram(const QString& Value);
// The program's name for campaign codes: every character but 0-9, A-Z, a-z becomes "_".
QString NewsCampaignCode();

// Whether a tutorial hint is open (tests put their own answer here; empty gives the real one).
extern std::function<bool()> OnNewsHintVisible;
