/*
 * Makes a uniquely named directory when a TempDir is constructed and deletes the whole tree when
 * it is destroyed, while the two free functions move entire files as raw bytes through paths built
 * by file().
 */
#pragma once
// A fresh directory under the system's temporary folder, removed with its contents at the end.

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/files.h"

namespace cs::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "castle-test-XXXXXX").string();
        // mkdtemp overwrites the six X characters inside the string's own buffer, so pattern holds
        // the real name afterwards.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload is used so that a failed removal does not throw out of the
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string read_file(const std::string& path) {
    std::string out;
    cs::read_file(path, out);
    return out;
}

}  // namespace cs::testing
