#pragma once
// Identification strings of raw INQUIRY data and IDENTIFY sectors as labelled
// text, byte for byte as the buffer holds them (no trimming, no byte swap).

#include <string>

// data must hold at least 56 bytes.
std::string GetInquiryDataString(const unsigned char* data);
// data must hold at least 94 bytes (any IDENTIFY sector does).
std::string GetIdentifyDataString(const unsigned char* data);
