#pragma once
// CRC-32 (reflected polynomial 0xEDB88320, start all ones, result complemented).
#include <cstdint>

void Crc_MakeTable();
uint32_t Crc_Calculate(const void* data, int size);
