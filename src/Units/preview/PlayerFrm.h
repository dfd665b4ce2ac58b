// The program's player window: a modal window that plays NameFile when it is shown and stops when it
// closes. BitBtnAddPrj (add the file to the project) can be hidden by callers that only show a file.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QPushButton;
class TFFPlayer;
class TRenderTargetWidget;

class TPlayerFrm : public QDialog {
  Q_OBJECT
public:
  explicit TPlayerFrm(QWidget* Owner = nullptr);
  ~TPlayerFrm() override;

  QString NameFile;
  QPushButton* BitBtnAddPrj = nullptr;
  TRenderTargetWidget* Screen = nullptr;
  // The player; nullptr until the window is shown.
  TFFPlayer* Player() const { return FPlayer.get(); }

protected:
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;

private:
  std::unique_ptr<TFFPlayer> FPlayer;
};

// The player window while one is open.
extern TPlayerFrm* PlayerFrm;
