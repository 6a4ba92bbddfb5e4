// The edition of the WebAssembly build.
#include "platform/edition.h"

const char edition_notice[] = "Script interpreter, WebAssembly edition";
const bool edition_has_manual_page = false;
