/*
 * Checks that the inquiry and identify text builders copy fixed-width fields byte for byte. Each
 * field keeps its full width, NUL bytes inside and after the text stay in the string, and identify
 * words are printed without a byte swap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CommonStruct.h"

namespace {

TEST(CommonStruct, InquiryFieldsAsTheyStand) {
    std::vector<unsigned char> data(56, 0);
    std::memcpy(&data[8], "VEND    ", 8);
    std::memcpy(&data[16], "PRODUCT NAME 16C", 16);
    std::memcpy(&data[32], "REV1", 4);  // not written
    // Vendor-specific spans bytes 36 to 55. The explicit length 84 (19 + 28 + 37) keeps its NUL
    // and Z in the expected string.
    std::memcpy(&data[36], "VS0123456789ABCDEF\0Z", 20);
    EXPECT_EQ(GetInquiryDataString(data.data()), std::string("VendorId: VEND    \nProductId: PRODUCT NAME 16C\n"
                                                             "VendorSpecific: VS0123456789ABCDEF\0Z\n",
                                                             84));
}

TEST(CommonStruct, IdentifyFieldsAreNotSwappedOrTrimmed) {
    std::vector<unsigned char> sector(512, 0);
    std::memcpy(&sector[54], "BADC", 4);  // the model ABCD as the words hold it
    const std::string text = GetIdentifyDataString(sector.data());
    const std::string expected =
        "ModelNumber: BADC" + std::string(36, '\0') + "\nSerialNumber: " + std::string(20, '\0') + "\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.size(), 13u + 40 + 1 + 14 + 20 + 1);
}

}  // namespace
