// kovatool's entry: the commands run on the real standard streams.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    kova::tool::ToolOutput output{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
    const int code = kova::tool::kovatool_main(arguments, output);
    std::cout.flush();
    return code;
}
