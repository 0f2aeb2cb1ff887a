#include "support/Fixtures.h"

#include <random>
#include <stdexcept>

std::filesystem::path MakeTemporaryFolder(const std::string& prefix)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(random() % 1000000000000ull));
        std::error_code error;
        // create_directory is false when the name is taken: try another.
        if (std::filesystem::create_directory(folder, error))
            return folder;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

// Windows has no immutable flag.
bool SetImmutable(const std::filesystem::path&, bool)
{
    return false;
}

// Windows has no limit on a process's address space to lower.
AddressSpaceHeadroom::AddressSpaceHeadroom(std::uint64_t) {}

AddressSpaceHeadroom::~AddressSpaceHeadroom() = default;
