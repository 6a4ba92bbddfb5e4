// VariableStore: turns names into value-file names and creates, writes and opens those files.
#pragma once
