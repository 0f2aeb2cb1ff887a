/*
 * Checks the Base64 encoder against the RFC 4648 vectors and more bytes. Over the byte values it
 * checks the output length and alphabet, and that each text decodes back to its bytes. It also
 * checks that the decoder refuses every text the encoder would not write. Encode feeds a
 * std::string to the byte-pointer encoder.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/picture/Base64.h"

namespace {
// Passes the string's bytes as unsigned bytes with a 32-bit length.
std::string Encode(const std::string& bytes)
{
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        static_cast<std::uint32_t>(bytes.size()));
}
} // namespace

TEST(Base64, EncodesRfc4648Vectors)
{
    // One input byte gives two characters and "==", two bytes give three and "=", and each full
    // group of three bytes gives four characters.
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
    // n goes 0, 37, 74 up to 222, covering each remainder mod 3. Example: n = 37 gives (37 + 2) /
    // 3 * 4 = 52 characters.
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        const std::string text = Encode(all.substr(0, n));
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        // Only alphabet characters and '=' may appear.
        EXPECT_EQ(text.find_first_not_of(std::string(Base64Alphabet) + "="), std::string::npos);
    }
}

TEST(Base64, DecodesWhatItEncodes)
{
    std::string all;
    // The bytes run from 255 down to 0, and every prefix length from 0 to 256 is decoded back.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(255 - i);
    for (std::size_t n = 0; n <= all.size(); ++n) {
        const std::string bytes = all.substr(0, n);
        const auto decoded = DecodeBase64(Encode(bytes));
        ASSERT_TRUE(decoded.has_value()) << n;
        EXPECT_EQ(*decoded, bytes) << n;
    }
}

TEST(Base64, DecodeRefusesAnythingTheEncoderDoesNotWrite)
{
    const char* refused[] = {
        "Zg",          // incomplete group
        "Zg=",         // incomplete group
        "Zm9v\n",      // line break
        "Zm 9v",       // space
        "Zm9v\r\nYmFy",
        "Zm-v",        // URL-safe alphabet
        "Zm_v",
        "Z===",        // one character of data
        "====",
        "Zg==Zg==",    // padding before the end
        "Zm=v",        // misplaced padding
        "Zg=A",
        "Zh==",        // unused bits set
        "Zm9=",        // unused bits set
        "Zm9v\xC3\xA9", // non-ASCII
        "Zm9v====",
    };
    for (const char* text : refused)
        EXPECT_FALSE(DecodeBase64(text).has_value()) << text;
    // Built with an explicit length, so the NUL is inside the text and must be refused.
    EXPECT_FALSE(DecodeBase64(std::string("Zm\0v", 4)).has_value());
    // Empty text decodes to empty bytes, not to a refusal.
    EXPECT_EQ(DecodeBase64(""), std::string());
    // The standard '+' and '/' are accepted where '-' and '_' were refused.
    EXPECT_EQ(DecodeBase64("+/+/"), std::string("\xfb\xff\xbf"));
}
