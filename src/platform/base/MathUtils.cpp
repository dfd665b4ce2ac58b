/*
 * Keeps the throw for the header's inline Round and Trunc out of line.
 */
#include "platform/base/MathUtils.h"

void RaiseInvalidFloatToInt(double value) {
  throw EInvalidOp(QStringLiteral("Invalid floating point operation (%1)").arg(value));
}
