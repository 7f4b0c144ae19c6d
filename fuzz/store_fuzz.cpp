// Fuzzes the settings store file: any bytes on disk must load (or be moved aside and reported),
// and a write afterwards must give a file that loads back with the written value.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("trap_store_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "store.json").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        trap::FileStore store(path);
        store.set("fuzz", 42);
        if (!store.flush()) std::abort();
    }
    trap::FileStore again(path);
    if (again.get("fuzz") != 42 || !again.problem().empty()) std::abort();
    fs::remove_all(dir);
    return 0;
}
