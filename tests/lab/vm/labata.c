/* Guest probe of the emulated machine: sends ATA PASS-THROUGH(16) through SG_IO, which busybox cannot.
 *
 *   labata identify NODE   model, serial, firmware, WWN words 108-111 and sector count of IDENTIFY DEVICE
 *   labata refused NODE    SMART READ LOG A0h, which the emulated drives abort: SG_IO status and sense bytes
 */
#include <fcntl.h>
#include <scsi/sg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

/* Both commands move one 512-byte sector; kSenseBytes sizes the sense buffer the driver may fill. */
enum { kSector = 512, kSenseBytes = 32 };

/* The sense buffer sits in the same object as the header, so hdr.sbp stays valid for as long as
   the caller reads the reply. */
struct reply {
    unsigned char sense[kSenseBytes];
    sg_io_hdr_t hdr;
};

/* PIO data-in, one sector, the count in the sector count field, transfer length in blocks. */
static int send(int fd, unsigned char command, unsigned char feature, unsigned char lbaLow, unsigned char* data,
                struct reply* reply) {
    /* Byte 2 is 0x0E: data from the device, length in blocks, taken from the sector count field.
       Bytes 10 and 12 put 4Fh and C2h in LBA mid and high, the values ATA SMART commands expect. */
    unsigned char cdb[16] = {0x85, 4 << 1, 0x0E, 0, feature, 0, 1, 0, lbaLow, 0, 0x4F, 0, 0xC2, 0, command, 0};
    /* Zeroing clears every header field not set below, including sb_len_wr. */
    memset(reply, 0, sizeof *reply);
    reply->hdr.interface_id = 'S';
    reply->hdr.dxfer_direction = SG_DXFER_FROM_DEV;
    reply->hdr.cmd_len = sizeof cdb;
    reply->hdr.cmdp = cdb;
    reply->hdr.dxferp = data;
    reply->hdr.dxfer_len = kSector;
    reply->hdr.sbp = reply->sense;
    reply->hdr.mx_sb_len = kSenseBytes;
    reply->hdr.timeout = 10000;
    /* Returns 0 once the request has gone through the driver. A command the drive aborts still
       returns 0 and shows only in hdr.status and the sense bytes. */
    return ioctl(fd, SG_IO, &reply->hdr);
}

/* ATA strings hold two characters per word with the first one in the high byte, so each pair is
   swapped; the trailing blank padding is then cut. */
static void printAtaString(const char* label, const unsigned char* id, int firstWord, int words) {
    char text[64] = {0};
    for (int i = 0; i < words; ++i) {
        text[2 * i] = (char)id[2 * (firstWord + i) + 1];
        text[2 * i + 1] = (char)id[2 * (firstWord + i)];
    }
    int end = 2 * words;
    while (end > 0 && text[end - 1] == ' ') text[--end] = 0;
    printf("%s=%s\n", label, text);
}

static unsigned word(const unsigned char* id, int n) { return id[2 * n] | (unsigned)id[2 * n + 1] << 8; }

static int identify(int fd) {
    unsigned char id[kSector] = {0};
    struct reply reply;
    if (send(fd, 0xEC, 0, 0, id, &reply) != 0 || reply.hdr.status != 0) {
        printf("identify failed: status=0x%02x\n", reply.hdr.status);
        return 1;
    }
    printAtaString("model", id, 27, 20);
    printAtaString("serial", id, 10, 10);
    printAtaString("firmware", id, 23, 4);
    printf("wwn=%04X%04X%04X%04X\n", word(id, 108), word(id, 109), word(id, 110), word(id, 111));
    /* Uses the 48-bit count in words 100-102 when word 83 bit 10 is set, else the 28-bit count in
       words 60-61; for example, word 60 = 0x0000 and word 61 = 0x0100 give 16777216. */
    uint64_t sectors = word(id, 100) | (uint64_t)word(id, 101) << 16 | (uint64_t)word(id, 102) << 32;
    if (!(word(id, 83) & 0x400)) sectors = word(id, 60) | (uint64_t)word(id, 61) << 16;
    printf("sectors=%llu\n", (unsigned long long)sectors);
    return 0;
}

static int refused(int fd) {
    unsigned char data[kSector] = {0};
    struct reply reply;
    if (send(fd, 0xB0, 0xD5, 0xA0, data, &reply) != 0) {
        perror("SG_IO");
        return 1;
    }
    printf("status=0x%02x host=0x%x driver=0x%x sense=", reply.hdr.status, reply.hdr.host_status,
           reply.hdr.driver_status);
    for (int i = 0; i < reply.hdr.sb_len_wr; ++i) printf("%s%02x", i ? " " : "", reply.sense[i]);
    printf("\n");
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "identify") != 0 && strcmp(argv[1], "refused") != 0)) {
        fprintf(stderr, "usage: labata identify|refused NODE\n");
        return 2;
    }
    int fd = open(argv[2], O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        perror(argv[2]);
        return 1;
    }
    int result = strcmp(argv[1], "identify") == 0 ? identify(fd) : refused(fd);
    close(fd);
    return result;
}
