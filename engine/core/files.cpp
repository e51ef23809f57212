/*
 * Gathers a file's bytes in a local string, 64 KiB at a time, and moves them to the caller only
 * after the whole read succeeded.
 */
#include "engine/core/files.h"

#include <fstream>

namespace cs {

bool read_file(const std::filesystem::path& path, std::string& out, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read it");
    std::string bytes;
    char buf[1 << 16];
    // A short last piece makes read() fail, but gcount() still reports its bytes.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, static_cast<size_t>(in.gcount()));
        if (bytes.size() > kMaxReadBytes) return fail("larger than " + std::to_string(kMaxReadBytes >> 20) + " MiB");
    }
    if (in.bad()) return fail("cannot read it");
    out = std::move(bytes);
    return true;
}

}  // namespace cs
