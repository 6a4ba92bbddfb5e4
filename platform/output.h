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
void output_flush();
// The errno of the first failed write, 0 while every write has succeeded. Once a write
// has failed, later output is dropped.
int output_error();
