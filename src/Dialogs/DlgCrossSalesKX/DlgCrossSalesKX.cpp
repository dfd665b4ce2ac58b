/*
 * Configures the shared advert window for a second product and forwards the shown-check and the
 * display to the common routines with that configuration.
 */
#include "Dialogs/DlgCrossSalesKX/DlgCrossSalesKX.h"

#include "Dialogs/DlgCrossSales/DlgCrossSales.h"
#include "foundation/Localization.h"

const TCrossSalesKind& CrossSalesKXKind() {
  // Built once and kept for the program's life, because the form stores only a reference to it.
  static const TCrossSalesKind Kind{
      QStringLiteral("CSKXShowing"),
      TxtCrossSalesKXHeadline,
      TxtCrossSalesKXLead1,
      TxtCrossSalesKXLead2,
      TxtCrossSalesKXFeatures,
      TxtCrossSalesKXOffer,
      [] { return CrossSalesKXOrderPageURL(); },
      0x6a2c8c,
  };
  return Kind;
}

bool WasCrossSalesKXShown() { return WasCrossSalesShownOf(CrossSalesKXKind()); }

int32_t ShowCrossSalesKX(QWidget* Owner) { return ShowCrossSalesOf(CrossSalesKXKind(), Owner); }
