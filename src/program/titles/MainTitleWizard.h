// The title wizard as the main window makes it: owned by the window, its catalogue the window's
// full-frame title templates less the categories the wizard leaves out, its "new" marker the
// window's. The slideshow wizard's titles page opens it this way.
#pragma once

#include <memory>

class TFormTitleWizard;
class TMainForm;

std::unique_ptr<TFormTitleWizard> NewTitleWizard(TMainForm& Form);
