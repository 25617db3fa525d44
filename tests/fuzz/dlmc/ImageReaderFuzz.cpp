// The image reader and the checks on what it read: the bytes become an image
// file, their head also a firmware revision and a capacity.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "image_policy.h"
#include "libdlmc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char path[64];
    if (path[0] == '\0') std::snprintf(path, sizeof path, "/tmp/dlmc-image-fuzz.%d", static_cast<int>(getpid()));
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    bin_info image{};
    std::snprintf(image.bin_path, sizeof image.bin_path, "%s", path);
    if (!get_bin_info(&image)) std::abort();
    if (image.bin_size != size || (size > 0 && std::memcmp(image.bin_data, data, size) != 0)) std::abort();
    for (int mode : {3, 7}) {
        image_check check = check_image_size(mode, image.bin_size);
        if (check == IMAGE_OK && (image.bin_size == 0 || image.bin_size % 512 != 0)) std::abort();
    }
    std::free(image.bin_data);

    char fw[10] = {};
    std::memcpy(fw, data, size < 8 ? size : 8);
    float gb = 0;
    if (size >= 12) std::memcpy(&gb, data + 8, sizeof gb);
    char out[128];
    if (make_default_bin_path(fw, gb, out, sizeof out)) {
        if (std::strstr(out, "..") != nullptr || std::strchr(out + 2, '/') != out + 10) std::abort();
    }
    rtrim(fw);
    return 0;
}
