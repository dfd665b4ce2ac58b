// What the media browser's window tests share: fixtures copied under a name of the test's own, and
// the wait for every thumbnail.
#pragma once

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QString>
#include <gtest/gtest.h>

#include "controls/ImageEnMView.h"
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
