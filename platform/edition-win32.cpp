// The edition of a Windows build.
#include "platform/edition.h"

const char edition_notice[] = "Script interpreter, Windows edition";
const bool edition_has_manual_page = false;
