/*
 * Builds the quality page and keeps codec, frame size, bit rate and expected file size in step
 * with the preset being edited. LoadPresets copies the chosen entry into EditDevice and fills the
 * controls from it. After that a change in a bar, field or list goes through SetFrameSize or
 * SetBitrateValue, which work out the dependent values and write size and bit rate back into the
 * default preset. Formats holds the codec choices in between. Text the page writes by itself is
 * kept from coming back as typed input by blocked signals, FUpdating or a look at the sender.
 */
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgCreateVideo/UploadCredentials.h"
#include "engine/export/Codecs.h"
#include "engine/export/ExportPresets.h"
#include "engine/render/RenderJob.h"
#include "controls/SkinArt.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Format.h"
#include "platform/base/MathUtils.h"

namespace frame_quality_page {

// A bar position p stands for (p + 1111) / 10000 bits per pixel before the codec and frame-size
// factors: 40 is 0.1151, 3200 is 0.4311. SetBitrateValue turns it into kbit/s and back.
constexpr int32_t kBarMin = 40;
constexpr int32_t kBarMax = 3200;
constexpr int32_t kKbitMin = 32;
constexpr int32_t kKbitMax = 50000;
constexpr double kBytesPerMB8 = 8388608.0;  // 1048576 bytes in bits
// The largest side a typed size may have when MaxW or MaxH is 0, that is, when no limit is set.
constexpr int32_t kTypedLimit = 4096;

// Both sides must differ by less than 8: 640x480 and 644x476 count as one size, 640x480 and
// 648x480 as two. FillFrameSizes uses it to keep near doubles off the size bar.
bool Near(TPoint A, TPoint B) { return std::abs(A.X - B.X) < 8 && std::abs(A.Y - B.Y) < 8; }

QLabel* AddLabel(const QString& Text, QWidget* Parent) {
  auto* l = new QLabel(Text, Parent);
  l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(SkinText.name()));
  return l;
}

// An edit field of the balloon: light text on the dark panel, centred.
void StyleBalloonEdit(QWidget* Edit) {
  Edit->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 4px;")
                          .arg(SkinText.name(), SkinPanelDark.name(), SkinBorder.name()));
}

// An options record reset and given the codec fields of a button's choice.
TOldOutputOptions CodecRecord(const TCodecInfo& Codec) {
  TOldOutputOptions oo;
  InitOldOutputOptions(oo);
  oo.VideoCodec = Codec.CodecName;
  oo.VideoTag = Codec.CodecTag;
  oo.VideoPreset = Codec.CodecPreset;
  oo.NormType = Codec.NormType;
  oo.TargetType = Codec.TargetType;
  return oo;
}

// The bit-rate field's number: the text without the unit and blanks.
QString BitrateDigits(QString Text) {
  Text.remove(TxtUnitKbit);
  Text.remove(QLatin1Char(' '));
  return Text;
}

}  // namespace frame_quality_page

using namespace frame_quality_page;

// The widgets are created under Qt parents, which delete them. The bars and the size, bit-rate and
// file-size fields get their handlers only after their starting values are set: the handlers reach
// for EditDevice, which does not exist until the end of this constructor.
TFrameQuality::TFrameQuality(QWidget* AOwner) : QFrame(AOwner) {
  setObjectName(QStringLiteral("FrameQuality"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(12, 4, 12, 4);
  root->setSpacing(6);

  // The hint bar: the info sign and the active codec's hint on a panel of the look.
  PanelHint = new QWidget(this);
  PanelHint->setObjectName(QStringLiteral("PanelHint"));
  PanelHint->setFixedHeight(48);
  PanelHint->setAttribute(Qt::WA_StyledBackground);
  PanelHint->setStyleSheet(QStringLiteral("#PanelHint { background: %1; border: 1px solid %2; border-radius: 6px; }"
                                          "#PanelHint QLabel { background: transparent; color: %3; }")
                               .arg(SkinHeader.name(), SkinBorder.name(), SkinText.name()));
  auto* hint = new QHBoxLayout(PanelHint);
  hint->setContentsMargins(10, 4, 10, 4);
  auto* info = new QLabel(PanelHint);
  info->setObjectName(QStringLiteral("ImageInfo1"));
  info->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("info"), 20, 20, SkinAccent)));
  hint->addWidget(info);
  LabelHint = new QLabel(PanelHint);
  LabelHint->setWordWrap(true);
  hint->addWidget(LabelHint, 1);
  root->addWidget(PanelHint);

  PanelDevice = new QWidget(this);
  auto* device = new QHBoxLayout(PanelDevice);
  device->setContentsMargins(0, 0, 0, 0);
  ImageDevice = new QLabel(PanelDevice);
  ImageDevice->setFixedSize(90, 90);
  ImageDevice->setAlignment(Qt::AlignCenter);
  device->addWidget(ImageDevice);
  PanelCodecs = new QWidget(PanelDevice);
  PanelCodecs->setMinimumHeight(72);
  device->addWidget(PanelCodecs, 1);
  CodecGroup = new QButtonGroup(this);
  CodecGroup->setExclusive(true);
  // The six buttons exist from the start; FillCodecButtons gives them captions, places and
  // visibility. Tag repeats the index so that LoadPresets can tell which one is checked.
  for (int32_t i = 0; i < 6; ++i) {
    auto* b = new QToolButton(PanelCodecs);
    b->setObjectName(QStringLiteral("ButtonCodec%1").arg(i + 1));
    b->setCheckable(true);
    b->setProperty("Tag", i);
    b->setGeometry(i * 74, 2, 68, 68);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->hide();
    CodecGroup->addButton(b, i);
    connect(b, &QToolButton::clicked, this, [this, i] { ButtonCodec1Click(i); });
    ButtonCodecs[i] = b;
  }
  ImageArrow = new QLabel(QStringLiteral("▼"), PanelCodecs);
  ImageArrow->hide();
  root->addWidget(PanelDevice);

  PanelBaloon = new QWidget(this);
  PanelBaloon->setObjectName(QStringLiteral("PanelBaloon"));
  PanelBaloon->setStyleSheet(QStringLiteral("#PanelBaloon { background: %1; border-radius: 6px; }")
                                 .arg(SkinPanelDark.name()));
  PanelBaloon->setFixedHeight(168);
  auto* balloon = new QVBoxLayout(PanelBaloon);
  PanelQuality = new QWidget(PanelBaloon);
  auto* grid = new QGridLayout(PanelQuality);
  grid->setContentsMargins(8, 4, 8, 4);
  LabelFrameSize = AddLabel(QStringLiteral("Размер кадра:"), PanelQuality);
  PosBarFrameSize = new TPosbar(PanelQuality);
  PosBarFrameSize->setObjectName(QStringLiteral("PosBarFrameSize"));
  PosBarFrameSize->setMinimumWidth(200);
  PanelFrameSize = new QWidget(PanelQuality);
  auto* sizeBox = new QHBoxLayout(PanelFrameSize);
  sizeBox->setContentsMargins(0, 0, 0, 0);
  EditFrameSize = new QLineEdit(PanelFrameSize);
  EditFrameSize->setObjectName(QStringLiteral("EditFrameSize"));
  EditFrameSize->setMaxLength(9);
  EditFrameSize->setAlignment(Qt::AlignCenter);
  EditFrameSize->setFixedWidth(100);
  StyleBalloonEdit(EditFrameSize);
  sizeBox->addWidget(EditFrameSize);
  LabelFrameSizeWritten = new QLabel(PanelFrameSize);
  LabelFrameSizeWritten->setObjectName(QStringLiteral("LabelFrameSizeWritten"));
  LabelFrameSizeWritten->setStyleSheet(QStringLiteral("color: #F0B458;"));
  LabelFrameSizeWritten->hide();
  sizeBox->addWidget(LabelFrameSizeWritten);
  grid->addWidget(LabelFrameSize, 0, 0);
  grid->addWidget(PosBarFrameSize, 0, 1);
  grid->addWidget(PanelFrameSize, 0, 2);

  LabelQuality = AddLabel(QStringLiteral("Качество:"), PanelQuality);
  PosBarBitrate = new TPosbar(PanelQuality);
  PosBarBitrate->setObjectName(QStringLiteral("PosBarBitrate"));
  PosBarBitrate->SetMin(kBarMin);
  PosBarBitrate->SetMax(kBarMax);
  PosBarBitrate->SetPosition(3000);
  SkinPosbar(PosBarFrameSize);
  SkinPosbar(PosBarBitrate);
  EditBitrate = new QLineEdit(PanelQuality);
  EditBitrate->setObjectName(QStringLiteral("EditBitrate"));
  EditBitrate->setMaxLength(10);
  EditBitrate->setAlignment(Qt::AlignCenter);
  EditBitrate->setFixedWidth(100);
  StyleBalloonEdit(EditBitrate);
  grid->addWidget(LabelQuality, 1, 0);
  grid->addWidget(PosBarBitrate, 1, 1);
  grid->addWidget(EditBitrate, 1, 2);

  LabelFileSize = AddLabel(QStringLiteral("Размер файла:"), PanelQuality);
  auto* fileBox = new QHBoxLayout();
  EditFileSize = new TsVxSpinEdit(PanelQuality);
  EditFileSize->setObjectName(QStringLiteral("EditFileSize"));
  EditFileSize->SetMinValue(1);
  EditFileSize->SetMaxValue(9999);
  EditFileSize->SetMaxLength(4);
  EditFileSize->setFixedWidth(80);
  QFont bold = EditFileSize->font();
  bold.setBold(true);
  EditFileSize->setFont(bold);
  StyleBalloonEdit(EditFileSize);
  LabelMB = AddLabel(TxtUnitMB, PanelQuality);
  fileBox->addWidget(EditFileSize);
  fileBox->addWidget(LabelMB);
  fileBox->addStretch(1);
  ButtonSettings = new QToolButton(PanelQuality);
  ButtonSettings->setObjectName(QStringLiteral("ButtonSettings"));
  ButtonSettings->setText(QStringLiteral("Дополнительно"));
  ButtonSettings->setCheckable(true);
  fileBox->addWidget(ButtonSettings);
  grid->addWidget(LabelFileSize, 2, 0);
  grid->addLayout(fileBox, 2, 1, 1, 2);
  balloon->addWidget(PanelQuality);
  root->addWidget(PanelBaloon);

  PanelOther = new QWidget(this);
  PanelOther->setObjectName(QStringLiteral("PanelOther"));
  auto* other = new QGridLayout(PanelOther);
  other->setContentsMargins(0, 0, 0, 0);
  auto combo = [&](const QString& Caption, int32_t Row, int32_t Col, QStringList Items) {
    auto* c = new QComboBox(PanelOther);
    c->addItems(Items);
    other->addWidget(new QLabel(Caption, PanelOther), Row, Col);
    other->addWidget(c, Row, Col + 1);
    return c;
  };
  ComboBoxFPS = combo(QStringLiteral("Частота кадров:"), 0, 0,
                      {"5.00", "10.00", "15.00", "23.97", "24.00", "25.00", "29.97", "30.00", "50.00", "60.00"});
  ComboBoxAudio = combo(QStringLiteral("Кодек аудио:"), 0, 2, {});
  ComboBoxModes = combo(QStringLiteral("Режим:"), 1, 0, {TxtMediaMono, TxtMediaStereo});
  ComboBoxSamples = combo(QStringLiteral("Дискретизация:"), 1, 2, {"8000", "11025", "22050", "32000", "44100", "48000"});
  ComboBoxBitrates = combo(QStringLiteral("Битрейт аудио:"), 2, 0, {});
  ComboBoxBitrates->setEditable(true);
  ComboBoxBitrates->lineEdit()->setMaxLength(4);
  ComboBoxBitrates->lineEdit()->installEventFilter(this);
  CheckBoxDeinterlace = new QCheckBox(QStringLiteral("Убирать полосы на видео (деинтерлейсинг)"), PanelOther);
  other->addWidget(CheckBoxDeinterlace, 3, 0, 1, 4);
  PanelOther->hide();
  root->addWidget(PanelOther);
  // The activated signal is sent for the user's choice only, not for setCurrentIndex or clear, so
  // UpdateOtherParams can refill the lists without storing half-filled values in the preset.
  for (QComboBox* c : {ComboBoxFPS, ComboBoxAudio, ComboBoxModes, ComboBoxSamples, ComboBoxBitrates})
    connect(c, &QComboBox::activated, this, [this, c] { ComboBoxAudioChange(c); });

  sPanel4 = new QWidget(this);
  sPanel4->setObjectName(QStringLiteral("sPanel4"));
  auto* upload = new QHBoxLayout(sPanel4);
  upload->setContentsMargins(0, 0, 0, 0);
  ImagePanel5 = new QWidget(sPanel4);
  auto* check = new QHBoxLayout(ImagePanel5);
  check->setContentsMargins(0, 0, 0, 0);
  CheckBoxPostWeb = new QCheckBox(QStringLiteral("Сразу загружать видео на YouTube"), ImagePanel5);
  check->addWidget(CheckBoxPostWeb);
  upload->addWidget(ImagePanel5);
  sPanel5 = new QWidget(sPanel4);
  auto* login = new QHBoxLayout(sPanel5);
  login->setContentsMargins(0, 0, 0, 0);
  EditLoginWeb = new QLineEdit(sPanel5);
  EditLoginWeb->setPlaceholderText(QStringLiteral("Введите имя пользователя..."));
  EditLoginWeb->setMaxLength(300);
  EditPassWeb = new QLineEdit(sPanel5);
  EditPassWeb->setPlaceholderText(QStringLiteral("Введите пароль..."));
  EditPassWeb->setEchoMode(QLineEdit::Password);
  EditPassWeb->setMaxLength(300);
  login->addWidget(new QLabel(QStringLiteral("Логин:"), sPanel5));
  login->addWidget(EditLoginWeb);
  login->addWidget(new QLabel(QStringLiteral("Пароль:"), sPanel5));
  login->addWidget(EditPassWeb);
  upload->addWidget(sPanel5, 1);
  sPanel4->hide();
  root->addWidget(sPanel4);
  root->addStretch(1);
  connect(CheckBoxPostWeb, &QCheckBox::clicked, this, [this] { CheckBoxPostWebClick(); });
  for (QLineEdit* e : {EditLoginWeb, EditPassWeb})
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      QFont f = e->font();
      f.setItalic(e->text().isEmpty());
      e->setFont(f);
      // The box follows the fields: text in either ticks it, both empty untick it. setChecked
      // sends no clicked signal, so the check for the upload program is called by hand.
      const bool want = !EditLoginWeb->text().isEmpty() || !EditPassWeb->text().isEmpty();
      if (CheckBoxPostWeb->isChecked() != want) {
        CheckBoxPostWeb->setChecked(want);
        CheckBoxPostWebClick();
      }
    });

  // Bars and fields.
  for (TPosbar* bar : {PosBarFrameSize, PosBarBitrate}) {
    auto moved = [this, bar](TObject*, TMovingState, int64_t) {
      if (bar == PosBarFrameSize)
        SetFrameSize(PosBarFrameSize);
      else
        SetBitrateValue(PosBarBitrate);
    };
    bar->OnChangePosBegin = moved;
    bar->OnChangePosMoving = moved;
    bar->OnChangePosEnd = moved;
  }
  connect(EditFrameSize, &QLineEdit::textEdited, this, [this] {
    const TPoint s = ParseSizeText(EditFrameSize->text());
    // A size still being typed, such as "1280x", has no height yet and is left alone until both
    // sides are above 0.
    if (s.X > 0 && s.Y > 0) SetFrameSize(EditFrameSize);
  });
  connect(EditBitrate, &QLineEdit::textEdited, this, [this] { EditBitrateChange(); });
  EditFileSize->OnChange = [this](TObject*) {
    // FUpdating is true while UpdateFileSize writes its own result. Without the test that rounded
    // number would come back as typed input and change the bit rate it was computed from.
    if (!FUpdating) SetBitrateValue(EditFileSize);
  };
  EditFileSize->OnExit = [this](TObject*) { EditFileSizeExit(); };
  for (QWidget* w : {static_cast<QWidget*>(EditFrameSize), static_cast<QWidget*>(EditBitrate),
                     static_cast<QWidget*>(EditFileSize)})
    w->installEventFilter(this);
  connect(ButtonSettings, &QToolButton::clicked, this, [this] {
    // The button toggles itself in ButtonSettingsClick.
    ButtonSettings->setChecked(!ButtonSettings->isChecked());
    ButtonSettingsClick();
  });

  Formats = std::make_unique<TFormatManager>();
  EditDevice = std::make_unique<TDevicePresets>(nullptr);
  OriginalDevice = std::make_unique<TDevicePresets>(nullptr);
}

TFrameQuality::~TFrameQuality() = default;

TPreset* TFrameQuality::DefaultPreset() const { return EditDevice->GetPreset(EditDevice->GetDefaultPreset()); }

int32_t TFrameQuality::EntrySection() const { return EditDevice->Parent ? EditDevice->Parent->Section : -1; }

TMediaFormat* TFrameQuality::CurrentFormat() const { return Formats->GetFormat(Formats->IndexFormat()); }

// Works on a copy of Device, so edits on the page do not change the entry passed in. The limits
// and the preset's modes are settled first, because the lists and fields filled afterwards are
// built from them. A null Device leaves the page as it was.
void TFrameQuality::LoadPresets(TDevicePresets* Device, TPoint OriginalSize, int64_t Duration,
                                TDatabasePresets* Database, bool PresetMode) {
  if (!Device) return;
  PresetsMode = PresetMode;
  // 0 marks loading: SetFrameSize then neither recalculates nor stores, so FillFrameSizes cannot
  // overwrite the preset's own bit rate before LoadVideoParams reads it.
  FVideoBitrate = 0;
  FDuration = Duration;
  FOriginalSize = OriginalSize;
  EditDevice->CopyFrom(Device);
  OriginalDevice->CopyFrom(Device);
  DatabasePresets = Database;
  TPreset* p = DefaultPreset();
  const int32_t section = EntrySection();
  if (p && p->FrameSizeMode == fsmSize) {
    int32_t t = -1;
    for (QToolButton* b : ButtonCodecs)
      if (b->isChecked()) {
        t = b->property("Tag").toInt();
        break;
      }
    TPoint m;
    // FCodecs still holds the list of the previous load here, as FillCodecButtons runs further
    // down; a codec the new entry does not have is replaced by that of its default preset.
    if (t >= 0 && t < static_cast<int32_t>(FCodecs.size()))
      m = EditDevice->GetMaxFrameSize(EditDevice->CodecExist(FCodecs[t].CodecName) ? FCodecs[t].CodecName
                                                                                   : p->OO.VideoCodec);
    else
      m = EditDevice->GetMaxFrameSize(QString());
    if (section == 0 || section == 1) {
      MaxW = m.X;
      MaxH = m.Y;
    } else if (MaxH != 0 && m.Y <= MaxH) {
      // Sites keep the host's aspect ratio at the site's height; a zero height has no ratio.
      MaxW = static_cast<int32_t>(Round(static_cast<double>(MaxW) / MaxH * m.Y));
      MaxH = m.Y;
    }
  }
  if (p && p->FrameSizeMode == fsmOriginalSize) {
    p->FrameSizeMode = fsmSize;
    p->OO.FrameSize = SizeToText(TPoint(MaxW, MaxH));
  }
  if (p && p->FrameRateMode == frmOriginalRate) {
    p->FrameRateMode = frmRate;
    p->OO.FrameRate = QStringLiteral("29.97");
  }
  if (p && p->VideoBitrateMode == vbmAuto)
    p->SetFrameSize(ParseSizeText(p->OO.FrameSize), static_cast<float>(StrToFloatDefAnySep(p->OO.FrameRate, 29.97)));
  // The order matters: FillCodecButtons loads the preset into Formats, from which FillFrameSizes
  // takes the codec's sizes; that sets FFrameSize, without which LoadVideoParams could not relate
  // the bit rate to the bar.
  FillCodecButtons();
  FillFrameSizes();
  LoadVideoParams();
  SelectActiveCodecButton();
  SetBitrateValue(PosBarBitrate);
  if (EditDevice->IconImage && EditDevice->IconImage->Width() > 0) {
    try {
      QImage canvas(EditDevice->IconImage->Width(), EditDevice->IconImage->Height(), QImage::Format_ARGB32);
      canvas.fill(SkinHeader);
      QPainter painter(&canvas);
      painter.drawImage(0, 0, EditDevice->IconImage->ToImage());
      painter.end();
      ImageDevice->setPixmap(QPixmap::fromImage(canvas));
    } catch (...) {
    }
  }
  // Done once: ButtonSettingsClick sets the tag to 1, so later loads leave the panel as they find
  // it.
  if (ButtonSettingsTag == 0) ButtonSettingsClick();
}

QString TFrameQuality::CodecButtonCaption(const TCodecInfo& Codec) const {
  const TMediaFormat* format = CurrentFormat();
  if (!format) return QString();
  // FromFormat -1 marks a codec taken from the entry's presets, which has to be searched for in
  // the format; any other value is the codec's index there. A codec the format does not have gets
  // no caption.
  if (Codec.FromFormat == -1) {
    const TOldOutputOptions oo = CodecRecord(Codec);
    for (int32_t i = 0; i < format->CountVideoCodecs(); ++i)
      if (format->GetVideoCodec(i)->IsThisCodec(oo)) return format->GetVideoCodec(i)->GetUserName();
    return QString();
  }
  const TVideoCodec* codec = format->GetVideoCodec(Codec.FromFormat);
  return codec ? codec->GetUserName() : QString();
}

// In sections 1 and 2 the list comes from the entry's own presets, one item for each distinct set
// of codec fields: three presets that differ only in frame size give one. Otherwise it holds the
// video codecs of the current format.
void TFrameQuality::FillCodecButtons() {
  FCodecs.clear();
  TPreset* p = DefaultPreset();
  if (p) Formats->LoadParams(p->OO);
  const int32_t section = EntrySection();
  if (section == 1 || section == 2) {
    for (int32_t i = 0; i < EditDevice->CountPresets(); ++i) {
      const TOldOutputOptions& oo = EditDevice->GetPreset(i)->OO;
      TCodecInfo c{-1, oo.VideoCodec, oo.VideoTag, oo.VideoPreset, oo.NormType, oo.TargetType, oo.FileExt};
      const bool seen = std::any_of(FCodecs.begin(), FCodecs.end(), [&](const TCodecInfo& e) {
        return e.CodecName == c.CodecName && e.CodecTag == c.CodecTag && e.CodecPreset == c.CodecPreset &&
               e.NormType == c.NormType && e.TargetType == c.TargetType && e.FileExt == c.FileExt;
      });
      if (!seen) FCodecs.push_back(c);
    }
  } else if (p) {
    if (const TMediaFormat* format = CurrentFormat())
      for (int32_t i = 0; i < format->CountVideoCodecs(); ++i) {
        TCodecInfo c;
        c.FromFormat = i;
        c.CodecName = format->GetVideoCodec(i)->Name;
        c.FileExt = format->Ext;
        FCodecs.push_back(c);
      }
  }
  const int32_t count = PresetsMode ? OriginalDevice->CountPresets() : static_cast<int32_t>(FCodecs.size());
  const int32_t width = PresetsMode ? 105 : 68;
  int32_t left = 0;
  for (int32_t i = 0; i < 6; ++i) {
    QToolButton* b = ButtonCodecs[i];
    b->setText(PresetsMode ? (i < CaptionsForButtons.size() ? CaptionsForButtons[i] : QString())
                           : (i < static_cast<int32_t>(FCodecs.size()) ? CodecButtonCaption(FCodecs[i]) : QString()));
    // A caption wider than the button widens it rather than being clipped.
    const int32_t w = std::max(width, b->fontMetrics().horizontalAdvance(b->text()) + 24);
    b->setGeometry(left, 2, w, 68);
    b->setVisible(count > i);
    left += w + 6;
  }
  SelectActiveCodecButton();
}

// Finds the button that matches the preset's options, checks it, and moves hint and arrow to it.
// The preset decides, not the last click, so a new codec must be stored there before this is
// called. Without a match the page stays as it is.
void TFrameQuality::SelectActiveCodecButton() {
  const TPreset* p = DefaultPreset();
  int32_t a = -1;
  if (PresetsMode) {
    a = EditDevice->GetDefaultPreset();
  } else if (p) {
    const TMediaFormat* format = CurrentFormat();
    for (int32_t i = 0; i < static_cast<int32_t>(FCodecs.size()) && a < 0; ++i) {
      const TCodecInfo& e = FCodecs[i];
      if (e.FromFormat == -1) {
        if (e.CodecName == p->OO.VideoCodec && e.CodecTag == p->OO.VideoTag && e.CodecPreset == p->OO.VideoPreset &&
            e.NormType == p->OO.NormType && e.TargetType == p->OO.TargetType)
          a = i;
      } else if (format && format->GetVideoCodec(e.FromFormat) && format->GetVideoCodec(e.FromFormat)->IsThisCodec(p->OO)) {
        a = i;
      }
    }
  }
  if (a < 0) return;
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while all six are set.
  CodecGroup->setExclusive(false);
  for (int32_t i = 0; i < 6; ++i) ButtonCodecs[i]->setChecked(i == a);
  CodecGroup->setExclusive(true);
  ImageArrow->setVisible(a <= 5);
  if (HintsForButtons.size() == 1)
    LabelHint->setText(HintsForButtons[0]);
  else
    LabelHint->setText(a < HintsForButtons.size() ? HintsForButtons[a] : QString());
  if (a <= 5) {
    const QToolButton* b = ButtonCodecs[a];
    ImageArrow->move(b->x() + b->width() / 2 - ImageArrow->width() / 2, ImageArrow->y());
  }
  UpdateOtherParams();
}

// The result points into FCodecs and holds only until FillCodecButtons rebuilds that list; null
// when no button is checked or the checked one has no codec.
PCodecInfo TFrameQuality::GetActiveCodec() {
  int32_t a = -1;
  for (int32_t i = 0; i < 6; ++i)
    if (ButtonCodecs[i]->isChecked()) a = i;
  if (a < 0 || a >= static_cast<int32_t>(FCodecs.size())) return nullptr;
  return &FCodecs[a];
}

// In presets mode a button selects another preset and the page is loaded from it anew. Otherwise
// it changes the codec of the current preset: the format takes the codec, the preset takes the
// format's values, and then limits and sizes follow. A Tag without a codec only has the bit rate
// taken from the bar again.
void TFrameQuality::ButtonCodec1Click(int32_t Tag) {
  LockWindowUpdateNested(this);
  if (Tag >= 0 && Tag < static_cast<int32_t>(FCodecs.size())) {
    if (PresetsMode) {
      FVideoBitrate = 0;
      EditDevice->SetDefaultPreset(Tag);
      FillCodecButtons();
      FillFrameSizes();
      LoadVideoParams();
      SelectActiveCodecButton();
    } else if (TPreset* p = DefaultPreset()) {
      const TCodecInfo e = FCodecs[Tag];
      // Kept because FillFrameSizes below puts the preset's size into the field; the user's size
      // is brought back afterwards, cut to the new limits.
      const QString s = EditFrameSize->text();
      TMediaFormat* format = CurrentFormat();
      bool set = false;
      if (format && e.FromFormat == -1) {
        const TOldOutputOptions oo = CodecRecord(e);
        for (int32_t i = 0; i < format->CountVideoCodecs() && !set; ++i)
          if (format->GetVideoCodec(i)->IsThisCodec(oo)) {
            format->SetIndexVideoCodec(i);
            set = true;
          }
      } else if (format && e.FromFormat >= 0 && e.FromFormat < format->CountVideoCodecs()) {
        format->SetIndexVideoCodec(e.FromFormat);
        set = true;
      }
      // Stored before SelectActiveCodecButton, which looks for the button by the preset's options
      // and would otherwise find the old codec.
      if (set) format->SaveParams(p->OO);
      if (!e.CodecName.isEmpty()) {
        float factor = 1.0f;
        VideoCodecFactor(e.CodecName.toLower(), factor);
        FCodecQualityIndex = factor;
        UpdateFrameSizeQualityIndex();
      }
      const int32_t section = EntrySection();
      if (section == 0 || section == 1) {
        const TPoint m = EditDevice->GetMaxFrameSize(e.CodecName);
        if (m.X > 0 && m.Y > 0) {
          MaxW = m.X;
          MaxH = m.Y;
        }
      }
      SelectActiveCodecButton();
      FillFrameSizes();
      if (MaxW > 0 && MaxH > 0) {
        TPoint size = ParseSizeText(s);
        // Each side is cut by itself: 1920x1080 under a limit of 1280x720 becomes 1280x720,
        // 1920x600 becomes 1280x600.
        size.X = std::min(size.X, MaxW);
        size.Y = std::min(size.Y, MaxH);
        const QString text = SizeToText(size);
        if (text != EditFrameSize->text()) {
          SetEditFrameSizeText(text);
          SetFrameSize(EditFrameSize);
        }
      }
    }
  }
  // The bar keeps its place and the bit rate follows: another codec factor gives another number of
  // kbit/s for the same position.
  SetBitrateValue(PosBarBitrate);
  LockWindowUpdateNested(nullptr);
}

// Builds the stops of the size bar from the codec's sizes, leaving out those under 32, beyond the
// limits or close to one already taken. In sections 0 and 1 the preset's own size is added when no
// stop is near it, and the limit itself may become the last stop. The list ends up with at least
// one stop, which the bar needs.
void TFrameQuality::FillFrameSizes() {
  FFrameSizes.clear();
  const TPreset* p = DefaultPreset();
  const TMediaFormat* format = CurrentFormat();
  const TVideoCodec* codec = format ? format->GetVideoCodec(format->IndexVideoCodec()) : nullptr;
  QStringList list;
  if (codec) codec->GetFrameSizeValues(list);
  const int32_t section = EntrySection();
  const bool formats = section == 0 || section == 1;
  bool hasMax = false;
  auto isMax = [&](TPoint s) { return s.X == MaxW && s.Y == MaxH; };
  const auto near = [&](TPoint s) { return std::any_of(FFrameSizes.begin(), FFrameSizes.end(), [&](TPoint e) { return Near(e, s); }); };
  for (const QString& text : list) {
    TPoint s = ParseSizeText(text);
    if (s.X < 32 || s.Y < 32) continue;
    if (formats) {
      // Here a limit of 0 means none; in the other sections it is taken literally and lets no size
      // pass.
      if ((MaxW != 0 && s.X > MaxW) || (MaxH != 0 && s.Y > MaxH)) continue;
    } else if (s.X > MaxW || s.Y > MaxH) {
      continue;
    }
    // A longer list is bent to the source's shape, with widths in steps of 4. Example: 640x480 for
    // a source of 1920x1080 stays 480 high and becomes 4 x Round(213.33) = 852 wide. Lists of
    // three sizes or fewer are taken as they are.
    if (list.size() > 3 && FOriginalSize.Y != 0) {
      if (formats) s.Y = 4 * static_cast<int32_t>(Round(s.Y / 4.0));
      s.X = 4 * static_cast<int32_t>(Round(static_cast<double>(s.Y) * FOriginalSize.X / FOriginalSize.Y / 4.0));
    }
    if (near(s)) continue;
    FFrameSizes.push_back(s);
    hasMax = hasMax || isMax(s);
  }
  if (formats && p) {
    const TPoint q = ParseSizeText(p->OO.FrameSize);
    if (!near(q)) {
      // The preset's size goes behind the last stop that is no larger on either side: 854x480
      // lands between 640x360 and 1280x720. Without such a stop it is appended.
      int32_t pos = -1;
      for (int32_t i = 0; i < static_cast<int32_t>(FFrameSizes.size()); ++i)
        if (FFrameSizes[i].X <= q.X && FFrameSizes[i].Y <= q.Y) pos = i;
      if (pos >= 0)
        FFrameSizes.insert(FFrameSizes.begin() + pos + 1, q);
      else
        FFrameSizes.push_back(q);
      hasMax = hasMax || isMax(q);
    }
  }
  if (FFrameSizes.empty()) {
    FFrameSizes.push_back(TPoint(MaxW, MaxH));
  } else if (!hasMax && !(codec && codec->Name == QLatin1String("h263")) && FFrameSizes.back().X < MaxW &&
             FFrameSizes.back().Y < MaxH) {
    FFrameSizes.push_back(TPoint(MaxW, MaxH));
  }
  const bool show = !PresetsMode;
  LabelFrameSize->setVisible(show);
  PosBarFrameSize->setVisible(show);
  PanelFrameSize->setVisible(show);
  EditFrameSize->setVisible(show);
  PanelBaloon->setFixedHeight(PresetsMode ? 128 : 168);
  PosBarFrameSize->SetMin(0);
  PosBarFrameSize->SetMax(static_cast<int64_t>(FFrameSizes.size()) - 1);
  SetEditFrameSizeText(p ? p->OO.FrameSize : SizeToText(FFrameSizes.back()));
  SetFrameSize(EditFrameSize);
}

TPoint TFrameQuality::TypedSizeLimit() const {
  // At least 32 even under a smaller limit: ClampTypedSize uses 32 as the lower bound, and
  // std::clamp requires that the upper one is not below it.
  return TPoint(MaxW > 0 ? std::max(MaxW, 32) : kTypedLimit, MaxH > 0 ? std::max(MaxH, 32) : kTypedLimit);
}

TPoint TFrameQuality::ClampTypedSize(TPoint Size) const {
  const TPoint limit = TypedSizeLimit();
  return TPoint(std::clamp(Size.X, 32, limit.X), std::clamp(Size.Y, 32, limit.Y));
}

void TFrameQuality::CheckH263FrameSize() {
  const TPreset* p = DefaultPreset();
  if (!p || p->OO.VideoCodec != QLatin1String("h263")) return;
  if ((FFrameSize.X != 128 && FFrameSize.X != 176) || (FFrameSize.Y != 96 && FFrameSize.Y != 144))
    FFrameSize = TPoint(176, 144);
}

// Takes the size from the bar or from the field and moves the other one to it. The field is not
// rewritten when it is the source, so typing is not disturbed: it may show 9000x600 while
// FFrameSize holds the clamped size. Every Sender but the bar counts as the field.
void TFrameQuality::SetFrameSize(QObject* Sender) {
  const bool fromBar = Sender == PosBarFrameSize;
  if (fromBar) {
    const int64_t i = PosBarFrameSize->Position();
    if (i >= 0 && i < static_cast<int64_t>(FFrameSizes.size())) FFrameSize = FFrameSizes[i];
  } else {
    FFrameSize = ClampTypedSize(ParseSizeText(EditFrameSize->text()));
  }
  CheckH263FrameSize();
  if (!fromBar) {
    int32_t best = 0;
    int64_t bestDistance = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(FFrameSizes.size()); ++i) {
      const TPoint e = FFrameSizes[i];
      // An exact match ends the search, since another stop may have the same area. Otherwise the
      // stop nearest in area wins: 1000x600 (600000) goes to 854x480 (409920) rather than 1280x720
      // (921600).
      if (e == FFrameSize) {
        best = i;
        break;
      }
      const int64_t d = std::llabs(static_cast<int64_t>(e.X) * e.Y - static_cast<int64_t>(FFrameSize.X) * FFrameSize.Y);
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    PosBarFrameSize->SetPosition(best);
  } else {
    SetEditFrameSizeText(SizeToText(FFrameSize));
  }
  if (FVideoBitrate > 0) {
    SetBitrateValue(PosBarBitrate);
    // SetBitrateValue returns early when a rate or factor is missing; storing here keeps the size
    // in the preset even then.
    StoreFrameSizeAndBitrate();
  }
  ShowWrittenFrameSize();
}

void TFrameQuality::LoadVideoParams() {
  const TPreset* p = DefaultPreset();
  if (!p) return;
  FAudioBitrate = p->OO.AudioBitrate / 1000;
  FFrameRate = static_cast<float>(StrToFloatDefAnySep(p->OO.FrameRate, 25));
  FCodecVideo = p->OO.VideoCodec;
  float factor = 1.0f;
  VideoCodecFactor(FCodecVideo.toLower(), factor);
  FCodecQualityIndex = factor;
  UpdateFrameSizeQualityIndex();
  // The preset's bit rate goes through the field, in kbit/s, so that SetBitrateValue sets the bar
  // from it. Both factors must be set by then, as it gives up without them.
  SetEditBitrateText(p->OO.VideoBitrate / 1000);
  SetBitrateValue(EditBitrate);
}

void TFrameQuality::UpdateFrameSizeQualityIndex() {
  const TPreset* p = DefaultPreset();
  if (!p) return;
  const TPoint s = ParseSizeText(p->OO.FrameSize);
  FFrameSizeQualityIndex = static_cast<float>(FrameSizeQualityIndex(s.X, s.Y));
}

// Ties bar, bit rate and file size together; Sender is the one that changed, and the others
// follow. kbit/s = (position + 1111) / 10000 x pixels x frames per second / codec factor / size
// factor / 1000. Example with both factors 1: position 2889 at 1280x720 and 25 frames gives 0.4 x
// 23040000 / 1000 = 9216.
void TFrameQuality::SetBitrateValue(QObject* Sender) {
  UpdateFrameSizeQualityIndex();
  // Without a size, a rate or the two factors the bar and the bit rate cannot be related.
  const double pixels = static_cast<double>(FFrameSize.X) * FFrameSize.Y;
  const double f = FCodecQualityIndex;
  const double g = FFrameSizeQualityIndex;
  if (pixels <= 0 || FFrameRate <= 0 || f <= 0 || g <= 0 || !DefaultPreset()) return;
  double v = (PosBarBitrate->Position() + 1111) / 10000.0;
  int64_t kbit = -1;
  if (Sender == PosBarBitrate) {
    kbit = Round(v * pixels * FFrameRate / f / g) / 1000;
  } else if (Sender == EditBitrate) {
    const QString text = EditBitrate->text();
    const int32_t blank = text.indexOf(QLatin1Char(' '));
    // The number ends at the blank that SetEditBitrateText puts before the unit; a text without
    // one is not read.
    if (blank < 0) return;
    bool ok = false;
    kbit = text.left(blank).toInt(&ok);
    if (!ok) kbit = -1;
    v = kbit * 1000.0 / pixels / FFrameRate * f * g;
  } else if (Sender == EditFileSize) {
    if (FDuration <= 0) return;
    bool ok = false;
    int64_t m = EditFileSize->Text().trimmed().toInt(&ok);
    if (!ok) m = 1;
    // Example: 100 MB over 600 s is 838860800 / 600 / 1000 = 1398 kbit/s in all; less 128 for
    // sound, 1270 are left for the picture. A size too small even for the sound gives a negative
    // number, which the bounds below raise to 32.
    kbit = Round(m * kBytesPerMB8 / (FDuration / 1000.0) / 1000.0) - FAudioBitrate;
    v = kbit * 1000.0 / pixels / FFrameRate * f * g;
  } else {
    return;
  }
  if (kbit == -1) return;
  kbit = std::clamp<int64_t>(kbit, kKbitMin, kKbitMax);
  FVideoBitrate = static_cast<int32_t>(kbit);
  // The field is left as typed, so it can show 10 while 32 is kept and stored.
  if (Sender != EditBitrate) SetEditBitrateText(FVideoBitrate);
  if (Sender != PosBarBitrate) {
    const double pos = v * 10000 - 1111;
    // v was computed before the bounds were applied; a value too large to round, or infinite, puts
    // the bar at its end.
    PosBarBitrate->SetPosition(std::fabs(pos) < 1e12 ? Round(pos) : kBarMax);
  }
  if (Sender != EditFileSize) UpdateFileSize();
  StoreFrameSizeAndBitrate();
}

// The way back from SetBitrateValue's file-size branch: 1270 + 128 kbit/s over 600 s are 838800000
// bits, shown as 100 MB. Without a duration no size can be told, so the field is empty and
// read-only.
void TFrameQuality::UpdateFileSize() {
  FUpdating = true;
  if (FDuration <= 0) {
    EditFileSize->SetText(QString());
    EditFileSize->SetReadOnly(true);
  } else {
    EditFileSize->SetReadOnly(false);
    const double mb = (static_cast<double>(FVideoBitrate) + FAudioBitrate) * 1000.0 * (FDuration / 1000.0) / kBytesPerMB8;
    EditFileSize->SetText(QString::number(Round(mb)));
  }
  FUpdating = false;
}

void TFrameQuality::StoreFrameSizeAndBitrate() {
  TPreset* p = DefaultPreset();
  if (!p) return;
  p->OO.FrameSize = SizeToText(FFrameSize);
  p->OO.VideoBitrate = FVideoBitrate * 1000;
}

void TFrameQuality::SetEditFrameSizeText(const QString& Text) {
  const bool old = EditFrameSize->blockSignals(true);
  EditFrameSize->setText(Text);
  EditFrameSize->blockSignals(old);
  ShowWrittenFrameSize();
}

TPoint TFrameQuality::WrittenFrameSize() const {
  const TPreset* p = DefaultPreset();
  if (!p) return TPoint(0, 0);
  return RenderFrameSizes(p->OO.FrameSize, p->OO.VideoCodec).Encoded;
}

void TFrameQuality::ShowWrittenFrameSize() {
  const TPoint typed = ParseSizeText(EditFrameSize->text());
  const TPoint written = WrittenFrameSize();
  const bool differs = typed.X > 0 && typed.Y > 0 && written.X > 0 && written.Y > 0 && typed != written;
  if (differs) LabelFrameSizeWritten->setText(Format(TxtInfoFrameSizeWritten, {SizeToText(written)}));
  // The note appears only when the renderer would encode another size than the one typed.
  // isVisibleTo is asked, not isVisible, because the latter is false as long as the page itself is
  // not on screen.
  LabelFrameSizeWritten->setVisible(differs && EditFrameSize->isVisibleTo(this));
}

void TFrameQuality::SetEditBitrateText(int32_t Kbit) {
  const bool old = EditBitrate->blockSignals(true);
  EditBitrate->setText(QString::number(Kbit) + QLatin1Char(' ') + TxtUnitKbit);
  EditBitrate->blockSignals(old);
}

// The Cyrillic Х looks like x and Ч lies on the X key of the Russian keyboard layout, so both
// become x. Digits, '*', the Latin x and backspace pass unchanged; the null character tells
// eventFilter to swallow the key.
QChar TFrameQuality::FrameSizeKey(QChar Key) {
  if (Key == QChar(0x0425) || Key == QChar(0x0445) || Key == QChar(0x0427) || Key == QChar(0x0447))
    return QLatin1Char('x');
  if (Key.isDigit() || Key == QLatin1Char('*') || Key == QLatin1Char('x') || Key == QLatin1Char('X') ||
      Key == QChar(8))
    return Key;
  return QChar(0);
}

// Settles what was typed, on Enter or, through EditFrameSizeExit, when the focus leaves the size
// field. In the file-size field it shows the size that the bit rate in force gives. Other keys are
// passed over.
void TFrameQuality::EditFrameSizeKeyDown(QObject* Sender, int32_t Key) {
  if (Key != Qt::Key_Return && Key != Qt::Key_Enter) return;
  const TPreset* p = DefaultPreset();
  if (Sender == EditFrameSize && p && p->OO.VideoCodec == QLatin1String("h263")) {
    const TPoint s = ParseSizeText(EditFrameSize->text());
    if ((s.X != 128 && s.X != 176) || (s.Y != 96 && s.Y != 144)) {
      ShowMessageBox(TxtMessageResolutionNotSupported, MB_ICONINFORMATION);
      EditFrameSize->setText(QStringLiteral("176x144"));
    }
  }
  if (Sender == EditFileSize) SetBitrateValue(EditBitrate);
  if (Sender == EditFrameSize) {
    const TPoint s = ParseSizeText(EditFrameSize->text());
    if (s.X > 0 && s.Y > 0) {
      // The size stored is held within the limits; the field shows it now that typing is done. A size
      // outside them is refused in words: the field shows the size kept before the message, so that the
      // focus the message takes finds nothing left to refuse.
      SetFrameSize(EditFrameSize);
      SetEditFrameSizeText(SizeToText(FFrameSize));
      if (ClampTypedSize(s) != s)
        ShowMessageBox(Format(TxtMessageFrameSizeOutOfRange,
                              {SizeToText(s), SizeToText(TypedSizeLimit()), SizeToText(FFrameSize)}),
                       MB_ICONINFORMATION);
    } else if (s.X > 0 && !FFrameSizes.empty()) {
      TPoint best = FFrameSizes[0];
      for (const TPoint e : FFrameSizes)
        if (std::abs(e.X - s.X) < std::abs(best.X - s.X)) best = e;
      SetEditFrameSizeText(SizeToText(best));
      SetFrameSize(EditFrameSize);
    } else {
      SetFrameSize(PosBarFrameSize);
    }
  }
}

void TFrameQuality::EditFrameSizeExit() {
  EditFrameSize->setCursorPosition(0);
  EditFrameSizeKeyDown(EditFrameSize, Qt::Key_Return);
  EditFileSizeExit();
}

// Runs at each edit: the unit is taken off, the number put back with it, and the caret restored,
// since setText moves it to the end. An empty field is left alone so that it can be retyped. A
// number too large for 32 bits becomes the audio bit rate + 200.
void TFrameQuality::EditBitrateChange() {
  QString text = BitrateDigits(EditBitrate->text());
  if (text.isEmpty()) return;
  bool ok = false;
  int32_t value = text.toInt(&ok);
  if (!ok) value = FAudioBitrate + 200;
  const int32_t caret = EditBitrate->cursorPosition();
  SetEditBitrateText(value);
  EditBitrate->setCursorPosition(caret);
  SetBitrateValue(EditBitrate);
}

void TFrameQuality::EditBitrateExit() {
  QString text = BitrateDigits(EditBitrate->text());
  if (text.isEmpty()) text = QStringLiteral("0");
  bool ok = false;
  int64_t value = text.toInt(&ok);
  if (!ok) value = -1;
  const double v = (PosBarBitrate->Min() + 1111) / 10000.0;
  // The lowest bit rate on leaving is that of the bar's left end, not the 32 that holds while
  // typing: (40 + 1111) / 10000 x 1280 x 720 x 25 / 1000 gives 2651 kbit/s with both factors 1. An
  // empty field counts as 0, a text that is no number as -1; both are raised to this minimum.
  const int64_t minimum = FCodecQualityIndex > 0 && FFrameSizeQualityIndex > 0
                              ? Round(v * FFrameSize.X * FFrameSize.Y * FFrameRate / FCodecQualityIndex /
                                      FFrameSizeQualityIndex) / 1000
                              : kKbitMin;
  if (value <= minimum) value = minimum;
  SetEditBitrateText(static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)));
  SetBitrateValue(EditBitrate);
  EditBitrate->setCursorPosition(0);
  EditFileSizeExit();
}

void TFrameQuality::EditFileSizeExit() {
  // Computes the file size anew from the bit rate actually kept, which may differ from the one a
  // typed file size asked for once the bounds were applied.
  if (FDuration > 0) SetBitrateValue(EditBitrate);
}

// Fills the lists of the extra settings from the codecs selected in the current format, then
// selects their values. The channel list is handled before bit rates and sample rates because
// these are enabled only along with it; a format without audio codecs switches all four audio
// lists off.
void TFrameQuality::UpdateOtherParams() {
  TMediaFormat* format = CurrentFormat();
  const TVideoCodec* video = format ? format->GetVideoCodec(format->IndexVideoCodec()) : nullptr;
  const TAudioCodec* audio = format ? format->GetAudioCodec(format->IndexAudioCodec()) : nullptr;
  QStringList items;
  ComboBoxAudio->clear();
  if (format) format->GetAudioCodecs(items);
  ComboBoxAudio->addItems(items);
  ComboBoxAudio->setEnabled(!items.isEmpty());
  for (QComboBox* c : {ComboBoxBitrates, ComboBoxSamples, ComboBoxModes}) c->setEnabled(ComboBoxAudio->isEnabled());
  if (video) {
    items.clear();
    video->GetFrameRateValues(items);
    ComboBoxFPS->clear();
    ComboBoxFPS->addItems(items);
    ComboBoxFPS->setEnabled(!items.isEmpty());
  }
  if (audio) {
    items.clear();
    audio->GetChannelsValues(items);
    ComboBoxModes->clear();
    ComboBoxModes->addItems(items);
    ComboBoxModes->setEnabled(ComboBoxModes->isEnabled() && !items.isEmpty());
    items.clear();
    audio->GetBitrateValues(items);
    ComboBoxBitrates->clear();
    ComboBoxBitrates->addItems(items);
    ComboBoxBitrates->setEnabled(!items.isEmpty() && ComboBoxModes->isEnabled());
    items.clear();
    audio->GetSampleValues(items);
    ComboBoxSamples->clear();
    ComboBoxSamples->addItems(items);
    ComboBoxSamples->setEnabled(!items.isEmpty() && ComboBoxModes->isEnabled());
  }
  if (!ComboBoxAudio->isEnabled()) ComboBoxAudio->setCurrentIndex(-1);
  if (!ComboBoxFPS->isEnabled()) ComboBoxFPS->setCurrentIndex(-1);
  if (format) ComboBoxAudio->setCurrentIndex(format->IndexAudioCodec());
  if (audio) {
    ComboBoxModes->setCurrentIndex(audio->ChannelsIndex());
    ComboBoxSamples->setCurrentIndex(ComboBoxSamples->findText(QString::number(audio->SampleRate())));
    ComboBoxBitrates->setEditText(ComboBoxBitrates->isEnabled() ? QLocale().toString(audio->Bitrate() / 1000.0)
                                                                : QString());
  }
  if (video) {
    QString rate = video->FrameRate();
    // findText needs the exact text of an item: a rate given as "29,97" in the local notation is
    // looked up as "29.97".
    rate.replace(QLocale().decimalPoint(), QStringLiteral("."));
    ComboBoxFPS->setCurrentIndex(ComboBoxFPS->findText(rate));
  }
}

void TFrameQuality::SaveFromOtherParams() {
  TMediaFormat* format = CurrentFormat();
  TPreset* p = DefaultPreset();
  if (!format || !p) return;
  if (TVideoCodec* video = format->GetVideoCodec(format->IndexVideoCodec())) video->SetFrameRate(ComboBoxFPS->currentText());
  if (format->IndexAudioCodec() < 0) format->SetIndexAudioCodec(0);
  if (TAudioCodec* audio = format->GetAudioCodec(format->IndexAudioCodec())) {
    audio->SetChannelsIndex(ComboBoxModes->currentIndex());
    bool ok = false;
    const int32_t rate = ComboBoxSamples->currentText().toInt(&ok);
    audio->SetSampleRate(ok ? rate : 32000);
    audio->SetBitrate(static_cast<int32_t>(Round(StrToFloatDefAnySep(ComboBoxBitrates->currentText(), 128) * 1000)));
    audio->SaveParams(p->OO);
  }
  if (p->OO.VideoCodec == QLatin1String("h263") && p->OO.FrameSize != QLatin1String("128x96") &&
      p->OO.FrameSize != QLatin1String("176x144") && p->OO.FrameSize != QLatin1String("352x288"))
    p->OO.FrameSize = QStringLiteral("176x144");
  if (p->OO.FileExt == QLatin1String("flv") || p->OO.FileExt == QLatin1String(".flv")) {
    const int32_t r = p->OO.AudioSampleRate;
    // For flv the sample rate is brought to one of three: 8000 goes to 11025, 32000 to 22050,
    // 48000 to 44100.
    p->OO.AudioSampleRate = r <= 20000 ? 11025 : r <= 35000 ? 22050 : 44100;
  }
  FAudioBitrate = p->OO.AudioBitrate / 1000;
  FFrameRate = ComboBoxFPS->currentIndex() >= 0 ? static_cast<float>(StrToFloatAnySep(ComboBoxFPS->currentText()))
                                                : static_cast<float>(StrToFloatAnySep(p->OO.FrameRate));
  // Frame rate and audio bit rate enter the bit-rate and file-size sums, so these are worked out
  // again for the bar's present position.
  SetFrameSize(EditFrameSize);
}

void TFrameQuality::ComboBoxAudioChange(QObject* Sender) {
  LockWindowUpdateNested(this);
  if (Sender == ComboBoxAudio) {
    if (ComboBoxAudio->currentIndex() < 0) ComboBoxAudio->setCurrentIndex(0);
    // The format gets the new codec and the lists are refilled before SaveFromOtherParams reads
    // them; otherwise the old codec's values would be stored for the new one.
    if (TMediaFormat* format = CurrentFormat()) format->SetIndexAudioCodec(ComboBoxAudio->currentIndex());
    UpdateOtherParams();
  }
  SaveFromOtherParams();
  LockWindowUpdateNested(nullptr);
}

void TFrameQuality::ComboBoxBitratesExit() {
  TMediaFormat* format = CurrentFormat();
  if (!format) return;
  ComboBoxAudio->setCurrentIndex(format->IndexAudioCodec());
  TAudioCodec* audio = format->GetAudioCodec(format->IndexAudioCodec());
  if (!audio) return;
  const int32_t rate = audio->Bitrate();
  // The codec's bounds are in kbit/s and its rate in bit/s, hence the 1000. A maximum of 0 sets no
  // upper bound.
  if (rate < audio->GetMinBitrate() * 1000) audio->SetBitrate(audio->GetMinBitrate() * 1000);
  if (audio->GetMaxBitrate() > 0 && rate > audio->GetMaxBitrate() * 1000) audio->SetBitrate(audio->GetMaxBitrate() * 1000);
  ComboBoxBitrates->setEditText(ComboBoxBitrates->isEnabled() ? QLocale().toString(audio->Bitrate() / 1000.0) : QString());
}

void TFrameQuality::CheckBoxPostWebClick() {
  const bool wanted = CheckBoxPostWeb->isChecked();
  const bool old = CheckBoxPostWeb->blockSignals(true);
  // The box is cleared first and ticked again only after the program's file was found; the message
  // is for a user who wanted it on, not for one who unticked it. Signals are blocked so that this
  // back and forth is not seen outside.
  CheckBoxPostWeb->setChecked(false);
  // The box stays on only while the upload program the settings name is there.
  const QString Program = UploaderProgram();
  if (!Program.isEmpty() && QFileInfo(Program).isFile())
    CheckBoxPostWeb->setChecked(wanted);
  else if (wanted)
    ShowMessageBox(TxtInfoYouTubeModuleNotFound, MB_ICONINFORMATION);
  CheckBoxPostWeb->blockSignals(old);
}

void TFrameQuality::ButtonSettingsClick() {
  LockWindowUpdateNested(this);
  ButtonSettingsTag = 1;
  // Toggles whatever the state was before: a caller that wants the panel open unchecks the button
  // first.
  ButtonSettings->setChecked(!ButtonSettings->isChecked());
  PanelOther->setVisible(ButtonSettings->isChecked());
  LockWindowUpdateNested(nullptr);
}

// Returning true swallows an event. Enter is taken here and does not go on to the dialog, while
// keys without printable text, such as arrows and backspace, pass to the field.
bool TFrameQuality::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      EditFrameSizeKeyDown(Watched, key->key());
      return true;
    }
    if (Watched == EditFrameSize && !key->text().isEmpty() && key->text()[0].isPrint()) {
      const QChar c = FrameSizeKey(key->text()[0]);
      if (c.isNull()) return true;
      if (c != key->text()[0]) {
        // The typed character is replaced, not passed on: a Cyrillic х is swallowed and an x
        // inserted at the caret.
        EditFrameSize->insert(QString(c));
        const TPoint s = ParseSizeText(EditFrameSize->text());
        if (s.X > 0 && s.Y > 0) SetFrameSize(EditFrameSize);
        return true;
      }
    }
    if (Watched == ComboBoxBitrates->lineEdit() && !key->text().isEmpty() && key->text()[0].isPrint()) {
      const QChar c = key->text()[0];
      if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
        ComboBoxBitrates->lineEdit()->insert(QStringLiteral("."));
        return true;
      }
      if (!c.isDigit()) return true;
    }
    if (Watched == EditBitrate && !key->text().isEmpty() && key->text()[0].isPrint() && !key->text()[0].isDigit())
      return true;
  } else if (Event->type() == QEvent::FocusOut) {
    // Leaving a field settles it: size, bit rate or audio bit rate is brought within its bounds
    // and written back.
    if (Watched == EditFrameSize) EditFrameSizeExit();
    if (Watched == EditBitrate) EditBitrateExit();
    if (Watched == ComboBoxBitrates->lineEdit()) ComboBoxBitratesExit();
  } else if (Event->type() == QEvent::FocusIn && (Watched == EditFrameSize || Watched == EditBitrate)) {
    // Put off until the event loop runs again, because the mouse press that gave the focus would
    // set the caret and undo a selection made now.
    QTimer::singleShot(0, static_cast<QLineEdit*>(Watched), &QLineEdit::selectAll);
  }
  return QFrame::eventFilter(Watched, Event);
}
