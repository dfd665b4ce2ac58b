// The pieces the clip-properties panel's pages are made of.
#include "Dialogs/DlgOptions/DlgOptionsParts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"

// Builds the headed groups, bars, fields, check boxes and buttons from which the panel's pages are
// put together, with one look and an object name each. Each widget is created under the parent it
// is given, so Qt deletes it with that parent and callers hold plain pointers without owning them.
// A page first makes a group, then adds its rows to the layout handed back through Box. No
// handlers are attached here; the pages do that themselves.
QWidget* OptionsGroup(QWidget* Page, const char* Name, const QString& Heading, QVBoxLayout*& Box) {
  auto* Group = new QWidget(Page);
  Group->setObjectName(QString::fromLatin1(Name));
  Box = new QVBoxLayout(Group);
  Box->setContentsMargins(0, 4, 0, 6);
  Box->setSpacing(6);
  auto* Label = new QLabel(Heading, Group);
  Label->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Caption"));
  Label->setProperty("OptionsHeading", true);
  Box->addWidget(Label);
  // A page without a vertical layout still owns the group as a child, but then the caller has to
  // place it.
  if (auto* PageBox = qobject_cast<QVBoxLayout*>(Page->layout())) PageBox->addWidget(Group);
  return Group;
}

TPosbar* OptionsBar(QWidget* Parent, const char* Name, int32_t Min, int32_t Max) {
  auto* Bar = new TPosbar(Parent);
  Bar->setObjectName(QString::fromLatin1(Name));
  SkinPosbar(Bar);
  Bar->SetStyle(pbsGauge);
  Bar->SetMin(Min);
  Bar->SetMax(Max);
  Bar->SetPosition(0);
  Bar->SetUseMagnetization(false);
  Bar->setMinimumWidth(120);
  Bar->setFixedHeight(24);
  Bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  Bar->setCursor(Qt::PointingHandCursor);
  return Bar;
}

TsVxDecimalSpinEdit* OptionsNumberEdit(QWidget* Parent, const char* Name, double Min, double Max, int32_t Decimals,
                                       const QString& Suffix) {
  auto* Edit = new TsVxDecimalSpinEdit(Parent);
  Edit->setObjectName(QString::fromLatin1(Name));
  Edit->SetMinValue(Min);
  Edit->SetMaxValue(Max);
  Edit->SetIncrement(1);
  Edit->SetDecimalPlaces(Decimals);
  if (!Suffix.isEmpty()) Edit->SetAddChar(Suffix);
  Edit->setFixedWidth(76);
  return Edit;
}

QCheckBox* OptionsCheckBox(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* Box = new QCheckBox(Caption, Parent);
  Box->setObjectName(QString::fromLatin1(Name));
  Box->setCursor(Qt::PointingHandCursor);
  return Box;
}

QPushButton* OptionsButton(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* Button = new QPushButton(Caption, Parent);
  Button->setObjectName(QString::fromLatin1(Name));
  Button->setCursor(Qt::PointingHandCursor);
  return Button;
}

// The earlier blocking state is put back rather than simply cleared, so a caller that had already
// blocked the button's signals still has them blocked afterwards.
void SetCheckedQuietly(QAbstractButton* Button, bool Value) {
  const bool Blocked = Button->blockSignals(true);
  Button->setChecked(Value);
  Button->blockSignals(Blocked);
}
