#pragma once
// The 16- and 32-bit numbers of the files the program reads and writes: little-endian in the settings
// file and in RIFF files, big-endian in program files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tembrola {

// The bytes at `at`; the caller has made sure that they are there.
constexpr std::uint16_t readU16le(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
constexpr std::uint32_t readU32le(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}
constexpr std::uint32_t readU32be(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | std::uint32_t(b[at + 3]);
}

constexpr std::array<std::uint8_t, 2> u16le(std::uint16_t value) { return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }
constexpr std::array<std::uint8_t, 4> u32le(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 24)};
}
constexpr std::array<std::uint8_t, 4> u32be(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

}  // namespace tembrola
