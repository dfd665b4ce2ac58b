// The start window: shown in the main window's start panel when the editor starts without a project
// to open. On the left a new project (from scratch or by the wizard, through the new-project
// chooser) and an open card whose arrow drops down the three newest recent projects; on the right
// the tools (video cutting, background replacement, web camera, video postcard) and, while its page
// is known, the screen-recording program. Every card runs a command of the main window; once a
// command has opened or made a project the start window closes and the editing layout comes back.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "Dialogs/DlgStart/StartWindowHost.h"

class QLabel;
class TImageButton;
class TImageButtonExt;
class TFormRecentFiles;

// The dark look of a card: rounded tiles for its normal, hover, pressed and disabled pictures (W x H),
// Icon (of the program's art, IconSize square) as its icon near the left edge, ending at IconRight,
// lit while the pointer is over it and dim while the card is disabled.
void StartCardLook(TImageButton* Card, int32_t W, int32_t H, const QString& Icon, int32_t IconSize, int32_t IconRight);
// A card with its caption in bold and its second line (Hint) smaller and dim; no pictures yet.
TImageButtonExt* MakeStartCard(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint);

class TFormStart : public QWidget {
  Q_OBJECT
public:
  // The size of the window (and of the main window's start panel).
  static constexpr int32_t DesignWidth = 810;
  static constexpr int32_t DesignHeight = 501;

  TFormStart(IStartWindowHost* Host, QWidget* Parent = nullptr);
  ~TFormStart() override;

  // The start panel's top kept while the postcard wizard runs.
  int32_t PanelStartTop = 0;
  // 1 once the program was minimised while the start window showed.
  int32_t Tag = 0;

  QLabel* LabelCreate1 = nullptr;
  QLabel* LabelCreate2 = nullptr;
  QLabel* LabelTools1 = nullptr;
  QLabel* LabelTools2 = nullptr;
  TImageButtonExt* ButtonNewProject = nullptr;
  TImageButtonExt* ButtonOpenProject = nullptr;
  TImageButton* ButtonOpenRecentFiles = nullptr;
  TImageButtonExt* ButtonCutting = nullptr;
  TImageButtonExt* ButtonChromakey = nullptr;
  TImageButtonExt* ButtonWebCam = nullptr;
  TImageButtonExt* ButtonCard = nullptr;
  TImageButtonExt* ButtonGrabix = nullptr;
  // Made with the start window and gone with it; hidden until the arrow opens it.
  TFormRecentFiles* FormRecentFiles = nullptr;

  // The cards' handlers (the cards' clicks call them).
  void ButtonNewProjectClick();
  void ButtonOpenProjectClick();
  void ButtonCuttingClick();
  void ButtonChromakeyClick();
  void ButtonWebCamClick();
  void ButtonCardClick();
  void ButtonGrabixClick();
  // The arrow: opens the popup under the open card, or closes it when open.
  void ButtonOpenRecentFilesClick();
  // Greys the cards whose command has no window yet (again after the commands changed).
  void UpdateCardsAvailable();
  // The popup went away (an entry was clicked or the user clicked elsewhere).
  void RecentFilesHidden();

  IStartWindowHost* Host() const { return FHost; }

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  // After a card's action: an action that hid the start panel closes the start window.
  void AfterAction();
  template <class F>
  void RunAction(F&& Action);

  IStartWindowHost* FHost;
  friend class TFormRecentFiles;
};
