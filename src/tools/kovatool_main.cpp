#include <string_view>

#include "tools/commands.h"

namespace kova::tool {
namespace {

constexpr const char* main_help =
    "Usage: kovatool COMMAND [OPTIONS] ...\n"
    "Packs diskette images and diskettes into KOVA archive files and back, checks them, and\n"
    "reads and writes diskettes with proof.\n"
    "\n"
    "Commands:\n"
    "  pack      build an archive file, or a whole set, from diskette images\n"
    "  extract   write the images of an archive file, checked against their checksums\n"
    "  verify    check archive files and set directories in full\n"
    "  compare   compare the image of an archive file with a diskette in a drive or an image\n"
    "  info      show the header fields, label text and record encodings of archive files\n"
    "  mkblank   write preformatted blank diskette images\n"
    "  read      read a diskette into an image file, in passes, with a map of what is missing\n"
    "  write     write an image or an archive onto a diskette, each track read back and proved\n"
    "\n"
    "kovatool COMMAND --help describes a command; kovatool --version tells the version.\n";

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string>, ToolOutput&);
};

constexpr Command commands[] = {
    {"pack", pack_command},       {"extract", extract_command}, {"verify", verify_command},
    {"compare", compare_command}, {"info", info_command},       {"mkblank", mkblank_command},
    {"read", read_command},       {"write", write_command},
};

}  // namespace

const char* const exit_code_help =
    "Exit codes:\n"
    "  0  done; everything checked is good\n"
    "  1  an archive or a set is damaged, a checksum does not match, or a diskette differs\n"
    "     from its archive\n"
    "  2  wrong usage: unknown command or option, missing or bad argument\n"
    "  3  an input refused: image size, a text too long or not in code page 437\n"
    "  4  a file or a diskette could not be read or written, or a file exists already\n"
    "Stopped by SIGINT, SIGTERM or SIGHUP it leaves nothing half-made, and ends by that signal.\n";

int run_command(std::span<const std::string> arguments, std::span<const OptionSpec> options,
                std::string_view command, const char* help, ToolOutput& output,
                Status (*body)(const ParsedArguments&, ToolOutput&)) {
    output.command = std::string(command);
    ParsedArguments parsed;
    Status status = parse_arguments(arguments, options, command, parsed);
    if (status.ok() && parsed.has("help")) {
        output.out << help << "\n" << exit_code_help;
        return exit_good;
    }
    if (status.ok()) {
        output.quiet = parsed.has("quiet");
        status = body(parsed, output);
    }
    return status.ok() ? exit_good : report_failure(output, status);
}

int kovatool_main(std::span<const std::string> arguments, ToolOutput& output) {
    if (arguments.empty()) {
        output.error("no command given (see kovatool --help)");
        return exit_usage;
    }
    const std::string& name = arguments[0];
    if (name == "--help" || name == "-h" || name == "help") {
        output.out << main_help << "\n" << exit_code_help;
        return exit_good;
    }
    if (name == "--version") {
        output.out << "kovatool " << KOVA_VERSION << "\n";
        return exit_good;
    }
    for (const Command& command : commands) {
        if (command.name == name) {
            return command.run(arguments.subspan(1), output);
        }
    }
    output.error("unknown command \"" + name + "\" (see kovatool --help)");
    return exit_usage;
}

}  // namespace kova::tool
