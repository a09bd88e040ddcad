#pragma once
// The size texts under the names the review code uses; they live in
// platform/SizeFormat.h, below every screen.
#include "platform/SizeFormat.h"

namespace review {

using platform::ByteCountStyle;
using platform::convertNumberToString;
using platform::plainSizeString;
using platform::popoverSizeString;
using platform::preferenceSizeString;
using platform::setDecimalSeparator;
using platform::stringFromByteCount;

}  // namespace review
