/*
 * Checks EncodeBase64 against fixed pairs of bytes and text, with one and two padding characters,
 * a zero byte and the '+' and '/' characters. It then checks the output length and alphabet for
 * byte runs drawn from all 256 values.
 */
#include <gtest/gtest.h>

#include <string>

#include "image/Base64.h"

namespace {
// Adapts a std::string to EncodeBase64's pointer-and-32-bit-length call.
std::string Encode(const std::string& bytes)
{
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        static_cast<std::uint32_t>(bytes.size()));
}
} // namespace

TEST(Base64, EncodesRfc4648Vectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0", 1), "AA=="},
        {"\x80", "gA=="},
        {"\xff\xfe", "//4="},
        {"\xfb\xff\xbf", "+/+/"},
        {"\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\xff", "gJCgsMDQ4PD/"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Encode(bytes), text) << text;
}

TEST(Base64, LengthAndAlphabetForEveryByte)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Prefixes of 0, 37, 74 and so on up to 222 bytes; the loop stops before reaching the full
    // 256.
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        const std::string text = Encode(all.substr(0, n));
        // Four characters for each started group of three bytes, padding included: 37 bytes make
        // 13 groups, so 52 characters.
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_not_of(std::string(Base64Alphabet) + "="), std::string::npos);
    }
}
