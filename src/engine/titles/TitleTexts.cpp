/*
 * Converts title texts between the document's CR LF form and the forms the fields show, and
 * decides which field shows which text. PlanTitleTextFields fills the fields through
 * TitleTextToEditor or TitleTextOnOneLine; TitleTextFromEditor and TitleTextFromOneLine lead back,
 * the latter with the old text's help because a one-line field no longer tells a break from a
 * blank. FitTitleTextIntoPage is separate, plain geometry.
 */
#include "engine/titles/TitleTexts.h"

#include <algorithm>

QString TrimTitleText(const QString& Text) {
  int32_t B = 0, E = int32_t(Text.size());
  while (B < E && Text.at(B).unicode() <= 0x20) ++B;
  while (E > B && Text.at(E - 1).unicode() <= 0x20) --E;
  return Text.mid(B, E - B);
}

QString TitleTextOnOneLine(const QString& Text) {
  QString S = Text;
  S.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return S;
}

QString TitleTextFromEditor(const QString& Text) {
  QString S = Text;
  // Existing CR LF pairs shrink to LF first; otherwise the next step would turn them into CR CR
  // LF.
  S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  S.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return S;
}

QString TitleTextToEditor(const QString& Text) {
  QString S = Text;
  S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return S;
}

TTitleTextsPlan PlanTitleTextFields(const QStringList& Texts, bool TVFlag) {
  TTitleTextsPlan Plan;
  const QString CrLf = QStringLiteral("\r\n");
  // Trimmed only for the test: a break at the very end does not make a text multi-line, yet the
  // memo gets the text untrimmed.
  if (Texts.size() == 1 && !TVFlag && TrimTitleText(Texts[0]).contains(CrLf)) {
    Plan.BigMemo = true;
    Plan.BigMemoText = TitleTextToEditor(Texts[0]);
    return Plan;
  }
  for (int32_t i = 0; i < kTitleTextFields && i < Texts.size(); ++i) {
    TTitleTextsPlan::TField& F = Plan.Fields[size_t(i)];
    const QString& Text = Texts[i];
    if (TVFlag && Text.contains(CrLf)) {
      F.Kind = TTitleTextField::Memo;
      F.Text = TitleTextToEditor(Text);
      F.Lines = int32_t(Text.count(CrLf)) + 1;
    } else {
      F.Kind = TTitleTextField::Edit;
      F.Text = TitleTextOnOneLine(Text);
    }
  }
  return Plan;
}

QString TitleTextFromOneLine(const QString& Field, const QString& Old) {
  // Untouched: the blanks it shows may be the text's own, so none is taken for a line break.
  if (Field == TitleTextOnOneLine(Old)) return Old;
  QString Text = Field;
  // K is one more than the breaks still missing: Old "a\r\nb" and field "x y z" give K = 2, so
  // only the first blank changes: "x\r\ny z".
  int32_t K = 1 + int32_t(Old.count(QLatin1Char('\r'))) - int32_t(Text.count(QLatin1Char('\r')));
  for (int32_t i = 0; K > 1 && i < Text.size(); ++i) {
    if (Text.at(i) != QLatin1Char(' ')) continue;
    Text[i] = QLatin1Char('\r');
    Text.insert(i + 1, QLatin1Char('\n'));
    ++i;
    --K;
  }
  return Text;
}

TFloatRect FitTitleTextIntoPage(TFloatRect R, const TFloatRect& P) {
  const float H = R.Bottom - R.Top;
  const bool Outside = R.Left < P.Left || R.Right > P.Right || R.Top < P.Top || R.Bottom > P.Bottom;
  if (!Outside || H == 0 || R.Right - R.Left == 0) return R;
  // Width over height, taken before clamping. R = (-10, 0, 90, 50) on a page from 0 to 200 has
  // ratio 2; the width becomes 90, the height 45, so Cut is 5 and the top and bottom each move by
  // 2.5.
  const float Ratio = (R.Right - R.Left) / H;
  if (R.Left < P.Left || R.Right > P.Right) {
    R.Left = std::max(R.Left, P.Left);
    R.Right = std::min(R.Right, P.Right);
    const float Cut = (R.Bottom - R.Top) - (R.Right - R.Left) / Ratio;
    R.Top += Cut / 2;
    R.Bottom -= Cut / 2;
  }
  if (R.Top < P.Top || R.Bottom > P.Bottom) {
    R.Top = std::max(R.Top, P.Top);
    R.Bottom = std::min(R.Bottom, P.Bottom);
    const float Cut = (R.Right - R.Left) - (R.Bottom - R.Top) * Ratio;
    R.Left += Cut / 2;
    R.Right -= Cut / 2;
  }
  return R;
}
