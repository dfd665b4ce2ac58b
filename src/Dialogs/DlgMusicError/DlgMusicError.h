// The music library's error window: the information icon, the message with a line asking to turn
// to support, "Служба поддержки" (the support page; without a site address the program says so) and
// "Закрыть".
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "platform/base/Object.h"

class QLabel;
class QPushButton;

class TFormMusicError : public QDialog, public TObject {
  Q_OBJECT
public:
  explicit TFormMusicError(QWidget* Owner = nullptr);
  QString ClassName() const override { return QStringLiteral("TFormMusicError"); }

  QLabel* ImageIcon = nullptr;
  QLabel* LabelMessage = nullptr;
  QPushButton* SupportButton = nullptr;
  QPushButton* CloseButton = nullptr;

  void SupportButtonClick();
};

// Shows the error window modally over Owner: Message, two line breaks and the support line.
void ShowMusicError(QWidget* Owner, const QString& Message);
// Answers ShowMusicError in its place when set (tests): the message as it would be shown.
extern std::function<void(const QString& Text)> ShowMusicErrorHook;
