// The text page's handlers: each user action on the page is one undo step of the overlay layers on the
// active text layer (a bar's drag and a visit of the font boxes are one step each), and reports the
// usage event of the page. The style tab restyles the active text layer; a series of style clicks on
// one layer is one step.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/overlay/TextLayerRules.h"
#include "engine/overlay/TextStyles.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/DlgGallery.h"
#include "controls/ImageButton.h"
#include "foundation/Consts.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Shape.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxView.h"

namespace {

TColor32 TextColor32(TColor C) { return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }

// Change inside the overlay bracket and Object's own update bracket, both closed on every way out.
template <class TObj, class F>
void InTextBrackets(TMainForm& W, TObj* Object, F&& Change) {
  W.PreparePLXUpdate();
  Object->BeginUpdate();
  try {
    Change();
  } catch (...) {
    Object->EndUpdate(0);
    W.PLXUpdated();
    throw;
  }
  Object->EndUpdate(0);
  W.PLXUpdated();
}

// Ticks Box as the program does: its Tag at 1 and the page marked as being filled, so that its
// handler writes nothing.
void TickTextBox(QCheckBox* Box, int32_t& Tag, bool& Updating) {
  if (Box->isChecked()) return;
  Tag = 1;
  const bool was = Updating;
  Updating = true;
  Box->setChecked(true);
  Updating = was;
  Tag = 0;
}

}  // namespace

// ---- Steps and usage ----

void TMainForm::TextPageUsage(QObject* Sender, const QString& Value) {
  if (Value.isEmpty()) return;
  if (fTextChangeEndFlag && Sender == fOldEdTextSender) return;
  TTrackingAPI::SendEvent(QStringLiteral("EdText"), Value);
  fOldEdTextSender = Sender;
  fTextChangeEndFlag = true;
}

void TMainForm::TextPageStep(QObject* Sender, const QString& Usage, const std::function<void()>& Body) {
  if (FUpdatingLayerComponents || !ActiveTextLayer() || !HistoryManager) return;
  TextPageUsage(Sender, Usage);
  THistoryStep step(*this, hssrtOnlyLayers);
  Body();
  step.Changed = true;
}

// ---- Scrolling and focus ----

bool TMainForm::ScrollBoxPageTextMouseWheel(int32_t Delta) {
  if (!ContainerOptionsVisible() || !PanelTextOptions || !PanelTextOptions->isVisible() || !ScrollBoxPageText)
    return false;
  const QWidget* content = ScrollBoxPageText->widget();
  return OptionsPageWheel(ScrollBoxPageText, PanelPageTextOption, Delta,
                          content && content->height() > ScrollBoxPageText->viewport()->height());
}

void TMainForm::PanelPageTextOptionClick() {
  if (ScrollBoxPageText) ScrollBoxPageText->setFocus();
}

bool TMainForm::TextPageEventFilter(QObject* Watched, QEvent* Event) {
  if (!ScrollBoxPageText || !Watched) return false;
  const QEvent::Type t = Event->type();
  if (Watched == ScrollBoxPageText->viewport() && t == QEvent::Wheel)
    return OptionsPageWheelEvent(*this, Event, [this](int32_t Delta) { return ScrollBoxPageTextMouseWheel(Delta); });
  if ((Watched == PanelPageTextOption || Watched == ScrollBoxPageText->widget()) && t == QEvent::MouseButtonPress)
    RunHandler([this] { PanelPageTextOptionClick(); });
  return false;
}

// ---- Tabs and the style tab ----

void TMainForm::ImageButtonTextOptionClick(int32_t Tab) {
  if (!ImageButtonTextOption) return;
  const std::array<TImageButton*, 3> tabs{ImageButtonTextOption, ImageButtonTextStyle, ImageButtonTextAnimation};
  const int32_t chosen = Tab >= 0 && Tab <= 2 ? Tab : 0;
  const bool wasDown = tabs[static_cast<size_t>(chosen)]->Down();
  for (size_t i = 0; i < tabs.size(); ++i) tabs[i]->SetDown(static_cast<int32_t>(i) == chosen);
  UpdateLayerComponents();
  if (chosen == 1) ListBoxCtgTextStyleClick();
  if (!wasDown && ScrollBoxPageText) ScrollBoxPageText->verticalScrollBar()->setValue(0);
}

void TMainForm::ListBoxCtgTextStyleClick() {
  if (!BrowserTextStyle) return;
  BrowserTextStyle->SetShowText(false);
  RefillTextBrowser(BrowserTextStyle);
  PlayerShow();
}

void TMainForm::BrowserTextStyleClick() {
  TPlxLayerText* layer = ActiveTextLayer();
  if (!layer || !HistoryManager || !BrowserTextStyle) return;
  // A series of style clicks on one layer is one undo step; any other record or an undo or redo
  // step ends the series (HistoryAfterAddRecord, HistoryStep).
  const bool opens = layer != FOldPlxLayerText;
  if (opens) {
    HistoryManager->AddRecord(hssrtOnlyLayers);
    FOldPlxLayerText = layer;
  }
  bool changed = false;
  RunWithHistoryLocked([&] {
    if (Editor) Editor->TextStyleCurIndex = BrowserTextStyle->SelectedImage();
    changed = ApplyTextStyle(layer, TextStyleFileOfItem(BrowserTextStyle, BrowserTextStyle->SelectedImage()));
  });
  if (opens && !changed) {
    // A style the layer already has changes nothing: no step, and the next click opens one.
    HistoryManager->DelLastRecord();
    FOldPlxLayerText = nullptr;
    UndoRedoTestEnable();
    return;
  }
  if (Editor) Editor->Modified = true;
}

// ---- Text, font, size ----

void TMainForm::MemoTextChange(QObject* Sender) {
  if (FUpdatingLayerComponents) return;
  // Applied again 400 ms after the last change.
  if (MemoText->isEnabled() && TimerPLXUpdate) {
    TimerPLXUpdate->SetEnabled(false);
    TimerPLXUpdate->SetEnabled(true);
  }
  if (Editor) Editor->Modified = true;
  TPlxLayerText* layer = ActiveTextLayer();
  TLayerTrack* track = layer && TimeLineEx ? TimeLineEx->FindLayerTrack(layer) : nullptr;
  if (!layer || !track || !HistoryManager) return;
  const QString usage = Sender == MemoText ? QStringLiteral("Text")
                        : Sender == CheckBoxProp1 ? QStringLiteral("Design")
                                                  : QStringLiteral("Font");
  TextPageStep(Sender, usage, [&] {
    // The canvas shows the change at its next paint, which renders the document anyway: the keystroke
    // does not render it a second time.
    const TPlxProjectView::TDeferredFrames Deferred(PlxProjectView);
    if (Sender == MemoText)
      SettingsPanelToText(false);
    else
      ApplyTextPanelToLayer(false, false);
    if (track->IsComplex())
      UpdateLayerTrackTitle(track);
    else
      track->Title = OneLineText(MemoText->toPlainText());
    TimeLineEx->InvalidateComponent(false);
  });
}

// A visit of the font or size box: entering it arms one undo step for the visit, leaving it ends it;
// the size box then shows the layer's size again.
void TMainForm::TextBoxVisit(QObject* Box, bool Entered) {
  if (Box == ComboBoxFonts) FFontsTag = Entered ? 1 : 0;
  if (Box == ComboBoxFontSize) {
    FFontSizeTag = Entered ? 1 : 0;
    if (!Entered) UpdateTextSizeBox();
  }
}

void TMainForm::ComboBoxFontsChange() {
  if (FUpdatingLayerComponents || !ActiveTextLayer() || !HistoryManager) return;
  if (FFontsTag == 1) {
    TextPageStep(ComboBoxFonts, QStringLiteral("Font"), [this] { ApplyTextPanelToLayer(false, false); });
    FFontsTag = 2;
  } else {
    RunWithHistoryLocked([&] {
      ApplyTextPanelToLayer(false, false);
    });
  }
  if (Editor) Editor->Modified = true;
}

void TMainForm::ComboBoxFontSizeChange() {
  if (FUpdatingLayerComponents || !ActiveTextLayer() || !HistoryManager) return;
  if (FFontSizeTag == 1) {
    TextPageStep(ComboBoxFontSize, QStringLiteral("Font"), [this] { ApplyTextPanelToLayer(false, false); });
    FFontSizeTag = 2;
  } else {
    ApplyTextPanelToLayer(false, false);
  }
  if (Editor) Editor->Modified = true;
}

// ---- Fill ----

void TMainForm::RadioButtonTextSolidClick(QObject* Sender) {
  auto* radio = qobject_cast<QRadioButton*>(Sender);
  if (!radio) return;
  const auto show = [this] {
    const bool gradient = RadioButtonTextGradient->isChecked(), texture = RadioButtonTextTexture->isChecked();
    ShapeTextSolid->setVisible(!gradient && !texture);
    ShapeTextGradient1->setVisible(gradient);
    ShapeTextGradient2->setVisible(gradient);
    ComboBoxTextGradientStyle->setVisible(gradient);
    ButtonTextTexture->setVisible(texture);
  };
  if (FUpdatingLayerComponents || !ActiveTextLayer()) {
    radio->setChecked(true);
    show();
    return;
  }
  const TPlxFillMode before = ActiveTextLayer()->Fill()->Mode();
  // The texture wants a file: the gallery is asked; cancelled, the fill goes back and no step stays.
  QString texture = EditTextTexture->text();
  if (radio == RadioButtonTextTexture && (texture.isEmpty() || Sender == RadioButtonTextTexture)) {
    const QString chosen = ChooseGalleryFileOf(this, gmTextures, texture);
    if (chosen.isEmpty()) {
      (before == fm_Gradient ? RadioButtonTextGradient : before == fm_Texture ? RadioButtonTextTexture : RadioButtonTextSolid)
          ->setChecked(true);
      show();
      return;
    }
    texture = chosen;
  }
  if (radio == RadioButtonTextTexture && texture == EditTextTexture->text() && before == fm_Texture) {
    show();
    return;
  }
  TextPageStep(Sender, QStringLiteral("Design"), [&] {
    radio->setChecked(true);
    if (radio == RadioButtonTextTexture) EditTextTexture->setText(texture);
    show();
    SettingsPanelToText(false);
  });
}

void TMainForm::ComboBoxTextGradientStyleChange() {
  TextPageStep(ComboBoxTextGradientStyle, QStringLiteral("Design"), [this] {
    ApplyTextPanelToLayer(false, false);
    if (Editor) Editor->Modified = true;
  });
}

bool TMainForm::ChooseTextColor(TColor& Color) {
  QColorDialog dialog(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QColor c = dialog.selectedColor();
  Color = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
  return true;
}

void TMainForm::ShapeTextSolidMouseDown(TShape* Sender) {
  TPlxLayerText* layer = ActiveTextLayer();
  if (!Sender || !layer || FUpdatingLayerComponents) return;
  TColor color = Sender->Brush().Color();
  if (!ChooseTextColor(color)) return;
  if (color == Sender->Brush().Color() && layer->Fill()->Solid() == TextColor32(color)) return;
  TextPageStep(Sender, QStringLiteral("Design"), [&] {
    Sender->Brush().SetColor(color);
    Sender->update();
    ApplyTextPanelToLayer(false, false);
    if (Editor) Editor->Modified = true;
  });
}

// The shadow's and the outline's swatch: the colour dialog, then one step that sets the colour (Set),
// the swatch, ticks Box and applies the page.
void TextEffectSwatch(TMainForm& W, TShape* Swatch, QCheckBox* Box, int32_t& Tag,
                      const std::function<void(TPlxLayerText&, TColor32)>& Set) {
  TPlxLayerText* layer = W.ActiveTextLayer();
  if (!layer || W.FUpdatingLayerComponents) return;
  TColor color = Swatch->Brush().Color();
  if (!W.ChooseTextColor(color)) return;
  W.TextPageStep(Swatch, QStringLiteral("Design"), [&] {
    Set(*layer, TextColor32(color));
    Swatch->Brush().SetColor(color);
    Swatch->update();
    Tag = 1;
    Box->setChecked(true);
    Tag = 0;
    W.ApplyTextPanelToLayer(false, false);
    if (W.Editor) W.Editor->Modified = true;
  });
}

void TMainForm::ShapeTextShadowMouseDown() {
  TextEffectSwatch(*this, ShapeTextShadow, CheckBoxTextShadow, FTextShadowTag, [](TPlxLayerText& L, TColor32 C) {
    if (TPlxEffectShadow* shadow = TextLayerShadow(L)) shadow->SetColor(C);
  });
}

void TMainForm::ShapeTextContureMouseDown() {
  TextEffectSwatch(*this, ShapeTextConture, CheckBoxTextConture, FTextContureTag,
                   [](TPlxLayerText& L, TColor32 C) { L.Stroke()->SetSolid(C); });
}

// ---- Shadow, outline, opacity ----

void TMainForm::CheckBoxTextShadowClick() {
  if (FTextShadowTag != 0) return;
  TextPageStep(CheckBoxTextShadow, QStringLiteral("Design"), [this] { TrackBarTextAlphaChange(); });
}

void TMainForm::CheckBoxTextContureClick() {
  if (FTextContureTag != 0) return;
  TextPageStep(CheckBoxTextConture, QStringLiteral("Design"), [this] { TrackBarTextAlphaChange(); });
}

void TMainForm::TrackBarTextAlphaChange() {
  UpdateTextAlphaLabel();
  SettingsPanelToText(false);
  if (Editor) Editor->Modified = true;
  TPlxLayerText* layer = ActiveTextLayer();
  if (layer && TimeLineEx)
    if (TLayerTrack* track = TimeLineEx->FindLayerTrack(layer)) {
      const int64_t i = track->GetPlxLayerIndexFromID(layer->ID());
      if (TPlxRec* rec = i >= 0 ? track->GetPlxRecFromIndex(i) : nullptr) rec->Transparent = layer->Transparent();
    }
  SaveTemplate();
}

void TMainForm::AngleTextShadowChange() {
  TPlxLayerText* layer = ActiveTextLayer();
  if (FUpdatingLayerComponents || !layer) return;
  TPlxEffectShadow* shadow = TextLayerShadow(*layer);
  if (!shadow) return;
  InTextBrackets(*this, shadow, [&] {
    shadow->SetSmooth(static_cast<float>(double(SmoothTextShadow->Position()) / double(SmoothTextShadow->Max()) / 10));
    shadow->SetAngle(static_cast<float>(double(AngleTextShadow->Position()) / 180 * M_PI));
    shadow->SetSize(static_cast<float>(double(SizeTextShadow->Position()) / 1000));
    shadow->SetTransparent(static_cast<float>(1 - double(TransparentTextShadow->Position()) / 100));
    shadow->SetEnable(true);
    shadow->SetMode(esm_Soft);
  });
  TickTextBox(CheckBoxTextShadow, FTextShadowTag, FUpdatingLayerComponents);
  if (Editor) Editor->Modified = true;
}

void TMainForm::ThickTextContureChange() {
  TPlxLayerText* layer = ActiveTextLayer();
  if (!layer) return;
  InTextBrackets(*this, layer, [&] {
    TPlxStrokePolygon& stroke = *layer->Stroke();
    if (stroke.Persent()) {
      const bool prop = layer->Prop();
      layer->SetProp(true);
      stroke.SetEnable(true);
      const int32_t tag = std::max(ThickTextConture->property("Tag").toInt(), 1);
      stroke.SetWidth(static_cast<float>(double(ThickTextConture->Position()) / double(ThickTextConture->Max()) / tag));
      layer->SetProp(prop);
    } else {
      stroke.SetWidth(static_cast<float>(ThickTextConture->Position()));
    }
  });
  TickTextBox(CheckBoxTextConture, FTextContureTag, FUpdatingLayerComponents);
  SaveTemplate();
  if (Editor) Editor->Modified = true;
}
