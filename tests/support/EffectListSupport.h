// Adding an effect to the preset editor's chain the way a user does: "Добавить" opens the effect
// list, the kind's row is chosen and the list accepted.
#pragma once

#include <QListWidget>
#include <QPushButton>

#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgEffectsList/DlgEffectsList.h"
#include "support/ModalSupport.h"

inline void AddEffectThroughList(TFormEditPreset& Editor, TEffTypes Kind) {
  WithModal<TFormEffectsList, int>(
      [&] {
        Editor.BtnAddEffect->click();
        return 0;
      },
      [Kind](TFormEffectsList* L) {
        for (int i = 0; i < L->ListBoxEffects->count(); ++i)
          if (L->ListBoxEffects->item(i)->data(Qt::UserRole).toString() == EffTypeEnumName(Kind))
            L->ListBoxEffects->setCurrentRow(i);
        L->BtnApplyEffect->click();
      });
}
