// The add-on templates check: at most once a day the number of add-on templates on the product's
// site is fetched; from the third day after the first start a window says once that new styles and
// effects are there, and later a grown number opens the catalogue page.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPointer>

#include "platform/base/DateTimeUtils.h"
#include "platform/net/HttpClient.h"

class QLabel;
class QPushButton;
class TWindowDragger;

// The check of one start: made with the settings' values, asked without waiting, and its steps on
// the UI thread (the window or the catalogue, then the saving). Frees itself when done.
class TThreadCheckNewTemplates : public QObject {
  Q_OBJECT
public:
  TThreadCheckNewTemplates(bool CreateSuspended, QWidget* Owner);
  ~TThreadCheckNewTemplates() override;
  // A whole day since the last check.
  bool IsCheck() const;
  // Three whole days since the first start, and the window not yet shown.
  bool IsShowDialog() const;
  void Start();

  int32_t LastCountTemplates = 0;
  TDateTime LastCheckDate = 0;
  TDateTime FirstCheckDate = 0;
  bool Showing3DaysDialog = false;

private:
  void Answered(bool Ok, const QByteArray& Body);
  void ShowTemplatesWindowDay3();
  void OpenTemplatesCatalogue();
  void SaveTemplatesCheckState();

  QPointer<QWidget> FOwner;
  PHttpCancelToken FCancel;
};

// Starts the day's check when one is due; true when the third-day window is to come (the main
// window then shows no news and no tutorial hint this start). Nothing without the site's address.
bool StartNewTemplatesCheck(QWidget* Owner);

// The count file: the first two bytes skipped, the rest read as UTF-16LE, trimmed, a decimal
// number; 0 when it is none.
int32_t DecodeTemplatesCountText(const QByteArray& Bytes);

class TFormBuyTemplates : public QDialog {
  Q_OBJECT
public:
  explicit TFormBuyTemplates(QWidget* Owner);

  void ButtonURLClick();
  void ButtonCloseClick();

  int32_t Day = 0;
  QWidget* PanelTop = nullptr;
  QLabel* ImageCaption = nullptr;
  QPushButton* ButtonClose = nullptr;
  QWidget* PanelClient = nullptr;
  QLabel* LabelTitle = nullptr;
  QLabel* ImageClient = nullptr;
  QLabel* TextLabel1 = nullptr;
  QLabel* TextLabel2_1 = nullptr;
  QLabel* TextLabel2_2 = nullptr;
  QLabel* TextLabel3 = nullptr;
  QLabel* TextLabel4 = nullptr;
  QLabel* TextLabel5 = nullptr;
  QPushButton* ButtonURL = nullptr;

private:
  TWindowDragger* FDragger = nullptr;
};

extern QPointer<TFormBuyTemplates> FormBuyTemplates;

// The templates window's picture (a stack of film frames with a star), drawn.
QImage TemplatesPicture(const QSize& Size);
