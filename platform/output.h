// Standard output of a run: flushed after every write on a terminal, block-buffered otherwise.
#pragma once

#include <string_view>

void output_write(std::string_view text);
// The text and a line break, in one write on a terminal.
void output_line(std::string_view text);
// Text already in the terminal's character set, such as the script's name as typed: never
// converted from the script's code page.
void output_write_as_typed(std::string_view text);
// Called before every keyboard read, child process, screen clear and at the end of the run.
// False when standard output has failed, by this flush or earlier: a run then starts no
// program, reads no key and writes no value, but ends.
bool output_flush();
// Writes what is pending now, so that text on another stream (a trace) keeps its place among
// it. A write that fails here is recorded, but output_error() reports it, and later text is
// dropped, only where the run would have met it without this call: when its buffer would
// have filled, or at output_flush().
void output_flush_early();
// The errno of the first failed write, 0 while every write has succeeded. Once a write
// has failed, later output is dropped.
int output_error();
