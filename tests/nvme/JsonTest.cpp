/*
 * Tests the JSON writer by building trees through the create and add calls, printing them into a
 * Capture, and then comparing the exact text or parsing it back with nlohmann::json. Other checks
 * cover how numbers of each kind are formatted, how strings are escaped, how kinds outside the
 * table are handled, and the parent links each node gets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "JsonCapture.h"
#include "nvme/json.h"

using namespace nvmetool;
using nvmetool_test::Capture;

namespace {

// Frees the tree after printing, so each root can be printed only once. The string comes from the
// capture, which is still installed at that point.
std::string printed(json_object* root) {
    Capture capture;
    json_print_object(root, nullptr);
    json_free_object(root);
    return capture.out();
}

TEST(JsonWriter, PrintsTheWorkedExampleAndAnEmptyRoot) {
    json_object* root = json_create_object();
    json_object_add_value_string(root, "a", "x");
    json_object_add_value_int(root, "n", 5);
    json_array* list = json_create_array();
    json_array_add_value_uint(list, 7);
    json_object_add_value_array(root, "l", list);
    EXPECT_EQ(printed(root),
              "{\n"
              "  \"a\" : \"x\",\n"
              "  \"n\" : 5,\n"
              "  \"l\" : [\n"
              "    7\n"
              "  ]\n"
              "}");
    // An empty container prints its braces on separate lines with a blank line between them.
    EXPECT_EQ(printed(json_create_object()), "{\n\n}");
}

TEST(JsonWriter, IndentsNestedContainersByTheirDepth) {
    json_object* root = json_create_object();
    json_object* one = json_create_object();
    json_object* two = json_create_object();
    json_object_add_value_uint(two, "deep", 1);
    json_object_add_value_object(one, "two", two);
    json_object_add_value_object(root, "one", one);
    json_array* outer = json_create_array();
    // An empty array nested in another prints as an opening bracket, a blank line with no indent,
    // then its closing bracket at its own depth.
    json_array_add_value_array(outer, json_create_array());
    json_object* member = json_create_object();
    json_object_add_value_int(member, "m", -1);
    json_array_add_value_object(outer, member);
    json_object_add_value_array(root, "outer", outer);
    EXPECT_EQ(printed(root),
              "{\n"
              "  \"one\" : {\n"
              "    \"two\" : {\n"
              "      \"deep\" : 1\n"
              "    }\n"
              "  },\n"
              "  \"outer\" : [\n"
              "    [\n"
              "\n"
              "    ],\n"
              "    {\n"
              "      \"m\" : -1\n"
              "    }\n"
              "  ]\n"
              "}");
}

// Floats of either width print with six decimals. The 64-bit extremes print with all their digits,
// so no value passes through a double.
TEST(JsonWriter, PrintsNumbersInTheirKindsFormats) {
    json_object* root = json_create_object();
    json_object_add_value_float(root, "f", 1.5L);
    json_object_add_value_uint(root, "u", UINT64_MAX);
    json_object_add_value_int(root, "i", INT64_MIN);
    json_array* list = json_create_array();
    json_array_add_value_float(list, 1.5);
    json_array_add_value_type(list, JSON_KIND_FLOAT, 0.25);
    json_object_add_value_array(root, "l", list);
    json_object_add_value_type(root, "v", JSON_KIND_FLOAT, 2.0L);
    EXPECT_EQ(printed(root),
              "{\n"
              "  \"f\" : 1.500000,\n"
              "  \"u\" : 18446744073709551615,\n"
              "  \"i\" : -9223372036854775808,\n"
              "  \"l\" : [\n"
              "    1.500000,\n"
              "    0.250000\n"
              "  ],\n"
              "  \"v\" : 2.000000\n"
              "}");
}

// Every string goes out as JSON text whatever bytes it holds, as a value and
// as a pair name alike.
TEST(JsonWriter, EscapedStringsParseBackUnchanged) {
    // Covers the empty string, quotes, backslashes (one at the end and one before a quote), the
    // common control characters, and raw bytes 0x01, 0x1f and 0x7f. The length is given because
    // the bytes are not text literals.
    const std::string cases[] = {
        "",
        "plain text",
        "say \"hi\"",
        "back\\slash\\",
        "\\\"",
        "tab\tline\nreturn\r",
        std::string("\x01\x1f\x7f", 3),
        "\"",
    };
    for (const std::string& text : cases) {
        // The dump shows the failing case in escaped form, so control bytes stay readable in the
        // test log.
        SCOPED_TRACE(nlohmann::json(text).dump());
        json_object* root = json_create_object();
        // Uses the same text as the pair name and as the value, so escaping is checked on both
        // paths.
        json_object_add_value_string(root, text.c_str(), text.c_str());
        json_array* list = json_create_array();
        json_array_add_value_string(list, text.c_str());
        json_object_add_value_array(root, "list", list);
        const nlohmann::json parsed = nlohmann::json::parse(printed(root));
        // Two members: the text as a key, and "list". No case equals "list", so the two never
        // collide.
        ASSERT_EQ(parsed.size(), 2u);
        ASSERT_TRUE(parsed.contains(text));
        EXPECT_EQ(parsed[text].get<std::string>(), text);
        EXPECT_EQ(parsed["list"][0].get<std::string>(), text);
    }
}

TEST(JsonWriter, ControlBytesBecomeUnicodeEscapesAndHighBytesStayRaw) {
    json_object* root = json_create_object();
    json_object_add_value_string(root, "k", "a\x01\nb \xc3\xa9\xff");
    EXPECT_EQ(printed(root), "{\n  \"k\" : \"a\\u0001\\u000ab \xc3\xa9\xff\"\n}");
}

TEST(JsonWriter, KindsOutsideTheTableAreStoredAsArrays) {
    // Each of these kind numbers lies outside the writer's kinds: one just past them, one far
    // past, and one negative.
    for (int kind : {6, 42, -1}) {
        json_object* root = json_create_object();
        json_array* list = json_create_array();
        json_array_add_value_uint(list, 3);
        // A kind outside the table is still accepted with result 0, and the argument is taken as
        // an array.
        ASSERT_EQ(json_object_add_value_type(root, "x", kind, list), 0);
        EXPECT_EQ(root->pairs[0]->value->type, JSON_KIND_ARRAY);
        EXPECT_EQ(list->parent, root->pairs[0]->value);

        json_array* member = json_create_array();
        json_array* holder = json_create_array();
        ASSERT_EQ(json_array_add_value_type(holder, kind, member), 0);
        EXPECT_EQ(holder->values[0]->type, JSON_KIND_ARRAY);
        json_object_add_value_array(root, "y", holder);
        // Both stored arrays print as ordinary arrays, one holding 3 and the other holding an
        // empty array.
        EXPECT_EQ(printed(root), "{\n  \"x\" : [\n    3\n  ],\n  \"y\" : [\n    [\n\n    ]\n  ]\n}");
    }
}

// Each pair points at its object, each value records whether it hangs in a pair or an array and
// which one, and each nested container points back at the value that wraps it.
TEST(JsonWriter, LinksEveryValueToWhereItHangs) {
    json_object* root = json_create_object();
    json_array* list = json_create_array();
    json_object_add_value_array(root, "l", list);
    json_object* inner = json_create_object();
    json_array_add_value_object(list, inner);
    json_object_add_value_string(inner, "s", "t");

    json_pair* pair = root->pairs[0];
    EXPECT_EQ(pair->parent, root);
    EXPECT_EQ(pair->value->parent_type, JSON_IN_PAIR);
    EXPECT_EQ(pair->value->parent_pair, pair);
    EXPECT_EQ(list->parent, pair->value);
    ASSERT_EQ(list->value_cnt, 1);
    EXPECT_EQ(list->values[0]->parent_type, JSON_IN_ARRAY);
    EXPECT_EQ(list->values[0]->parent_array, list);
    EXPECT_EQ(inner->parent, list->values[0]);
    EXPECT_EQ(root->parent, nullptr);
    // The whole tree goes with its root (the leak checker of the sanitizer
    // build sees any node left behind).
    json_free_object(root);
}

}  // namespace
