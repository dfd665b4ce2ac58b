// The modal picture picker over a folder of the program: textures ("Data\Textures") or masks
// ("Resources\Masks"). The caller may set Mode and GalleryFile (the file to preselect, matched by
// its file name only), shows the window and on mrOk reads GalleryFile (empty when nothing was
// selected).
#pragma once

#include <QDialog>
#include <QString>

#include "platform/base/Object.h"
#include "platform/widgets/Forms.h"

class QFrame;
class QPushButton;
class TImageEnMView;

enum TGalleryMode : uint8_t { gmTextures, gmMasks };

class TFormGallery : public QDialog, public TObject {
  Q_OBJECT
public:
  explicit TFormGallery(QWidget* Owner = nullptr);
  QString ClassName() const override { return QStringLiteral("TFormGallery"); }

  TGalleryMode Mode() const { return fMode; }
  // Masks: the masks' folder and caption, thumbnail border and shadow in the background colour,
  // no shadow intensity. Textures: the textures' folder and the first caption again (border and
  // shadow stay).
  void SetMode(TGalleryMode Value);

  // Fills the browser from AppPath + GalleryFolderName, fits it, preselects GalleryFile and shows
  // the window modally.
  TModalResult ShowModal();
  // Selects the first entry with GalleryFile's file name (case ignored) and scrolls it into view;
  // an empty GalleryFile clears the selection.
  void SelectGalleryFile();
  // Spreads the columns over the browser's width.
  void FitBrowser();
  void ButtonOKClick();
  void ButtonOpenFileClick();

  QFrame* PanelBrowser = nullptr;
  TImageEnMView* BrowserGallery = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonOpenFile = nullptr;
  QString GalleryFolderName = QStringLiteral("Data\\Textures");
  QString GalleryFile;

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  void FillBrowser();

  TGalleryMode fMode = gmTextures;
  QString fGelleryTexturesCaption;
};

// The gallery in Mode opened over Owner on Current (a name relative to the program folder is looked
// up there, never above it; a name found nowhere is offered as written); the file chosen, empty when
// cancelled.
QString ChooseGalleryFileOf(QWidget* Owner, TGalleryMode Mode, const QString& Current);
