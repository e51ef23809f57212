// Any bytes as the progress store's database file: opened, every key read, a save made and
// flushed, and the store opened once more. A save that reports success must read back after the
// reopen; a file the store cannot use is left untouched.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/key_value_store.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cs;
    fuzz::set_up_process();
    Log::clear();
    const std::filesystem::path dir = fuzz::scratch_folder() / "store";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / KeyValueStore::kDeviceFileName).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    bool saved = false;
    {
        KeyValueStore store(path);
        for (const std::string& k : store.keys()) (void)store.get(k);
        (void)store.get("level");
        store.set_int("level", 7);
        store.set_int("fuzz saved", 1);
        saved = store.flush();
        if (!saved && Log::errors_written() == 0) std::abort();  // a failed save says so
    }
    // A file the store could not use is never written over: the run said its progress is not
    // saved, and a file it left as it is holds the very bytes it held.
    if (Log::contains("progress made in this run is not saved")) {
        if (Log::contains("it is left as it is")) {
            std::ifstream in(path, std::ios::binary);
            std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (now != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
        }
        return 0;
    }
    if (saved) {
        KeyValueStore again(path);
        if (again.get("level") != 7 || again.get("fuzz saved") != 1) std::abort();  // a save was lost
    }
    return 0;
}
