// What the media browser's window tests share: fixtures copied under a name of the test's own, and
// the wait for every thumbnail.
#pragma once

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

#include "program/window/Main.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/audio/BassPlayer.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/DragWindow.h"
#include "foundation/Consts.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

// The shared fixture copied into Folder as Name (an older copy replaced).
inline QString CopyMediaFixture(const QString& Folder, const QString& Fixture, const QString& Name) {
  const QString To = Folder + Name;
  QFile::remove(To);
  EXPECT_TRUE(QFile::copy(MediaFixture(Fixture), To));
  return To;
}

// Every item of the browser has reached a final state (loaded or given up).
inline bool BrowserItemsFinal(const TImageEnMView& Grid) {
  for (int32_t i = 0; i < Grid.ImageCount(); ++i)
    if (const int32_t State = Grid.ImageTag(i) / 10; State != 1 && State != 4) return false;
  return true;
}

// Sends a mouse event of Type at the grid's viewport point At, the left button held where it must.
inline void GridMouse(TImageEnMView& Grid, QEvent::Type Type, const QPoint& At,
                      Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QWidget* V = Grid.viewport();
  const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent E(Type, QPointF(At), QPointF(V->mapToGlobal(At)), Button, Held, Modifiers);
  QApplication::sendEvent(V, &E);
}

// The middle of a lane's visible band (below the ruler) at the timeline's X, as a point of Target.
inline QPoint LaneMiddle(TTimeLineEx& TL, const TTimeLineLayer* Lane, int32_t X, QWidget* Target) {
  const TTimeLineBlock& B = *TL.TimeLineBlock;
  const int32_t Ruler = B.LayerTime->Top + B.LayerTime->Height();
  const int32_t Top = std::max(Ruler, Lane->Top), Bottom = std::min(Lane->Top + Lane->Height(), TL.height() - 1);
  EXPECT_LT(Top, Bottom) << "the lane is out of view";
  return Target->mapFromGlobal(TL.mapToGlobal(QPoint(X, (Top + Bottom) / 2)));
}

// The dummy driver's one sound device is held by the lanes' players: while this lives, the window's
// audio player is a new one on a device of its own (a test sink), bound to the preview controls.
// NoOutput: a machine without a sound output, where no device opens (the player falls back to none).
struct TOwnSoundDevice {
  explicit TOwnSoundDevice(TMainForm& W, bool NoOutput = false) {
    W.FActionsMusic.reset();
    auto Sink = std::make_shared<TTestSinkState>();
    if (NoOutput)
      AudioEngine().SetOutputFactory([](int32_t) { return std::unique_ptr<TFFAudioOutput>(); });
    else
      AudioEngine().SetOutputFactory([Sink](int32_t) { return std::make_unique<TTestSink>(Sink); });
    W.BassPlayer = std::make_unique<TBassPlayer>();
    Ready = W.BassPlayer->Init(0);
    W.BindMediaPanelPreview();
  }
  ~TOwnSoundDevice() { AudioEngine().SetOutputFactory(nullptr); }
  TOwnSoundDevice(const TOwnSoundDevice&) = delete;
  bool Ready = false;
};

// A drag in the grid: a press at Press, a move Start pixels to the right, then a move to Where()
// (the same point when none), Before with that point, and the release there. Whether the drag
// started at the first move (the drag picture shown).
inline bool GridDrag(TImageEnMView& Grid, const QPoint& Press, int32_t Start, const std::function<QPoint()>& Where,
                     const std::function<void(const QPoint&)>& Before = nullptr) {
  GridMouse(Grid, QEvent::MouseButtonPress, Press);
  GridMouse(Grid, QEvent::MouseMove, Press + QPoint(Start, 0));
  const bool Started = MediaDragActive;
  if (Started) {
    EXPECT_TRUE(FormDrag);
  }
  const QPoint At = Where ? Where() : Press + QPoint(Start, 0);
  GridMouse(Grid, QEvent::MouseMove, At);
  if (Before) Before(At);
  GridMouse(Grid, QEvent::MouseButtonRelease, At);
  return Started;
}
