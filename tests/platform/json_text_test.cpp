// Reading JSON text: the plain reader builds the very document nlohmann's parser builds (types,
// doubles to the bit, strings to the byte), and everything it does not take is reported by the
// checking parse exactly as before.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"
#include "platform/level_json.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using nlohmann::json;

// Where two documents first differ in type or value ("" when they are the same), walked with a
// stack of its own since a test text nests 100,000 deep.
std::string firstDifference(const json& a, const json& b) {
    // Holds pointers into both documents, so nothing is copied and recursion can't exhaust the
    // call stack. Pairs are taken from the back, so of several differences the one reported need
    // not be the earliest in the text.
    std::vector<std::pair<const json*, const json*>> todo{{&a, &b}};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const std::string here = std::string(x->type_name()) + " against " + y->type_name();
        // Types are compared first because nlohmann's == treats numbers of different types as
        // equal: 1 and 1.0 would pass although one is an integer and the other a double.
        if (x->type() != y->type()) return "types differ: " + here;
        if (x->is_object()) {
            // Equal sizes are what lets the loop below test just one iterator for the end. The two
            // can go side by side because json keeps object keys sorted, whatever their order in
            // the text.
            if (x->size() != y->size()) return "object sizes differ";
            for (auto i = x->begin(), j = y->begin(); i != x->end(); ++i, ++j) {
                if (i.key() != j.key()) return "keys differ: " + i.key() + " against " + j.key();
                todo.push_back({&i.value(), &j.value()});
            }
        } else if (x->is_array()) {
            if (x->size() != y->size()) return "array sizes differ";
            for (std::size_t i = 0; i < x->size(); ++i) todo.push_back({&(*x)[i], &(*y)[i]});
        } else if (x->is_number_float()) {
            // Comparing the bits tells -0.0 from 0.0, which == does not, and catches a value that
            // is off by the last bit.
            if (std::bit_cast<std::uint64_t>(x->get<double>()) !=
                std::bit_cast<std::uint64_t>(y->get<double>()))
                return "doubles differ: " + x->dump() + " against " + y->dump();
        } else if (*x != *y) {
            // Reached by the remaining kinds: strings, integers, booleans and null, for which ==
            // is exact once the types agree.
            return "values differ: " + x->dump() + " against " + y->dump();
        }
    }
    return "";
}

// Gives `depth` empty arrays inside one another: a depth of 2 gives "[[]]".
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Builds a small level of three boxes at x = 0, 3 and 6. In nlohmann's brace lists, a list made up
// of pairs that start with a string becomes an object and other lists become arrays. The empty
// body is therefore written as json::object(), since bare braces would not give an object.
json boxLevel() {
    json objects = json::array();
    for (int i = 0; i < 3; ++i)
        objects.push_back({{"name", "Box"},
                           {"position", {static_cast<float>(i) * 3.0f, 0.5f}},
                           {"body", json::object()},
                           {"colliders", {{{"shape", "box"}, {"size", {1, 1}}}}}});
    return {{"objects", objects}};
}

struct ValidText {
    const char* name;
    std::string text;
    // False marks a text that json::parse accepts but readPlainJson must refuse, which leaves it
    // to parseJsonText to return the document all the same.
    bool plain = true;  // whether the plain reader takes it on its own
};

// Many rows sit on both sides of a limit. 18446744073709551615 still fits an unsigned 64-bit
// integer, while one more has to become a double. 9007199254740993 is 2^53 + 1: exact as an
// integer, but as a double it lies halfway between two values and rounds to the even one,
// 9007199254740992. The row with a NUL passes its length, 6, because a string built from the
// literal alone would stop at the NUL.
const ValidText kValid[] = {
    {"zero", "0"},
    {"negative zero", "-0"},
    {"negative zero as a double", "-0.0"},
    {"zero with an exponent", "0e0"},
    {"exponent", "1e5"},
    {"exponent with a plus", "1E+2"},
    {"negative fraction and exponent", "-1.5e-3"},
    {"a tenth", "[0.1, 0.2, 0.30000000000000004, 3.0]"},
    {"largest unsigned", "18446744073709551615"},
    {"one past the largest unsigned", "18446744073709551616"},
    {"smallest integer", "-9223372036854775808"},
    {"one below the smallest integer", "-9223372036854775809"},
    {"an integer of thirty digits", "123456789012345678901234567890"},
    {"largest double", "1.7976931348623157e308"},
    {"smallest normal double", "2.2250738585072014e-308"},
    {"subnormal double", "4.9e-324"},
    {"underflow to zero", "[1e-400, -1e-400]", false},
    {"long mantissa", "0.1000000000000000055511151231257827021181583404541015625000001"},
    {"halfway case", "9007199254740993"},
    {"halfway case as a double", "9007199254740993.0"},
    {"plain strings", R"(["", "plain", "with spaces"])"},
    {"escapes", R"("\"\\\/\b\f\n\r\t")"},
    {"unicode escapes", R"(["\u0041\u00e9\u20AC", "\u0000", "a\u001fb"])"},
    {"surrogate pairs", R"(["\ud83d\ude00", "\uD834\uDD1E", "x\uDBFF\uDFFFy"])"},
    {"raw UTF-8", "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\", \"\xEF\xBF\xBF\xF4\x8F\xBF\xBF\", \"\x7F\"]"},
    {"escapes and raw UTF-8 in keys", "{\"k\\u00e9y\": 1, \"\xC3\xA9\\n\": 2, \"a/b~c\": 3}"},
    {"byte order mark", "\xEF\xBB\xBF{\"a\": 1}"},
    {"byte order mark and whitespace", "\xEF\xBB\xBF \n[]"},
    {"empty containers", R"([{}, [], [[]], {"a": {}}, {"b": []}])"},
    {"literals", "[true, false, null]"},
    {"top-level literal", "null"},
    {"top-level string", R"("x")"},
    {"nesting", R"({"a": [{"b": [1, {"c": null}]}, [[2], [3, [4]]]], "d": {"e": {"f": "g"}}})"},
    {"unsorted keys", R"({"b": 1, "a": 2, "c": 3, "aa": 4, "": 5})"},
    {"whitespace everywhere", " \t\r\n{ \"a\" :\t[ 1 ,\r\n2 ] ,\"b\"\n:\r{ } } \n\t\r "},
    {"no whitespace", R"({"a":[1,2,{"b":-3}],"c":"d"})"},
    {"a level of boxes dumped with indent 1", boxLevel().dump(1)},
    {"100,000 nested arrays", nested(100000)},
    // nlohmann's lexer takes a NUL byte for the end of the text.
    {"NUL after the value", std::string("[1]\0 x", 6), false},
};

class PlainJsonValid : public ::testing::TestWithParam<ValidText> {};

// Checks two routes against json::parse: parseJsonText, which must give the same document with no
// problems, and readPlainJson alone. The second check is needed because parseJsonText would give
// the right document even if the plain reader refused the text.
TEST_P(PlainJsonValid, BuildsTheDocumentJsonParseBuilds) {
    const std::string& text = GetParam().text;
    const json expected = json::parse(text);
    Problems problems;
    const std::optional<json> doc = parseJsonText(text, "t.json", problems);
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(firstDifference(*doc, expected), "");
    // A number beyond a double's range, even one nlohmann takes as zero, is the checking parse's.
    const std::optional<json> plain = readPlainJson(text);
    // Compared with the flag in both directions, so a row marked false fails if the plain reader
    // starts to take it, and a row marked true fails if it stops.
    ASSERT_EQ(plain.has_value(), GetParam().plain);
    if (plain) {
        EXPECT_EQ(firstDifference(*plain, expected), "");
    }
}

// GoogleTest allows just letters, digits and underscores in these names, so other characters
// become underscores: "raw UTF-8" turns into "raw_UTF_8". Two rows must not end up with the same
// name after this.
INSTANTIATE_TEST_SUITE_P(Texts, PlainJsonValid, ::testing::ValuesIn(kValid), [](const auto& info) {
    std::string name;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// A minus sign makes the number a signed integer, even for -0, and its absence an unsigned one. A
// point or an exponent makes it a double, so 1e2 is one despite its whole value. Integers outside
// the 64-bit ranges become doubles too.
TEST(PlainJson, TypesNumbersAsJsonParseDoes) {
    const std::optional<json> doc =
        readPlainJson("[0, -0, 7, -7, 1.0, 1e2, 18446744073709551616, -9223372036854775809]");
    ASSERT_TRUE(doc.has_value());
    const json::value_t u = json::value_t::number_unsigned;
    const json::value_t i = json::value_t::number_integer;
    const json::value_t f = json::value_t::number_float;
    const std::vector<json::value_t> types = {u, i, u, i, f, f, f, f};
    for (std::size_t n = 0; n < types.size(); ++n) EXPECT_EQ((*doc)[n].type(), types[n]) << "element " << n;
    // This number is 2^64, which a double holds exactly, so the comparison needs no tolerance.
    EXPECT_EQ((*doc)[6].get<double>(), 18446744073709551616.0);
}

struct BadText {
    const char* name;
    std::string text;
    // The full text of the one problem expected. The part after the position is nlohmann's own
    // wording, so a library release that rewords its errors would fail these rows without any
    // change in the reader.
    std::string message;
};

// Columns count bytes from 1 and name the last byte read: in "[1,]" that is the bracket at column
// 4. When the text ends too early, the column is one past the end, so "{" gives 2 and the empty
// text gives 1. In "01" the 0 is already a complete number, so the error is the second number at
// column 2. The two overflow rows carry no position.
const BadText kBad[] = {
    {"empty", "",
     "malformed JSON at line 1, column 1: syntax error while parsing value - unexpected end of input; "
     "expected "
     "'[', '{', or a literal"},
    {"unclosed object", "{",
     "malformed JSON at line 1, column 2: syntax error while parsing object key - unexpected end of input; "
     "expected string literal"},
    {"trailing comma", "[1,]",
     "malformed JSON at line 1, column 4: syntax error while parsing value - unexpected ']'; expected '[', "
     "'{', "
     "or a literal"},
    {"missing colon", "{\"a\" 1}",
     "malformed JSON at line 1, column 6: syntax error while parsing object separator - unexpected number "
     "literal; expected ':'"},
    {"leading zero", "01",
     "malformed JSON at line 1, column 2: syntax error while parsing value - unexpected number literal; "
     "expected "
     "end of input"},
    {"point without digits", "1.",
     "malformed JSON at line 1, column 3: syntax error while parsing value - invalid number; expected digit "
     "after "
     "'.'; last read: '1.'"},
    {"no digit before the point", ".5",
     "malformed JSON at line 1, column 1: syntax error while parsing value - invalid literal; last read: "
     "'.'"},
    {"plus sign", "+1",
     "malformed JSON at line 1, column 1: syntax error while parsing value - invalid literal; last read: "
     "'+'"},
    {"minus alone", "-",
     "malformed JSON at line 1, column 2: syntax error while parsing value - invalid number; expected digit "
     "after "
     "'-'; last read: '-'"},
    {"exponent without digits", "1e",
     "malformed JSON at line 1, column 3: syntax error while parsing value - invalid number; expected '+', "
     "'-', or "
     "digit after exponent; last read: '1e'"},
    {"cut literal", "tru",
     "malformed JSON at line 1, column 4: syntax error while parsing value - invalid literal; last read: "
     "'tru'"},
    {"literal run on", "truex",
     "malformed JSON at line 1, column 5: syntax error while parsing value - invalid literal; last read: "
     "'truex'; "
     "expected end of input"},
    {"text after the value", "[1] x",
     "malformed JSON at line 1, column 5: syntax error while parsing value - invalid literal; last read: '1] "
     "x'; "
     "expected end of input"},
    {"second value", "{\"a\":1}}",
     "malformed JSON at line 1, column 8: syntax error while parsing value - unexpected '}'; expected end of "
     "input"},
    {"control character in a string", "\"a\tb\"",
     "malformed JSON at line 1, column 3: syntax error while parsing value - invalid string: control "
     "character "
     "U+0009 (HT) must be escaped to \\u0009 or \\t; last read: '\"a<U+0009>'"},
    {"unknown escape", "\"\\x\"",
     "malformed JSON at line 1, column 3: syntax error while parsing value - invalid string: forbidden "
     "character "
     "after backslash; last read: '\"\\x'"},
    {"short unicode escape", "\"\\u12\"",
     "malformed JSON at line 1, column 6: syntax error while parsing value - invalid string: '\\u' must be "
     "followed by 4 hex digits; last read: '\"\\u12\"'"},
    {"high surrogate alone", "\"\\ud800\"",
     "malformed JSON at line 1, column 8: syntax error while parsing value - invalid string: surrogate "
     "U+D800..U+DBFF "
     "must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
    {"high surrogate and a letter", "\"\\ud800\\u0041\"",
     "malformed JSON at line 1, column 13: syntax error while parsing value - invalid string: surrogate "
     "U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\\u0041'"},
    {"low surrogate alone", "\"\\udc00\"",
     "malformed JSON at line 1, column 7: syntax error while parsing value - invalid string: surrogate "
     "U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: '\"\\udc00'"},
    {"overlong UTF-8", "\"\xC0\xAF\"",
     "malformed JSON at line 1, column 2: syntax error while parsing value - invalid string: ill-formed "
     "UTF-8 byte; "
     "last read: '\"\xC0'"},
    {"UTF-8 surrogate", "\"\xED\xA0\x80\"",
     "malformed JSON at line 1, column 3: syntax error while parsing value - invalid string: ill-formed "
     "UTF-8 byte; "
     "last read: '\"\xED\xA0'"},
    {"UTF-8 above U+10FFFF", "\"\xF4\x90\x80\x80\"",
     "malformed JSON at line 1, column 3: syntax error while parsing value - invalid string: ill-formed "
     "UTF-8 byte; "
     "last read: '\"\xF4\x90'"},
    {"cut UTF-8", "\"\xE2\x82\"",
     "malformed JSON at line 1, column 4: syntax error while parsing value - invalid string: ill-formed "
     "UTF-8 byte; "
     "last read: '\"\xE2\x82\"'"},
    {"unterminated string", "\"abc",
     "malformed JSON at line 1, column 5: syntax error while parsing value - invalid string: missing closing "
     "quote; "
     "last read: '\"abc'"},
    {"cut byte order mark", "\xEF\xBB[]",
     "malformed JSON at line 1, column 3: syntax error while parsing value - invalid BOM; must be 0xEF 0xBB "
     "0xBF if "
     "given; last read: '\xEF\xBB['"},
    {"byte order mark after a space", " \xEF\xBB\xBF[]",
     "malformed JSON at line 1, column 2: syntax error while parsing value - invalid literal; last read: "
     "' \xEF'"},
    {"double overflow", "[1e400]", "malformed JSON: number overflow parsing '1e400'"},
    {"negative double overflow", "-1e400", "malformed JSON: number overflow parsing '-1e400'"},
    {"comment", "// note\n{}",
     "malformed JSON at line 1, column 1: syntax error while parsing value - invalid literal; last read: "
     "'/'"},
    {"single quotes", "{'a': 1}",
     "malformed JSON at line 1, column 2: syntax error while parsing object key - invalid literal; last "
     "read: "
     "'{''; expected string literal"},
    {"vertical tab", "\v{}",
     "malformed JSON at line 1, column 1: syntax error while parsing value - invalid literal; last read: "
     "'<U+000B>'"},
    {"deep and unclosed", std::string(100000, '['),
     "malformed JSON at line 1, column 100001: syntax error while parsing value - unexpected end of input; "
     "expected '[', '{', or a literal"},
};

class PlainJsonBad : public ::testing::TestWithParam<BadText> {};

// readPlainJson has no place to report anything, so it just returns no value. parseJsonText must
// then also return no document, but with exactly one problem that names the file it was given.
TEST_P(PlainJsonBad, IsLeftToTheCheckingParseAndReportedAsBefore) {
    const BadText& row = GetParam();
    EXPECT_FALSE(readPlainJson(row.text).has_value());
    Problems problems;
    EXPECT_FALSE(parseJsonText(row.text, "scenes/bad.json", problems).has_value());
    // An assertion rather than an expectation, because the lines below read problems[0], which an
    // empty list does not have.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "scenes/bad.json");
    // The pointer stays empty because no document came out of the text for it to point into; where
    // there is a position, the message carries it.
    EXPECT_EQ(problems[0].pointer, "");
    EXPECT_EQ(problems[0].message, row.message);
}

// Applies the same naming rule as the valid texts: "UTF-8 above U+10FFFF" becomes
// "UTF_8_above_U_10FFFF".
INSTANTIATE_TEST_SUITE_P(Texts, PlainJsonBad, ::testing::ValuesIn(kBad), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

struct DuplicateText {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> problems;  // pointer, message
};

// A key is reported at each repeat, so three uses of "k" give two problems with the same pointer.
// The order is that in which the repeats appear in the text, so "/b/c" comes before the second
// "a". Pointers use JSON Pointer escapes, "~1" for a slash and "~0" for a tilde, which turns
// "a/b~" into "a~1b~0". Keys are compared after decoding, so an escaped and a raw é are the same
// key.
const DuplicateText kDuplicates[] = {
    {"top level",
     R"({"a": 1, "b": 2, "a": 3})",
     {{"/a", R"(duplicate key "a" (a key may appear only once in an object))"}}},
    {"in file order, nested first",
     R"({"a": 1, "b": {"c": 1, "c": [2]}, "a": {"x": 0}})",
     {{"/b/c", R"(duplicate key "c" (a key may appear only once in an object))"},
      {"/a", R"(duplicate key "a" (a key may appear only once in an object))"}}},
    {"three times",
     R"({"k": 1, "k": 2, "k": 3})",
     {{"/k", R"(duplicate key "k" (a key may appear only once in an object))"},
      {"/k", R"(duplicate key "k" (a key may appear only once in an object))"}}},
    {"inside an array",
     R"([{"x": 1}, [0, {"x": 1, "x": 2}]])",
     {{"/1/1/x", R"(duplicate key "x" (a key may appear only once in an object))"}}},
    {"key needing pointer escapes",
     R"({"o": {"a/b~": 1, "a/b~": 2}})",
     {{"/o/a~1b~0", R"(duplicate key "a/b~" (a key may appear only once in an object))"}}},
    {"spelt two ways",
     R"({"\u00e9": 1, "é": 2})",
     {{"/\xC3\xA9", "duplicate key \"\xC3\xA9\" (a key may appear only once in an object)"}}},
};

class PlainJsonDuplicates : public ::testing::TestWithParam<DuplicateText> {};

// Unlike a malformed text, a duplicate key gives both a document and problems, so a caller can't
// take a returned document as proof that the text had none. The plain reader refuses these texts,
// and the checking parse keeps what json::parse keeps, the last value: "a" is 3 in the first row.
TEST_P(PlainJsonDuplicates, KeepTheLastValueAndAreReportedInFileOrder) {
    const DuplicateText& row = GetParam();
    EXPECT_FALSE(readPlainJson(row.text).has_value());
    Problems problems;
    const std::optional<json> doc = parseJsonText(row.text, "scenes/dup.json", problems);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(firstDifference(*doc, json::parse(row.text)), "");
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(problems.size(), row.problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i].file, "scenes/dup.json");
        EXPECT_EQ(problems[i].pointer, row.problems[i].first);
        EXPECT_EQ(problems[i].message, row.problems[i].second);
    }
}

// Row names pass through the same replacement here, so "in file order, nested first" becomes
// "in_file_order__nested_first".
INSTANTIATE_TEST_SUITE_P(Texts, PlainJsonDuplicates, ::testing::ValuesIn(kDuplicates), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// "a", "ab" and "abc" each begin the next one and come out of order, so a duplicate check that
// compared just the shared length would refuse this text.
TEST(PlainJson, KeysSpeltTheSameOnlyByPrefixAreNotDuplicates) {
    const std::optional<json> doc = readPlainJson(R"({"ab": 1, "a": 2, "abc": 3, "b": 4})");
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->size(), 4u);
    // The expected text lists the keys in another order, which makes no difference since both
    // documents hold them sorted.
    EXPECT_EQ(firstDifference(*doc, json::parse(R"({"a": 2, "ab": 1, "abc": 3, "b": 4})")), "");
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
