#pragma once
// kovatool run in-process in a fresh temporary directory, with its output kept.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tools/commands.h"

namespace kova::tool {

using Bytes = std::vector<uint8_t>;

class ToolTest : public ::testing::Test {
  protected:
    ToolTest() : directory_(scratch_.path().string()) {}

    struct Run {
        int code;
        std::string out;
        std::string err;
    };
    // Runs kovatool with `arguments`; a path argument is given as path("name").
    Run run(std::vector<std::string> arguments) {
        std::ostringstream out;
        std::ostringstream err;
        ToolOutput output{out, err, false};
        output.drive_opener = drive_opener;
        const int code = kovatool_main(arguments, output);
        return {code, out.str(), err.str()};
    }

    std::string path(const std::string& name) const { return directory_ + "/" + name; }

    void write(const std::string& name, const Bytes& bytes) const {
        test::write_file(path(name), bytes);
    }
    void write_text(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    Bytes read(const std::string& name) const { return test::read_file(path(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    // Runs a shell command in the test directory; its exit status and standard output.
    std::pair<int, std::string> shell(const std::string& command) const {
        const test::ShellRun run = test::run_shell("cd '" + directory_ + "' && " + command);
        return {run.status, run.output};
    }

    // How the commands run by run() open drives; unset, as kovatool does.
    DriveOpener drive_opener;

  private:
    test::TemporaryDirectory scratch_;
    std::string directory_;
};

}  // namespace kova::tool
