// The program's folders of title templates.
#pragma once

#include <QString>
#include <cstdint>

// The program's title template folder of Kind: "SINGLE/" (0), "STANDART/" (1), "ADDITIONS/" (2),
// nothing more for any other kind.
QString GetTitleTemplatesPath(int32_t Kind);
// The same by template type: "SINGLE/" (1), "STANDART/" (2), nothing more for others.
QString GetTitleTemplatesPathByType(int32_t TemplateType);
