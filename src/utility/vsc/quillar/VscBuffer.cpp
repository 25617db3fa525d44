/*
 * Manages sBuffer's sector-sized array: free releases it, while reset only forgets it.
 */
#include "utility/vsc/quillar/VscBuffer.h"

#include <cstring>
#include <new>

void sBuffer::reset() {
    data = nullptr;
    size = 0;
}

bool sBuffer::allocateSector(unsigned count) {
    // Freeing first means a refused count leaves the buffer empty, not holding the old array.
    free();
    if (count > kMaxSectors) return false;
    if (count == 0) return true;
    data = new (std::nothrow) unsigned char[static_cast<std::size_t>(count) * 512];
    if (data == nullptr) return false;
    size = count * 512;
    return true;
}

void sBuffer::copyTo(unsigned char* destination, const unsigned& length, unsigned offset) const {
    if (length > 0) std::memcpy(destination, data + offset, length);
}

void sBuffer::free() {
    delete[] data;
    reset();
}
