// The art of the program's look, kept in the program's Qt resources (":/art/" + name + ".svg"), and
// the pictures drawn from it for the picture-drawn buttons of every window.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>

class TImageButton;

// The resources live in the static core library, whose linker drops objects nothing refers to:
// the start routine calls this before anything reads them. Safe to call more than once.
void InitProgramResources();
// The picture Name of the art (":/art/" + Name + ".svg") drawn at W x H; with a valid Tint every
// drawn pixel takes that colour and keeps its coverage. A null image for an unknown name.
QImage SkinArt(const QString& Name, int32_t W, int32_t H, const QColor& Tint = QColor());
// A W x H picture: a rounded fill in Fill (transparent Fill: none) with Icon (of the art, IconSize
// square, in IconColor) centred on it; no icon for an empty name.
QImage SkinTile(int32_t W, int32_t H, const QColor& Fill, int32_t Radius, const QString& Icon = QString(),
                int32_t IconSize = 0, const QColor& IconColor = QColor());
// Gives Button its four looks of Icon (of the art) on a square of Size: a plain icon, a lit one on
// hover, the accent while pressed and a dim one when disabled; the same set again (of DownIcon when
// given) as the latched look, on an accent tile.
void SkinIconButton(TImageButton* Button, const QString& Icon, int32_t Size, int32_t IconSize,
                    const QString& DownIcon = QString());

// The colours of the look: icons, icons under the pointer, the accent, disabled icons.
extern const QColor SkinIcon;
extern const QColor SkinIconHover;
extern const QColor SkinAccent;
extern const QColor SkinDisabled;
