/*
 * Exercises the drive record types: reset and default construction, the error bit set, attribute
 * readers that fall back between IDs 169 and 248, and the text forms of the identify, feature and
 * inquiry records. Each test builds its records directly, filling attribute maps through SmartOf,
 * and compares single fields or whole strings.
 */
#include <gtest/gtest.h>

#include "SmartSectors.h"
#include "core/CoreData.h"

namespace {

using coretest::MakeAttribute;

// Builds an attribute map keyed by each attribute's ID; a later attribute with the same ID
// replaces the earlier one.
sSmartInfo SmartOf(std::initializer_list<sAttribute> attrs) {
    sSmartInfo smart;
    for (const sAttribute& a : attrs) smart.attributes[a.ID] = a;
    return smart;
}

TEST(CoreDataRecords, FreshAndResetRecordsAreEmpty) {
    sAttribute attr = MakeAttribute(9, "Power_On_Hours", 1, 2, 3, 4, 5);
    attr.note = "Life Cumulative";
    // reset returns the attribute to its default-constructed state, so the name becomes the
    // placeholder rather than empty while the note is cleared.
    attr.reset();
    EXPECT_EQ(attr.ID, 0);
    EXPECT_EQ(attr.value + attr.worst + attr.threshold, 0);
    EXPECT_EQ(attr.rawLow, 0u);
    EXPECT_EQ(attr.rawHigh, 0u);
    EXPECT_EQ(attr.name, "Reserved_Attribute");
    EXPECT_EQ(attr.note, "");
    EXPECT_EQ(sAttribute().name, "Reserved_Attribute");

    sDriveInfo drive;
    drive.captureTime = 5;
    drive.error = 3;
    drive.identify.model = "M";
    drive.identify.userCap = 1.5;
    drive.identify.sectorInfo.smartEnabled = 1;
    drive.smartInfo.attributes[9] = MakeAttribute(9, "x", 0, 0, 0, 0, 0);
    // reset clears the nested identify, sector-flag and SMART records as well as the top-level
    // fields.
    drive.reset();
    EXPECT_EQ(drive.captureTime, 0);
    EXPECT_EQ(drive.error, 0u);
    EXPECT_TRUE(drive.smartInfo.attributes.empty());
    EXPECT_EQ(drive.identify.model, "");
    EXPECT_EQ(drive.identify.userCap, 0.0);
    EXPECT_EQ(drive.identify.sectorInfo.smartEnabled, 0);

    sIdentifyInfo fresh;
    EXPECT_EQ(fresh.sectorsLow, 0u);
    EXPECT_EQ(fresh.sectorsHigh, 0u);

    sRawDriveInfo raw;
    // All three raw sector buffers start zeroed; OR-ing the three bytes checks them in one pass,
    // and the failing index is printed.
    for (std::size_t i = 0; i < kRawSectorSize; ++i) {
        ASSERT_EQ(raw.identify[i] | raw.smartData[i] | raw.smartThreshold[i], 0) << i;
    }
    EXPECT_EQ(raw.captureTime, 0);

    // A default SMART view points at no buffers and carries the default vendor code.
    const sSmartData none;
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.threshold, nullptr);
    EXPECT_EQ(none.vendor, VENDOR_CODE_DEFAULT);
}

TEST(CoreDataRecords, SetErrorOnlyAddsBits) {
    // setError is called on a const record, so it must be a const member. Each call ORs a bit into
    // error, and repeating a flag leaves the value at 0x8001.
    const sDriveInfo drive;
    drive.setError(DRIVE_ERROR_NO_242);
    drive.setError(DRIVE_ERROR_168_CHANGED);
    drive.setError(DRIVE_ERROR_NO_242);
    EXPECT_EQ(drive.error, 0x8001u);
}

TEST(CoreDataReaders, AliasFallsBackBetween169And248) {
    const sAttribute a169 = MakeAttribute(169, "Remaining_Life_Left", 90, 91, 0, 1690, 7);
    const sAttribute a248 = MakeAttribute(248, "Remaining_Life_Left", 80, 81, 0, 2480, 8);
    struct Case {
        const char* what;
        sSmartInfo smart;
        int id;
        bool found;
        unsigned low, high, value;
    };
    // Each case reads through all four readers. When the requested ID is missing, its partner from
    // GetSubKey is used instead, and a miss leaves every output at its starting zero.
    const Case cases[] = {
        {"169 only, read 248", SmartOf({a169}), 248, true, 1690, 7, 90},
        {"169 only, read 169", SmartOf({a169}), 169, true, 1690, 7, 90},
        {"248 only, read 169", SmartOf({a248}), 169, true, 2480, 8, 80},
        {"both, read 248", SmartOf({a169, a248}), 248, true, 2480, 8, 80},
        {"both, read 169", SmartOf({a169, a248}), 169, true, 1690, 7, 90},
        {"absent, no alias", SmartOf({a169}), 165, false, 0, 0, 0},
        {"ID 0 has no alias", SmartOf({a169}), 0, false, 0, 0, 0},
        {"empty", SmartOf({}), 248, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::uint8_t id = static_cast<std::uint8_t>(c.id);
        unsigned low = 0, high = 0, lowOnly = 0, value = 0;
        double lowDouble = 0;
        EXPECT_EQ(ReadAttribute(c.smart, id, low, high), c.found) << c.what;
        EXPECT_EQ(ReadAttribute(c.smart, id, lowOnly), c.found) << c.what;
        EXPECT_EQ(ReadAttribute(c.smart, id, lowDouble), c.found) << c.what;
        EXPECT_EQ(ReadAttributeValue(c.smart, id, value), c.found) << c.what;
        EXPECT_EQ(low, c.low) << c.what;
        EXPECT_EQ(high, c.high) << c.what;
        EXPECT_EQ(lowOnly, c.low) << c.what;
        EXPECT_EQ(lowDouble, static_cast<double>(c.low)) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
    // GetSubKey pairs 169 with 248 and maps any other ID to 0, so ID 0 finds no partner and its
    // lookup fails.
    EXPECT_EQ(GetSubKey(0), 0);
    EXPECT_EQ(GetSubKey(169), 248);
    EXPECT_EQ(GetSubKey(248), 169);
    EXPECT_EQ(GetSubKey(249), 0);
}

TEST(CoreDataReaders, DoubleReaderIsExactForEveryRawWord) {
    // 0xFFFFFFFF needs 32 bits, which fits a double's 53-bit mantissa, so the double reader must
    // return it exactly.
    const sSmartInfo smart = SmartOf({MakeAttribute(241, "w", 0, 0, 0, 0xFFFFFFFFu, 0)});
    double low = 0;
    ASSERT_TRUE(ReadAttribute(smart, 241, low));
    EXPECT_EQ(low, 4294967295.0);
}

TEST(CoreDataText, IdentityText) {
    struct Case {
        double userCap;
        const char* capacity;
    };
    // The expected capacities follow six significant digits in general notation. For example,
    // 125045424 / 2097152 is about 59.62628 and prints as 59.6263, while 1000000 switches to
    // exponent form.
    const Case cases[] = {{125045424.0 / 2097152.0, "59.6263"}, {1000000.0, "1e+06"}, {0.0, "0"}, {476.94, "476.94"}};
    for (const Case& c : cases) {
        sIdentifyInfo info;
        info.model = "MODEL X";
        info.serial = "SN1";
        info.version = "FW01";
        info.userCap = c.userCap;
        EXPECT_EQ(info.toString(),
                  std::string("Model: MODEL X\nSerial: SN1\nCapacity: ") + c.capacity + " GB\nFirmware: FW01");
    }
}

TEST(CoreDataText, FeatureText) {
    sIdentifyInfo info;
    EXPECT_EQ(info.toFeatureString(),
              "SMART: Unsupported / Disabled\n"
              "SECURITY: Unsupported / Disabled\n"
              "PACKET COMMAND: Unsupported / Disabled\n"
              "REMOVABLE MEDIA: Unsupported / Disabled\n"
              "POWER MANAGEMENT: Unsupported / Disabled\n"
              "DOWNLOAD MICROCODE: Unsupported / Mode7 / MinSize(sector) 0 / MaxSize(sector) 0\n");

    // Supported and enabled flags are printed independently, so the packet line shows Unsupported
    // / Enabled. downloadMode3 picks Mode3 over the default Mode7.
    sIdentifySectorInfo& s = info.sectorInfo;
    s.smartSupported = s.smartEnabled = 1;
    s.securitySupported = 1;
    s.packetEnabled = 1;
    s.removableSupported = 1;
    s.pmSupported = s.pmEnabled = 1;
    s.downloadMicrocode = s.downloadMode3 = 1;
    s.downloadMinBlocks = 1;
    s.downloadMaxBlocks = 65535;
    s.securityFrozen = 1;  // not part of the text
    EXPECT_EQ(info.toFeatureString(),
              "SMART: Supported / Enabled\n"
              "SECURITY: Supported / Disabled\n"
              "PACKET COMMAND: Unsupported / Enabled\n"
              "REMOVABLE MEDIA: Supported / Disabled\n"
              "POWER MANAGEMENT: Supported / Enabled\n"
              "DOWNLOAD MICROCODE: Supported / Mode3 / MinSize(sector) 1 / MaxSize(sector) 65535\n");
}

TEST(CoreDataText, InquiryTextPutsSerialBeforeProduct) {
    sInquiryInfo info;
    info.vendor = "VEND";
    info.product = "PROD";
    info.revision = "1.0";
    info.serial = "S123";
    EXPECT_EQ(info.toString(), "Vendor: VEND\nSerial: S123\nProduct: PROD\nRevision: 1.0");
    // reset clears every string but the labels remain, so each line is kept with an empty value.
    info.reset();
    EXPECT_EQ(info.toString(), "Vendor: \nSerial: \nProduct: \nRevision: ");
}

}  // namespace
