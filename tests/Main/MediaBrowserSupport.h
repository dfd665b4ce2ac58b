// What the media browser's window tests share: fixtures copied under a name of the test's own, and
// the wait for every thumbnail.
#pragma once

#include <QFile>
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
