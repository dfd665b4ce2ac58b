// The one exception hierarchy of the program. Every error we raise derives from Exception, which
// carries the class name the log and the error report show and the user-visible message.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The base name of a source path without its extension: "src/platform/base/Exceptions.h" gives
// "Exceptions".
QString ExceptionUnitFromFile(const char* Path);

class Exception : public std::exception {
public:
  explicit Exception(const QString& message = QString());
  ~Exception() override;

  virtual QString ClassName() const { return QStringLiteral("Exception"); }
  // The base name of the header that declares the class ("Exceptions" for the classes below).
  virtual QString UnitName() const { return ExceptionUnitFromFile(__FILE__); }
  const QString& Message() const { return FMessage; }
  void SetMessage(const QString& message);

  // UTF-8 form of the message, for code that only knows std::exception.
  const char* what() const noexcept override { return FWhat.constData(); }

private:
  QString FMessage;
  QByteArray FWhat;
};

// Declares an exception class derived from Base that reports Name as its class name.
#define TM_DECLARE_EXCEPTION(Name, Base)                                  \
  class Name : public Base {                                              \
  public:                                                                 \
    using Base::Base;                                                     \
    QString ClassName() const override { return QStringLiteral(#Name); } \
    QString UnitName() const override { return ExceptionUnitFromFile(__FILE__); } \
  };

TM_DECLARE_EXCEPTION(EConvertError, Exception)       // a text that is no number or date
TM_DECLARE_EXCEPTION(EInvalidOp, Exception)          // a float that cannot become an integer
TM_DECLARE_EXCEPTION(ERegistryException, Exception)  // a settings value of the wrong kind
TM_DECLARE_EXCEPTION(EInOutError, Exception)         // a file that cannot be read or written
TM_DECLARE_EXCEPTION(EAbort, Exception)              // a silent abort of the current operation
TM_DECLARE_EXCEPTION(EInvalidOperation, Exception)   // an operation the object cannot do in its state
TM_DECLARE_EXCEPTION(EListError, Exception)          // a list index outside the list

// What the error report and the usage tracking say about any exception: for ours the class name,
// message and declaring unit; for others the demangled type, what() and "".
QString ExceptionClassName(const std::exception& E);
QString ExceptionMessage(const std::exception& E);
QString ExceptionUnitName(const std::exception& E);
