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

#include "tools/commands.h"

namespace kova::tool {

using Bytes = std::vector<uint8_t>;

class ToolTest : public ::testing::Test {
  protected:
    ToolTest() {
        char pattern[] = "/tmp/kovatool-test-XXXXXX";
        directory_ = mkdtemp(pattern);
    }
    ~ToolTest() override { std::filesystem::remove_all(directory_); }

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
        const int code = kovatool_main(arguments, output);
        return {code, out.str(), err.str()};
    }

    std::string path(const std::string& name) const { return directory_ + "/" + name; }

    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void write_text(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    Bytes read(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    // Runs a shell command in the test directory; its exit status and standard output.
    std::pair<int, std::string> shell(const std::string& command) const {
        const std::string line = "cd '" + directory_ + "' && " + command + " 2>&1";
        std::string output;
        FILE* pipe = popen(line.c_str(), "r");
        char buffer[4096];
        for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, got);
        }
        const int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

  private:
    std::string directory_;
};

}  // namespace kova::tool
