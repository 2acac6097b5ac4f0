/*
 * Reads small Logos documents into a GLogosConfig and checks the entries that come out, along with
 * the colour parser used on its own. Logo elements land in logos and MMLogo elements in linkLogos,
 * both in document order. Entries pile up over several reads of one config, so the helper starts
 * each time from an empty one.
 */
#include "game/app/GLogosConfig.h"

#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qen;

namespace {

GLogosConfig readLogos(const std::string& body) {
    GLogosConfig config;
    core::refptr<IXMLReader> reader = test::xmlReader("<Logos>" + body + "</Logos>");
    // A failed read is reported here, but the config is still returned and the caller's size check
    // stops the test.
    EXPECT_TRUE(config.readXml(reader.get()));
    return config;
}

TEST(LogosConfig, ALogoWithOnlyAnImageTakesTheSceneDefaults) {
    const GLogosConfig config = readLogos("<Logo Image='logos/DemoLogo.png'/>");
    ASSERT_EQ(config.logos.size(), 1u);
    const SLogoEntry& logo = config.logos[0];
    EXPECT_EQ(std::string(logo.Image.c_str()), "logos/DemoLogo.png");
    EXPECT_EQ(logo.Time, 1000);
    EXPECT_TRUE(logo.Skippable);
    EXPECT_FALSE(logo.Stretched);
    EXPECT_EQ(logo.BgColor, 0xFFFFFFFFu);
}

TEST(LogosConfig, WrittenAttributesAreReadAsTheyStand) {
    const GLogosConfig config =
        readLogos("<Logo Image='a.png' Time='2500' Skippable='false' Stretched='true' BgColor='FF1E1B24'/>"
                  "<Other><Logo Image='b.png' Skippable='True' Stretched='TRUE' Time=''/></Other>"
                  "<MMLogo Image='link.png' Pos='-5.5 x 10' URL='local/page'/>");
    // The Logo inside Other is found as well, while MMLogo goes to its own list and does not count
    // here.
    ASSERT_EQ(config.logos.size(), 2u);
    EXPECT_EQ(config.logos[0].Time, 2500);
    EXPECT_FALSE(config.logos[0].Skippable);
    EXPECT_TRUE(config.logos[0].Stretched);
    EXPECT_EQ(config.logos[0].BgColor, 0xFF1E1B24u);
    // Only the exact text "true" is true; an empty Time is 0.
    EXPECT_EQ(std::string(config.logos[1].Image.c_str()), "b.png");
    EXPECT_FALSE(config.logos[1].Skippable);
    EXPECT_FALSE(config.logos[1].Stretched);
    EXPECT_EQ(config.logos[1].Time, 0);
    ASSERT_EQ(config.linkLogos.size(), 1u);
    EXPECT_FLOAT_EQ(config.linkLogos[0].Pos.x, -5.5f);
    EXPECT_FLOAT_EQ(config.linkLogos[0].Pos.y, 10.f);
    EXPECT_EQ(std::string(config.linkLogos[0].URL.c_str()), "local/page");
}

TEST(LogosConfig, BackgroundColoursAreHexadecimal) {
    const struct {
        const wchar_t* text;
        u32 color;
    } cases[] = {
        {L"FF202020", 0xFF202020u},
        {L"ff", 0x000000FFu},
        {L"0x10", 0u},
        {L"", 0u},
        {L"12G4", 0x12u},
        {L"FFFFFFFF", 0xFFFFFFFFu},
        {L"123456789", 0xFFFFFFFFu},
        {L"100000000", 0xFFFFFFFFu},
    };
    // Parsing stops at the first character that is not a hex digit: "12G4" gives 0x12, and "0x10"
    // stops at the x and gives 0. A value too large for 32 bits, such as "100000000", becomes
    // 0xFFFFFFFF instead of wrapping to 0.
    for (const auto& row : cases)
        EXPECT_EQ(parseHexColor(row.text), row.color) << core::stringc(core::stringw(row.text)).c_str();
}

TEST(LogosConfig, ReadingAppendsInFileOrder) {
    GLogosConfig config;
    core::refptr<IXMLReader> first = test::xmlReader("<Logos><Logo Image='1'/><Logo Image='2'/></Logos>");
    // The Logo after the closing Logos tag must stay unread, which leaves 2 + 1 = 3 entries.
    core::refptr<IXMLReader> second = test::xmlReader("<Logos><Logo Image='3'/></Logos><Logo Image='after'/>");
    ASSERT_TRUE(config.readXml(first.get()));
    ASSERT_TRUE(config.readXml(second.get()));
    ASSERT_EQ(config.logos.size(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(config.logos[i].Image, core::stringc(std::to_string(i + 1).c_str()));
    // A null reader is answered with false.
    EXPECT_FALSE(config.readXml(nullptr));
}

} // namespace
