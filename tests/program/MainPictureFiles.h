// Picture files the picture and text tests write as their fixtures.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

// Writes Image as a PNG file, making its folder.
inline void SavePng(const QString& File, const QImage& Image) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(File).path()));
  ASSERT_TRUE(Image.save(File, "PNG")) << File.toStdString();
}

// A W x H picture of one colour.
inline QImage Filled(int W, int H, QRgb Colour) {
  QImage img(W, H, QImage::Format_ARGB32);
  img.fill(Colour);
  return img;
}
