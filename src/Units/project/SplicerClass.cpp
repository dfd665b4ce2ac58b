/*
 * Maps linear progress to eased progress with stateless functions, where the in-out bounce is
 * built from the out bounce.
 */
#include "Units/project/SplicerClass.h"

#include <cmath>
#include <numbers>

float EaseSineInOut(float t) { return static_cast<float>((1 - std::cos(std::numbers::pi * t)) / 2); }

float EaseCubicIn(float t) { return t * t * t; }

float EaseCubicOut(float t) {
  const float u = t - 1;
  return u * u * u + 1;
}

float EaseBounceOut(float t, float Amplitude) {
  constexpr float K = 7.5625f, D = 2.75f;
  // K equals D squared, so this arc reaches exactly 1 at t = 1 / D, whatever the Amplitude.
  if (t < 1 / D) return K * t * t;
  float Base;
  if (t < 2 / D) {
    t -= 1.5f / D;
    Base = K * t * t + 0.75f;
  } else if (t < 2.5f / D) {
    t -= 2.25f / D;
    Base = K * t * t + 0.9375f;
  } else {
    t -= 2.625f / D;
    Base = K * t * t + 0.984375f;
  }
  // The rebounds dip below 1 by Amplitude times the plain curve's dip.
  return 1 - Amplitude * (1 - Base);
}

float EaseBounceInOut(float t, float Amplitude) {
  // The first half is the out bounce mirrored, and both halves meet at 0.5.
  if (t < 0.5f) return (1 - EaseBounceOut(1 - 2 * t, Amplitude)) / 2;
  return EaseBounceOut(2 * t - 1, Amplitude) / 2 + 0.5f;
}
