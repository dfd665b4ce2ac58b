// The pieces the panel's pages are made of.
#pragma once

#include <QString>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TPosbar;
class TsVxDecimalSpinEdit;

// A group of a page: a bold heading over its rows; Box takes the rows.
QWidget* OptionsGroup(QWidget* Page, const char* Name, const QString& Heading, QVBoxLayout*& Box);
// A gauge bar in the look, Min .. Max.
TPosbar* OptionsBar(QWidget* Parent, const char* Name, int32_t Min, int32_t Max);
// A whole-number field Min .. Max with a suffix.
TsVxDecimalSpinEdit* OptionsNumberEdit(QWidget* Parent, const char* Name, double Min, double Max, int32_t Decimals,
                                       const QString& Suffix = QString());
QCheckBox* OptionsCheckBox(QWidget* Parent, const char* Name, const QString& Caption);
QPushButton* OptionsButton(QWidget* Parent, const char* Name, const QString& Caption);
// Checks or unchecks Button without running its handlers (the panel setting its own controls).
void SetCheckedQuietly(QAbstractButton* Button, bool Value);
