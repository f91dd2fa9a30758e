// The icon generator as a host program: the build runs it to make zandroval.ico for
// the executable's icon resource, so the resource is always what the generator makes.
// Usage: zandroval_icon <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/base/error.h"
#include "core/base/utf.h"
#include "shell/icon/icon.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zandroval_icon <folder>\n", stderr);
        return 2;
    }
    const fs::path folder(argv[1]);
    auto file = [&](std::u16string_view name) { return folder / utf16_to_utf8_lossy(name); };
    IconFolder out{
        [&]() -> Status {
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec) return fail(ec.message());
            return {};
        },
        [&](std::u16string_view name, std::span<const std::uint8_t> bytes) -> Status {
            std::ofstream stream(file(name), std::ios::binary | std::ios::trunc);
            stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            stream.close();
            if (!stream) return fail("cannot write " + file(name).string());
            return {};
        },
        [&](std::u16string_view name) { return fs::absolute(file(name)).string(); },
    };
    Status status = write_icon_files(out);
    if (status) return 0;
    std::string report = report_form(status.error());
    std::fwrite(report.data(), 1, report.size(), stderr);
    return 1;
}
