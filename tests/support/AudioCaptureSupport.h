// The microphone in tests: a capture source the test feeds by hand, and the samples of a WAV file.
#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/media/AudioCapture.h"


// A source the test feeds by hand: Push hands samples to the capture on the test's own thread.
struct TTestCaptureSource : TAudioCaptureSource {
  static inline TTestCaptureSource* Current = nullptr;
  static inline bool FailOpen = false;
  // The device went away (unplugged).
  static inline std::atomic<bool> LostNow{false};
  bool Lost() const override { return LostNow.load(); }
  bool Open(int32_t, int32_t, TDeliver D, QString& Error) override {
    if (FailOpen) {
      Error = QStringLiteral("no device");
      return false;
    }
    Deliver = std::move(D);
    Current = this;
    return true;
  }
  void Start() override {}
  void Close() override {
    if (Current == this) Current = nullptr;
  }
  ~TTestCaptureSource() override { Close(); }
  TDeliver Deliver;
};

// The injected source for the lifetime of the object.
struct TInjectedCapture {
  TInjectedCapture() {
    TTestCaptureSource::FailOpen = false;
    TTestCaptureSource::LostNow = false;
    TAudioCapture::SetSourceFactory([] { return std::make_unique<TTestCaptureSource>(); });
  }
  ~TInjectedCapture() { TAudioCapture::SetSourceFactory({}); }
  // Frames mono samples of Value, handed over in pieces of 700 bytes (blocks are cut by the capture).
  static void Push(int16_t Value, int32_t Frames) {
    std::vector<int16_t> S(static_cast<size_t>(Frames), Value);
    const auto* P = reinterpret_cast<const uint8_t*>(S.data());
    int32_t Left = Frames * 2;
    while (Left > 0) {
      const int32_t N = std::min(Left, 700);
      TTestCaptureSource::Current->Deliver(P, N);
      P += N;
      Left -= N;
    }
  }
};

// The samples of a 16-bit PCM WAV file.
inline std::vector<int16_t> WavSamples(const QString& File) {
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly)) return {};
  const QByteArray B = F.readAll();
  qsizetype At = 12;
  while (At + 8 <= B.size()) {
    const QByteArray Id = B.mid(At, 4);
    quint32 Size = 0;
    std::memcpy(&Size, B.constData() + At + 4, 4);
    if (Id == "data") {
      const qsizetype Bytes = std::min<qsizetype>(Size, B.size() - At - 8);
      std::vector<int16_t> S(static_cast<size_t>(Bytes / 2));
      std::memcpy(S.data(), B.constData() + At + 8, static_cast<size_t>(S.size() * 2));
      return S;
    }
    At += 8 + Size + (Size & 1);
  }
  return {};
}

