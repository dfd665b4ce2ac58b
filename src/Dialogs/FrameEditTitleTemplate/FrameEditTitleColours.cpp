// The title editor's colours, fills and textures: the colour swatches with the colour dialog, the
// fill types of the shape page, the texture and mask galleries, and the background's picture.
#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QRadioButton>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleWidgets.h"
#include "controls/DlgGallery.h"
#include "foundation/UtilsPicture.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/PictureReader.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxView.h"

namespace {

// Loads File into Image; a file no reader takes is told in the loader's words and Image keeps what
// it had (the header is read first: a failed load would have emptied it). The name is given first,
// so that the load that follows keeps its pixels.
void LoadPictureOrSay(TPlxImage* Image, const QString& File) {
  QImageReader Reader;
  SetUpPictureReader(Reader, File);
  // The decoded size is judged from the header, before any pixels are read or the image is
  // touched.
  if (Reader.canRead() && PictureDecodeFits(Reader.size())) {
    Image->SetFileName(File);
    if (Image->LoadImageEn(File, true)) return;
  }
  // Reached when the checks or the load failed. The probe is decoded only for the loader's
  // message; its pixels are thrown away.
  TBitmap32 Probe;
  QString Message = LoadPictureToBitmap32(&Probe, File, 64, 64);
  // The probe may succeed on a file refused above, for instance for its size, and would then leave
  // the message empty.
  if (Message.isEmpty()) Message = QStringLiteral("Invalid image format");
  MsgBox(Message, MB_ICONWARNING);
}

// Checks Box through its own click handling when it is not checked yet.
void CheckByClick(QAbstractButton* Box) {
  // click runs the box's clicked handlers, which setChecked would not. A box already checked is
  // left alone, because a click would clear it.
  if (Box && !Box->isChecked()) Box->click();
}

}  // namespace

// Color is both the dialog's starting colour and its result, and is changed only on acceptance.
// TColor keeps red in the low byte: 0xFF8040 is red 0x40, green 0x80, blue 0xFF, and the parts are
// packed again in that order.
bool TFrameTitleTemplate::ChooseColor(TColor& Color) {
  QColorDialog Dialog(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF), window());
  Dialog.setObjectName(QStringLiteral("ColorDialog"));
  Dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (Dialog.exec() != QDialog::Accepted) return false;
  const QColor C = Dialog.selectedColor();
  Color = TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
  return true;
}

QString TFrameTitleTemplate::ChooseGalleryFile(int32_t Mode, const QString& Current) {
  // Callers take an empty result as nothing chosen and leave their settings as they were.
  return ChooseGalleryFileOf(window(), TGalleryMode(Mode), Current);
}

// ---- Swatches ----

bool TFrameTitleTemplate::PickShadowColour(TPlxLayer* Layer, const char* Swatch, const char* Box) {
  // The shared part of the text and shape shadow swatches. True means a colour was chosen and
  // stored, and the caller then refreshes in its own way; false means no shadow effect or a
  // cancelled dialog.
  auto* S = Layer->Effects()->FindIs<TPlxEffectShadow>();
  if (!S) return false;
  TColor C = WinColor(S->Color());
  if (!ChooseColor(C)) return false;
  S->SetColor(Color32(C));
  SetSwatchColor(Swatch, C);
  // Last on purpose: the box's click handler then finds the effect and the swatch already holding
  // the new colour.
  CheckByClick(Ctl<QAbstractButton>(Box));
  return true;
}

void TFrameTitleTemplate::ShapeBgSolidMouseDown(const char* Swatch) {
  TColor C = SwatchColor(Swatch);
  if (!ChooseColor(C)) return;
  // The swatch is set first because the background's settings are then taken from the panel.
  SetSwatchColor(Swatch, C);
  SettingsPanelToBkgnd();
}

// The layer whose fill the Kind controls edit. Each Kind other than "Text" counts as a shape, and
// an active layer of the wrong type gives nullptr.
TPlxLayerPolygon* TFrameTitleTemplate::FillLayer(const char* Kind) const {
  TPlxLayer* A = ActiveLayer();
  if (qstrcmp(Kind, "Text") == 0) return dynamic_cast<TPlxLayerText*>(A);
  return dynamic_cast<TPlxLayerShape*>(A);
}

// Sends the changed controls to the layer. They must hold their new values before this is called.
void TFrameTitleTemplate::FillWriteBack(const char* Kind) {
  if (qstrcmp(Kind, "Text") == 0)
    TextChange(true);
  else
    SettingsPanelToShape();
}

void TFrameTitleTemplate::FillSwatchMouseDown(const char* Kind, const char* Swatch) {
  TPlxLayerPolygon* L = FillLayer(Kind);
  if (!L || FUpdatingComponents) return;
  TColor C = SwatchColor(Swatch);
  const TColor Was = C;
  if (!ChooseColor(C)) return;
  // Choosing the same colour again is skipped only if the layer really has it. When the swatch
  // shows red but the fill's solid colour is blue, accepting red still writes it.
  if (C == Was && L->Fill()->Solid() == Color32(C)) return;
  SetSwatchColor(Swatch, C);
  FillWriteBack(Kind);
}

void TFrameTitleTemplate::ShapeShapeSolidMouseDown(const char* Swatch) { FillSwatchMouseDown("Shape", Swatch); }

void TFrameTitleTemplate::ShapeTextSolidMouseDown(const char* Swatch) { FillSwatchMouseDown("Text", Swatch); }

void TFrameTitleTemplate::ShapeTextContureMouseDown() {
  auto* L = dynamic_cast<TPlxLayerText*>(ActiveLayer());
  if (!L || FUpdatingComponents) return;
  // The dialog starts from the layer's outline, not from the swatch, so it shows the real colour
  // even if the swatch lags behind.
  TColor C = WinColor(L->Stroke()->Solid());
  if (!ChooseColor(C)) return;
  L->Stroke()->SetSolid(Color32(C));
  SetSwatchColor("ShapeTextConture", C);
  CheckByClick(Ctl<QAbstractButton>("CheckBoxTextConture"));
  ProjectViewMenu->update();
}

void TFrameTitleTemplate::ShapeTextShadowMouseDown() {
  auto* L = dynamic_cast<TPlxLayerText*>(ActiveLayer());
  if (!L || FUpdatingComponents) return;
  if (PickShadowColour(L, "ShapeTextShadow", "CheckBoxTextShadow")) ProjectViewMenu->update();
}

void TFrameTitleTemplate::ShapeShapeContureMouseDown() {
  auto* L = dynamic_cast<TPlxLayerShape*>(ActiveLayer());
  if (L && !FUpdatingComponents) {
    TColor C = WinColor(L->Stroke()->Solid());
    if (ChooseColor(C)) {
      L->Stroke()->SetSolid(Color32(C));
      SetSwatchColor("ShapeShapeConture", C);
      CheckByClick(Ctl<QAbstractButton>("CheckBoxShapeConture"));
      SettingsPanelToShape();
    }
  }
  // Runs in every case, even with no shape active or a cancelled dialog, unlike in the text
  // handlers above.
  ProjectViewMenuMouseUp();
}

void TFrameTitleTemplate::ShapeShapeShadowMouseDown() {
  auto* L = dynamic_cast<TPlxLayerShape*>(ActiveLayer());
  if (!L || FUpdatingComponents) return;
  if (PickShadowColour(L, "ShapeShapeShadow", "CheckBoxShapeShadow")) SettingsPanelToShape();
}

void TFrameTitleTemplate::ShapeImageContureMouseDown() {
  auto* L = dynamic_cast<TPlxLayerPicture*>(ActiveLayer());
  if (L && !FUpdatingComponents)
    if (auto* E = L->Effects()->FindIs<TPlxEffectConture>()) {
      TColor C = WinColor(E->Color());
      if (ChooseColor(C)) {
        E->SetColor(Color32(C));
        SetSwatchColor("ShapeImageConture", C);
        CheckByClick(Ctl<QAbstractButton>("CheckBoxImageConture"));
        ProjectViewMenu->update();
      }
    }
  ProjectViewMenuMouseUp();
}

// ---- Background ----

void TFrameTitleTemplate::ButtonBgSolidClick() { SettingsPanelToBkgnd(); }

void TFrameTitleTemplate::ButtonBgSelectTextureClick() {
  TPlxPage* Page = ProjectViewMenu->GetActivePage();
  if (!Page) return;
  // The current texture's file is handed over so that the gallery knows the present choice. A
  // cancelled gallery changes nothing.
  const QString File = ChooseGalleryFile(gmTextures, Page->Fill()->Texture()->FileName());
  if (File.isEmpty()) return;
  LoadPictureOrSay(Page->Fill()->Texture(), File);
  ProjectViewMenu->update();
}

void TFrameTitleTemplate::ButtonBgSelectPictureClick() {
  TPlxPage* Page = ProjectViewMenu->GetActivePage();
  if (!Page) return;
  QFileDialog Dialog(window(), QString(), QString(), title_page::PictureFilter());
  Dialog.setObjectName(QStringLiteral("OpenDialog"));
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The file the dialog accepted (its list may not have loaded the folder yet).
  QString File;
  connect(&Dialog, &QFileDialog::fileSelected, &Dialog, [&File](const QString& F) { File = F; });
  if (Dialog.exec() != QDialog::Accepted) return;
  // Used only when the signal brought no name.
  if (File.isEmpty() && !Dialog.selectedFiles().isEmpty()) File = Dialog.selectedFiles().first();
  if (!File.isEmpty()) BgPictureLoad(File);
}

// Kept apart from the dialog, so a picture can be loaded from a known path. A file that can't be
// read is reported and the earlier picture stays.
void TFrameTitleTemplate::BgPictureLoad(const QString& File) {
  TPlxPage* Page = ProjectViewMenu->GetActivePage();
  if (!Page) return;
  LoadPictureOrSay(Page->Fill()->Picture(), File);
  ProjectViewMenu->update();
}

// ---- Shape fills ----

void TFrameTitleTemplate::FillTypeClick(const char* Kind, QAbstractButton* Sender) {
  // Kind and Type make up the object name: "Shape" and "Gradient" give RadioButtonShapeGradient.
  auto Radio = [this, Kind](const char* Type) {
    return findChild<QAbstractButton*>(QStringLiteral("RadioButton") + QLatin1String(Kind) + QLatin1String(Type));
  };
  QAbstractButton *Solid = Radio("Solid"), *Gradient = Radio("Gradient"), *Texture = Radio("Texture");
  if (!Solid || !Gradient || !Texture) return;
  // The three buttons are set from Sender with their signals held, so that the changes aren't
  // reported as toggles.
  for (QAbstractButton* B : {Solid, Gradient, Texture}) {
    const bool Blocked = B->blockSignals(true);
    B->setChecked(B == Sender);
    B->blockSignals(Blocked);
  }
  // Which controls show is the control states' rule.
  UpdateLayerComponents();
  TPlxLayerPolygon* L = FillLayer(Kind);
  if (FUpdatingComponents || !L) return;
  auto* Edit = findChild<QLineEdit*>(QStringLiteral("Edit") + QLatin1String(Kind) + QStringLiteral("Texture"));
  // Solid and gradient are written at once, and so is a texture whose file is already named. Only
  // a texture without a file goes on to the gallery.
  if (Sender != Texture || (Edit && !Edit->text().isEmpty())) {
    FillWriteBack(Kind);
    return;
  }
  // "Текстура" without a texture: the gallery, and back to the fill before when none is chosen.
  const TPlxFillMode Was = L->Fill()->Mode();
  // A chosen file is put into the edit and written to the layer by this call, so a filled edit
  // afterwards means the work is done.
  FillTextureClick(Kind);
  if (Edit && !Edit->text().isEmpty()) return;
  // Any earlier mode but gradient returns to solid, including a texture mode that had no file.
  QAbstractButton* Back = Was == fm_Gradient ? Gradient : Solid;
  Back->setFocus();
  // Goes one level deep only: Back is never the texture button, so the inner call writes the fill
  // and returns.
  FillTypeClick(Kind, Back);
}

void TFrameTitleTemplate::FillGradientStyleChange(const char* Kind) {
  if (FUpdatingComponents || !FillLayer(Kind)) return;
  FillWriteBack(Kind);
}

void TFrameTitleTemplate::FillTextureClick(const char* Kind) {
  if (FUpdatingComponents || !FillLayer(Kind)) return;
  auto* Edit = findChild<QLineEdit*>(QStringLiteral("Edit") + QLatin1String(Kind) + QStringLiteral("Texture"));
  if (!Edit) return;
  const QString File = ChooseGalleryFile(gmTextures, Edit->text());
  if (File.isEmpty()) return;
  // The edit carries the path to the layer: the write-back takes the panel's values, so the text
  // has to be there first.
  Edit->setText(File);
  FillWriteBack(Kind);
}

// Despite the name it serves the solid, gradient and texture buttons alike; Sender tells which was
// clicked.
void TFrameTitleTemplate::RadioButtonShapeSolidClick(QAbstractButton* Sender) { FillTypeClick("Shape", Sender); }

void TFrameTitleTemplate::ComboBoxShapeGradientStyleChange() { FillGradientStyleChange("Shape"); }

void TFrameTitleTemplate::ButtonShapeTextureClick() { FillTextureClick("Shape"); }

void TFrameTitleTemplate::RadioButtonTextSolidClick(QAbstractButton* Sender) { FillTypeClick("Text", Sender); }

void TFrameTitleTemplate::ComboBoxTextGradientStyleChange() { FillGradientStyleChange("Text"); }

void TFrameTitleTemplate::ButtonTextTextureClick() { FillTextureClick("Text"); }

// ---- The picture's mask ----

void TFrameTitleTemplate::ButtonClipartMaskClick() {
  auto* L = dynamic_cast<TPlxLayerPicture*>(ActiveLayer());
  if (FUpdatingComponents || !L) return;
  auto* Edit = Ctl<QLineEdit>("EditClipartMask");
  auto* Box = Ctl<QAbstractButton>("CheckBoxClipartMask");
  if (!Edit || !Box) return;
  const QString File = ChooseGalleryFile(gmMasks, Edit->text());
  // Choosing the mask already in use counts as no change, just like a cancelled gallery.
  if (File.isEmpty() || File == Edit->text()) return;
  Edit->setText(File);
  // The tag is up while the box is checked, so CheckBoxClipartMaskClick returns at once and the
  // panel is written a single time, below.
  CheckBoxClipartMaskTag = 1;
  Box->setChecked(true);
  CheckBoxClipartMaskTag = 0;
  InBracket(L, [&] {
    SettingsPanelToImage();
  });
}

void TFrameTitleTemplate::CheckBoxClipartMaskClick(bool ByUser) {
  if (CheckBoxClipartMaskTag == 1 || FUpdateEffect) return;
  CheckBoxClipartMaskTag = 1;
  // Holds a reference to the member, so the tag is lowered on each return from here on.
  struct TRelease {
    int32_t& Tag;
    ~TRelease() { Tag = 0; }
  } Release{CheckBoxClipartMaskTag};
  auto* L = dynamic_cast<TPlxLayerPicture*>(ActiveLayer());
  if (FUpdatingComponents || !L) return;
  auto* Edit = Ctl<QLineEdit>("EditClipartMask");
  auto* Box = Ctl<QAbstractButton>("CheckBoxClipartMask");
  if (!Edit || !Box) return;
  // The user ticked the box with no mask named, so the gallery is opened to get one. A click made
  // by code doesn't open it.
  if (ByUser && Box->isChecked() && Edit->text().isEmpty()) {
    // ButtonClipartMaskClick raises and lowers the tag itself and leaves it at 0. It is raised
    // again afterwards so that unticking the box after a cancelled gallery doesn't re-enter this
    // method.
    CheckBoxClipartMaskTag = 0;
    ButtonClipartMaskClick();
    CheckBoxClipartMaskTag = 1;
    if (Edit->text().isEmpty()) Box->setChecked(false);
    // Nothing is left to write: a chosen mask was already applied by ButtonClipartMaskClick, and
    // without one the layer hasn't changed.
    return;
  }
  InBracket(L, [&] {
    SettingsPanelToImage();
  });
}
