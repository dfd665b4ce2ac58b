#include "Dialogs/DlgFaders/DlgFaders.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <array>

#include "controls/NumberEdits.h"

namespace {

// The window's design: 548 wide; the volume group holds the two bars 40 pixels apart.
constexpr int kWidth = 548;
constexpr int kVolumsHeight = 112;
constexpr int kFadersHeight = 128;
constexpr int kBottomHeight = 52;
constexpr int kMargin = 10;

QLabel* FadersLabel(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, int W) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setGeometry(X, Y, W, 22);
  return L;
}

QSlider* MakeBar(QWidget* Parent, const char* Name, int Y, int Position) {
  auto* B = new QSlider(Qt::Horizontal, Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setRange(5, 100);
  B->setTickInterval(5);
  B->setSingleStep(5);
  B->setPageStep(5);
  B->setTickPosition(QSlider::TicksBelow);
  B->setValue(Position);
  B->setGeometry(230, Y, 210, 30);
  return B;
}

TsVxDecimalSpinEdit* MakeFadeEdit(QWidget* Parent, const char* Name, int X, int Y) {
  auto* E = new TsVxDecimalSpinEdit(Parent);
  E->setObjectName(QString::fromLatin1(Name));
  E->SetMinValue(1);
  E->SetMaxValue(100);
  E->SetIncrement(0.5);
  E->SetDecimalPlaces(2);
  // Five characters as typed ("12,50"); the clamped maximum shows as "100.00".
  E->SetMaxLength(6);
  E->SetValue(5);
  E->setGeometry(X, Y, 74, 26);
  return E;
}

}  // namespace

TFormFaders::TFormFaders(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormFaders"));
  setWindowTitle(QStringLiteral("Громкость и эффекты"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(kMargin, kMargin, kMargin, 0);
  Layout->setSpacing(8);

  GroupBoxVolums = new QGroupBox(QStringLiteral("Звук:"), this);
  GroupBoxVolums->setObjectName(QStringLiteral("GroupBoxVolums"));
  GroupBoxVolums->setFixedHeight(kVolumsHeight);
  LabelVolumeMusic = FadersLabel(GroupBoxVolums, "LabelVolumeMusic", QStringLiteral("Громкость основной музыки:"), 14, 32, 210);
  TrackBarVolumeMusic = MakeBar(GroupBoxVolums, "TrackBarVolumeMusic", 28, 100);
  LabelVolumeMusic2 = FadersLabel(GroupBoxVolums, "LabelVolumeMusic2", QStringLiteral("100%"), 450, 32, 46);
  LabelVolumeRecords = FadersLabel(GroupBoxVolums, "LabelVolumeRecords", QStringLiteral("Громкость комментариев:"), 14, 72, 210);
  TrackBarVolumeRecords = MakeBar(GroupBoxVolums, "TrackBarVolumeRecords", 68, 5);
  LabelVolumeRecords2 = FadersLabel(GroupBoxVolums, "LabelVolumeRecords2", QStringLiteral("100%"), 450, 72, 46);
  Layout->addWidget(GroupBoxVolums);

  GroupBoxFaders1 = new QGroupBox(QStringLiteral("Эффекты плавного появления/затухания звука:"), this);
  GroupBoxFaders1->setObjectName(QStringLiteral("GroupBoxFaders1"));
  GroupBoxFaders1->setFixedHeight(kFadersHeight);
  // The music's column and, right of the line, the voice's.
  auto Column = [this](int X, const QString& Caption, const char* Check, std::array<const char*, 6> Names,
                       QCheckBox*& Enabled, std::array<QLabel**, 4> Labels, std::array<TsVxDecimalSpinEdit**, 2> Edits) {
    Enabled = new QCheckBox(Caption, GroupBoxFaders1);
    Enabled->setObjectName(QString::fromLatin1(Check));
    Enabled->setGeometry(X, 28, 220, 24);
    for (int Row = 0; Row < 2; ++Row) {
      const int Y = 62 + 32 * Row;
      *Labels[size_t(2 * Row)] = FadersLabel(GroupBoxFaders1, Names[size_t(3 * Row)],
                                             Row == 0 ? QStringLiteral("Время появления:") : QStringLiteral("Время затухания:"), X, Y, 130);
      *Edits[size_t(Row)] = MakeFadeEdit(GroupBoxFaders1, Names[size_t(3 * Row + 1)], X + 132, Y - 2);
      *Labels[size_t(2 * Row + 1)] = FadersLabel(GroupBoxFaders1, Names[size_t(3 * Row + 2)], QStringLiteral("сек."), X + 212, Y, 30);
    }
  };
  Column(14, QStringLiteral("Включить для музыки"), "CheckBoxEnabled1",
         {"LabelFader1", "EditFaderIn1", "LabelSec1", "LabelFader2", "EditFaderOut1", "LabelSec2"}, CheckBoxEnabled1,
         {&LabelFader1, &LabelSec1, &LabelFader2, &LabelSec2}, {&EditFaderIn1, &EditFaderOut1});
  Bevel = new QFrame(GroupBoxFaders1);
  Bevel->setObjectName(QStringLiteral("Bevel"));
  Bevel->setFrameShape(QFrame::VLine);
  Bevel->setGeometry(258, 28, 2, 90);
  Column(272, QStringLiteral("Включить для комментариев"), "CheckBoxEnabled2",
         {"LabelFader3", "EditFaderIn2", "LabelSec3", "LabelFader4", "EditFaderOut2", "LabelSec4"}, CheckBoxEnabled2,
         {&LabelFader3, &LabelSec3, &LabelFader4, &LabelSec4}, {&EditFaderIn2, &EditFaderOut2});
  Layout->addWidget(GroupBoxFaders1);
  Layout->addStretch(1);

  PanelBottom = new QWidget(this);
  PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  PanelBottom->setFixedHeight(kBottomHeight);
  auto* Buttons = new QHBoxLayout(PanelBottom);
  Buttons->setContentsMargins(0, 8, 0, 12);
  Buttons->addStretch(1);
  ButtonSave = new QPushButton(QStringLiteral("Сохранить"), PanelBottom);
  ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
  ButtonSave->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), PanelBottom);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  Buttons->addWidget(ButtonSave);
  Buttons->addWidget(ButtonCancel);
  Layout->addWidget(PanelBottom);
  connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  for (TsVxDecimalSpinEdit* E : {EditFaderIn1, EditFaderOut1})
    E->OnChange = [this](TObject*) { EditFaderIn1Change(); };
  for (TsVxDecimalSpinEdit* E : {EditFaderIn2, EditFaderOut2})
    E->OnChange = [this](TObject*) { EditFaderIn2Change(); };
  for (TsVxDecimalSpinEdit* E : {EditFaderIn1, EditFaderOut1, EditFaderIn2, EditFaderOut2})
    E->OnExit = [this, E](TObject*) { EditFaderIn1Exit(E); };
  for (QSlider* B : {TrackBarVolumeMusic, TrackBarVolumeRecords})
    connect(B, &QSlider::valueChanged, this, [this] { TrackBarVolumeMusicChange(); });

  setFixedSize(kWidth, kMargin + kVolumsHeight + 8 + kFadersHeight + 8 + kBottomHeight);
  FormCreate();
}

void TFormFaders::FormCreate() {
  FOnlyMusicParams = false;
  FFormHeight = height();
  FGroupBoxVolumsHeight = GroupBoxVolums->height();
}

void TFormFaders::SetOnlyMusicParams(bool Value) {
  if (Value == FOnlyMusicParams) return;
  FOnlyMusicParams = Value;
  for (QWidget* W : std::initializer_list<QWidget*>{LabelVolumeRecords, TrackBarVolumeRecords, LabelVolumeRecords2,
                                                    CheckBoxEnabled2, LabelFader3, EditFaderIn2, LabelSec3, LabelFader4,
                                                    EditFaderOut2, LabelSec4, Bevel})
    W->setVisible(!Value);
  if (Value) {
    const QRect Music = TrackBarVolumeMusic->geometry(), Records = TrackBarVolumeRecords->geometry();
    const int Gap = (Records.y() + Records.height()) - (Music.y() + Music.height());
    GroupBoxVolums->setFixedHeight(GroupBoxVolums->height() - Gap);
    setFixedHeight(height() - Gap);
  } else {
    GroupBoxVolums->setFixedHeight(FGroupBoxVolumsHeight);
    setFixedHeight(FFormHeight);
  }
}

void TFormFaders::EditFaderIn1Change() { CheckBoxEnabled1->setChecked(true); }

void TFormFaders::EditFaderIn2Change() { CheckBoxEnabled2->setChecked(true); }

void TFormFaders::EditFaderIn1Exit(TsVxDecimalSpinEdit* Edit) {
  if (!Edit) return;
  const double Value = Edit->Value();
  Edit->SetValue(Value + 1);
  Edit->SetValue(Value);
}

void TFormFaders::TrackBarVolumeMusicChange() {
  LabelVolumeMusic2->setText(QString::number(TrackBarVolumeMusic->value()) + QLatin1Char('%'));
  LabelVolumeRecords2->setText(QString::number(TrackBarVolumeRecords->value()) + QLatin1Char('%'));
}
