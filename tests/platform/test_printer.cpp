#include "tests/platform/test_printer.h"

#include <gtest/gtest.h>

namespace kova::test {

bool TestPrinter::open_device() {
    if (!device_opens) {
        return false;
    }
    EXPECT_FALSE(is_open) << "the printer device was opened twice";
    ++opens;
    is_open = true;
    return true;
}

void TestPrinter::write(std::span<const uint8_t> bytes) {
    EXPECT_TRUE(is_open) << "bytes sent to a printer device that is not open";
    received.insert(received.end(), bytes.begin(), bytes.end());
}

void TestPrinter::close_device() {
    EXPECT_TRUE(is_open) << "the printer device was closed without being open";
    ++closes;
    is_open = false;
}

}  // namespace kova::test
