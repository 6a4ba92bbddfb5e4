// The edition of a Windows build.
#include "platform/edition.h"

const char edition_notice[] = "Script interpreter, Windows edition";
