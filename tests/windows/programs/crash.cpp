// crash: ends by an access violation, as a program with a fault would.
#include <windows.h>

int main() {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}
