// Keyboard reads: one typed line or one character from standard input.
#pragma once
