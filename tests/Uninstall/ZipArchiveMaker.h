// Zip archives made by the tests: stored and deflated entries through minizip, LZMA entries
// (method 14, the zip form's 4-byte header and 5 property bytes before the raw stream)
// through liblzma's encoder, with or without the end marker, and entries whose sizes or CRC
// lie, for the damaged and hostile cases.
#pragma once

#include <lzma.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ziptest {

// Builds zip files for tests from a list of entries in two passes. In the first, writeZip has
// minizip write each entry, either letting it compress and checksum the data or handing it a
// finished payload from lzmaData or deflateData with a size and CRC of its own choosing. The
// second runs only when LZMA entries exist: it reads the closed file back, walks its central
// directory and patches the method numbers. Failed checks throw std::runtime_error.
enum class Method { Stored, Deflated, Lzma, LzmaWithoutEndMarker };

struct Entry {
    std::string name;
    std::string data;
    Method method = Method::Deflated;
    // Left empty, the true value is recorded; setting this or the size below sends the entry down
    // writeZip's raw path, with its data unchanged.
    std::optional<uint32_t> crc = std::nullopt;               // a lying CRC
    std::optional<uint64_t> uncompressedSize = std::nullopt;  // a lying size
};

inline uint32_t crcOf(const std::string& data) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The entry data of method 14.
inline std::string lzmaData(const std::string& data, bool endMarker) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 16;
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_filter propertyFilter = {LZMA_FILTER_LZMA1, &options};
    uint8_t properties[5];
    if (lzma_properties_encode(&propertyFilter, properties) != LZMA_OK) throw std::runtime_error("lzma properties");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw std::runtime_error("lzma encoder");
    std::string out = {'\x09', '\x14', '\x05', '\x00'};
    out.append(reinterpret_cast<const char*>(properties), 5);
    // The single LZMA_FINISH call below must finish the stream, so the spare 4096 bytes leave room
    // for output larger than the input; empty data still gets a 4096-byte buffer.
    std::vector<uint8_t> buffer(data.size() + 4096);
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = buffer.data();
    stream.avail_out = buffer.size();
    if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END) throw std::runtime_error("lzma encoding");
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    lzma_end(&stream);
    return out;
}

inline std::string deflateData(const std::string& data) {
    z_stream z = {};
    // Negative window bits give a bare deflate stream without zlib's header and trailer, the form
    // a zip entry holds.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Writes the archive at a host path.
inline void writeZip(const std::string& hostPath, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen64(hostPath.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) throw std::runtime_error("cannot create " + hostPath);
    for (const Entry& e : entries) {
        zip_fileinfo info = {};
        // Raw means minizip stores the payload as given and takes size and CRC from the caller;
        // otherwise it would work out both itself and no lie could be recorded.
        const bool raw = e.method == Method::Lzma || e.method == Method::LzmaWithoutEndMarker || e.crc ||
                         e.uncompressedSize;
        // minizip writes no method 14: such entries go in as stored data and get their method
        // in both headers afterwards.
        const int method = e.method == Method::Deflated ? Z_DEFLATED : 0;
        const uint64_t size = e.uncompressedSize.value_or(e.data.size());
        // 0xFFFFFFFF in a 32-bit size field marks a zip64 entry, so a size of 0xFFFFFFFE still
        // fits but 0xFFFFFFFF needs the wide form.
        const int zip64 = size >= 0xFFFFFFFFull ? 1 : 0;
        if (zipOpenNewFileInZip2_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, 9, raw ? 1 : 0,
                                    zip64) != ZIP_OK)
            throw std::runtime_error("cannot add " + e.name);
        std::string payload = e.data;
        if (raw) {
            if (e.method == Method::Deflated) payload = deflateData(e.data);
            else if (e.method != Method::Stored) payload = lzmaData(e.data, e.method == Method::Lzma);
        }
        if (!payload.empty() && zipWriteInFileInZip(zip, payload.data(), static_cast<unsigned>(payload.size())) != ZIP_OK)
            throw std::runtime_error("cannot write " + e.name);
        if (raw) zipCloseFileInZipRaw64(zip, size, e.crc.value_or(crcOf(e.data)));
        else zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    // The patching below matches by name, so an LZMA entry must not share its name with an entry
    // of another method.
    std::set<std::string> lzmaNames;
    for (const Entry& e : entries)
        if (e.method == Method::Lzma || e.method == Method::LzmaWithoutEndMarker) lzmaNames.insert(e.name);
    if (lzmaNames.empty()) return;
    std::string bytes;
    {
        std::ifstream in(hostPath, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Little-endian reads: bytes 34 12 give 0x1234. The uint8_t casts keep bytes from 0x80 up from
    // sign-extending.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const size_t end = bytes.size() - 22;  // the directory's end record, without a comment
    size_t record = u32(end + 16);
    for (uint32_t i = 0; i < u16(end + 10); ++i) {
        const size_t nameLength = u16(record + 28);
        const std::string name = bytes.substr(record + 46, nameLength);
        if (lzmaNames.count(name) != 0) {
            // Overwriting the low byte is enough, since these entries were opened with method 0.
            // The record's field at 42 leads to the local header, whose method lies at 8.
            bytes[record + 10] = 14;
            bytes[u32(record + 42) + 8] = 14;
        }
        // Records vary in length: 46 fixed bytes, then name, extra field and comment. A
        // five-letter name with neither of the others moves on by 51.
        record += 46 + nameLength + u16(record + 30) + u16(record + 32);
    }
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ziptest
