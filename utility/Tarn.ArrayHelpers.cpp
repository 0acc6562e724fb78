#include "utility/Tarn.ArrayHelpers.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Random.h"

namespace Tarn::ArrayHelpersDetail {

void RaiseIndexError() {
    throw rtl::EArgumentOutOfRangeException("Argument out of range");
}

int32_t RandomBelow(int32_t range) {
    rtl::Randomize(); // seeds once per process; an installed test source is used as it is
    return rtl::Random(range);
}

} // namespace Tarn::ArrayHelpersDetail
