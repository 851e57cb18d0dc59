#pragma once
// What every provider's printer promises of a printer that is ready, as cases written once and
// run against each provider. A provider's tests instantiate PrinterContractTest with a class
// that has
//
//   Printer& printer();                 // LPT1, ready
//   std::vector<uint8_t> received();    // every byte that reached the printer

#include <gtest/gtest.h>

#include <vector>

#include "platform/printer.h"

namespace kova::test {

template <typename Destination>
class PrinterContractTest : public ::testing::Test {
  protected:
    Destination destination;
};

TYPED_TEST_SUITE_P(PrinterContractTest);

TYPED_TEST_P(PrinterContractTest, ReadyPrinterTakesEveryByteUnchangedAndInOrder) {
    Printer& printer = this->destination.printer();
    EXPECT_EQ(printer.status(0), 0x90);
    EXPECT_EQ(printer.status(1), 0x00);  // no printer on LPT2
    ASSERT_TRUE(printer.open_device());
    const std::vector<uint8_t> first = {'A', 0x0D, 0x0A, 0x00, 0xFF};
    const std::vector<uint8_t> second = {0x1A, 'B'};
    printer.write(first);
    printer.write(second);
    printer.close_device();
    ASSERT_TRUE(printer.open_device());
    printer.write(first);
    printer.close_device();

    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(this->destination.received(), expected);
}

REGISTER_TYPED_TEST_SUITE_P(PrinterContractTest, ReadyPrinterTakesEveryByteUnchangedAndInOrder);

}  // namespace kova::test
