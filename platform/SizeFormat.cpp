/*
 * Turns byte counts into translated texts such as "1.5 KB". The named functions choose the base
 * and the text for zero, stringFromByteCount deals with the sign and with counts below a kilobyte,
 * and renderMagnitude scales and rounds the rest. The decimal separator is a global without a
 * lock, so it must be set before other threads format sizes.
 */
#include "platform/SizeFormat.h"

#include <QCoreApplication>
#include <cstdint>

namespace platform {

namespace {

using u128 = unsigned __int128;

// QT_TRANSLATE_NOOP only marks the texts for Qt's translation tools; translated looks them up at
// each use. The order matters: each entry is one base times the one before.
constexpr const char* kUnits[] = {QT_TRANSLATE_NOOP("SizeFormat", "KB"), QT_TRANSLATE_NOOP("SizeFormat", "MB"),
                                   QT_TRANSLATE_NOOP("SizeFormat", "GB"), QT_TRANSLATE_NOOP("SizeFormat", "TB"),
                                   QT_TRANSLATE_NOOP("SizeFormat", "PB"), QT_TRANSLATE_NOOP("SizeFormat", "EB")};
constexpr int kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);

std::string gDecimalSeparator = ".";

// Without an installed translation (the command line, the tests) this is the
// English text itself.
std::string translated(const char* text) { return QCoreApplication::translate("SizeFormat", text).toStdString(); }

int decimalDigits(uint64_t v) {
  int d = 1;
  while (v >= 10) {
    v /= 10;
    ++d;
  }
  return d;
}

uint64_t pow10(int e) {
  uint64_t p = 1;
  while (e-- > 0) p *= 10;
  return p;
}

// Magnitude in `unit` (1 = KB), rounded half up to three significant digits,
// without trailing zeros. Integer arithmetic throughout, so boundaries such
// as 999,999 bytes round exactly.
std::string renderMagnitude(uint64_t bytes, uint64_t base) {
  int unit = 1;
  u128 divisor = base;
  // Climbs until the count is below one of the next unit: 1,500,000 bytes stop at MB with a
  // divisor of 1,000,000. EB is the last unit whatever the size.
  while (unit < kUnitCount && u128(bytes) >= divisor * base) {
    divisor *= base;
    ++unit;
  }
  const uint64_t whole = static_cast<uint64_t>(u128(bytes) / divisor);
  // One whole digit leaves two for the fraction, as in 4.08, and two leave one, as in 12.3. Binary
  // values from 1000 to 1023 have four digits, so without the test for 100 the count would go
  // negative.
  const int fraction = whole >= 100 ? 0 : 3 - decimalDigits(whole);
  const uint64_t scale = pow10(fraction);
  // The product can pass 64 bits, hence u128. Half a divisor is added to round: 1,555 bytes give
  // (155,500 + 500) / 1000 = 156, shown as 1.56.
  u128 scaled = (u128(bytes) * scale + divisor / 2) / divisor;
  // Rounding up can reach the next unit: 999,999 bytes read "1 MB", not "1000 KB".
  if (scaled >= u128(base) * scale && unit < kUnitCount) return "1 " + translated(kUnits[unit]);

  const uint64_t value = static_cast<uint64_t>(scaled);
  // Rounding may add a whole digit: 9,996 bytes give 1000 at scale 100, which reads "10 KB".
  std::string text = std::to_string(value / scale);
  uint64_t rest = value % scale;
  int digits = fraction;
  // 1.50 becomes 1.5, and 2.00 loses both digits and so gets no separator.
  while (digits > 0 && rest % 10 == 0) {
    rest /= 10;
    --digits;
  }
  if (digits > 0) {
    // As a number the fraction loses its leading zeros: for 4.08 rest is 8 with digits at 2, so
    // one zero is put back.
    std::string frac = std::to_string(rest);
    text += gDecimalSeparator;
    text.append(static_cast<size_t>(digits) - frac.size(), '0');
    text += frac;
  }
  return text + ' ' + translated(kUnits[unit - 1]);
}

}  // namespace

std::string stringFromByteCount(int64_t bytes, ByteCountStyle style) {
  if (bytes == 0) return translated(QT_TRANSLATE_NOOP("SizeFormat", "Zero KB"));
  const bool negative = bytes < 0;
  // Unsigned negation covers INT64_MIN too.
  const uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  const uint64_t base = style == ByteCountStyle::Binary ? 1024 : 1000;
  std::string text;
  if (magnitude < base)
    text = std::to_string(magnitude) + ' ' +
           translated(magnitude == 1 ? QT_TRANSLATE_NOOP("SizeFormat", "byte") : QT_TRANSLATE_NOOP("SizeFormat", "bytes"));
  else
    text = renderMagnitude(magnitude, base);
  return negative ? "-" + text : text;
}

std::string convertNumberToString(int64_t bytes) {
  return bytes == 0 ? translated(QT_TRANSLATE_NOOP("SizeFormat", "0 Byte"))
                    : stringFromByteCount(bytes, ByteCountStyle::Decimal);
}

std::string popoverSizeString(int64_t bytes) {
  return bytes == 0 ? translated(QT_TRANSLATE_NOOP("SizeFormat", "0 byte"))
                    : stringFromByteCount(bytes, ByteCountStyle::Decimal);
}

std::string preferenceSizeString(int64_t bytes) {
  return bytes == 0 ? translated(QT_TRANSLATE_NOOP("SizeFormat", "0 byte"))
                    : stringFromByteCount(bytes, ByteCountStyle::Binary);
}

std::string plainSizeString(int64_t bytes) { return stringFromByteCount(bytes, ByteCountStyle::Decimal); }

// Affects only texts made afterwards. The separator is appended as a string, so it may take
// several bytes in UTF-8.
void setDecimalSeparator(std::string separator) { gDecimalSeparator = std::move(separator); }

}  // namespace platform
