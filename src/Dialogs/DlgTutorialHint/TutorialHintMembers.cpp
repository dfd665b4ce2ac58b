/*
 * Lays out the five hints of the editor. Each Show function hands ShowTutorialHint a registry
 * value name and a lambda that paints arrows, texts and cut-outs around the caller's rectangles,
 * then sets CloseRect and Targets. The lambdas capture by reference, which holds because
 * ShowTutorialHint calls them before it returns. Drawing order matters: Highlight and DiscCut thin
 * out whatever is already under them, so frames and rings come after the cut.
 */
#include "Dialogs/DlgTutorialHint/TutorialHintMembers.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>

#include "Dialogs/DlgTutorialHint/HintHost.h"
#include "Dialogs/DlgTutorialHint/TutorialHint.h"
#include "Dialogs/DlgTutorialHint/TutorialHintPicture.h"

using namespace TutorialHintPicture;

namespace {
// Right and bottom as the drawing counts them: one past the last pixel.
int R(const QRect& T) { return T.x() + T.width(); }
// QRect's own right() and bottom() give the last pixel, one less: for a cell at x 100 and 80 wide,
// R gives 180 and right() 179.
int B(const QRect& T) { return T.y() + T.height(); }

// Lines measures the block and TextBlock draws it. The returned rectangle can lie left of X, as
// TextBlock shifts a block that would pass the right edge.
QRect Text(QImage& P, const QStringList& Texts, int X, int Y, int Px = 20) {
  QSize Size;
  const auto L = Lines(Texts, HintFont(Px), &Size);
  return TextBlock(P, L, Size, X, Y);
}

const QString TransitionValue = QStringLiteral("FormTransitionHintShow");
const QString CuttingValue = QStringLiteral("FormCuttingHintShow");
const QString EffectsValue = QStringLiteral("FormEffectsHintShow");
const QString TitlesValue = QStringLiteral("FormTitlesHintShow");
const QString TextTitlesValue = QStringLiteral("FormTextTitlesHintShow");
}  // namespace

int ShowTransitionHint(IHintHost& Host, const QRect& Cell) {
  return ShowTutorialHint(Host, TransitionValue, true, [&](TFormTutorialHint& H) {
    QImage& P = H.Picture;
    Arrow(P, 0, QPoint(R(Cell) + 30, B(Cell) - ArrowSize(0).height()));
    Text(P, {QStringLiteral("Для добавления перехода"), QStringLiteral("перетащите его между двумя клипами")},
         R(Cell) + 70, B(Cell) + 10);
    H.CloseRect = CloseButton(P, 22, 32);
    // Drawn after the text, which the right-edge shift may push over the cell: the cell stays
    // see-through even then.
    Highlight(P, Cell);
    H.Targets = {Cell};
  });
}
bool IsTransitionHintVisible() { return IsTutorialHintVisible(TransitionValue); }

int ShowCuttingHint(IHintHost& Host, const QRect& Square, int FirstKind) {
  return ShowTutorialHint(Host, CuttingValue, false, [&](TFormTutorialHint& H) {
    QImage& P = H.Picture;
    // Lets the caller tell a press beside the square from a key or the close button, which give 2.
    H.Elsewhere = 7;
    const QSize A = ArrowSize(1);
    // The extra 10 brings the arrow's tip, 6 pixels from its left side, over the middle of the
    // square. With a 67-pixel square and a 33-pixel arrow, (67 - 33) / 2 + 10 = 27, and the tip is
    // at 27 + 6 = 33.
    Arrow(P, 1, QPoint(Square.x() + (Square.width() - A.width()) / 2 + 10, Square.y() - A.height() - 20));
    QString Title = QStringLiteral("Нужно обрезать видео?"), Body = QStringLiteral("Передвигайте край видео,");
    // The video texts set above stay for a FirstKind other than 2 and 4.
    if (FirstKind == 2) {
      Title = QStringLiteral("Хотите изменить время показа фото?");
      Body = QStringLiteral("Передвигайте край изображения,");
    } else if (FirstKind == 4) {
      Title = QStringLiteral("Хотите изменить время показа титров?");
      Body = QStringLiteral("Передвигайте край титров,");
    }
    // A bold title over two body lines; the block is as wide as the title.
    const QFont TitleFont = HintFont(24, true), BodyFont = HintFont(19);
    const int BodyH = QFontMetrics(BodyFont).height();
    // The body starts 1.6 title heights down: a title 33 high gives 33 + 20 = 53.
    const int Y1 = QFontMetrics(TitleFont).height() + RoundEven(0.6 * QFontMetrics(TitleFont).height());
    const QList<TTextLine> L{{Title, TitleFont, 0},
                             {Body, BodyFont, Y1},
                             {QStringLiteral("зажав левую кнопку мыши."), BodyFont, Y1 + BodyH}};
    const QSize Block(QFontMetrics(TitleFont).horizontalAdvance(Title), RoundEven(4.5 * BodyH));
    TextBlock(P, L, Block, R(Square) + 30, Square.y() - A.height() - Block.height() - 20);
    H.CloseRect = CloseButton(P, 22, 32);
    // The ring follows the cut, which would otherwise make it almost transparent.
    DiscCut(P, Square.topLeft());
    Ring(P, Square.topLeft());
    DoubleArrow(P, QPoint(Square.x() + (Square.width() - 26) / 2, B(Square) + 10));
    H.Targets = {Square};
  });
}
bool IsCuttingHintVisible() { return IsTutorialHintVisible(CuttingValue); }

int ShowEffectsHint(IHintHost& Host, const QListWidget* Categories, const QRect& Cell) {
  return ShowTutorialHint(Host, EffectsValue, true, [&](TFormTutorialHint& H) {
    QImage& P = H.Picture;
    // Stays empty without a list or without rows; as a target it then takes no press.
    QRect List;
    if (Categories) {
      // The item area: the list's width less its scroll bar, as high as its items reach.
      const int Rows = Categories->count();
      // The first row's height stands for all rows. Ten rows of 30 in a list 250 high give 250,
      // five rows give 150.
      const int ItemH = Rows > 0 ? Categories->sizeHintForRow(0) : 0;
      const int W = Categories->width() - Categories->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      List = QRect(Categories->mapTo(Host.HintWindow(), QPoint(0, 0)),
                   QSize(std::max(0, W), std::min(Categories->height(), ItemH * Rows)));
      const QSize A = ArrowSize(2);
      Arrow(P, 2, QPoint(R(List) + 30, List.y() + 10));
      Text(P, {QStringLiteral("Выберите категорию эффектов")}, R(List) + A.width() / 2 + 10,
           List.y() + A.height() + 20);
      Highlight(P, List);
    }
    Arrow(P, 2, QPoint(R(Cell) + 30, B(Cell) + 5));
    Text(P, {QStringLiteral("Для добавления эффекта"), QStringLiteral("перетащите его на клип")}, Cell.x() + 20,
         B(Cell) + 55);
    H.CloseRect = CloseButton(P, 22, 12);
    Highlight(P, Cell);
    H.Targets = {List, Cell};
  });
}
bool IsEffectsHintVisible() { return IsTutorialHintVisible(EffectsValue); }

int ShowTitlesHint(IHintHost& Host, const QRect& Cell, const QRect& ClipLane, const QRect& LayerLane) {
  return ShowTutorialHint(Host, TitlesValue, true, [&](TFormTutorialHint& H) {
    QImage& P = H.Picture;
    H.CloseRect = CloseButton(P, 22, 12);
    Arrow(P, 0, QPoint(R(Cell) + 20, B(Cell) - 10));
    Text(P, {QStringLiteral("Чтобы добавить титры, перетащите"), QStringLiteral("их на нижнюю панель")},
         R(Cell) + 20, B(Cell) + 25);
    Highlight(P, Cell);
    // Both Lines calls write to this Size, so each text block must be drawn, or its size used,
    // before the next call.
    QSize Size;
    const auto Two = Lines({QStringLiteral("Перетащите сюда, чтобы титры были"), QStringLiteral("с фоном во весь кадр")},
                           HintFont(20), &Size);
    const QSize A = ArrowSize(1);
    Arrow(P, 1, QPoint(ClipLane.x() + 10, ClipLane.y() - A.height() - 10));
    TextBlock(P, Two, Size, ClipLane.x() + A.width() + 30, ClipLane.y() - A.height() - Size.height() + 10);
    Highlight(P, ClipLane, 0x82);
    const auto Three = Lines({QStringLiteral("Перетащите сюда, чтобы титры"), QStringLiteral("были поверх видео")},
                             HintFont(20), &Size);
    // A was measured for kind 1, but kinds 1 and 2 have the same size. The arrow starts 17 pixels
    // above the lane's top and runs 20 down beside it; the text block ends where the arrow begins.
    Arrow(P, 2, QPoint(R(LayerLane) + 10, LayerLane.y() - A.height() + 20));
    TextBlock(P, Three, Size, R(LayerLane) - 20, LayerLane.y() - A.height() - Size.height() + 20);
    Highlight(P, LayerLane, 0x82);
    // A press in any of the three gives 1, so the result does not say which one was hit.
    H.Targets = {Cell, ClipLane, LayerLane};
  });
}
bool IsTitlesHintVisible() { return IsTutorialHintVisible(TitlesValue); }

int ShowTextTitlesHint(IHintHost& Host, const QRect& Cell, const QRect& LayerLane) {
  return ShowTutorialHint(Host, TextTitlesValue, true, [&](TFormTutorialHint& H) {
    QImage& P = H.Picture;
    H.CloseRect = CloseButton(P, 22, 12);
    Arrow(P, 0, QPoint(R(Cell) + 20, B(Cell) - 10));
    Text(P, {QStringLiteral("Чтобы добавить текст, перетащите"), QStringLiteral("стиль на видео или на дорожку")},
         R(Cell) + 20, B(Cell) + 25);
    Highlight(P, Cell);
    QSize Size;
    const auto Lane = Lines({QStringLiteral("Текст ляжет поверх видео"), QStringLiteral("с этого места")}, HintFont(20), &Size);
    const QSize A = ArrowSize(1);
    Arrow(P, 1, QPoint(LayerLane.x() + 10, LayerLane.y() - A.height() - 10));
    // The text starts 20 pixels right of the arrow and ends 27 above the lane, level with the
    // arrow's middle.
    TextBlock(P, Lane, Size, LayerLane.x() + A.width() + 30, LayerLane.y() - A.height() - Size.height() + 10);
    Highlight(P, LayerLane, 0x82);
    H.Targets = {Cell, LayerLane};
  });
}
bool IsTextTitlesHintVisible() { return IsTutorialHintVisible(TextTitlesValue); }
