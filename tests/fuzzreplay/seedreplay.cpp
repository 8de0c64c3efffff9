// Runs a fuzz harness once over every file of the seed folders given on the command line, without
// libFuzzer: a crash or an abort of the harness fails the run, and so does a folder without files.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::filesystem::path> seedFiles(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // One order on every machine, so that a failure repeats as it was seen.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> contents(const std::filesystem::path &file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s <seed folder>...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::filesystem::path> files = seedFiles(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "No seeds in %s\n", argv[i]);
            return 1;
        }
        for (const std::filesystem::path &file : files) {
            // Named before the run, so a crash shows which seed caused it.
            std::fprintf(stderr, "Seed %s\n", file.c_str());
            const std::vector<uint8_t> data = contents(file);
            LLVMFuzzerTestOneInput(data.data(), data.size());
        }
    }
    return 0;
}
