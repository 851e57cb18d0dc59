#pragma once
// What every provider's DOS file services promise, as cases written once and run against each
// provider. A provider's tests instantiate DosContractTest with a class that has
//
//   Dos& dos();
//   std::string path(const std::string& name);  // the DOS path of `name`, which may hold `/`
//   void add_file(const std::string& name, const std::string& content);
//   void add_directory(const std::string& name);

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "platform/dos.h"

namespace kova::test {

template <typename Files>
class DosContractTest : public ::testing::Test {
  protected:
    Dos& dos() { return files.dos(); }
    std::string path(const std::string& name) { return files.path(name); }

    Files files;
};

TYPED_TEST_SUITE_P(DosContractTest);

TYPED_TEST_P(DosContractTest, SearchFindsRegularFilesInNameOrderWithoutRegardToCase) {
    // Made out of name order so that the order of making them cannot decide.
    for (const char* name : {"b._01", "SET._02", "a._01"}) {
        this->files.add_file(name, "x");
    }
    this->files.add_directory("a0._01");
    this->files.add_directory("0dir._01");
    struct Case {
        const char* pattern;
        uint8_t attributes;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"*._01", 0x27, "a._01"},
        {"set._02", 0x27, "SET._02"},
        {"?._0?", 0x00, "a._01"},
        {"*._03", 0x27, std::nullopt},
        {"a0._01", 0x37, std::nullopt},  // a directory never matches
        {"missing/*.*", 0x27, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(this->dos().find_first(this->path(c.pattern), c.attributes), c.found)
            << c.pattern;
    }
}

TYPED_TEST_P(DosContractTest, PathsMayUseBackslashesAndAnyCase) {
    this->files.add_directory("Sub");
    this->files.add_file("Sub/project._0C", "data");
    const std::string dos_path = this->path("SUB") + "\\PROJECT._0c";
    Dos& dos = this->dos();
    EXPECT_EQ(dos.find_first(dos_path, 0x27), "project._0C");
    std::optional<FileHandle> file = dos.open_read(dos_path);
    ASSERT_TRUE(file);
    std::array<uint8_t, 8> buffer{};
    EXPECT_EQ(dos.read(*file, buffer), 4);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), "data");
}

TYPED_TEST_P(DosContractTest, OpenTakesRegularFilesOnly) {
    this->files.add_file("only.txt", "x");
    this->files.add_directory("dir");
    for (const char* name : {"dir", "missing", "*.txt", "only.tx?"}) {
        EXPECT_FALSE(this->dos().open_read(this->path(name))) << name;
    }
    EXPECT_TRUE(this->dos().open_read(this->path("ONLY.TXT")));
}

TYPED_TEST_P(DosContractTest, ReadSeekAndCloseByHandle) {
    this->files.add_file("f", "0123456789");
    Dos& dos = this->dos();
    std::optional<FileHandle> file = dos.open_read(this->path("f"));
    ASSERT_TRUE(file);
    EXPECT_GE(*file, 5);  // 0 to 4 are DOS's own

    // Each step seeks, then reads up to four bytes.
    struct Step {
        SeekOrigin origin;
        int32_t offset;
        std::optional<uint32_t> position;
        int read;
        char first;  // the first byte read, when any is
    };
    const Step steps[] = {
        {SeekOrigin::current, 0, 0u, 4, '0'},        {SeekOrigin::current, 2, 6u, 4, '6'},
        {SeekOrigin::current, 0, 10u, 0, 0},          // at the end
        {SeekOrigin::end, -3, 7u, 3, '7'},            // fewer at the end
        {SeekOrigin::start, -1, std::nullopt, 0, 0},  // refused: the position stays at the end
        {SeekOrigin::start, 1, 1u, 4, '1'},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << int(step.origin) << " " << step.offset);
        EXPECT_EQ(dos.seek(*file, step.origin, step.offset), step.position);
        std::array<uint8_t, 4> buffer{};
        EXPECT_EQ(dos.read(*file, buffer), step.read);
        if (step.read > 0) {
            EXPECT_EQ(buffer[0], step.first);
        }
    }

    std::array<uint8_t, 4> buffer{};
    EXPECT_TRUE(dos.close(*file));
    EXPECT_FALSE(dos.close(*file));
    EXPECT_EQ(dos.read(*file, buffer), -1);
    EXPECT_EQ(dos.seek(*file, SeekOrigin::start, 0), std::nullopt);
}

REGISTER_TYPED_TEST_SUITE_P(DosContractTest, SearchFindsRegularFilesInNameOrderWithoutRegardToCase,
                            PathsMayUseBackslashesAndAnyCase, OpenTakesRegularFilesOnly,
                            ReadSeekAndCloseByHandle);

}  // namespace kova::test
