// Platform: the state of standard output, the keyboard, the console, the code page and files of
// one entry into the system (a run, a check, the help or version text), made fresh by each.
#pragma once

// Each platform's own state, defined only where its bodies are, which make and destroy it.
struct PlatformState;
PlatformState* make_platform_state();
void destroy_platform_state(PlatformState* state);

// Making one gives the process's platform as a fresh process finds it: no output pending or
// failed, nothing known of standard input, the terminal, the code page or the umask. Until it
// is destroyed, every platform call acts on it: the constructor installs it as the current one,
// so the calls take no handle and the output path stays as cheap as a global buffer. One made
// while another exists sends the other's pending output first and hides it until destroyed;
// they are destroyed in the reverse order.
class Platform {
  public:
    Platform();
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The entry's exit status: status, or 1 when a write to standard output failed, which is
    // then said on standard error ("talvero: error writing standard output: REASON"). Flushes
    // standard output first.
    int finish(int status);

  private:
    PlatformState* state_;
    PlatformState* outer_;
};
