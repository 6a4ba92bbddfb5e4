// talvero: runs the script NAME.TVR of the command line; the exit status is the run's.
#include "core/interpreter.h"

int main(int argc, char** argv) {
    static Interpreter interpreter;  // static: its buffers stay off the stack
    return interpreter.run(argc, argv);
}
