/*
 * Shows a set of levels against the histogram of a frame and lets the user change them. FTool
 * holds the values: bar drags, typed edits and buttons write there, and UpdateLevels then copies
 * the parts named by its flags back to the edits, colour bars and sliders. FrameShow has to come
 * first, since the editing paths do nothing until it has set FShown. Typed edits, buttons and the
 * end of a bar drag start TimerUpdateImage, whose timeout calls OnChange, and the host can then
 * read the result with Levels.
 */
#include "Dialogs/DlgGIMPLevels/DlgGIMPLevels.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

#include "platform/raster/Bitmap32.h"

namespace {

QImage ToImage(const TBitmap32& B) {
  // An empty bitmap gives a null image, which paintEvent skips.
  if (B.Empty()) return QImage();
  // The QImage made here borrows the bitmap's pixels, with rows Width * 4 bytes apart, so copy()
  // gives it storage of its own. Without the copy the pictures kept by the bars would point into
  // local bitmaps that are gone once their functions return.
  return QImage(reinterpret_cast<const uchar*>(B.Bits()), B.Width(), B.Height(), B.Width() * 4,
                QImage::Format_ARGB32)
      .copy();
}

}  // namespace

TLevelsBar::TLevelsBar(QWidget* Parent) : QWidget(Parent) { setFixedHeight(26); }

void TLevelsBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x22, 0x26, 0x2e));
  // The colour bar starts 3 pixels in, which fits the width less 6 that UpdateLevels gives it. It
  // is 12 pixels tall, so it ends above the triangles, whose tips lie at y 13 and bases at y 24.
  if (!ColourBar.isNull()) p.drawImage(3, 0, ColourBar);
  p.setRenderHint(QPainter::Antialiasing);
  for (const auto& [x, colour] : Sliders) {
    p.setPen(QColor(0x8A, 0x93, 0xA3));
    p.setBrush(colour);
    p.drawPolygon(QPolygon({QPoint(x, 13), QPoint(x - 5, 24), QPoint(x + 5, 24)}));
  }
}

void TLevelsBar::mousePressEvent(QMouseEvent* Event) {
  FDown = true;
  if (OnPress) OnPress(Event->position().toPoint().x());
}

void TLevelsBar::mouseMoveEvent(QMouseEvent* Event) {
  // A move counts as a drag between a press and a release. The bar gives no meaning to X itself:
  // the panel's callbacks turn it into a level and hand back new slider positions.
  if (FDown && OnDrag) OnDrag(Event->position().toPoint().x());
}

void TLevelsBar::mouseReleaseEvent(QMouseEvent*) {
  FDown = false;
  if (OnRelease) OnRelease();
}

TFormLevels::TFormLevels(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("FormLevels"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(6, 6, 6, 6);
  auto* channelRow = new QHBoxLayout;
  channelRow->addWidget(new QLabel(QStringLiteral("Канал:"), this));
  ComboBoxChannel = new QComboBox(this);
  ComboBoxChannel->setObjectName(QStringLiteral("ComboBoxChannel"));
  ComboBoxChannel->addItems({QStringLiteral("Яркость"), QStringLiteral("Красный"), QStringLiteral("Зелёный"),
                             QStringLiteral("Синий")});
  // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so FrameShow
  // and SetLevels can set the combo without coming back through ChangeLevelsChannel.
  connect(ComboBoxChannel, &QComboBox::activated, this, [this](int I) { ChangeLevelsChannel(I); });
  channelRow->addWidget(ComboBoxChannel, 1);
  box->addLayout(channelRow);
  ImageHistogram = new QLabel(this);
  ImageHistogram->setObjectName(QStringLiteral("ImageHistogram"));
  ImageHistogram->setFixedHeight(110);
  // The box takes the width the panel has, whatever the width of the picture it shows.
  ImageHistogram->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // The histogram and both bars are watched for resizes, because their pictures are made for one
  // width and do not follow the layout by themselves.
  ImageHistogram->installEventFilter(this);
  ImageHistogram->setStyleSheet(QStringLiteral("background: #14171c; border: 1px solid #3a404c;"));
  box->addWidget(ImageHistogram);

  box->addWidget(new QLabel(QStringLiteral("Уровни на входе:"), this));
  ImageInputBar = new TLevelsBar(this);
  ImageInputBar->setObjectName(QStringLiteral("ImageInputBar"));
  ImageInputBar->OnPress = [this](int32_t X) { InputPress(X); };
  ImageInputBar->OnDrag = [this](int32_t X) { InputDrag(X); };
  ImageInputBar->OnRelease = [this] { BarReleased(); };
  ImageInputBar->installEventFilter(this);
  box->addWidget(ImageInputBar);
  auto* inputs = new QHBoxLayout;
  auto spin = [this](const char* Name) {
    auto* s = new QSpinBox(this);
    s->setObjectName(QString::fromLatin1(Name));
    // EditChanged stores what it reads from these boxes without a check, so this range is what
    // keeps typed levels within 0 to 255.
    s->setRange(0, 255);
    return s;
  };
  EditLowInput = spin("EditLowInput");
  EditGammaValue = new QDoubleSpinBox(this);
  EditGammaValue->setObjectName(QStringLiteral("EditGammaValue"));
  EditGammaValue->setRange(0.01, 9.0);
  EditGammaValue->setDecimals(2);
  EditGammaValue->setSingleStep(0.1);
  // The start values are set before the valueChanged connections further down exist, so building
  // the panel counts as no edit.
  EditGammaValue->setValue(1);
  EditHighInput = spin("EditHighInput");
  EditHighInput->setValue(255);
  inputs->addWidget(EditLowInput);
  inputs->addStretch(1);
  inputs->addWidget(EditGammaValue);
  inputs->addStretch(1);
  inputs->addWidget(EditHighInput);
  box->addLayout(inputs);

  box->addWidget(new QLabel(QStringLiteral("Уровни на выходе:"), this));
  ImageOutputBar = new TLevelsBar(this);
  ImageOutputBar->setObjectName(QStringLiteral("ImageOutputBar"));
  ImageOutputBar->OnPress = [this](int32_t X) { OutputPress(X); };
  ImageOutputBar->OnDrag = [this](int32_t X) { OutputDrag(X); };
  ImageOutputBar->OnRelease = [this] { BarReleased(); };
  ImageOutputBar->installEventFilter(this);
  box->addWidget(ImageOutputBar);
  auto* outputs = new QHBoxLayout;
  EditLowOutput = spin("EditLowOutput");
  EditHighOutput = spin("EditHighOutput");
  EditHighOutput->setValue(255);
  outputs->addWidget(EditLowOutput);
  outputs->addStretch(1);
  outputs->addWidget(EditHighOutput);
  box->addLayout(outputs);

  auto* buttons = new QHBoxLayout;
  ButtonAuto = new QPushButton(QStringLiteral("Авто"), this);
  ButtonAuto->setObjectName(QStringLiteral("ButtonAuto"));
  ButtonResetChannel = new QPushButton(QStringLiteral("Сбросить канал"), this);
  ButtonResetChannel->setObjectName(QStringLiteral("ButtonResetChannel"));
  ButtonResetLevels = new QPushButton(QStringLiteral("Сброс уровней"), this);
  ButtonResetLevels->setObjectName(QStringLiteral("ButtonResetLevels"));
  for (QPushButton* b : {ButtonAuto, ButtonResetChannel, ButtonResetLevels}) buttons->addWidget(b);
  box->addLayout(buttons);
  connect(ButtonAuto, &QPushButton::clicked, this, [this] { ButtonAutoClick(); });
  connect(ButtonResetChannel, &QPushButton::clicked, this, [this] { ResetChannel(); });
  connect(ButtonResetLevels, &QPushButton::clicked, this, [this] { ResetLevelsTool(); });

  TimerUpdateImage = new QTimer(this);
  // Starting a running QTimer restarts it, so a burst of changes is joined: edits at 0, 40 and 80
  // ms give one OnChange at about 180 ms.
  TimerUpdateImage->setSingleShot(true);
  TimerUpdateImage->setInterval(100);
  connect(TimerUpdateImage, &QTimer::timeout, this, [this] {
    if (OnChange) OnChange();
  });
  // An edit's value goes back into the tool only inside its range (the spin boxes keep it there).
  connect(EditLowInput, &QSpinBox::valueChanged, this, [this] { EditChanged(LowInput); });
  connect(EditHighInput, &QSpinBox::valueChanged, this, [this] { EditChanged(HighInput); });
  connect(EditGammaValue, &QDoubleSpinBox::valueChanged, this, [this] { EditChanged(Gamma); });
  connect(EditLowOutput, &QSpinBox::valueChanged, this, [this] { EditChanged(LowOutput); });
  connect(EditHighOutput, &QSpinBox::valueChanged, this, [this] { EditChanged(HighOutput); });
}

void TFormLevels::FrameShow(const QImage& Frame) {
  FHistogram.Scale = TGimpHistogram32::GIMP_HISTOGRAM_SCALE_LOGARITHMIC;
  // The counts are taken from the frame's own pixels when they are laid out as a bitmap's.
  const bool direct = Frame.format() == QImage::Format_ARGB32 || Frame.format() == QImage::Format_RGB32;
  // Other formats are converted, since the count reads four-byte pixels. A null frame stays null
  // and goes on as a null pointer with zero sizes.
  const QImage pixels = Frame.isNull() || direct ? Frame : Frame.convertToFormat(QImage::Format_ARGB32);
  // The last argument is 0xFF000000 for RGB32, where the top byte of a pixel is not an alpha
  // value, and 0 for ARGB32, where it is.
  FHistogram.gimp_histogram_calculate_rows(pixels.isNull() ? nullptr : pixels.constBits(), pixels.width(), pixels.height(),
                                           pixels.bytesPerLine(),
                                           pixels.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u);
  ComboBoxChannel->setCurrentIndex(0);
  FTool.f_channel = 0;
  // This must be set before UpdateLevels, which returns at once without it. The levels in FTool
  // are not reset here: a new frame replaces the counts and goes back to channel 0.
  FShown = true;
  UpdateLevels(All);
  DrawHistogram();
}

void TFormLevels::SetLevels(const TGimpLevels& Levels) {
  // FTool is filled first because the calls below read the channel and the levels from it. Before
  // the first frame UpdateLevels does nothing, and the pasted values wait in FTool until FrameShow
  // displays them.
  Levels.PasteTo(FTool);
  ComboBoxChannel->setCurrentIndex(std::clamp(FTool.f_channel, 0, 3));
  UpdateLevels(All);
  DrawHistogram();
}

TGimpLevels TFormLevels::Levels() const {
  TGimpLevels l;
  l.AssignFromTool(FTool);
  return l;
}

bool TFormLevels::eventFilter(QObject* Watched, QEvent* Event) {
  // Just the pictures that depend on the resized widget are made again, and the event still goes
  // on to the base class.
  if (Event->type() == QEvent::Resize && FShown) {
    if (Watched == ImageHistogram)
      DrawHistogram();
    else if (Watched == ImageInputBar)
      UpdateLevels(InputBar | InputSliders);
    else if (Watched == ImageOutputBar)
      UpdateLevels(OutputBar | OutputSliders);
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFormLevels::DrawHistogram() {
  // The label's border takes 1 pixel on each side. The drawing is at least 256 by 60 and is then
  // scaled to the inner size, so a label 202 pixels wide gets a 256 pixel drawing shrunk to 200.
  const int32_t w = std::max(ImageHistogram->width() - 2, 256), h = std::max(ImageHistogram->height() - 2, 60);
  TBitmap32 b;
  b.SetSize(w, h);
  FHistogram.gimp_histogram_view_expose(b, std::clamp(FTool.f_channel, 0, 4), 0xC8D2DC);
  ImageHistogram->setPixmap(QPixmap::fromImage(ToImage(b)).scaled(ImageHistogram->size() - QSize(2, 2)));
}

int32_t TFormLevels::InputSliderPosition(int32_t Slider) const {
  const TLevels& L = FTool.f_Levels;
  const int32_t c = FTool.f_channel, w = ImageInputBar->width();
  const int32_t p0 = LevelsSliderPosition(L.f_low_input[c], w), p2 = LevelsSliderPosition(L.f_high_input[c], w);
  if (Slider == 0) return p0;
  if (Slider == 2) return p2;
  // The gamma slider is placed relative to the other two, so moving the black or white point moves
  // it as well, even with the gamma unchanged.
  return LevelsGammaPosition(L.f_gamma[c], p0, p2);
}

void TFormLevels::UpdateLevels(uint32_t Flags) {
  if (!FShown) return;
  TLevels& L = FTool.f_Levels;
  const int32_t c = std::clamp(FTool.f_channel, 0, 4);
  // setValue emits valueChanged, which calls EditChanged. The flag makes that call return, so
  // values written by the program neither go back into the tool nor start the timer.
  FWriting = true;
  if (Flags & LowInput) EditLowInput->setValue(L.f_low_input[c]);
  if (Flags & Gamma) EditGammaValue->setValue(L.f_gamma[c]);
  if (Flags & HighInput) EditHighInput->setValue(L.f_high_input[c]);
  if (Flags & LowOutput) EditLowOutput->setValue(L.f_low_output[c]);
  if (Flags & HighOutput) EditHighOutput->setValue(L.f_high_output[c]);
  FWriting = false;
  // What the edits hold goes back into the tool: the gamma keeps two decimals inside 0.01 .. 9.
  if (Flags & Gamma) L.f_gamma[c] = EditGammaValue->value();
  // If the histogram reports no colour, both bars are drawn for channel 0 whatever channel is
  // chosen.
  const int32_t barChannel = FHistogram.Colour() ? c : 0;
  if (Flags & InputBar) {
    TBitmap32 bar;
    // The 6 pixels are the 3 pixel margins that paintEvent leaves at the sides. The minimum of 1
    // keeps the bitmap from a zero or negative width before the layout has sized the bar.
    bar.SetSize(std::max(ImageInputBar->width() - 6, 1), 12);
    LevelsColorBarExpose(bar, L, barChannel, true);
    ImageInputBar->ColourBar = ToImage(bar);
  }
  if (Flags & OutputBar) {
    TBitmap32 bar;
    bar.SetSize(std::max(ImageOutputBar->width() - 6, 1), 12);
    LevelsColorBarExpose(bar, L, barChannel, false);
    ImageOutputBar->ColourBar = ToImage(bar);
  }
  if (Flags & InputSliders)
    ImageInputBar->Sliders = {{InputSliderPosition(0), Qt::black},
                              {InputSliderPosition(1), QColor(128, 128, 128)},
                              {InputSliderPosition(2), Qt::white}};
  if (Flags & OutputSliders) {
    const int32_t w = ImageOutputBar->width();
    ImageOutputBar->Sliders = {{LevelsSliderPosition(L.f_low_output[c], w), Qt::black},
                               {LevelsSliderPosition(L.f_high_output[c], w), Qt::white}};
  }
  ImageInputBar->update();
  ImageOutputBar->update();
}

void TFormLevels::EditChanged(uint32_t Flags) {
  // Returns for changes made by UpdateLevels itself and for those before the first frame.
  if (FWriting || !FShown) return;
  TLevels& L = FTool.f_Levels;
  const int32_t c = std::clamp(FTool.f_channel, 0, 4);
  switch (Flags) {
    case LowInput: L.f_low_input[c] = EditLowInput->value(); break;
    case HighInput: L.f_high_input[c] = EditHighInput->value(); break;
    case Gamma: L.f_gamma[c] = EditGammaValue->value(); break;
    case LowOutput: L.f_low_output[c] = EditLowOutput->value(); break;
    case HighOutput: L.f_high_output[c] = EditHighOutput->value(); break;
    default: break;
  }
  // The input edits have the flags 1, 2 and 4, and the output edits 8 and 16, so one comparison
  // with LowOutput picks the bar to redraw. The edits are not rewritten, which leaves the field
  // being typed in alone.
  UpdateLevels(Flags >= LowOutput ? OutputSliders | OutputBar : InputBar | InputSliders);
  TimerUpdateImage->start();
}

void TFormLevels::ChangeLevelsChannel(int32_t Channel) {
  if (!FShown) return;
  // The channel changes which values are shown and not the values, so the timer is not started
  // here.
  FTool.f_channel = std::clamp(Channel, 0, 3);
  UpdateLevels(All);
  DrawHistogram();
}

void TFormLevels::ButtonAutoClick() {
  if (!FShown) return;
  // The new levels are worked out from the counts taken by FrameShow, which is why a frame must
  // have been shown. No channel is passed, so the whole set is refreshed afterwards.
  LevelsStretch(FTool.f_Levels, FHistogram);
  UpdateLevels(All);
  TimerUpdateImage->start();
}

void TFormLevels::ResetChannel() {
  if (!FShown) return;
  // The current channel is passed here, while ResetLevelsTool hands over the whole set of levels.
  LevelsChannelReset(FTool.f_Levels, FTool.f_channel);
  UpdateLevels(All);
  TimerUpdateImage->start();
}

void TFormLevels::ResetLevelsTool() {
  if (!FShown) return;
  LevelsToolReset(FTool.f_Levels);
  UpdateLevels(All);
  TimerUpdateImage->start();
}

void TFormLevels::InputPress(int32_t X) {
  // The nearest slider, the lower number winning a tie.
  int32_t best = 0, bestDistance = std::abs(X - InputSliderPosition(0));
  for (int32_t s = 1; s <= 2; ++s)
    if (const int32_t d = std::abs(X - InputSliderPosition(s)); d < bestDistance) best = s, bestDistance = d;
  // The chosen slider stays active for the moves that follow, and the call below brings it to the
  // pointer at once. With sliders at 10, 50 and 90, a press at 30 is 20 away from the first two
  // and takes slider 0.
  FActiveSlider = best;
  InputDrag(X);
}

void TFormLevels::InputDrag(int32_t X) {
  const int32_t w = ImageInputBar->width();
  const int32_t level = LevelsSliderLevel(X, w);
  // A negative level means X gives no usable level, and the slider then stays where it is.
  if (!FShown || level < 0) return;
  TLevels& L = FTool.f_Levels;
  const int32_t c = std::clamp(FTool.f_channel, 0, 4);
  // The black and white points stop at each other: with the white point at 200, dragging black to
  // level 230 stores 200. The gamma is found from X and the positions of both ends.
  if (FActiveSlider == 0)
    L.f_low_input[c] = std::clamp(level, 0, L.f_high_input[c]);
  else if (FActiveSlider == 2)
    L.f_high_input[c] = std::clamp(level, L.f_low_input[c], 255);
  else
    L.f_gamma[c] = LevelsGammaAt(X, InputSliderPosition(0), InputSliderPosition(2), L.f_gamma[c]);
  // The edits and the timer wait for BarReleased, so dragging redraws the bar without asking the
  // host for a new picture at each step.
  UpdateLevels(InputBar | InputSliders);
}

void TFormLevels::OutputPress(int32_t X) {
  const TLevels& L = FTool.f_Levels;
  const int32_t c = std::clamp(FTool.f_channel, 0, 4), w = ImageOutputBar->width();
  // Output sliders use 3 for black and 4 for white, apart from the input bar's 0 to 2, as both
  // bars share FActiveSlider. The comparison is strict, so black wins a tie.
  FActiveSlider = std::abs(X - LevelsSliderPosition(L.f_high_output[c], w)) <
                          std::abs(X - LevelsSliderPosition(L.f_low_output[c], w))
                      ? 4
                      : 3;
  OutputDrag(X);
}

void TFormLevels::OutputDrag(int32_t X) {
  const int32_t level = LevelsSliderLevel(X, ImageOutputBar->width());
  if (!FShown || level < 0) return;
  TLevels& L = FTool.f_Levels;
  const int32_t c = std::clamp(FTool.f_channel, 0, 4);
  (FActiveSlider == 4 ? L.f_high_output[c] : L.f_low_output[c]) = std::clamp(level, 0, 255);
  // Unlike on the input bar, neither end limits the other here. The edits and the colour bar catch
  // up when BarReleased refreshes everything.
  UpdateLevels(OutputSliders);
}

void TFormLevels::BarReleased() {
  // Brings the edits in line with the dragged values. This also rounds a dragged gamma to two
  // decimals, say 1.234 to 1.23, before the host reads it.
  UpdateLevels(All);
  TimerUpdateImage->start();
}
