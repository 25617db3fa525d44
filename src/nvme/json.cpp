/*
 * Builds, prints and frees the JSON tree declared in json.h. Nodes come from calloc through
 * checked_calloc, which aborts on failure, so creation never returns null; only growing a pair or
 * member list can fail, and that failure is reported as JSON_ENOMEM. Each value records its kind
 * and, through parent_type, whether it hangs in a pair or an array; the level functions follow
 * these links up to a root to work out the indentation. Strings and names are escaped once when
 * added, so printing writes them as stored.
 */
#include "nvme/json.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {

// Called by checked_calloc and strdup_escape; there is no recovery from a failed node or string.
[[noreturn]] void fail_and_notify() {
    std::fputs("Allocation of memory for json object failed, aborting.\n", complaint_stream());
    std::abort();
}

// The memory is zeroed, so counts start at 0, list pointers at null, and a new object or array has
// no parent.
void* checked_calloc(size_t size) {
    void* p = std::calloc(1, size);
    if (!p) {
        fail_and_notify();
    }
    return p;
}

// A quote or backslash gets a backslash in front; bytes below 20h become
// \u00XX so that the output stays JSON whatever the device put into a field.
// Everything else, bytes 80h-FFh included, is copied as it is.
char* strdup_escape(const char* text) {
    // The first pass sizes the copy: one extra byte for an escaped quote or backslash, and five
    // for a control byte, which grows from 1 to 6 bytes. Example: a, quote, b, newline has length
    // 4 and extra 1+5, so 11 bytes are allocated for the 10 output characters and the terminator.
    size_t extra = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            extra += 1;
        } else if (*p < 0x20) {
            extra += 5;
        }
    }
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + extra + 1));
    if (!copy) {
        fail_and_notify();
    }
    char* out = copy;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            *out++ = '\\';
            *out++ = static_cast<char>(*p);
        } else if (*p < 0x20) {
            static const char hex[] = "0123456789abcdef";
            std::memcpy(out, "\\u00", 4);
            out[4] = hex[*p >> 4];
            out[5] = hex[*p & 0xF];
            out += 6;
        } else {
            *out++ = static_cast<char>(*p);
        }
    }
    *out = '\0';
    return copy;
}

// Only the kind is set here; the caller fills in the payload, and add_pair or add_member sets the
// parent link.
json_value* new_value(int type) {
    json_value* value = static_cast<json_value*>(checked_calloc(sizeof(json_value)));
    value->type = type;
    return value;
}

json_value* json_create_value_string(const char* text) {
    json_value* value = new_value(JSON_KIND_STRING);
    value->string = strdup_escape(text);
    return value;
}

// The back link from object to value is how json_object_level finds the depth of a nested object.
json_value* value_of_object(json_object* object) {
    json_value* value = new_value(JSON_KIND_OBJECT);
    value->object = object;
    object->parent = value;
    return value;
}

json_value* value_of_array(json_array* array) {
    json_value* value = new_value(JSON_KIND_ARRAY);
    value->array = array;
    array->parent = value;
    return value;
}

// Kinds outside the table are stored as arrays, the argument they take.
int stored_kind(int type) { return (type >= JSON_KIND_STRING && type <= JSON_KIND_UINT) ? type : JSON_KIND_ARRAY; }

// The value of one add from its variadic argument; a float comes as long
// double for a pair and as double for an array member.
json_value* value_from_args(int type, va_list args, bool float_is_double) {
    json_value* value = nullptr;
    // Each va_arg type must match what the caller passed: int64_t, uint64_t, a pointer, or a long
    // double or double for a float.
    switch (stored_kind(type)) {
        case JSON_KIND_STRING:
            value = json_create_value_string(va_arg(args, const char*));
            break;
        case JSON_KIND_INTEGER:
            value = new_value(JSON_KIND_INTEGER);
            value->integer_number = va_arg(args, int64_t);
            break;
        case JSON_KIND_UINT:
            value = new_value(JSON_KIND_UINT);
            value->uint_number = va_arg(args, uint64_t);
            break;
        case JSON_KIND_FLOAT:
            value = new_value(JSON_KIND_FLOAT);
            // The array path reads a double and the pair path reads a long double; both are stored
            // in the long double field.
            value->float_number = float_is_double ? va_arg(args, double) : va_arg(args, long double);
            break;
        case JSON_KIND_OBJECT:
            value = value_of_object(va_arg(args, json_object*));
            break;
        default:
            value = value_of_array(va_arg(args, json_array*));
            break;
    }
    return value;
}

// Declared ahead because free_array and json_free_value call each other.
void json_free_value(json_value* value);

// Frees each member tree first, then the pointer list, then the array itself.
void free_array(json_array* array) {
    for (int i = 0; i < array->value_cnt; ++i) {
        json_free_value(array->values[i]);
    }
    std::free(array->values);
    std::free(array);
}

// Numbers own nothing, so only strings, objects and arrays release a payload before the value
// itself is freed.
void json_free_value(json_value* value) {
    switch (value->type) {
        case JSON_KIND_STRING:
            std::free(value->string);
            break;
        case JSON_KIND_OBJECT:
            json_free_object(value->object);
            break;
        case JSON_KIND_ARRAY:
            free_array(value->array);
            break;
        default:
            break;
    }
    std::free(value);
}

// Takes ownership of value in every case: if realloc fails, the value, name and pair are freed and
// obj is left as it was. The list grows by one slot per add.
int add_pair(json_object* obj, const char* name, json_value* value) {
    json_pair* pair = static_cast<json_pair*>(checked_calloc(sizeof(json_pair)));
    pair->name = strdup_escape(name);
    pair->value = value;
    pair->parent = obj;
    void* grown = std::realloc(obj->pairs, sizeof(json_pair*) * (obj->pair_cnt + 1));
    if (!grown) {
        json_free_value(value);
        std::free(pair->name);
        std::free(pair);
        return JSON_ENOMEM;
    }
    obj->pairs = static_cast<json_pair**>(grown);
    obj->pairs[obj->pair_cnt++] = pair;
    // Parent links are set only once the pair is in the list.
    value->parent_type = JSON_IN_PAIR;
    value->parent_pair = pair;
    return 0;
}

// Ownership works as in add_pair: a value that cannot be added is freed, and array is left
// unchanged.
int add_member(json_array* array, json_value* value) {
    void* grown = std::realloc(array->values, sizeof(json_value*) * (array->value_cnt + 1));
    if (!grown) {
        json_free_value(value);
        return JSON_ENOMEM;
    }
    array->values = static_cast<json_value**>(grown);
    array->values[array->value_cnt++] = value;
    value->parent_type = JSON_IN_ARRAY;
    value->parent_array = array;
    return 0;
}

// Depth of the container a value belongs to: 0 for a root.
int json_value_level(const json_value* value);

// A root has no parent value and sits at level 0; a nested container is one deeper than the
// container holding its value. Example: in {"a": {"b": [1]}} the inner object is at level 1 and
// the array at level 2.
int json_object_level(const json_object* obj) { return obj->parent ? json_value_level(obj->parent) + 1 : 0; }

int json_array_level(const json_array* array) { return array->parent ? json_value_level(array->parent) + 1 : 0; }

// A pair sits at the level of its object.
int json_pair_level(const json_pair* pair) { return json_object_level(pair->parent); }

// Reads the union member that parent_type selects; add_pair or add_member sets both.
int json_value_level(const json_value* value) {
    return value->parent_type == JSON_IN_PAIR ? json_pair_level(value->parent_pair)
                                              : json_array_level(value->parent_array);
}

// Two spaces per level.
void json_print_level(int level, FILE* out) {
    for (int i = 0; i < level; ++i) {
        std::fputs("  ", out);
    }
}

void print_object(const json_object* obj, FILE* out);
void print_array(const json_array* array, FILE* out);

// Strings are printed between quotes with no further escaping because they were escaped when
// stored; %Lf prints floats with six decimals.
void json_print_value(const json_value* value, FILE* out) {
    switch (value->type) {
        case JSON_KIND_STRING:
            std::fprintf(out, "\"%s\"", value->string);
            break;
        case JSON_KIND_INTEGER:
            std::fprintf(out, "%lld", static_cast<long long>(value->integer_number));
            break;
        case JSON_KIND_FLOAT:
            std::fprintf(out, "%Lf", value->float_number);
            break;
        case JSON_KIND_OBJECT:
            print_object(value->object, out);
            break;
        case JSON_KIND_ARRAY:
            print_array(value->array, out);
            break;
        case JSON_KIND_UINT:
            std::fprintf(out, "%llu", static_cast<unsigned long long>(value->uint_number));
            break;
        default:
            break;
    }
}

// Pairs are indented at level+1 and the closing brace at level, and the first pair has no comma
// before it. An empty object prints "{", an empty line, then "}".
void print_object(const json_object* obj, FILE* out) {
    const int level = json_object_level(obj);
    std::fputs("{\n", out);
    for (int i = 0; i < obj->pair_cnt; ++i) {
        if (i) {
            std::fputs(",\n", out);
        }
        json_print_level(level + 1, out);
        std::fprintf(out, "\"%s\" : ", obj->pairs[i]->name);
        json_print_value(obj->pairs[i]->value, out);
    }
    std::fputs("\n", out);
    json_print_level(level, out);
    std::fputs("}", out);
}

// Uses the same layout as print_object, without names.
void print_array(const json_array* array, FILE* out) {
    const int level = json_array_level(array);
    std::fputs("[\n", out);
    for (int i = 0; i < array->value_cnt; ++i) {
        if (i) {
            std::fputs(",\n", out);
        }
        json_print_level(level + 1, out);
        json_print_value(array->values[i], out);
    }
    std::fputs("\n", out);
    json_print_level(level, out);
    std::fputs("]", out);
}

}  // namespace

// A new root with no pairs and no parent.
json_object* json_create_object() { return static_cast<json_object*>(checked_calloc(sizeof(json_object))); }

json_array* json_create_array() { return static_cast<json_array*>(checked_calloc(sizeof(json_array))); }

// The float argument is read here as a long double.
int json_object_add_value_type(json_object* obj, const char* name, int type, ...) {
    va_list args;
    va_start(args, type);
    json_value* value = value_from_args(type, args, false);
    va_end(args);
    return add_pair(obj, name, value);
}

int json_array_add_value_type(json_array* array, int type, ...) {
    va_list args;
    va_start(args, type);
    json_value* value = value_from_args(type, args, true);
    va_end(args);
    return add_member(array, value);
}

int json_object_add_value_string(json_object* obj, const char* name, const char* text) {
    return add_pair(obj, name, json_create_value_string(text));
}

// number is passed as int64_t, which matches the va_arg read in value_from_args.
int json_object_add_value_int(json_object* obj, const char* name, int64_t number) {
    return json_object_add_value_type(obj, name, JSON_KIND_INTEGER, number);
}

int json_object_add_value_uint(json_object* obj, const char* name, uint64_t number) {
    return json_object_add_value_type(obj, name, JSON_KIND_UINT, number);
}

int json_object_add_value_float(json_object* obj, const char* name, long double number) {
    return json_object_add_value_type(obj, name, JSON_KIND_FLOAT, number);
}

int json_object_add_value_object(json_object* obj, const char* name, json_object* value) {
    return add_pair(obj, name, value_of_object(value));
}

int json_object_add_value_array(json_object* obj, const char* name, json_array* value) {
    return add_pair(obj, name, value_of_array(value));
}

int json_array_add_value_string(json_array* array, const char* text) {
    return add_member(array, json_create_value_string(text));
}

int json_array_add_value_int(json_array* array, int64_t number) {
    return json_array_add_value_type(array, JSON_KIND_INTEGER, number);
}

int json_array_add_value_uint(json_array* array, uint64_t number) {
    return json_array_add_value_type(array, JSON_KIND_UINT, number);
}

// The double goes through the variadic call as a double, and the array path reads it that way.
int json_array_add_value_float(json_array* array, double number) {
    return json_array_add_value_type(array, JSON_KIND_FLOAT, number);
}

int json_array_add_value_object(json_array* array, json_object* value) {
    return add_member(array, value_of_object(value));
}

int json_array_add_value_array(json_array* array, json_array* value) {
    return add_member(array, value_of_array(value));
}

// Always prints to print_stream(). The indent of obj comes from its parent links, so a nested
// object prints at its nested depth.
void json_print_object(const json_object* obj, void* /*out*/) { print_object(obj, print_stream()); }

// Each value goes through json_free_value, which frees nested objects and arrays all the way down.
void json_free_object(json_object* obj) {
    for (int i = 0; i < obj->pair_cnt; ++i) {
        json_free_value(obj->pairs[i]->value);
        std::free(obj->pairs[i]->name);
        std::free(obj->pairs[i]);
    }
    std::free(obj->pairs);
    std::free(obj);
}

}  // namespace nvmetool
