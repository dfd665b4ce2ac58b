// What the project asks of the main window. The main window implements it; working projects and
// tests run without one (the project then skips the calls, and GetAspect answers 16:9).
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

// The main window's four lane buttons whose pressed state a project stores.
enum TProjectOnButton : uint8_t { pobLayersOn, pobVideoLayersOn, pobMusicOn, pobRecordsOn };

class IProjectHost {
public:
  virtual ~IProjectHost() = default;
  // The project's aspect ratio X / Y; 16:9 when a term of the ratio is 0.
  virtual double GetAspect() = 0;
  // Grows or shrinks the overlay-video players' levels (0 frees them all).
  virtual void PlayerVideoLayersSetLevelCount(int32_t Value) = 0;
  // The window caption and the application title.
  virtual void SetCaption(const QString& Caption) = 0;

  // ---- What saving and loading a project use (a host without windows keeps the defaults) ----
  // The owner of the progress and missing-file windows; none: a load shows no progress and counts a
  // missing file as ignored.
  virtual QWidget* DialogOwner() { return nullptr; }
  // The program's title text after a project's name in the caption.
  virtual QString TitleText() { return QStringLiteral("Tessaro"); }
  // The pressed state of a lane button.
  virtual bool Down(TProjectOnButton) { return true; }
  virtual void SetDown(TProjectOnButton, bool) {}
  // The project follows its clips' ratio.
  virtual void SetAutoRatio() {}
  // The output frame size.
  virtual int32_t VideoWidth() { return 0; }
  virtual int32_t VideoHeigth() { return 0; }
  virtual void SetVideoWidth(int32_t) {}
  virtual void SetVideoHeigth(int32_t) {}
  // Layout of the player and overlay panels after a ratio change.
  virtual void PanelPlayerResize() {}
  virtual void PanelPLXResize() {}
  // Fits the overlay view into its panel at the frame size and realigns it.
  virtual void FitPlxViewToPanel() {}
  // Saves the overlay document packed into FileName; False when it has nothing or fails.
  virtual bool SaveOverlayDocument(const QString&) { return false; }
  // Rebuilds the overlay view from the project's layer template (CorrectPath relocates pictures).
  virtual void LoadTemplate(const QString& /*CorrectPath*/, bool /*Forced*/) {}
  virtual void UpdateVideoLayers() {}
  virtual void InitTimeLineLayersPreview(bool) {}
  virtual void SaveTemplate() {}
  virtual void ButtonsLinkInvalidate() {}
  // The layer-parameters document of the overlay view.
  virtual QString GetPLXParamsLayers() { return QString(); }
};

// The aspect a project without a host uses.
inline constexpr double DefaultProjectAspect = 16.0 / 9.0;
inline double HostAspect(IProjectHost* Host) { return Host ? Host->GetAspect() : DefaultProjectAspect; }
