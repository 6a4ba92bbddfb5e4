// The platform of the unit tests: the parts they call outside any run or check act on it.
#include "platform/platform.h"

static const Platform unit_test_platform;
