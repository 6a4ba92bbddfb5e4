// The edition of a POSIX build.
#include "platform/edition.h"

const char edition_notice[] = "Script interpreter, POSIX edition";
const bool edition_has_manual_page = true;
