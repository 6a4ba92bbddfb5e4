// Standard output in the browser: the run's text handed to the page, which shows it as it comes.
#include <emscripten.h>

#include "platform/codepage.h"
#include "platform/platform-posix.h"

// The page copies the bytes at once: the buffer is filled again after the call.
EM_JS(void, output_to_page, (const char* data, size_t size),
      { Module.talveroHost.output(data, size); });

EM_JS(void, clear_page, (), { Module.talveroHost.clear(); });

// The page receives chunks as the buffer sends them; a chunk is a flush, not a write.
bool StandardOutput::interactive() { return false; }

// The page's sink never fails.
int StandardOutput::write_all(const char* data, size_t size) {
    if (size > 0) output_to_page(data, size);
    return 0;
}

// In the terminal's set, UTF-8, when the script has a code page.
int StandardOutput::send(const char* data, size_t size) {
    std::string_view shown = codepage_to_terminal(entry, {data, size});
    return write_all(shown.data(), shown.size());
}

void StandardOutput::write_as_typed(Output& out, std::string_view text) {
    if (!codepage_converts(entry)) return out.write(text);
    if (!out.take(text.size())) return;
    out.send_pending();
    out.record(write_all(text.data(), text.size()));
}

// The page is told, and clears what it shows.
void StandardOutput::screen_cleared() { clear_page(); }

int StandardOutput::send_early(const char* data, size_t size) { return send(data, size); }

void StandardOutput::meet_failure(int) {}

// The page has no terminal description to load.
ClearLookup::~ClearLookup() = default;
