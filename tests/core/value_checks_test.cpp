#include "common/ValueChecks.h"

#include <gtest/gtest.h>

using namespace telvari;

TEST(TextToFloat, ReadsEitherSeparatorAndNothingElse) {
    const struct {
        const char* text;
        char separator;
        bool ok;
        float value;
    } cases[] = {
        {"1.5", ',', true, 1.5f},   {"1,5", ',', true, 1.5f},   {"1.5", '.', true, 1.5f},
        {"1,5", '.', true, 1.5f},   {"-2", ',', true, -2.0f},   {"+0,25", ',', true, 0.25f},
        {"007", '.', true, 7.0f},   {"0.1", '.', true, 0.1f},   {"16777217", '.', true, 16777216.0f},
        {"1.000,5", ',', false, 1}, {"1,000.5", '.', false, 1}, {"", ',', false, 1},
        {" 1", ',', false, 1},      {"1 ", ',', false, 1},      {"1e3", '.', false, 1},
        {"1.", '.', false, 1},      {".5", '.', false, 1},      {"-", ',', false, 1},
        {"0x10", '.', false, 1},    {"inf", '.', false, 1},     {"nan", '.', false, 1},
        {"1;5", ',', false, 1},
    };
    for (const auto& c : cases) {
        float value = -99.0f;
        EXPECT_EQ(Text_To_Float(c.text, c.separator, value), c.ok) << '"' << c.text << "\" sep " << c.separator;
        EXPECT_EQ(value, c.value) << '"' << c.text << "\" sep " << c.separator;
    }
}

TEST(TextToFloat, NumberBeyondSinglePrecisionFails) {
    float value = 0;
    EXPECT_FALSE(Text_To_Float(std::string(40, '9'), '.', value));
    EXPECT_EQ(value, 1.0f);
}

TEST(DecimalSeparator, CommaUnlessTheLocaleSaysPoint) {
    EXPECT_EQ(Get_Decimal_Separator(","), ',');
    EXPECT_EQ(Get_Decimal_Separator("."), '.');
    EXPECT_EQ(Get_Decimal_Separator("\xD9\xAB"), ','); // Arabic decimal separator
    EXPECT_EQ(Get_Decimal_Separator(""), ',');
    const char fromUser = Get_Decimal_Separator();
    EXPECT_TRUE(fromUser == ',' || fromUser == '.');
}
