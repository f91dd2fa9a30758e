/*
 * Tests the pure text side of the settings: parse_config against a table of inputs, format_config
 * against golden bytes and a round trip, and the folder-joining helpers. parse_config gives a
 * Config or nullopt, and one bad field, duplicate known key or trailing text makes the whole file
 * unusable. A record is accepted either as an object with known keys or as an array in field
 * order. format_config gives nothing when a path holds an unpaired surrogate. PrintTo makes
 * failing comparisons show each field.
 */
#include "core/config/config.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/utf.h"
#include "core/output/output.h"

// A PrintTo overload for Config lets the test framework's printer show a Config as fields. Absent
// paths print "(none)", and a path that is not valid UTF-16 prints lossily instead of failing.
void PrintTo(const Config& c, std::ostream* os) {
    auto path = [](const std::optional<std::u16string>& p) {
        return p ? utf16_to_utf8_lossy(*p) : std::string("(none)");
    };
    *os << "{save_dir " << path(c.save_dir) << ", last_style " << c.last_style << ", export_scale " << c.export_scale
        << ", onboarded " << c.onboarded << ", record_gif " << c.record_gif << ", record_audio \"" << c.record_audio
        << "\", video_dir " << path(c.video_dir) << "}";
}

namespace {

// The field order here is the order the array form uses, as the "array of seven" case shows.
const std::string default_file =
    "{\n"
    "  \"save_dir\": null,\n"
    "  \"last_style\": 0,\n"
    "  \"export_scale\": 1,\n"
    "  \"onboarded\": false,\n"
    "  \"record_gif\": false,\n"
    "  \"record_audio\": \"off\",\n"
    "  \"video_dir\": null\n"
    "}";

// Starts from defaults and applies one change. The auto parameter makes this a template, so each
// lambda works.
Config with(auto change) {
    Config c;
    change(c);
    return c;
}

struct ReadCase {
    const char* name;
    std::string text;
    std::optional<Config> expected;  // nullopt: the file cannot be used (defaults)
};

// Gives depth opening brackets then depth closing ones. For example, nested(3) is "[[[]]]".
std::string nested(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }

// Rules the table fixes: only unsigned integers without fraction, sign or exponent. last_style
// takes up to 2^64-1 and export_scale up to 2^32-1, and values such as export_scale 0 or an
// unknown audio name are kept. A repeated known key is rejected, even when written through an
// escape, while repeated unknown keys are allowed. Key names match after unescaping and are
// case-sensitive. A byte-order mark, comments, trailing commas or text after the value make the
// file unusable, but a trailing newline does not.
const ReadCase read_cases[] = {
    {"empty object", "{}", Config{}},
    {"empty file", "", std::nullopt},
    {"whitespace only", " \t\r\n", std::nullopt},
    {"unknown key with nested value", R"({"last_style": 3, "unknown": [1, {"a": null}]})",
     with([](Config& c) { c.last_style = 3; })},
    {"every field",
     R"({"save_dir":"C:\\shots","last_style":6,"export_scale":3,"onboarded":true,)"
     R"("record_gif":true,"record_audio":"mic","video_dir":"D:\\v"})",
     with([](Config& c) {
         // Commas chain the assignments into one expression statement.
         c.save_dir = u"C:\\shots", c.last_style = 6, c.export_scale = 3, c.onboarded = true, c.record_gif = true,
         c.record_audio = "mic", c.video_dir = u"D:\\v";
     })},
    {"values kept as read", R"({"export_scale": 0, "last_style": 18446744073709551615, "record_audio": "loud"})",
     with([](Config& c) { c.export_scale = 0, c.last_style = UINT64_MAX, c.record_audio = "loud"; })},
    {"export_scale at its limit", R"({"export_scale": 4294967295})",
     with([](Config& c) { c.export_scale = 4294967295u; })},
    {"fraction", R"({"export_scale": 2.0})", std::nullopt},
    {"negative", R"({"export_scale": -1})", std::nullopt},
    {"negative zero", R"({"last_style": -0})", std::nullopt},
    {"exponent", R"({"last_style": 1e1})", std::nullopt},
    {"number for a boolean", R"({"onboarded": 1})", std::nullopt},
    {"string for a boolean", R"({"record_gif": "true"})", std::nullopt},
    {"export_scale beyond 32 bits", R"({"export_scale": 4294967296})", std::nullopt},
    {"last_style of 2^64", R"({"last_style": 18446744073709551616})", std::nullopt},
    {"bad field discards the rest", R"({"last_style": 4, "export_scale": true})", std::nullopt},
    {"null path", R"({"save_dir": null, "last_style": 2})", with([](Config& c) { c.last_style = 2; })},
    {"number for a path", R"({"save_dir": 5})", std::nullopt},
    {"object for a field", R"({"video_dir": {}})", std::nullopt},
    {"null for a number", R"({"last_style": null})", std::nullopt},
    {"duplicate key", R"({"last_style": 1, "last_style": 2})", std::nullopt},
    {"duplicate ignored key", R"({"x": 1, "x": 2, "last_style": 5})", with([](Config& c) { c.last_style = 5; })},
    {"key case matters", R"({"Last_style": 7})", Config{}},
    {"escaped key name", R"({"last\u005fstyle": 8, "onbo\u0061rded": true})",
     with([](Config& c) { c.last_style = 8, c.onboarded = true; })},
    {"escaped duplicate", R"({"last_style": 1, "last\u005fstyle": 2})", std::nullopt},
    {"array form", "[null, 4]", with([](Config& c) { c.last_style = 4; })},
    {"array of seven", R"(["a", 1, 2, true, true, "system", "b"])", with([](Config& c) {
         // Array elements fill fields in that order: shorter arrays set only the leading fields,
         // and an eighth element rejects the file.
         c.save_dir = u"a", c.last_style = 1, c.export_scale = 2, c.onboarded = true, c.record_gif = true,
         c.record_audio = "system", c.video_dir = u"b";
     })},
    {"array of eight", R"([null, 0, 1, false, false, "off", null, 1])", std::nullopt},
    {"array with trailing comma", "[null, 4,]", std::nullopt},
    {"array with a wrong type", R"([null, "4"])", std::nullopt},
    {"array element that is an array", "[[]]", std::nullopt},
    {"object with trailing comma", R"({"last_style": 1,})", std::nullopt},
    {"followed by a newline", "{\"last_style\": 1}\n", with([](Config& c) { c.last_style = 1; })},
    {"followed by text", "{\"last_style\": 1}x", std::nullopt},
    {"two values", "{} {}", std::nullopt},
    {"byte-order mark", "\xEF\xBB\xBF{}", std::nullopt},
    {"invalid UTF-8 in a string", "{\"record_audio\": \"\xFF\"}", std::nullopt},
    {"invalid UTF-8 in an ignored key", "{\"\xC0\xAF\": 1}", std::nullopt},
    {"not an object", "5", std::nullopt},
    {"string top value", "\"x\"", std::nullopt},
    {"comment", "{} // c", std::nullopt},
    {"deep nesting in an ignored value", "{\"x\": " + nested(100000) + ", \"last_style\": 9}",
     with([](Config& c) { c.last_style = 9; })},
    // The library's behaviour, kept: such files are unreadable.
    {"number beyond a double", R"({"x": 1e400})", std::nullopt},
    {"lone surrogate escape in an ignored value", R"({"x": "\ud800"})", std::nullopt},
    {"surrogate pair escape", R"({"save_dir": "\ud83d\ude00"})", with([](Config& c) { c.save_dir = u"\U0001F600"; })},
    {"escapes in a path", R"({"save_dir": "a\"b\\c\/d\u00e9\t"})",
     with([](Config& c) { c.save_dir = u"a\"b\\c/d\u00e9\t"; })},
    {"golden default file", default_file, Config{}},
};

TEST(ConfigRead, Table) {
    for (const ReadCase& c : read_cases) {
        // An expected nullopt means parse_config must refuse the text.
        EXPECT_EQ(parse_config(c.text), c.expected) << c.name;
    }
}

TEST(ConfigWrite, DefaultRecordGivesTheGoldenBytes) { EXPECT_EQ(format_config(Config{}), default_file); }

TEST(ConfigWrite, EscapesAndRoundTrips) {
    Config c;
    c.save_dir = u"D:\\x";
    c.video_dir = u"C:\\Users\\J\u00f6rg\\\U0001F3A5 \"clips\"/\x7f\x01\b\f\n\r\t";
    c.last_style = UINT64_MAX;
    c.export_scale = 4294967295u;
    c.record_audio = "syst\u00e8m";
    const auto text = format_config(c);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("save_dir": "D:\\x",)"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"video_dir\": \"C:\\\\Users\\\\J\xC3\xB6rg\\\\\xF0\x9F\x8E\xA5 "
                         "\\\"clips\\\"/\x7f\\u0001\\b\\f\\n\\r\\t\"\n}"),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find("\"last_style\": 18446744073709551615,"), std::string::npos);
    // The only CR in the record is inside video_dir and is escaped, so the output has LF line ends
    // only.
    EXPECT_EQ(text->find('\r'), std::string::npos);
    EXPECT_EQ(parse_config(*text), c);
}

TEST(ConfigWrite, RefusesAnUnpairedSurrogate) {
    Config c;
    // A lone high surrogate at the end of save_dir, then a lone low one alone in video_dir: either
    // refuses the whole record.
    c.save_dir = std::u16string(u"C:\\a") + char16_t(0xD800);
    EXPECT_FALSE(format_config(c));
    c.save_dir.reset();
    c.video_dir = std::u16string(1, char16_t(0xDC00));
    EXPECT_FALSE(format_config(c));
}

TEST(ConfigFolders, JoinAndDefaults) {
    // A separator is added only when the base does not already end in "\" or "/", and an empty
    // base gives the name alone.
    EXPECT_EQ(join_path(u"C:\\Users\\a\\Pictures", u"Zandroval"), u"C:\\Users\\a\\Pictures\\Zandroval");
    EXPECT_EQ(join_path(u"C:\\", u"Zandroval"), u"C:\\Zandroval");
    EXPECT_EQ(join_path(u"C:/x/", u"Zandroval"), u"C:/x/Zandroval");
    EXPECT_EQ(join_path(u"", u"Zandroval"), u"Zandroval");

    // With no chosen folder the name goes under the base, and with no base it goes under ".\". A
    // chosen folder, even an empty one, is used as it is.
    EXPECT_EQ(folder_with_default(std::nullopt, u"C:\\P"), u"C:\\P\\Zandroval");
    EXPECT_EQ(folder_with_default(std::nullopt, u""), u"Zandroval");
    EXPECT_EQ(folder_with_default(std::nullopt, std::nullopt), u".\\Zandroval");
    EXPECT_EQ(folder_with_default(u"", u"C:\\P"), u"");
    EXPECT_EQ(folder_with_default(u"E:\\mine", u"C:\\P"), u"E:\\mine");
}

}  // namespace
