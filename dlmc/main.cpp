// dlmc: downloads a microcode image to a SATA drive.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_policy.h"
#include "libdlmc.h"
#include "options.h"
#include "os_linux.h"

namespace {

const char* const kCyan = "\x1b[1;36m";
const char* const kRed = "\x1b[1;31m";
const char* const kGreen = "\x1b[1;32m";
const char* const kBlue = "\x1b[1;34m";
const char* const kReset = "\x1b[m";
const char* const kNoSuitableFw = "It is the latest FW or cannot find the suitable FW!!";
const char* const kDownloadFail = "Download Microcode fail !! ";

// The colour goes out first. The reset follows the newline, so the next output starts uncoloured.
__attribute__((format(printf, 2, 3))) void color_line(const char* color, const char* format, ...) {
    std::fputs(color, stdout);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n%s", kReset);
}

void rule(char c) {
    for (int i = 0; i < 60; ++i) std::putchar(c);
    std::putchar('\n');
}

void show_usage(const char* program) {
    std::printf("Syntax: %s [-option ...] \n", program);
    std::printf("Sample: %s -d /dev/sda   \n", program);
    std::printf("Option:                  \n");
    std::printf("  -d : device            \n");
    std::printf("  -f : FW bin file       \n");
    std::printf("  -v : FW verify         \n");
}

void show_identity(const char* color, const dlmc_dev_info& info) {
    color_line(color, "Model Name : %s ", info.model_name);
    color_line(color, "Serial Num : %s ", info.serial_num);
    color_line(color, "FW Version : %s ", info.fw_version);
}

// The image stays in memory for the whole run.
struct image_holder {
    bin_info image;
    image_holder() { std::memset(&image, 0, sizeof image); }
    ~image_holder() { std::free(image.bin_data); }
    image_holder(const image_holder&) = delete;
    image_holder& operator=(const image_holder&) = delete;
};

// The order is banner, options, IDENTIFY, image path, image read, revision check, size check,
// write protect, download and a second IDENTIFY. Each failed step prints its message and ends the
// run.
void run(int argc, char** argv) {
    rule('*');
    std::printf("* Halvorne Microcode Download %s            %s *\n", get_lib_ver(), get_build_date());
    rule('*');

    dlmc_dev_info info;
    std::memset(&info, 0, sizeof info);
    image_holder holder;
    bin_info& image = holder.image;
    dlmc_args args;
    if (!parse_options(argc, argv, &args)) {
        show_usage(argc > 0 && argv[0] != nullptr ? argv[0] : "dlmc");
        return;
    }

    // get_devic_info returns 0 only when both IDENTIFY and SMART READ DATA succeeded, so only then
    // is the identity printed.
    if (get_devic_info(args.dev_path, &info) == 0) {
        show_identity(kCyan, info);
        color_line(kCyan, "Capacity   : %f ", static_cast<double>(info.capacity_gb));
        if (info.dlmc_support) {
            color_line(kCyan, "MCDL Mode  : %d ", info.dlmc_mode);
        } else {
            std::printf("%sDOWNLOAD MICROCODE : not supported by device\n", kRed);
        }
    }
    // A failed IDENTIFY leaves the record zero: no support, no download.
    if (!info.dlmc_support) return;

    if (args.default_name) {
        if (!make_default_bin_path(info.fw_version, info.capacity_gb, image.bin_path, sizeof image.bin_path)) {
            color_line(kGreen, "%s", kNoSuitableFw);
            return;
        }
    } else {
        // Both buffers are 128 bytes, and parse_options zero-fills its copy, so the copied path
        // stays terminated.
        std::memcpy(image.bin_path, args.bin_path, sizeof image.bin_path);
    }
    if (image.bin_path[0] == '\0') return;

    // A missing default image reads as "no suitable firmware", while an explicit -f file that
    // cannot be read is reported by name.
    if (!get_bin_info(&image)) {
        if (args.default_name) {
            color_line(kGreen, "%s", kNoSuitableFw);
        } else {
            color_line(kRed, "Open %s file fail !! ", image.bin_path);
        }
        return;
    }

    // rtrim cuts the trailing padding from the revision in place before it is compared. A drive
    // that already runs the -v revision is left alone.
    if (args.verify && std::strcmp(args.verify_fw, rtrim(info.fw_version)) == 0) {
        color_line(kGreen, "%s", kNoSuitableFw);
        return;
    }

    // The size is checked before anything is sent, so an image that does not fit never triggers
    // the write-protect request.
    image_check check = check_image_size(info.dlmc_mode, image.bin_size);
    if (check != IMAGE_OK) {
        color_line(kRed, "Bin file %s %s ", image.bin_path, image_check_text(check));
        color_line(kRed, "%s", kDownloadFail);
        return;
    }

    // A failure here is only logged by set_write_protect, and the download goes ahead anyway.
    set_write_protect(args.dev_path, 1);
    if (download_microcode(args.dev_path, info.dlmc_mode, image) != 0) {
        color_line(kRed, "%s", kDownloadFail);
        return;
    }

    // Reads the identity again so that the revision shown is the drive's after the download. The
    // return value is not checked.
    get_devic_info(args.dev_path, &info);
    rule('-');
    color_line(kGreen, "Download Microcode done !! ");
    show_identity(kBlue, info);
}

}  // namespace

// The exit code is 0 on every path; outcomes are reported only as printed text.
int main(int argc, char** argv) {
    run(argc, argv);
    return 0;
}
