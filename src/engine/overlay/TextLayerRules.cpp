#include "engine/overlay/TextLayerRules.h"

#include <cmath>

int32_t RoundEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

std::optional<int32_t> TextPointSize(double Height, double PageHeight, double ScaleY) {
  if (!std::isfinite(PageHeight) || !std::isfinite(ScaleY) || PageHeight == 0 || ScaleY == 0) return std::nullopt;
  const double size = Height / PageHeight * ScaleY * 430;
  if (!std::isfinite(size) || std::fabs(size) > 1e9) return std::nullopt;
  return RoundEven(size);
}

std::optional<double> TextHeightOfSize(const QString& Text, double PageHeight, double ScaleY) {
  if (!std::isfinite(PageHeight) || !std::isfinite(ScaleY) || PageHeight == 0 || ScaleY == 0) return std::nullopt;
  int32_t size = 1;
  if (!Text.trimmed().isEmpty()) {
    bool ok = false;
    size = Text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  size = std::max(size, 1);
  const double height = size * PageHeight / ScaleY / 430;
  if (!std::isfinite(height)) return std::nullopt;
  return height;
}

TFloatRect FitTextRect(const TFloatRect& R, const TFloatRect& Page) {
  TFloatRect r = R;
  const bool outside = r.Left < Page.Left || r.Right > Page.Right || r.Top < Page.Top || r.Bottom > Page.Bottom;
  if (!outside || r.Height() == 0) return r;
  const double ratio = double(r.Width()) / r.Height();
  if (!std::isfinite(ratio) || ratio == 0) return r;
  if (r.Left < Page.Left || r.Right > Page.Right) {
    const double h = r.Height();
    r.Left = std::max(r.Left, Page.Left);
    r.Right = std::min(r.Right, Page.Right);
    const double d = (h - r.Width() / ratio) / 2;
    r.Top = static_cast<float>(r.Top + d);
    r.Bottom = static_cast<float>(r.Bottom - d);
  }
  if (r.Top < Page.Top || r.Bottom > Page.Bottom) {
    const double w = r.Width();
    r.Top = std::max(r.Top, Page.Top);
    r.Bottom = std::min(r.Bottom, Page.Bottom);
    const double d = (w - r.Height() * ratio) / 2;
    r.Left = static_cast<float>(r.Left + d);
    r.Right = static_cast<float>(r.Right - d);
  }
  return r;
}

QString OneLineText(const QString& Text) {
  QString t = Text;
  t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return t.trimmed();
}

QString TextTrackTitle(const QStringList& Texts) {
  QString title;
  for (const QString& text : Texts) {
    const QString t = OneLineText(text);
    if (t.isEmpty()) continue;
    if (!title.isEmpty()) title += QStringLiteral(" \r");
    title += t;
  }
  return title;
}
