// Standard output in the browser: the buffer's text handed to the page's output sink.
#include <emscripten.h>

#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/platform-posix.h"

// The page copies the bytes at once: the buffer is filled again after the call.
EM_JS(void, output_to_page, (const char* data, size_t size), {
    Module.talveroHost.output(data, size);
});

// The page receives chunks and shows them as they come; a chunk is a flush, not a write.
bool StandardOutput::is_terminal() { return false; }

void StandardOutput::write_all(const char* data, size_t size) {
    if (size > 0 && error == 0) output_to_page(data, size);
}

static StandardOutput& standard_output() { return platform_state().output; }

OutputBuffer& output_buffer() { return standard_output(); }

bool output_interactive() { return standard_output().is_terminal(); }

void output_send(const char* data, size_t size) {
    std::string_view shown = codepage_to_terminal({data, size});
    standard_output().write_all(shown.data(), shown.size());
}

// The page's sink never fails.
void output_meet_failure(int) {}

void output_write_as_typed(std::string_view text) {
    if (!codepage_converts()) return output_write(text);
    StandardOutput& out = standard_output();
    if (!output_take(text.size())) return;
    output_send(out.buffer, out.used);
    out.used = 0;
    out.write_all(text.data(), text.size());
}

void output_flush_early() {
    StandardOutput& out = standard_output();
    if (out.error != 0 || out.early_error != 0 || out.used == 0) return;
    output_send(out.buffer, out.used);
    out.used = 0;
}
