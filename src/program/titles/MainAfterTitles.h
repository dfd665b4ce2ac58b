// The texts windows offered right after a title is added (as a clip or as overlay layers) and after
// a text layer is added from the text styles (TMainForm::ShowAfterAddTextLayerDialog).
#pragma once

#include <QString>
#include <memory>

#include "program/window/Main.h"

// The real window behind the main window's title texts dialog; closing it keeps the window's
// ShowDlgAfterTitles as the "Не показывать этот диалог" box left it.
std::unique_ptr<TMainForm::IAfterTitlesDialog> NewAfterTitlesDialog(TMainForm& Form);
// Offers the registered texts dialog on a document string (its media in MediaFolder) while the
// window's ShowDlgAfterTitles is set; true when the user applied a change and Data holds it (Data
// is left alone otherwise).
bool EditTitleTextsData(TMainForm& Form, QString& Data, const QString& MediaFolder, bool TVFlag);
