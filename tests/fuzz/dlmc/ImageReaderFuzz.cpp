// The image reader and the checks on what it read: the bytes become an image
// file, their head also a firmware revision and a capacity.
#include <sys/mman.h>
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
    // The image lives in memory and is reached by its descriptor's path, so a
    // run leaves no file behind.
    static int image_fd = -1;
    static char path[64];
    if (image_fd < 0) {
        image_fd = memfd_create("dlmc-image-fuzz", 0);
        if (image_fd < 0) std::abort();
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", image_fd);
    }
    if (ftruncate(image_fd, 0) != 0) std::abort();
    if (size > 0 && pwrite(image_fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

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
