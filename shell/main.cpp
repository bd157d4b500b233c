// The program: the terminal backend under the kit, then the system itself.
#include <cstdio>

#include "platform/backend.h"
#include "platform/terminal.h"
#include "shell/startup.h"

int main() {
    Backend* terminal = start_terminal_backend();
    if (terminal == nullptr) {
        std::fputs("brivane needs a terminal (check TERM).\n", stderr);
        return 1;
    }
    set_backend(terminal);
    brivane_main();
}
