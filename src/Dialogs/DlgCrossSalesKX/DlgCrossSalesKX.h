// The second on-exit advert: the maker's audio editor, the advert window in its second configuration.
#pragma once

#include <cstdint>

class QWidget;
struct TCrossSalesKind;

const TCrossSalesKind& CrossSalesKXKind();
bool WasCrossSalesKXShown();
int32_t ShowCrossSalesKX(QWidget* Owner);
