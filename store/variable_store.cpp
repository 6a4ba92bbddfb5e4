// VariableStore: the one place that turns a name into a file and opens or writes it.
#include "store/variable_store.h"
