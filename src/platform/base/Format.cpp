/*
 * Expands a template in one pass, copying plain characters and taking the arguments in order as
 * the placeholders call for them. A mismatch throws, so a partly filled text is never returned.
 */
#include "platform/base/Format.h"

namespace {
[[noreturn]] void RaiseInvalid(const QString& tmpl) {
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(tmpl));
}
}  // namespace

QString Format(const QString& Template, std::initializer_list<TFormatArg> Args) {
  QString result;
  result.reserve(Template.size());
  auto next = Args.begin();
  for (qsizetype i = 0; i < Template.size(); ++i) {
    const QChar c = Template[i];
    if (c != QLatin1Char('%')) {
      result += c;
      continue;
    }
    // Steps onto the kind character; a "%" that ends the template has none.
    if (++i >= Template.size()) RaiseInvalid(Template);
    const char16_t kind = Template[i].toLower().unicode();
    if (kind == u'%') {
      result += QLatin1Char('%');
      continue;
    }
    if (kind != u's' && kind != u'd') RaiseInvalid(Template);
    // Here i stands on the kind character, so the two characters from i - 1 quote the placeholder
    // as written, such as "%D".
    if (next == Args.end())
      throw EConvertError(QStringLiteral("No argument for format '%1'").arg(Template.mid(i - 1, 2)));
    const TFormatArg& arg = *next++;
    if (kind == u's') {
      if (!arg.IsText()) RaiseInvalid(Template);
      result += arg.Text();
    } else {
      if (arg.IsText()) RaiseInvalid(Template);
      result += QString::number(arg.Integer());
    }
  }
  return result;
}
