#include "Dialogs/DlgBrowseImages/DlgBrowseImages.h"

#include "foundation/vx_Consts.h"

TFormImageBrowser::TFormImageBrowser(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormImageBrowser"));
  setWindowTitle(QStringLiteral("Каталог изображений"));
}

QString TFormImageBrowser::PathByParam(int32_t Param) {
  switch (Param) {
    case 0:
      return AppPath + QStringLiteral("Data/EffTextures/NewMask/");
    case 1:
      return AppPath + QStringLiteral("Data/EffTextures/Sunlight/");
    case 2:
      return AppPath + QStringLiteral("Data/EffTextures/Toning/");
    default:
      return QString();
  }
}

bool TFormImageBrowser::Available() { return false; }

void TFormImageBrowser::FillCatalog() { FSelected.clear(); }

int TFormImageBrowser::exec() { return 2; }
