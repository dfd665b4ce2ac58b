#pragma once
// What the tutorial hints ask of the main window they are painted over.
class QWidget;
class TTimer;

class IHintHost {
public:
  virtual ~IHintHost() = default;
  // The window the hint covers (its client area) and is owned by.
  virtual QWidget* HintWindow() = 0;
  // The start-up notices' timer: it waits while a hint is open.
  virtual TTimer* HintNewsTimer() = 0;
};
