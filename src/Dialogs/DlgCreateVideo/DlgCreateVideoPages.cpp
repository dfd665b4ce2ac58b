// The export dialog's pages: output kinds, the page-state update, Next and Back, the site buttons and
// the usage event of a finished video.
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportHost.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderModes.h"
#include "foundation/Utils.h"
#include "foundation/Localization.h"

namespace dlg_create_video_pages {

// Sends a usage event through the sink a test set, else the tracking service.
void SendUsageEvent(const QString& Event, const QStringList& Values);

}  // namespace dlg_create_video_pages

// Common path of the buttons that choose an output kind. The indexes and FConvMode are set before
// OwnerCalls fills the host's pages, and the page is switched while window updates are locked, so
// the steps in between are not drawn. UpdatePageState comes last because it reads PresetsSelect,
// SiteSelect and the active page.
void TFormCreateVideo::OutputKind(int32_t ConvMode, const QString& ConvBtn, bool Presets, bool Sites, int32_t Page,
                                  const std::function<void()>& OwnerCalls) {
  LockWindowUpdateNested(this);
  try {
    CategoryIndex = 0;
    ModeIndex = 0;
    FConvMode = ConvMode;
    if (OwnerCalls) OwnerCalls();
    if (IProjectHost* h = MainHost()) h->SetConvBtn(ConvBtn);
    PresetsSelect = Presets;
    SiteSelect = Sites;
    SetActivePage(Page);
  } catch (...) {
    // The lock is released on the failure path as well; without this the dialog would stay frozen
    // after an exception from the host. The exception then goes on to the caller.
    LockWindowUpdateNested(nullptr);
    throw;
  }
  LockWindowUpdateNested(nullptr);
  UpdatePageState();
}

// The 3 is passed twice: as FConvMode, which RunVideoPreset reads when the run starts, and to the
// host, which fills the quality page for it. Presets and sites are both off, so Back on the
// quality page returns to the video buttons.
void TFormCreateVideo::ButtonAVIVideoClick() {
  OutputKind(3, QStringLiteral("AVI"), false, false, pageQuality, [this] {
    if (FHost) {
      FHost->ShowPagePresets(0, true);
      FHost->ShowPageQuality(3);
    }
  });
}

void TFormCreateVideo::ButtonHDVideoClick() {
  OutputKind(2, QStringLiteral("HD"), false, false, pageQuality, [this] {
    if (FHost) {
      FHost->ShowPagePresets(0, true);
      FHost->ShowPageQuality(2);
    }
  });
}

void TFormCreateVideo::ButtonVideoDevicesClick() {
  // A mode of -1 is none of those for which RunVideoPreset swaps the encoder preset, so the
  // device's own preset goes through unchanged.
  OutputKind(-1, QStringLiteral("Device"), true, false, pagePresets, [this] {
    if (FHost) FHost->ShowPagePresets(1, true);
  });
}

void TFormCreateVideo::ButtonSitesVideoClick() {
  // Records that the sites were reached from the save menu. SiteButton sends this value with the
  // YouTube event and clears it; a dialog opened straight on the sites leaves the value it already
  // had.
  if (CreateVideoPreset != CRV_INTERNET)
    if (IProjectHost* h = MainHost()) h->SetSaveYouTubeParamTracker(QStringLiteral("SaveMenu"));
  OutputKind(-1, QStringLiteral("Internet"), false, true, pageSitePresets, [this] {
    if (FHost) FHost->ShowPagePresets(1, true);
  });
}

void TFormCreateVideo::ButtonOtherFormatsClick() {
  OutputKind(7, QStringLiteral("Other"), true, false, pagePresets, [this] {
    if (FHost) FHost->ShowPagePresets(0, true);
  });
}

void TFormCreateVideo::FramePagePresetsDevicesListDblClick() {
  FramePagePresets->DevicesListDblClick(FramePagePresets);
  // The page is read after the list has handled the double click, since that call may have moved
  // it. On another page the quality page is not refilled.
  if (ActivePage() == pagePresets || ActivePage() == pageQuality) {
    if (FHost) FHost->ShowPageQuality(1);
    UpdatePageState();
  }
}

void TFormCreateVideo::SpeedButtonNextClick() {
  // Both buttons belong to the progress page; EnterProgressPage shows them again when a run is
  // entered.
  SpeedButtonMinimize->hide();
  SpeedButtonPause->hide();
  switch (ActivePage()) {
    case pagePresets:
      // Nothing chosen yet: the quality page would have no presets to show.
      if (FramePagePresets && !FramePagePresets->HasChosenEntry()) break;
      if (FHost) FHost->ShowPageQuality(1);
      SetActivePage(pageQuality);
      UpdatePageState();
      break;
    case pageProgress:
      SetActivePage(pageEndConvert);
      SpeedButtonBack->hide();
      UpdatePageState();
      break;
    case pageQuality: QualityPageNext(); break;
    default: break;
  }
}

// Derives the buttons from the active page and the mode flags, so it has to be called after each
// change of page. It is also what starts the run: the first call that finds the progress page
// active leads to StartRun.
void TFormCreateVideo::UpdatePageState() {
  try {
    const int32_t page = ActivePage();
    const bool tool = ToolMode();
    if (ButtonsVideoSelect) {
      SpeedButtonNext->setVisible(page == pagePresets || page == pageQuality || page == pageSitePresets);
      SpeedButtonBack->setVisible(page != pageVideoButtons &&
                                  (ShowPresets || SiteSelect || page != pageEndConvert));
    } else if (tool) {
      SpeedButtonNext->setVisible(true);
    }
    // An entry without presets has nothing to save.
    SpeedButtonNext->setEnabled(page < pageCount - 1 &&
                                !(page == pageQuality && FrameQuality && !FrameQuality->DefaultPreset()) &&
                                !(page == pagePresets && FramePagePresets && !FramePagePresets->HasChosenEntry()));
    if (ButtonsVideoSelect) {
      // When the dialog was opened for one output kind, the first page of that kind has nothing
      // before it, so Back is hidden there. With SiteSelect that is the site page, with
      // PresetsSelect the presets page, with neither the quality page.
      if (CreateVideoPreset != CRV_NONE &&
          ((!SiteSelect && !PresetsSelect && page == pageQuality) || (SiteSelect && page == pageSitePresets) ||
           (PresetsSelect && page == pagePresets)))
        SpeedButtonBack->hide();
      if (page != pageVideoButtons) SpeedButtonBack->setEnabled(true);
    } else if (!SiteSelect) {
      // Without the video buttons page, Back works on the pages between the first and the last. A
      // tool keeps it enabled throughout, because SpeedButtonBackClick can close the tool's
      // dialog.
      SpeedButtonBack->setEnabled((page > 0 && page < pageCount - 1) || tool);
    } else if (page != pageSitePresets) {
      SpeedButtonBack->setEnabled(true);
    }
    SpeedButtonExit->setText(TxtGeneralClose);
    switch (page) {
      case pageQuality: SpeedButtonNext->setText(QStringLiteral("Сохранить видео")); break;
      case pageProgress:
        SpeedButtonNext->setText(TxtGeneralNext);
        SpeedButtonExit->setText(QStringLiteral("Остановить"));
        if (!tool) SpeedButtonBack->hide();
        SpeedButtonNext->hide();
        // The run starts once, when the progress page first shows.
        if (!FRunStarted) {
          // Set before the run begins: StartConvert processes events and the run can change pages,
          // and another call arriving here meanwhile must not start a second run.
          FRunStarted = true;
          // Started from the dialog's show, the run begins in the dialog's own loop: a run that ends
          // at once closes a dialog that is already waiting for its answer.
          if (FInFormShow)
            QTimer::singleShot(0, this, [this] { StartRun(); });
          else
            StartRun();
        }
        break;
      case pageEndConvert:
      case pageSitePresets:
      case pageVideoButtons: SpeedButtonNext->hide(); break;
      default: SpeedButtonNext->setText(TxtGeneralNext); break;
    }
  } catch (...) {
  }
}

void TFormCreateVideo::SpeedButtonBackClick() {
  const int32_t page = ActivePage();
  // In a tool Back closes the dialog unless there is a page to return to. With SiteSelect off and
  // ModeIndex 0 it closes from any page; with ModeIndex 1 it closes on page 0 and steps back from
  // page 2.
  if (ToolMode() && (!SiteSelect || page == pageSitePresets) && (ModeIndex != 1 || page <= 0)) {
    close();
    return;
  }
  SpeedButtonNext->setText(TxtGeneralNext);
  if (SiteSelect) {
    // With both indexes at 1 the presets page lies between the quality and site pages, so Back
    // goes quality, presets, sites. Otherwise the quality page returns directly to the sites.
    if (CategoryIndex == 1 && ModeIndex == 1) {
      if (ButtonsVideoSelect && page == pageSitePresets) {
        SetActivePage(pageVideoButtons);
        ButtonAVIVideo->setDefault(false);
      } else if (page == pagePresets) {
        SetActivePage(pageSitePresets);
      } else if (ToolMode() && page == pageSitePresets) {
        close();
        return;
      } else {
        SetActivePage(pagePresets);
      }
    } else if (ButtonsVideoSelect && page == pageSitePresets) {
      SetActivePage(pageVideoButtons);
      ButtonAVIVideo->setDefault(false);
    } else {
      SetActivePage(pageSitePresets);
    }
    // ActivePage is read again because the branches above have just changed it; the local page
    // still holds the page the user left.
    const bool next = CategoryIndex == 1 && ModeIndex == 1 && ActivePage() != pageSitePresets;
    SpeedButtonNext->setEnabled(next);
    SpeedButtonBack->setEnabled(next || ToolMode() || ButtonsVideoSelect);
    // Runs after the two setEnabled calls, so where the video buttons page exists its rules have
    // the last word.
    if (ButtonsVideoSelect) UpdatePageState();
    return;
  }
  switch (page) {
    case pagePresets:
      if (ButtonsVideoSelect) {
        SetActivePage(pageVideoButtons);
        // Leaving for the video buttons also drops the action stored below on the way back from
        // the quality page; otherwise it would outlive the output kind it was made for.
        ShowPresets = false;
        SpeedButtonNextAction = nullptr;
      }
      break;
    case pageQuality:
      // The presets page is the previous one if there is no buttons page or if the kind chosen
      // goes through presets. HD sets PresetsSelect to false, so with the buttons page present it
      // takes the else branch.
      if (!ButtonsVideoSelect || PresetsSelect) {
        SetActivePage(pagePresets);
        // Next runs the grid's double click; unlike a double click away from a cell it then always
        // shows the quality page the opener has just filled, so Next never leaves the user in place.
        SpeedButtonNextAction = [this] {
          FramePagePresetsDevicesListDblClick();
          if (ActivePage() == pagePresets) {
            SetActivePage(pageQuality);
            UpdatePageState();
          }
        };
      } else {
        SetActivePage(pageVideoButtons);
        ShowPresets = false;
        SpeedButtonNextAction = nullptr;
      }
      break;
    case pageVideoButtons: ButtonAVIVideo->setDown(false); break;
    default: break;
  }
  UpdatePageState();
}

void TFormCreateVideo::ApplyUploadPanelMargins() {
  if (!FrameQuality) return;
  // isVisibleTo asks whether the panel would show once the frame does, so the answer is right even
  // while the quality page is not the current one. A hidden panel must not leave its box ticked,
  // or the run would count as publishing with no way for the user to see it.
  if (!FrameQuality->sPanel4->isVisibleTo(FrameQuality)) FrameQuality->CheckBoxPostWeb->setChecked(false);
}

void TFormCreateVideo::SiteButton(int32_t Mode, bool YouTube) {
  if (YouTube)
    if (IProjectHost* h = MainHost())
      if (!h->SaveYouTubeParamTracker().isEmpty()) {
        // The event is sent once per recorded value: clearing it right after means a second click
        // sends nothing until ButtonSitesVideoClick records a new one.
        dlg_create_video_pages::SendUsageEvent(QStringLiteral("SaveYouTube"), {h->SaveYouTubeParamTracker()});
        h->SetSaveYouTubeParamTracker(QString());
      }
  LockWindowUpdateNested(this);
  try {
    if (FHost) {
      FHost->ShowPagePresets(2, true);
      FHost->ShowPageQuality(Mode);
    }
    // Comes after the host has filled the quality page, since that may change which panels show.
    // An exception in this block is dropped, so the lock is released and the quality page still
    // opens.
    ApplyUploadPanelMargins();
  } catch (...) {
  }
  LockWindowUpdateNested(nullptr);
  SpeedButtonBack->setEnabled(true);
  SpeedButtonNext->setEnabled(true);
  SetActivePage(pageQuality);
  UpdatePageState();
}

void TFormCreateVideo::PanelSiteYoutubeClick() { SiteButton(4, true); }
void TFormCreateVideo::PanelSiteVkClick() { SiteButton(5, false); }
void TFormCreateVideo::PanelSiteOdnoklClick() { SiteButton(6, false); }

void TFormCreateVideo::PanelSiteYouClick() {
  if (FHost) FHost->ShowPagePresets(2, true);
  SetActivePage(pagePresets);
  LockWindowUpdateNested(this);
  ApplyUploadPanelMargins();
  LockWindowUpdateNested(nullptr);
  UpdatePageState();
  // Set after UpdatePageState so that Back stays enabled whatever that call decided.
  SpeedButtonBack->setEnabled(true);
}

void TFormCreateVideo::TrackingSendCreateVideo() {
  // Only a project render is reported; other modes send nothing. A missing host or project is
  // reported as zeros and an empty button name.
  if (CurrentRenderMode() != TRenderMode::rmProject) return;
  IProjectHost* h = MainHost();
  dlg_create_video_pages::SendUsageEvent(
      QStringLiteral("SaveVideo"),
      CreateVideoEventValues(h ? h->FinalDuration() : 0, h ? h->ConvBtn() : QString(), FProject ? FProject->Count() : 0));
}
