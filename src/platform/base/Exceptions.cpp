/*
 * Keeps an exception's message as QString and as UTF-8, and tells the class, text and unit of any
 * std::exception. The three query functions try a dynamic_cast to Exception first and fall back to
 * what the standard library offers.
 */
#include "platform/base/Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

Exception::Exception(const QString& message) : FMessage(message), FWhat(message.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message) {
  FMessage = message;
  // what() points into FWhat, so both forms change together and a pointer taken earlier must not
  // be used afterwards.
  FWhat = message.toUtf8();
}

QString ExceptionUnitFromFile(const char* Path) {
  QString name = QString::fromUtf8(Path);
  name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A leading dot starts no extension: ".png" stays whole, while "a/b.tar.gz" gives "b.tar".
  return dot > 0 ? name.left(dot) : name;
}

QString ExceptionClassName(const std::exception& E) {
  if (const auto* own = dynamic_cast<const Exception*>(&E)) return own->ClassName();
  const char* mangled = typeid(E).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
  // The demangled text is allocated with malloc; free also accepts the null of a failure.
  std::free(demangled);
  return name;
}

QString ExceptionMessage(const std::exception& E) {
  if (const auto* own = dynamic_cast<const Exception*>(&E)) return own->Message();
  return QString::fromUtf8(E.what());
}

QString ExceptionUnitName(const std::exception& E) {
  if (const auto* own = dynamic_cast<const Exception*>(&E)) return own->UnitName();
  return QString();
}
