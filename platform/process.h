// Process start: run a program file with an argument list and wait for it.
#pragma once
