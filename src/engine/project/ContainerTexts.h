// Long texts inside containers (layer documents, the layer-parameters document, lane sections): an
// embedded stream of the text's UTF-16LE code units, without byte-order mark or terminator. The
// document type is TProjectFile or TProjectStream; the container decides where the bytes go.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>

class TElementDocXML;

template <class TDoc>
void WriteTextStream(TDoc& Doc, TElementDocXML* Parent, const QString& Tag, const QString& Text) {
  QByteArray Bytes(Text.size() * 2, Qt::Uninitialized);
  qToLittleEndian<uint16_t>(Text.utf16(), Text.size(), Bytes.data());
  QBuffer Source(&Bytes);
  Source.open(QIODevice::ReadOnly);
  Doc.WriteStream(Parent, Tag, &Source);
}

// The text of the stream element Tag of Parent: its bytes as UTF-16LE (byte count div 2 code
// units); empty without the element or bytes.
template <class TDoc>
QString ReadTextStream(TDoc& Doc, TElementDocXML* Parent, const QString& Tag) {
  QBuffer Target;
  Target.open(QIODevice::ReadWrite);
  if (Doc.ReadStream(Parent, Tag, &Target) <= 0) return QString();
  const QByteArray& Bytes = Target.data();
  QString Text(Bytes.size() / 2, Qt::Uninitialized);
  qFromLittleEndian<uint16_t>(Bytes.constData(), Text.size(), Text.data());
  return Text;
}
