#pragma once
// A small JSON tree for the tool's JSON printers: a root object takes named
// strings, numbers, objects and arrays, is printed as indented text and
// released with one call. Every container owns what was added to it.

#include <cstdint>

namespace nvmetool {

enum {
    JSON_KIND_STRING = 0,
    JSON_KIND_INTEGER = 1,
    JSON_KIND_FLOAT = 2,
    JSON_KIND_OBJECT = 3,
    JSON_KIND_ARRAY = 4,
    JSON_KIND_UINT = 5,
};

// Where a value hangs.
enum {
    JSON_IN_PAIR = 0,
    JSON_IN_ARRAY = 1,
};

// Result of an add whose container could not grow.
constexpr int JSON_ENOMEM = 12;

struct json_object;
struct json_array;
struct json_pair;

struct json_value {
    int type;
    union {
        int64_t integer_number;
        uint64_t uint_number;
        long double float_number;
        char* string;  // stored escaped
        json_object* object;
        json_array* array;
    };
    int parent_type;
    union {
        json_pair* parent_pair;
        json_array* parent_array;
    };
};

struct json_object {
    json_pair** pairs;
    int pair_cnt;
    json_value* parent;  // null for a root
};

struct json_array {
    json_value** values;
    int value_cnt;
    json_value* parent;  // null for a root
};

struct json_pair {
    char* name;  // stored escaped, like string values
    json_value* value;
    json_object* parent;
};

json_object* json_create_object();
json_array* json_create_array();

// Appends the pair (name, value of kind type). The one variadic argument
// follows the kind: const char* (0), int64_t (1), long double (2),
// json_object* (3), uint64_t (5) and json_array* for every other kind, which
// is then stored as an array. Objects and arrays are taken over. Returns 0,
// or JSON_ENOMEM with obj unchanged and the value released.
int json_object_add_value_type(json_object* obj, const char* name, int type, ...);
// As above for an array member, except that a float argument is a double.
int json_array_add_value_type(json_array* array, int type, ...);

// Typed forms of the two adds.
int json_object_add_value_string(json_object* obj, const char* name, const char* text);
int json_object_add_value_int(json_object* obj, const char* name, int64_t number);
int json_object_add_value_uint(json_object* obj, const char* name, uint64_t number);
int json_object_add_value_float(json_object* obj, const char* name, long double number);
int json_object_add_value_object(json_object* obj, const char* name, json_object* value);
int json_object_add_value_array(json_object* obj, const char* name, json_array* value);
int json_array_add_value_string(json_array* array, const char* text);
int json_array_add_value_int(json_array* array, int64_t number);
int json_array_add_value_uint(json_array* array, uint64_t number);
int json_array_add_value_float(json_array* array, double number);
int json_array_add_value_object(json_array* array, json_object* value);
int json_array_add_value_array(json_array* array, json_array* value);

// Prints obj and everything below it to print_stream(), without a line break
// after the closing brace. out is not used.
void json_print_object(const json_object* obj, void* out);
// Releases obj and everything below it; called once, on the root.
void json_free_object(json_object* obj);

}  // namespace nvmetool
