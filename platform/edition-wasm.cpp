// The edition of the WebAssembly build.
#include "platform/edition.h"

const char edition_notice[] = "Script interpreter, WebAssembly edition";
