/*
 * Builds title template folders by appending to AppPath, which must end with a separator; the two
 * functions number the folders differently, from 0 and from 1.
 */
#include "engine/content/TitleTemplatesPath.h"

#include <array>

#include "foundation/Consts.h"

QString GetTitleTemplatesPath(int32_t Kind) {
  static const std::array<const char*, 3> kinds{"SINGLE/", "STANDART/", "ADDITIONS/"};
  QString path = AppPath + QStringLiteral("Templates/TITLES/");
  // The range test also keeps a negative Kind from becoming a huge index.
  if (Kind >= 0 && Kind < 3) path += QString::fromLatin1(kinds[static_cast<size_t>(Kind)]);
  return path;
}

QString GetTitleTemplatesPathByType(int32_t TemplateType) {
  QString path = AppPath + QStringLiteral("Templates/TITLES/");
  if (TemplateType == 1) path += QStringLiteral("SINGLE/");
  if (TemplateType == 2) path += QStringLiteral("STANDART/");
  return path;
}
