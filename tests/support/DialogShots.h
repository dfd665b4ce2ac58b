// Pictures of dialogs written by their tests.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>

#include "support/TestSupport.h"

// Writes a picture of Window (into the folder of TM_DIALOG_SHOTS too when it is set) and checks
// that it shows more than one colour.
inline void WritePicture(QWidget& Window, const QString& Name) {
  Window.show();
  const QImage Shot = Window.grab().toImage();
  ASSERT_FALSE(Shot.isNull());
  EXPECT_TRUE(Shot.save(MakeTestDir(QStringLiteral("shots")) + Name));
  if (const QByteArray Dir = qgetenv("TM_DIALOG_SHOTS"); !Dir.isEmpty()) Shot.save(QDir(QString::fromLocal8Bit(Dir)).filePath(Name));
  QSet<QRgb> Colours;
  for (int y = 0; y < Shot.height(); y += 2)
    for (int x = 0; x < Shot.width(); x += 2) Colours.insert(Shot.pixel(x, y));
  EXPECT_GT(Colours.size(), 4) << Name.toStdString();
}

