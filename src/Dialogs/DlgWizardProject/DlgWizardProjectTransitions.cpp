// The slideshow wizard's transition step: five large latching buttons, exactly one down, whose
// style the generation gives every clip.
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "platform/raster/Picture.h"

namespace {

// Both the fixed button size and the size of the drawn faces come from here, so a face covers its
// button exactly.
constexpr int32_t StyleButtonWidth = 181, StyleButtonHeight = 150;

// A style button's face: a rounded tile in Fill with an Edge outline.
QImage StyleFace(const QColor& Fill, const QColor& Edge) {
  QImage I(StyleButtonWidth, StyleButtonHeight, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the corners outside the rounded tile are never
  // painted, so they must be cleared first.
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(Edge, 2));
  P.setBrush(Fill);
  // A 2 pixel pen runs 1 pixel to each side of the path. With the inset the path spans 1 to 180
  // across and 1 to 149 down, so the outline just fits the 181 by 150 image instead of being cut
  // at the edges.
  P.drawRoundedRect(QRectF(1, 1, StyleButtonWidth - 2, StyleButtonHeight - 2), 10, 10);
  return I;
}

}  // namespace

// Works in three passes: the buttons are created from the table, the first one is dressed with
// pictures and offsets, and the other four copy them from it. The inner panel gets no layout,
// because PanelTransitions_Resize places the buttons by hand.
void TFormWizardProject::CreateTransitionsPage() {
  PanelTransitions = NewStepPanel("PanelTransitions");
  auto* Col = new QVBoxLayout(PanelTransitions);
  Col->setContentsMargins(16, 8, 16, 8);
  PanelTransitions_ = new QWidget(PanelTransitions);
  PanelTransitions_->setObjectName(QStringLiteral("PanelTransitions_"));
  PanelTransitions_->installEventFilter(this);
  Col->addWidget(PanelTransitions_, 1);

  // Button points at the form's own member, so the loop can create the button and store it there.
  // Caption and Hint are UTF-8 text, while Name and Icon are plain Latin-1.
  struct TStyle {
    TImageButton** Button;
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Icon;
  };
  const TStyle Styles[] = {
      {&ButtonNoTransition, "ButtonNoTransition", "Без переходов", "", "close"},
      {&ButtonRndTransition, "ButtonRndTransition", "Случайные",
       "Между клипами будут размещены \r\nсовершенно случайные переходы \r\nиз всей коллекции редактора", "random"},
      {&ButtonSimpleTransition, "ButtonSimpleTransition", "Простые",
       "Набор минималистичных переходов с растворением,\r\nградиентами и вытеснением", "transitions"},
      {&ButtonDissolvingTransition, "ButtonDissolvingTransition", "Растворение",
       "Клипы плавно переходят один в другой, \r\nне отвлекая от просмотра видео", "gradient"},
      {&ButtonArtTransition, "ButtonArtTransition", "Художественные", "Набор самых стильных и креативных переходов",
       "effects"}};
  for (const TStyle& S : Styles) {
    auto* B = new TImageButton(PanelTransitions_);
    B->setObjectName(QString::fromLatin1(S.Name));
    B->setFixedSize(StyleButtonWidth, StyleButtonHeight);
    B->SetText(QString::fromUtf8(S.Caption));
    const QString Hint = QString::fromUtf8(S.Hint);
    if (!Hint.isEmpty()) B->setToolTip(QString(Hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    B->SetIconRigth(TPicture(SkinArt(QString::fromLatin1(S.Icon), 48, 48, SkinIcon)));
    QFont F = B->font();
    F.setPixelSize(15);
    F.setBold(true);
    B->setFont(F);
    // B is captured by value, as the loop variable is gone by the time of a click.
    B->OnClick = [this, B](TObject*) { ButtonTransitionClick(B); };
    *S.Button = B;
  }
  // One set of pictures for all five; while a button is down it shows its down picture.
  ButtonNoTransition->SetNormalImage(TPicture(StyleFace(SkinHeader, SkinBorder)));
  ButtonNoTransition->SetMoveImage(TPicture(StyleFace(SkinHover, SkinBorder)));
  ButtonNoTransition->SetDownImage(TPicture(StyleFace(SkinSelection, SkinAccent)));
  ButtonNoTransition->SetDisabledImage(TPicture(StyleFace(SkinPanel, SkinBorder)));
  ButtonNoTransition->SetNormalImage2(ButtonNoTransition->DownImage());
  ButtonNoTransition->SetDownImage2(ButtonNoTransition->DownImage());
  ButtonNoTransition->SetMoveImage2(ButtonNoTransition->MoveImage());
  // The layout values of the icon and the caption (no screen scale: a factor of 1).
  ButtonNoTransition->SetOffsetIconRigthX(113 - ButtonNoTransition->width());
  // The width is already fixed at 181 here, so the horizontal offset set above comes to 113 - 181
  // = -68.
  ButtonNoTransition->SetOffsetIconRigthY(-16);
  ButtonNoTransition->SetOffsetTextY(30);
  // This loop has to follow the whole setup of ButtonNoTransition, since it reads back what was
  // set there.
  for (TImageButton* B : {ButtonRndTransition, ButtonSimpleTransition, ButtonDissolvingTransition, ButtonArtTransition}) {
    CopyButtonPictures(*ButtonNoTransition, *B);
    B->SetOffsetIconRigthX(ButtonNoTransition->OffsetIconRigthX());
    B->SetOffsetIconRigthY(ButtonNoTransition->OffsetIconRigthY());
    B->SetOffsetTextY(ButtonNoTransition->OffsetTextY());
  }
  // The step starts with no transitions chosen, for which ApplyTransitions sets durations of 0 and
  // draws no index.
  ButtonNoTransition->SetDown(true);
  PanelTransitions->hide();
}

// Copies both sets of four pictures and nothing else; the caption, the icon and the offsets stay
// the target's own.
void TFormWizardProject::CopyButtonPictures(const TImageButton& Source, TImageButton& Target) {
  Target.SetNormalImage(Source.NormalImage());
  Target.SetMoveImage(Source.MoveImage());
  Target.SetDownImage(Source.DownImage());
  Target.SetDisabledImage(Source.DisabledImage());
  Target.SetNormalImage2(Source.NormalImage2());
  Target.SetMoveImage2(Source.MoveImage2());
  Target.SetDownImage2(Source.DownImage2());
  Target.SetDisabledImage2(Source.DisabledImage2());
}

// Centres a row of three above a row of two, with gaps of 2 pixels. In a panel of 800 by 400, Top
// is (400 - 300 - 2) / 2 = 49 and the upper row starts at 126, 309 and 492; the lower row starts
// at 218 and 401, at height 201. In a panel smaller than the rows the positions turn negative and
// the buttons overhang on both sides.
void TFormWizardProject::PanelTransitions_Resize() {
  const int32_t w = ButtonNoTransition->width(), h = ButtonNoTransition->height();
  const int32_t W = PanelTransitions_->width(), H = PanelTransitions_->height();
  const int32_t Top = (H - 2 * h - 2) / 2;
  int32_t Left = (W - 3 * w - 4) / 2;
  for (TImageButton* B : {ButtonNoTransition, ButtonRndTransition, ButtonSimpleTransition}) {
    B->move(Left, Top);
    Left += w + 2;
  }
  Left = (W - 2 * w - 2) / 2;
  for (TImageButton* B : {ButtonDissolvingTransition, ButtonArtTransition}) {
    B->move(Left, Top + h + 2);
    Left += w + 2;
  }
}

// Setting all five states, and not just releasing the old button, keeps exactly one down even when
// the chosen one is clicked again. LoadTransitionSet and ApplyTransitions read the style from
// these states.
void TFormWizardProject::ButtonTransitionClick(TImageButton* Sender) {
  for (TImageButton* B :
       {ButtonNoTransition, ButtonRndTransition, ButtonSimpleTransition, ButtonDissolvingTransition, ButtonArtTransition})
    B->SetDown(B == Sender);
}
